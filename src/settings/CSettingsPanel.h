#pragma once

#include <array>
#include <functional>
#include <string>

#include "CAudioPage.h"
#include "CHistoryPage.h"
#include "CIdPage.h"
#include "CMaintenancePage.h"
#include "CMeetingPage.h"
#include "CModePage.h"
#include "CNetworkPage.h"
#include "CUnitParamPage.h"
#include "CVersionPage.h"
#include "PageServices.h"
#include "SettingsPage.h"
#include "protocol/ReportReaders.h"
#include "widgets/CDropList.h"
#include "widgets/Panel.h"
#include "widgets/ScrollThumb.h"
#include "widgets/Tr.h"

namespace varna {

class CHost;
class DialogHost;
class RoomOperations;
struct CUnitIcon;

// The accordion of parameter pages in slot 4: eleven 40-pixel headers, at most
// one open, the open page drawn under its header; a thin scroll bar on the
// right scrolls the whole column. What an entry does is its page's own
// contract (SettingsPage): opening it sends the page's request to the current
// room, and a press on the page is answered with a PressResult the panel acts
// on. The panel itself knows the pages only by their place in the list.
//
// Press sequences (panel point, Y = y + scrollOffset):
//   nothing open, press header k          -> k opens, its requests go out
//   entry open, press its header          -> it closes, nothing is sent
//   entry open, press another header      -> that one opens instead
//   press inside the open page            -> the page; the panel acts on its answer
//   press inside the open drop-down list  -> the page takes the pick, list closes
//   press elsewhere while a list is open  -> list closes, press handled as above
//   press on the thumb, move, release     -> drag scrolls, thumb and content alike
//   press on the track off the thumb      -> nothing
//   wheel                                 -> open list scrolls, else the column
class CSettingsPanel : public Panel, public PageServices {
  public:
    static constexpr int kEntryCount = 11;
    static constexpr int kHeaderHeightPx = 40;
    static constexpr int kScrollBarWidthPx = 10;
    static constexpr int kThumbHeightPx = 50;
    static constexpr int kPageRightGapPx = 20;
    // pointerPage while the thumb is dragged.
    static constexpr int kThumbDrag = 10;
    static constexpr int kNoPage = -1;

    enum Entry : int {
        kVersionEntry = 0,
        kAudioEntry = 1,
        kMeetingEntry = 2,
        kModeEntry = 3,
        kUnitEntry = 4,
        kNetworkEntry = 5,
        kIdEntry = 6,
        kCameraEntry = 7,
        kZoneEntry = 8,
        kMaintenanceEntry = 9,
        kHistoryEntry = 10,
    };

    CSettingsPanel();
    ~CSettingsPanel() override;
    CSettingsPanel(const CSettingsPanel&) = delete;
    CSettingsPanel& operator=(const CSettingsPanel&) = delete;

    // Where the current room and the map's selected unit come from (the main
    // window); without them the panel's own room and no unit.
    void SetCurrentHostSource(std::function<CHost*()> source) { currentHost_ = std::move(source); }
    void SetSelectedUnitSource(std::function<CUnitIcon*()> source) {
        selectedUnit_ = std::move(source);
    }
    void SetDialogHost(DialogHost* dialogs) { dialogs_ = dialogs; }
    // What the network and maintenance pages change in the room list.
    void SetRoomOperations(RoomOperations* rooms) {
        networkPage_.SetRoomOperations(rooms);
        maintenancePage_.SetRoomOperations(rooms);
        historyPage_.SetRoomOperations(rooms);
    }
    // The change history and backups the history page shows.
    void SetHistoryAccess(HistoryAccess access) { historyPage_.SetAccess(std::move(access)); }

    // Puts a page into an entry (the panel's own page of that entry stays
    // unused); null leaves the entry without a page, so its header opens
    // nothing. Initialised and laid out at once when the panel already is.
    void SetPage(int entry, SettingsPage* page);
    SettingsPage* PageAt(int entry) const;

