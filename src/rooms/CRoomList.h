#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/StoredRoom.h"
#include "history/EditLog.h"
#include "registry/RoomRegistry.h"
#include "widgets/CDropList.h"
#include "widgets/CHoverTip.h"
#include "widgets/Panel.h"
#include "widgets/ScrollThumb.h"
#include "widgets/Tr.h"

namespace varna {

class CHost;
class DialogHost;
struct Rgb;
class HostViews;
class MessageSink;
class Reactor;
class RoomSelectionTarget;

// The rooms the operator works with (panel slot 0): a view of a RoomRegistry,
// which owns every room's CHost, its link and its place (sorted by the address
// text); one row per room, in the registry's order. The list draws, selects,
// finds and scrolls; its room methods forward to the registry and the rows
// follow the registry's changes, whoever makes them. Rooms the link budget
// left unlinked show as offline.
//
// Pointer sequences (panel-local points):
//   press on the thumb            -> drag starts, the list takes the mouse
//   move / release while dragging -> scrolls by whole rows of thumb travel
//   press on the strip off thumb  -> one row up (above) or down (below)
//   press on a row                -> SelectRoom(row)
//   right press on a row          -> menu "删除"/"重命名" near the point, row selected
//   press inside the open menu    -> menu hidden, the hovered item runs
//   press outside the open menu   -> menu hidden, then as a press on the list
//   double-click on a row         -> rename dialog
//   rest 500 ms on a row          -> name tip for 5000 ms
//
// Keys (beyond the pointer): typed text opens a find field at the list's
// bottom edge and shows only the rooms whose name or address holds it; Enter
// selects the first of them as a click would, Esc or an emptied field closes
// it. Up, Down, Page Up, Page Down, Home and End move the selection through
// the rows shown, as clicks would. Rows are always numbered in the registry's order;
// "positions" count the rows shown, which are all rows without a find text.
class CRoomList : public Panel, private RoomRegistryObserver {
  public:
    static constexpr int kRowHeightPx = 40;
    static constexpr int kScrollStripWidthPx = 10;
    static constexpr int kNameWidthPx = 60;
    static constexpr int kShowTipTimer = 1;
    static constexpr int kHideTipTimer = 2;
    static constexpr int kShowTipDelayMs = 500;
    static constexpr int kTipShownMs = 5000;
    enum MenuItem : int { kMenuDelete = 0, kMenuRename = 1 };

    // A list with a registry of its own.
    CRoomList(Reactor& reactor, MessageSink& messages, HostViews& views);
    // A view of the main window's registry, which outlives the list.
    explicit CRoomList(RoomRegistry& rooms);
    ~CRoomList() override;
    CRoomList(const CRoomList&) = delete;
    CRoomList& operator=(const CRoomList&) = delete;

    RoomRegistry& Rooms() const { return rooms_; }

    // The rename dialog and what selection changes; without them renaming
    // does nothing and selection stays inside the list.
    void SetDialogHost(DialogHost* dialogs) { dialogs_ = dialogs; }
    // Hears the rooms the operator adds, renames and deletes.
    void SetEditLog(EditLog* edits) { edits_ = edits; }
    void SetSelectionTarget(RoomSelectionTarget* target) { target_ = target; }

    void Initialise(PanelHost& host, int slot, const SkinSet& skin) override;
    // Keeps a whole number of 40-pixel rows (the first is the header).
    Rect Layout(const Rect& proposed) override;
    void Draw(Canvas& canvas, Point origin) override;

    void OnLButtonDown(unsigned flags, Point p) override;
    void OnLButtonUp(unsigned flags, Point p) override;
    void OnLButtonDblClk(unsigned flags, Point p) override;
    void OnMouseMove(unsigned flags, Point p) override;
    void OnRButtonDown(unsigned flags, Point p) override;
    void OnWheel(int distance) override;
    // Typed characters (GBK bytes; 8 backspace, 9 Enter) for the find field.
    void OnChar(unsigned code) override;
    enum class NavKey { Invalid = 0, Up, Down, PageUp, PageDown, Home, End };
    void OnNavKey(NavKey key);
    // Esc: closes the find field; false when it was not open.
    bool CloseFind();
    bool Finding() const { return finding_; }
    const std::string& FindText() const { return findText_; }
    // Rows shown, in list order (all rows unless a find text filters them).
    int ShownCount() const { return filtered_ ? static_cast<int>(shown_.size()) : RoomCount(); }
    int ShownRow(int position) const {
        return filtered_ ? shown_[static_cast<std::size_t>(position)] : position;
    }
    bool IsPopupVisible() const override { return menu_.IsVisible(); }
    void ClosePopup() override { menu_.Hide(); }

    // Adds a room (and links it at once) or, when its address is listed
    // already, gives that room the new name and keeps its link and units.
    // units: the room's stored units (none for a room added by hand).
    void AddRoom(const std::string& gbkName, std::uint32_t ipNetworkOrder, int deviceId,
                 const std::vector<StoredUnit>& units = {});
    // The stored rooms at once, as AddRoom one after the other would add them
    // (device ID 0; the same rooms linked, names and units), in n log n time
    // and with one layout: the file may hold a million rooms.
    void AddRooms(std::vector<StoredRoom> rooms);
    // How many rooms may be linked (LinkBudget::ForThisProcess() unless set);
    // rooms listed already keep their links.
    void SetLinkBudget(int links) { rooms_.SetLinkBudget(links); }
    int LinkLimit() const { return rooms_.LinkLimit(); }
    // Rooms that were given one of the budget's links.
    int LinkedRooms() const { return rooms_.LinkedRooms(); }
    bool RoomExists(std::uint32_t ipNetworkOrder) const;
    // Another room than `room` listed under the address or linked to it
    // (a room keeps its row's address text when its unit moves), or none.
    const CHost* OtherRoomAt(const CHost& room, std::uint32_t ipNetworkOrder) const;

