#pragma once

#include <QImage>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/BackupQueue.h"
#include "app/EmptyPanel.h"
#include "app/FrameComposer.h"
#include "app/LevelStream.h"
#include "app/WindowPort.h"
#include "camera/CCameraLauncher.h"
#include "camera/CCameraWnd.h"
#include "db/DatabaseLock.h"
#include "history/ChangeHistory.h"
#include "history/ChangeTracker.h"
#include "history/EditLog.h"
#include "history/UndoStack.h"
#include "platform/Canvas.h"
#include "platform/Geometry.h"
#include "protocol/ReportReaders.h"
#include "registry/RoomRegistry.h"
#include "rooms/CRoomAddBar.h"
#include "rooms/CRoomList.h"
#include "rooms/RoomSelectionTarget.h"
#include "settings/CSettingsPanel.h"
#include "settings/RoomOperations.h"
#include "skin/SkinSet.h"
#include "state/HostViews.h"
#include "unitmap/CMapToolbar.h"
#include "unitmap/CUnitManageWnd.h"
#include "unitmap/CUnitMap.h"
#include "unitmap/FloorPlanSource.h"
#include "unitmap/UnitSelectionTarget.h"
#include "widgets/Panel.h"
#include "widgets/PanelHost.h"
#include "zones/CAreaWnd.h"
#include "zones/CZoneLauncher.h"