    // Panel
    void Initialise(PanelHost& host, int slot, const SkinSet& skin) override;
    Rect Layout(const Rect& proposed) override;
    void Draw(Canvas& canvas, Point origin) override;
    void OnLButtonDown(unsigned flags, Point p) override;
    void OnLButtonUp(unsigned flags, Point p) override;
    void OnLButtonDblClk(unsigned flags, Point p) override { OnLButtonDown(flags, p); }
    void OnMouseMove(unsigned flags, Point p) override;
    void OnChar(unsigned code) override;
    void OnWheel(int distance) override;
    bool IsPopupVisible() const override { return dropList_.IsVisible(); }
    void ClosePopup() override { dropList_.Hide(); }

    // Stores the room, hands it to the pages that show its values and
    // redraws; returns the previous room.
    CHost* SetRoom(CHost* room);
    CHost* Room() const { return room_; }
    // Repaints the panel unless the camera or units window covers the screen.
    void Redraw();
    // A unit was selected on the map: its entry opens. The unit page has
    // been told the unit (CUnitParamPage::ShowUnit) by then.
    void OpenUnitEntry();
    // A level datagram of the current room arrived.
    void ShowLevels(const protocol::Levels& levels);

    int OpenEntry() const { return openEntry_; }
    int PointerPage() const { return pointerPage_; }
    int ScrollOffset() const { return scrollOffset_; }
    // Content-coordinate rectangle of an entry's page (bottom from its last drawing).
    const Rect& EntryRect(int entry) const { return entryRects_[entry]; }
    const Rect& ScrollBarRect() const { return scrollBar_; }

    CVersionPage& VersionPage() { return versionPage_; }
    CAudioPage& AudioPage() { return audioPage_; }
    CMeetingPage& MeetingPage() { return meetingPage_; }
    CModePage& ModePage() { return modePage_; }
    CUnitParamPage& UnitPage() { return unitPage_; }
    const CUnitParamPage& UnitPage() const { return unitPage_; }
    CNetworkPage& NetworkPage() { return networkPage_; }
    CIdPage& IdPage() { return idPage_; }
    CMaintenancePage& MaintenancePage() { return maintenancePage_; }
    CHistoryPage& HistoryPage() { return historyPage_; }

    // PageServices
    PanelHost& Host() override { return *host_; }
    CHost* CurrentHost() override;
    DialogHost* Dialogs() override { return dialogs_; }
    CDropList& DropList() override { return dropList_; }
    void RedrawPanel() override { Redraw(); }
    Rect ClientRect() const override { return rect_; }
    CUnitIcon* SelectedUnit() override;

  private:
    int Width() const { return rect_.Width(); }
    int Height() const { return rect_.Height(); }
    int MaxScroll() const;
    void LayoutPages();
    void MeasureOpenPage();
    void EnterPage();
    void OpenOrToggle(int entry);
    void PressScrollBar(Point sp);
    void PressOpenPage(unsigned flags, Point p);
    void ActOnPress(int entry, PressResult result);
    Point PagePoint(Point p) const;
    bool HoldsPointer() const;
    void HoldPointer();
    void ReleasePointer();
    int OpenPageHeight() const;
    // What the open entry says of its values while the room is silent, or null.
    const tr::TrText* ValuesMark() const;
    void DrawValuesMark(Canvas& canvas, Point headerTopLeft);

    CVersionPage versionPage_;
    CAudioPage audioPage_;
    CMeetingPage meetingPage_;
    CModePage modePage_;
    CUnitParamPage unitPage_;
    CNetworkPage networkPage_;
    CIdPage idPage_;
    CMaintenancePage maintenancePage_;
    CHistoryPage historyPage_;
    std::array<SettingsPage*, kEntryCount> pages_{};
    std::array<tr::TrText, kEntryCount> headers_;
    // Shown on the open entry's header while its room does not answer.
    tr::TrText lastKnownMark_;
    tr::TrText notReadMark_;
    std::array<Rect, kEntryCount> entryRects_{};

    CDropList dropList_;
    std::function<CHost*()> currentHost_;
    std::function<CUnitIcon*()> selectedUnit_;
    DialogHost* dialogs_ = nullptr;
    CHost* room_ = nullptr;
    bool initialised_ = false;
    int openEntry_ = kNoPage;
    int pointerPage_ = kNoPage;
    int scrollOffset_ = 0;
    Rect scrollBar_;
    ScrollThumb thumb_;  // its place is worked out from scrollOffset_
};

}  // namespace varna