    // Row -1 shows no room; the selected row again asks its central unit for
    // the presence list once more; another row becomes current everywhere.
    void SelectRoom(int row);
    // First visible row, kept between 0 and the last full page.
    void ScrollTo(int row);
    // Disconnects the selected room, clears the selection and the current
    // room, then destroys the host. Nothing without a selection.
    void DeleteSelectedRoom();
    // The menu's 删除 asks first with the warning dialog, naming the room and
    // how many placed units go with it: true on OK (or with no dialog host),
    // false on 取 消 or Esc and with no selection.
    bool ConfirmDeleteSelectedRoom();
    // Opens the rename dialog for a row; the name changes on OK.
    void RenameRoom(int row);

    int RoomCount() const { return rooms_.Count(); }
    // The host of row i in list order.
    CHost& HostAt(int row) const { return rooms_.HostAt(row); }
    const std::string& AddressAt(int row) const { return rooms_.AddressAt(row); }
    int SelectedRow() const { return selectedRow_; }
    int FirstVisibleRow() const { return firstVisibleRow_; }
    int VisibleRows() const { return visibleRows_; }
    int ThumbHeight() const { return thumbHeightPx_; }
    // Top of the thumb, panel-local.
    int ThumbTop() const;
    int HoverRow() const { return hoverRow_; }
    // Row under a panel-local y, or -1.
    int RowAt(int y) const;
    // Ends every room's link politely (the close sequence).
    void DisconnectAll() { rooms_.DisconnectAll(); }
    // Every room with the units on its map, in list order, for the database.
    std::vector<StoredRoom> StoredRooms() const { return rooms_.StoredRooms(); }

    // Row of the room listed under a dotted address text, or -1.
    int FindRow(std::string_view address) const { return rooms_.Find(address); }
    // Moves the room listed under oldAddress to newAddress (its sorted place),
    // selects it and redraws; the room's host, link and units stay as they
    // are. False when oldAddress is not listed or newAddress is.
    bool RekeyRoom(std::string_view oldAddress, std::string_view newAddress);

    const CDropList& Menu() const { return menu_; }
    // The hover tip: the main window hides it when the pointer moves over
    // another panel.
    bool IsTipVisible() const { return tip_.Visible(); }
    void HideTip() { tip_.Hide(); }
    CHoverTip& Tip() { return tip_; }

  private:
    // The registry's changes: the selection stays with its room.
    void RoomInserted(int index) override;
    void RoomsInserted(const std::vector<int>& indices) override;
    void RoomRenamed(int index) override;
    void RoomRemoved(int index, CHost& host) override;
    void RoomMoved(int from, int to) override;
    // Lays the rows out anew after a change and redraws.
    void RowsChanged();

    Size UnitIconSize() const;
    void Repaint();
    bool OnScrollStrip(Point p) const { return p.x >= rect_.Width() - kScrollStripWidthPx; }
    void PressOnStrip(Point p);
    void PressOnList(Point p);
    void RunMenuItem(int item);
    void StopTipTimers();
    void OnShowTimer();
    void OnHideTimer();
    void DrawRows(Canvas& canvas, Point origin, int textHeight);
    void DrawScrollBar(Canvas& canvas, Point origin);
    // Right edge a long name may reach in a row with these texts (client x).
    static int NameLimit(Canvas& canvas, int originX, const std::string& id,
                         const std::string& address);
    static void DrawName(Canvas& canvas, const std::string& name, const Rect& column,
                         int limitRight, int ty, Rgb colour, int originX);
    void DrawFindField(Canvas& canvas, Point origin);
    // Recomputes the rows shown after the rows or the find text changed.
    void Refilter();
    // Position of a row among those shown, or -1 (a binary search: the rows
    // shown are in list order).
    int PositionOf(int row) const;
    void SelectPosition(int position);

    std::unique_ptr<RoomRegistry> ownRooms_;  // none when viewing the window's
    RoomRegistry& rooms_;
    DialogHost* dialogs_ = nullptr;
    EditLog* edits_ = nullptr;
    RoomSelectionTarget* target_ = nullptr;
    Reactor* timers_ = nullptr;  // the main window's, for the tip timers

    int visibleRows_ = 0;
    int roomCount_ = 0;
    int thumbHeightPx_ = 0;
    double thumbRatio_ = 0;  // scroll-strip pixels per room
    // With a find text: the rows shown, in list order. Without one every
    // row is shown and nothing is listed, so a million rooms cost no list.
    bool filtered_ = false;
    std::vector<int> shown_;
    bool finding_ = false;
    std::string findText_;  // GBK
    int firstVisibleRow_ = 0;
    int selectedRow_ = -1;
    bool dragging_ = false;
    ScrollThumb thumb_;  // placed and grabbed by a press on the strip
    CDropList menu_;
    CDropList::Items menuItems_;
    CHoverTip tip_;
    Point hoverPoint_;
    int hoverRow_ = -1;
};

}  // namespace varna