namespace varna {

class Canvas;
class CHost;
class DialogHost;
class MessageSink;
class Reactor;

// Mouse events the main window routes to panels.
enum class MouseEvent {
    Invalid = 0,
    LButtonDown,
    LButtonUp,
    LButtonDblClk,
    Move,
    RButtonDown,
    RButtonUp,
};

// What became of an input event.
enum class InputResult {
    Invalid = 0,
    Delivered,        // a panel handler ran
    DefaultHandling,  // no panel: the window's default handling applies
    Ignored,
};

// The tool's only top-level window, as plain logic: owns the skin and the
// eight panels, lays them out, routes input and runs the close sequence; its
// FrameComposer composes the client area, its BackupQueue runs the backups
// before destructive writes. MainWidget feeds it Qt's events; tests drive it
// off-screen through an OffscreenWindow.
class CVARNADlg : public PanelHost,
                  public HostViews,
                  public RoomSelectionTarget,
                  public UnitSelectionTarget,
                  public FloorPlanSource,
                  public RoomOperations,
                  public EditLog,
                  public RoomRegistryObserver {
  public:
    static constexpr int kSlotCount = 10;  // slots 8 and 9 never hold a panel
    static constexpr int kPanelCount = 8;
    enum Slot : int {
        kRoomListSlot = 0,
        kAddBarSlot = 1,
        kUnitMapSlot = 2,
        kMapToolbarSlot = 3,
        kSettingsSlot = 4,
        kCameraSlot = 5,
        kUnitsSlot = 6,
        kZonesSlot = 7,
    };

    CVARNADlg(Reactor& reactor, WindowPort& window, MessageSink& messages);
    ~CVARNADlg() override;
    CVARNADlg(const CVARNADlg&) = delete;
    CVARNADlg& operator=(const CVARNADlg&) = delete;

    // Start-up after the window exists: pictures, panels, layout, then the
    // stored rooms.
    void Initialise();
    // The same, leaving the stored rooms for LoadStoredRooms: the window's
    // first frame can go out before the rooms file is read.
    void InitialiseWindow();
    // Reads the rooms InitialiseWindow left for later and links them; does
    // nothing once they are read.
    void LoadStoredRooms();
    bool StoredRoomsPending() const { return storedRoomsPending_; }
    void LayoutPanels();
    // Size change of the client area.
    void OnSize();

    // Composes the whole client area (image sized to the client) in paint order.
    void Compose(QImage& image) { frame_.Compose(image); }

    // Slot under a client point, the point made panel-local; -1 for none.
    int HitTestPanel(Point& p) const;

    InputResult OnMouse(MouseEvent event, unsigned flags, Point clientPoint);
    // Typed characters go to the panel whose edit holds the mouse; with none,
    // to the room list's find field while the pointer is over the list (or
    // the field is open).
    InputResult OnChar(unsigned code);
    // Up, Down, Page Up/Down, Home and End move the room list's selection
    // while the pointer is over the list, the list was pressed last or its
    // find field is open.
    InputResult OnNavKey(CRoomList::NavKey key);
    // Arrows and Home for the unit map once it or its toolbar was pressed
    // last (and no field or the room list's find holds the keys); Ignored
    // when the map has no use for the key, which then goes on as before.
    InputResult OnMapKey(MapKey key, bool shift);
    // Esc: closes the room list's find field; false when nothing took it.
    bool OnEscape();
    // Ctrl+Z (redo false), Ctrl+Shift+Z and Ctrl+Y (redo true): takes back
    // or puts again the newest step of the current room or of the room
    // list. A text edit holding the keys keeps them.
    InputResult OnUndoKey(bool redo);
    // The same without the key routing; false when nothing was done.
    bool Undo();
    bool Redo();
    const UndoStack& UndoSteps() const { return undo_; }
    // Raw wheel distance (one notch = 120).
    InputResult OnWheel(int distance);
    // While a floating window is open the caption and the frame take no
    // clicks: the window can be neither resized nor maximised (on X11 the
    // window manager still moves it), and the title band offers no menu.
    bool CaptionLocked() const;

    CHost* CurrentHost() { return currentHost_; }
    // Stores the host (or none) and returns the previous one. A host whose
    // audio group differs from the level socket's moves the socket to it.
    CHost* SetCurrentHost(CHost* host);
    protocol::Ipv4 LevelGroup() const { return levels_.Group(); }
    const protocol::Levels& LevelValues() const { return levels_.Values(); }

    // Close: disconnect every room, save the database, hide the window. A
    // failed save is reported with the file and the reason, and the operator
    // chooses between trying again and closing without saving; the window
    // stays until then. Runs once: false when called again while the first
    // close is still asking, true once the window may go.
    bool Close();
    bool IsClosed() const { return closeState_ == CloseState::Closed; }
    // From the first close request on: nothing more goes to the rooms.
    bool CloseStarted() const { return closeState_ != CloseState::Open; }

    // The modal dialogs the panels open (rename, add device); none in tests
    // that do not need them.
    void SetDialogHost(DialogHost* dialogs);
    DialogHost* Dialogs() const { return dialogs_; }

    // RoomSelectionTarget: the selected room becomes the window's current
    // room; the unit map and the settings panel show it.
    void ShowRoom(CHost* host) override;
    CHost* MapRoom() const override { return unitMap_.Room(); }

    // UnitSelectionTarget: a unit chosen on the map.
    void ShowUnit(CUnitIcon* unit, CHost* room, Entry entry) override;

    // FloorPlanSource: the rooms' floor plans, kept with the rooms and saved
    // with them at close.
    Picture FloorPlanOf(const CHost& room) const override { return rooms_.FloorPlanOf(room); }
    void SetFloorPlan(const CHost& room, Picture picture) override {
        rooms_.SetFloorPlan(room, std::move(picture));
    }

    // A unit was selected on the unit map: the unit parameters entry opens.
    void OpenUnitEntry();

    // RoomOperations (the network and maintenance pages), over the room list.
    bool RoomListed(std::string_view address) const override { return rooms_.Find(address) >= 0; }
    // The room's history follows it to the new address.
    bool RekeyRoom(std::string_view oldAddress, std::string_view newAddress) override;
    void RoomUnitsCleared(CHost& room) override;
    // Saves the room's snapshot under backups/ beside the database (at most
    // kBackupWaitMs), then proceeds; when the file is incomplete or was not
    // written, only if the operator chooses to go on in the warning dialog.
    // Writes confirmed while a backup runs wait their turn, each with its own
    // backup; a room gone from the list meanwhile gets nothing.
    void BeforeDestructiveWrite(CHost& room, DestructiveAction action,
                                std::function<void()> proceed) override {
        backups_.Add(room, action, std::move(proceed));
    }
    bool DestructivePending(const CHost& room, DestructiveAction action) const override {
        return backups_.Pending(room, action);
    }
    // What the backups are doing, as the title band shows it (UTF-8): while
    // one runs and for kBackupStatusMs after the last one ended; empty else.
    const std::string& BackupStatus() const { return backups_.Status().text; }
    static constexpr int kBackupStatusMs = BackupQueue::kStatusMs;
    const BackupQueue& Backups() const { return backups_; }
    // What the title band shows changed: it is composed anew and repainted.
    void TitleBandChanged();

    // What is on screen: the dispatcher's reports are matched against it.
    const CHost* CurrentHost() const { return currentHost_; }
    const CUnitIcon* ShownUnit() const;
    FloatingWindow OpenWindow() const;
    void RedrawRoomList() { RedrawPanel(kRoomListSlot); }
    void RefreshUnitMap() { unitMap_.Refresh(); }
    void RefreshZones(CHost& host);
    void ReloadUnitsWindow(CHost& host);
    // The level stream follows the room's audio group if it is the current room.
    void RecheckLevelStream(CHost& host);

    // HostViews: what changed in a room; the window redraws what shows it.
    void ReportsHandled(CHost& host, unsigned changes) override;
    void WentOffline(CHost& host) override;
    void UnitChanged(CHost& host, CUnitIcon& unit, UnitChange what) override;
    void UnitTypeReported(CHost& host, CUnitIcon& unit, int typeCode) override;
    void PresenceListed(CHost& host) override;
    void RegistrationListed(CHost& host) override;
    void CameraConfigLine(CHost& host, std::string_view line) override;
    void CameraBinding(CHost& host, std::string_view unitIdText) override;
    void CameraMicOpened(CHost& host, std::string_view labelGbk, int unitId) override;
    void LevelGroupChanged(CHost& host) override { RecheckLevelStream(host); }
    void ManualIdModeChanged(CHost& host) override;
    void UnitDestroyed(CHost& host, CUnitIcon& unit) override;
    // Refuses an address another room holds and says so at once.
    bool AcceptAddress(CHost& host, std::uint32_t address) override;
    void UnusableAddress(CHost& host, std::uint32_t address, std::string_view why) override;
    // Every change a room is sent is recorded before it leaves, and settled
    // from the room's reports afterwards.
    void DatagramAccepted(CHost& host, std::string_view datagram) override {
        changes_.Received(host, datagram);
    }
    void Sending(CHost& host, std::string_view text) override;

    // EditLog: the seat plan's and the room list's edits, recorded and
    // listed for undo.
    void Edited(const CHost& room, const std::string& what, const std::string& before,
                const std::string& after, bool withPrevious) override;

    // RoomRegistryObserver: a room leaving the list leaves the tracker too.
    void RoomInserted(int) override {}
    void RoomsInserted(const std::vector<int>&) override {}
    void RoomRenamed(int) override {}
    void RoomRemoved(int index, CHost& host) override;
    void RoomMoved(int, int) override {}

    // The change history beside the rooms file; not open when it could not be.
    ChangeHistory& History() { return history_; }
    ChangeTracker& Changes() { return changes_; }
    // What the next sends are recorded as: an undo or redo of a batch sets
    // it around its own lines.
    void SetSendOrigin(ChangeOrigin origin, std::int64_t takesBack) {
        sendOrigin_ = origin;
        sendTakesBack_ = takesBack;
    }

    // PanelHost
    int CaptureOwner() const override { return captureOwner_; }
    // A floating window that opens or closes also locks or frees the frame.
    void SetCaptureOwner(int slot) override;
    void CaptureMouse() override;
    void ReleaseMouse() override;
    void RedrawPanel(int slot) override;
    void InvalidateAll() override;
    Reactor& TimerReactor() override { return reactor_; }
    Size ClientSize() const override;
    void PaintOnWindow(const Rect& clientRect, const std::function<void(Canvas&)>& paint) override;
    // Delivered when the current input event has been handled.
    void PostLButtonDown(unsigned flags, Point clientPoint) override;
    // Quick while the size keeps changing; smooth once it has rested.
    StretchQuality PictureQuality() const override { return frame_.Quality(); }
    void SetPointerShape(PointerShape shape) override;
    void MovePointerTo(Point clientPoint) override;

    // Puts a panel built outside the window into a slot (initialised and laid
    // out when the window already is); the slot's own panel stays unused.
    void InstallPanel(int slot, Panel& panel);
    Panel* PanelAt(int slot) const;
    // Slot rectangle in client coordinates (empty for slots 8, 9 and out of range).
    Rect PanelRectAt(int slot) const;
    int LastPressedPanel() const { return lastPressedPanel_; }
    const Rect& TitleBandRect() const { return titleBand_; }
    // Map size cache read by the map toolbar.
    int MapWidth() const { return mapWidth_; }
    int MapHeight() const { return mapHeight_; }
    CRoomList& RoomList() { return roomList_; }
    RoomRegistry& Rooms() { return rooms_; }
    CCameraWnd& CameraWindow() { return cameraWnd_; }
    CSettingsPanel& SettingsPanel() { return settingsPanel_; }
    CUnitMap& UnitMap() { return unitMap_; }
    CMapToolbar& MapToolbar() { return mapToolbar_; }
    CUnitManageWnd& UnitsWindow() { return unitManageWnd_; }
    CAreaWnd& ZoneWindow() { return areaWnd_; }
    const SkinSet& Skin() const { return skin_; }

  private:
    // Whether a panel's text edit holds the mouse and with it the keys.
    bool EditHoldsKeys() const;
    bool RoomListTakesKeys() const;
    enum class CloseState { Invalid = 0, Open, Closing, Closed };

    void OpenHistory();
    bool TakeStep(bool redo);
    bool Guarded(const std::vector<ChangeEntry>& entries, const std::string& address);
    bool ApplySettings(CHost& room, const std::vector<ChangeEntry>& entries, bool back);
    bool ApplyMapEdit(CHost& room, const ChangeEntry& entry, bool back);
    bool ApplyRoomEdit(const ChangeEntry& entry, bool back);
    // Records an edit the undo itself made, as the origin set for it.
    void RecordApplied(const CHost& room, const ChangeEntry& entry, const std::string& before,
                       const std::string& after);
    CHost* ListedRoom(const std::string& address);
    void SaveOrAsk();
    bool MaySaveOverRoomsFile();
    // The stored rooms' pictures, once the rooms are listed.
    void LoadFloorPlans(const std::string& path);
    void HoldDatabaseLock(const std::string& path);
    void ReportUnlinkedRooms();
    void ClosePopupsOutside(int slot);
    InputResult RouteMouse(MouseEvent event, unsigned flags, Point clientPoint);
    void DeliverPostedPresses();
    bool FloatingWindowOpen() const;
    bool CameraOpenFor(const CHost& host) const;

    Reactor& reactor_;
    WindowPort& window_;
    MessageSink& messages_;

    SkinSet skin_;
    // Before the rooms: a room's last sends are recorded while it goes.
    ChangeHistory history_;
    ChangeTracker changes_{history_, reactor_};
    ChangeOrigin sendOrigin_ = ChangeOrigin::Window;
    std::int64_t sendTakesBack_ = 0;
    UndoStack undo_;
    // Every room's host; the room list draws it. Goes after the panels.
    RoomRegistry rooms_;
    CRoomList roomList_;
    CRoomAddBar roomAddBar_;
    CUnitMap unitMap_;
    CUnitManageWnd unitManageWnd_;
    CMapToolbar mapToolbar_;
    CSettingsPanel settingsPanel_;
    CCameraWnd cameraWnd_;
    CAreaWnd areaWnd_;
    // Settings entry 7, which opens the camera window.
    CCameraLauncher cameraLauncher_{cameraWnd_};
    // The settings panel's "分区扩声" entry, which opens the zone window.
    CZoneLauncher zoneLauncher_{areaWnd_};
    std::array<Panel*, kPanelCount> panels_{};

    std::array<Rect, kSlotCount> panelRects_{};
    std::array<bool, kSlotCount> panelEnabled_{};
    FrameComposer frame_{*this, skin_};
    Rect titleBand_;
    int captureOwner_ = kNoOwner;
    int lastPressedPanel_ = -1;
    int pointerSlot_ = -1;  // the panel under the pointer at its last move
    int mapWidth_ = 0;
    int mapHeight_ = 0;
    bool initialised_ = false;
    // InitialiseWindow left the stored rooms unread: until they are read,
    // the file holds rooms this window does not.
    bool storedRoomsPending_ = false;
    // The rooms file could not be read: the list started empty, and the file
    // still holds the rooms it had, so the close leaves it alone unless the
    // operator built a list and chose to replace the file with it.
    bool storedRoomsUnread_ = false;
    bool loadingStoredRooms_ = false;  // LoadStoredRooms is under way
    CloseState closeState_ = CloseState::Open;
    DialogHost* dialogs_ = nullptr;
    CHost* currentHost_ = nullptr;
    // The room whose datagram changed the shown unit's levels, until that
    // datagram is handled: the settings panel shows them too.
    const CHost* shownLevelsChangedIn_ = nullptr;
    LevelStream levels_{reactor_, messages_, settingsPanel_};
    struct PostedPress {
        unsigned flags = 0;
        Point clientPoint;
    };
    std::vector<PostedPress> postedPresses_;

    // Held from the first load for as long as the window exists, so other
    // writers leave alone the file this window saves over at close.
    std::unique_ptr<DatabaseLock> databaseLock_;

    // Last: its backup's short-lived link leaves before the rooms do.
    BackupQueue backups_{*this, reactor_, messages_, window_};
};

}  // namespace varna
