#pragma once

#include <QImage>
#include <array>
#include <string>
#include <vector>

#include "history/EditLog.h"
#include "state/UnitLists.h"
#include "unitmap/PlacementGrid.h"
#include "widgets/CMyEdit.h"
#include "widgets/Panel.h"

namespace varna {

class CHost;
class CMapToolbar;
class CUnitMap;
class DialogHost;

// The floating add/remove units window (panel slot 6): the room's registered
// units on the left, the units on its map on the right, arrows that move the
// selected unit between them, and an ID edit whose "添 加" asks the central
// unit to register that ID. Both lists show the room's own records; the
// window never owns one.
//
// Regions, hit-tested in this order (a press captures its region):
//   0, 1  the lists' scroll thumbs    press starts a drag, release ends it
//   2, 3  the list panes              press selects a row, double-click renames
//   4     "向左" arrow                press takes the selected unit off the map,
//                                     double-click every unit
//   5, 8  "向右" arrow, spare area    press puts the selected unit on the map,
//                                     double-click (5) every registered unit
//   6     the ID edit                 stays captured: the next press anywhere
//                                     goes to the edit; outside it that press
//                                     ends editing and, handed back by the
//                                     edit, acts where it landed
//   7     "添 加"                     release checks the ID and sends it
//   9     "退 出"                     release closes the window
// The pointer is a hand over the arrows (4, 5) only: leaving them or closing
// the window gives the arrow back.
class CUnitManageWnd : public Panel {
  public:
    enum Region : int {
        kLeftThumb = 0,
        kRightThumb = 1,
        kLeftPane = 2,
        kRightPane = 3,
        kTakeOff = 4,
        kPutOn = 5,
        kIdEdit = 6,
        kAdd = 7,
        kSpare = 8,
        kExit = 9,
    };
    enum ListSide : int { kLeftList = 0, kRightList = 1 };
    static constexpr int kRegionCount = 10;
    static constexpr int kRowHeightPx = 25;
    static constexpr int kRowsTopPx = 50;
    static constexpr int kTrackTopPx = 40;
    static constexpr int kTrackHeightPx = 200;
    static constexpr int kMaxIdDigits = 5;

    CUnitManageWnd(CUnitMap& map);

    void SetToolbar(CMapToolbar* toolbar) { toolbar_ = toolbar; }
    void SetDialogHost(DialogHost* dialogs) { dialogs_ = dialogs; }
    // Hears the units put on and taken off the map.
    void SetEditLog(EditLog* edits) { edits_ = edits; }

    void Initialise(PanelHost& host, int slot, const SkinSet& skin) override;
    void Draw(Canvas& canvas, Point origin) override;
    void OnLButtonDown(unsigned flags, Point p) override;
    void OnLButtonUp(unsigned flags, Point p) override;
    void OnLButtonDblClk(unsigned flags, Point p) override;
    void OnMouseMove(unsigned flags, Point p) override;
    void OnChar(unsigned code) override;
    void OnWheel(int distance) override;

    // Opens for a room; units put on the map land from viewOffset + (10, 10)
    // less the map's offset then. The caller has made slot 6 the owner.
    void Open(Point viewOffset, CHost& room);
    // A complete registration list arrived while open: both lists again from
    // the canvas origin, the registered list scrolled to its end.
    void Reload(CHost& room);
    // "退 出": the window closes and asks the room for the presence list.
    void Close();
    bool IsOpen() const { return room_ != nullptr; }
    CHost* Room() const { return room_; }

    void PutSelectedOnMap();
    void TakeSelectedOffMap();

    Rect RegionRect(int region) const;
    int SelectedRow(ListSide side) const { return lists_[side].selectedRow; }
    void SelectRow(ListSide side, int row) { lists_[side].selectedRow = row; }
    int Offset(ListSide side) const { return lists_[side].offset; }
    int ThumbTop(ListSide side) const { return lists_[side].thumbTop; }
    int ThumbHeight(ListSide side) const { return lists_[side].thumbHeight; }
    int CapturedRegion() const { return captured_; }
    Point PlacementOrigin() const { return placementOrigin_; }
    int PlacementCount() const { return grid_.PlacedSincePush(); }
    CMyEdit& Edit() { return edit_; }
    // The thumb's top at window y top (kept on the track); the offset follows.
    void SetThumb(ListSide side, int top);

  private:
    struct ListState {
        int selectedRow = -1;
        int offset = 0;
        double ratio = 1;
        int thumbTop = 0;
        int thumbHeight = kTrackHeightPx;
        bool dragging = false;
        int grabY = 0;
    };

    const Rect& Pane(ListSide side) const {
        return regions_[side == kLeftList ? kLeftPane : kRightPane];
    }
    int HitRegion(Point p) const;
    int RowCount(ListSide side) const;
    // Thumb sizes for the lists' lengths now; each list keeps its offset
    // (the end, when it got shorter than that), or starts at its top on reset.
    void RecalcScroll(bool reset);
    void PutAllOnMap();
    void TakeAllOffMap();
    void AddById();
    void RenameRow(ListSide side, int y);
    // The thumb where the list's offset puts it, the offset kept in range.
    void ThumbAtOffset(ListSide side);
    // The offset of a thumb that far below the track's top.
    static int OffsetAt(const ListState& list, int thumbDownPx);
    CUnitIcon* LeftUnit(int row) const;
    CUnitIcon* RightUnit(int row) const;
    enum class Placement { Invalid = 0, Placed, AlreadyPlaced, NoRoom };
    // Steps shared by putting one unit and every unit on the map, at the
    // cell the placement grid gives (see PlacementGrid).
    Placement Place(CUnitIcon& unit);
    // An edit of the map, recorded when a log listens.
    void Record(const CUnitIcon& unit, const char* what, bool placed, bool withPrevious);
    // The canvas rectangles of the units on the map.
    std::vector<Rect> MapRects() const;
    void WarnMapFull();
    void Redraw();
    void Warn(const char* firstUtf8, const std::string& secondUtf8);
    void DrawList(Canvas& canvas, Point origin, ListSide side);
    void LoadPictures();
    void PressRegion(int region, unsigned flags, Point p);
    // The hand over the arrows, the arrow anywhere else; asked only on a change.
    void ShowHand(bool hand);

    CUnitMap& map_;
    CMapToolbar* toolbar_ = nullptr;
    DialogHost* dialogs_ = nullptr;
    EditLog* edits_ = nullptr;
    int placing_ = 0;  // units placed by the present command
    CHost* room_ = nullptr;
    CMyEdit edit_;

    QImage background_;
    QImage pane_;
    QImage inputBar_;
    QImage arrowRight_;
    QImage arrowLeft_;
    QImage badge_;
    QImage faceNormal_;
    QImage facePressed_;
    bool picturesLoaded_ = false;
    Size backgroundSize_;
    int pad_ = 0;
    int gap_ = 0;
    std::array<Rect, kRegionCount> regions_{};
    std::array<ListState, 2> lists_{};

    int captured_ = -1;
    int lastPressed_ = -1;
    bool addPressed_ = false;
    bool exitPressed_ = false;
    bool handShown_ = false;
    Point placementOrigin_;
    // Where units put on the map go; restarted at every opening.
    PlacementGrid grid_;
};

}  // namespace varna
