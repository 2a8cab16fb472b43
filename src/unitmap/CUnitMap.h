#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "history/EditLog.h"
#include "state/UnitLists.h"
#include "unitmap/FloorPlanPicture.h"
#include "unitmap/FloorPlanSource.h"
#include "unitmap/LayoutTools.h"
#include "unitmap/MapPictureCache.h"
#include "unitmap/UnitIconPainter.h"
#include "widgets/CHoverTip.h"
#include "widgets/Panel.h"
#include "widgets/PanelHost.h"
#include "widgets/Tr.h"

namespace varna {

class CHost;
class CMapToolbar;
class DialogHost;
class Reactor;
class UnitSelectionTarget;

enum class MapMode { Invalid = 0, Normal, Layout };
// Keys the map takes when it was pressed last.
enum class MapKey { Invalid = 0, Left, Right, Up, Down, Home };

// The seat plan of the current room (panel slot 2): a view onto a canvas of
// 3840 x 2160 pixels on which every unit of the room's map list is drawn,
// later units over earlier ones. The view point (vx, vy) shows the canvas
// point (vx, vy) + viewOffset.
//
// Pointer sequences in normal mode (view points):
//   press on a unit             -> selected, shown on the unit page, queried
//   double-click on a unit      -> its microphone toggled (the open mark
//                                  follows the central unit's channel report)
//   right press, move, release  -> panning with the hand pointer
//   right press + release still -> context menu at the point, kept in view
//   press inside the menu       -> the row's command; any press closes it
//   rest 1000 ms on a unit      -> tip for 5000 ms
//   press outside the view      -> the map lets go of the mouse and the press
//                                  goes on to the panel under the pointer
// In layout mode a press selects (Ctrl toggles) and a drag moves every
// selected unit by the same offset, all of them kept inside the canvas; a
// press on a unit of a multi-selection grabs the whole selection, and selects
// that unit alone only when it is released without a move. Past the view's
// edge the view scrolls and the pointer is put back into it.
//
// Layout tools (layout mode):
//   press on an empty place, drag  -> rubber band: the units wholly inside it
//                                     are selected (with Ctrl added)
//   drag of units                  -> each lands on a grid point, unless Alt
//                                     is held
//   right click on a selected unit -> menu: align left edges, top edges,
//                                     centres; space evenly in a row, column
//   arrow keys                     -> the selection moves a grid step (Shift:
//                                     one pixel), kept on the canvas
//   right click on an empty place  -> menu: set the room's floor plan from a
//                                     file (a picture that cannot be used is
//                                     refused with a warning and changes
//                                     nothing) or clear it
// Home (either mode) brings every placed unit into view. The floor plan is
// drawn under the units.
class CUnitMap : public Panel {
  public:
    static constexpr int kCanvasWidth = CUnitIcon::kCanvasWidth;
    static constexpr int kCanvasHeight = CUnitIcon::kCanvasHeight;
    static constexpr int kToolbarStripPx = 90;
    static constexpr int kShowTipTimer = 1;
    static constexpr int kHideTipTimer = 2;
    static constexpr int kShowTipDelayMs = 1000;
    static constexpr int kTipShownMs = 5000;
    enum MenuRow : int { kMenuOpenMic = 0, kMenuCloseMic = 1, kMenuRename = 2 };
    enum LayoutMenuRow : int {
        kMenuAlignLeft = 0,
        kMenuAlignTop,
        kMenuCentreHorizontally,
        kMenuCentreVertically,
        kMenuSpaceInRow,
        kMenuSpaceInColumn,
        kLayoutMenuRows
    };
    enum class MenuKind { Invalid = 0, Unit, Layout };

    CUnitMap();
    ~CUnitMap() override;

    void SetToolbar(CMapToolbar* toolbar) { toolbar_ = toolbar; }
    void SetDialogHost(DialogHost* dialogs) { dialogs_ = dialogs; }
    // Hears the moves and renames of units.
    void SetEditLog(EditLog* edits) { edits_ = edits; }
    void SetSelectionTarget(UnitSelectionTarget* target) { target_ = target; }
    void SetFloorPlanSource(FloorPlanSource* floorPlans) { floorPlans_ = floorPlans; }

    void Initialise(PanelHost& host, int slot, const SkinSet& skin) override;
    // Gives the bottom 90 pixels to the toolbar; keeps the offset in range.
    Rect Layout(const Rect& proposed) override;
    void Draw(Canvas& canvas, Point origin) override;

    void OnLButtonDown(unsigned flags, Point p) override;
    void OnLButtonUp(unsigned flags, Point p) override;
    void OnLButtonDblClk(unsigned flags, Point p) override;
    void OnMouseMove(unsigned flags, Point p) override;
    void OnRButtonDown(unsigned flags, Point p) override;
    void OnRButtonUp(unsigned flags, Point p) override;
    // The view: its kept picture is copied whole on every draw.
    Rect OpaqueRect() const override;
    bool IsPopupVisible() const override { return menuShown_; }
    void ClosePopup() override { menuShown_ = false; }

    // Shows the room's units from the canvas origin; returns the previous room.
    CHost* SetRoom(CHost* room);
    CHost* Room() const { return room_; }
    void Refresh();
    // The kept pictures of the view go; the next paint draws them anew.
    void ReleaseKeptPictures();
    // Canvas point at the view's top-left corner, each coordinate kept within
    // the canvas (the toolbar keeps it within the smaller range itself).
    void ScrollTo(int x, int y);
    void SetLayoutMode(MapMode mode);
    MapMode Mode() const { return layoutMode_ ? MapMode::Layout : MapMode::Normal; }
    bool IsPlaced(const CUnitIcon& unit) const;
    // Puts a registered unit on the map at r's top-left less the view offset;
    // null when it is there already. The caller refreshes.
    CUnitIcon* PlaceUnit(CUnitIcon& unit, const Rect& r);
    void ShiftAllUnits(int dx, int dy);
    // Index of the topmost unit under a view point, or -1 (edges excluded).
    int HitTest(Point p) const;
    // Scrolls so that every placed unit shows (as many as the view holds).
    void ShowAllUnits();
    // false when the key means nothing to the map now.
    bool OnKey(MapKey key, bool shift);
    // The layout menu's command for the selection (a row of LayoutMenuRow).
    void RunLayoutCommand(int row);

    // A record is about to be destroyed: nothing here may point at it after.
    void ForgetUnit(const CUnitIcon& unit);

    // The units shown (the room's map list, or none).
    const UnitLists::MapList& Units() const;
    // The unit the unit parameters page shows since the last selection.
    CUnitIcon* SelectedUnit() const { return shownUnit_; }
    const std::vector<CUnitIcon*>& Selection() const { return selection_; }
    const Rect& SelectionBounds() const { return selectionBounds_; }
    Point ViewOffset() const { return viewOffset_; }
    Rect MenuRect() const { return menuRect_; }
    MenuKind ShownMenu() const { return menuShown_ ? menuKind_ : MenuKind::Invalid; }
    bool IsBandShown() const { return bandShown_; }
    // The rubber band in canvas coordinates.
    Rect BandRect() const { return LayoutTools::Band(bandStart_, bandEnd_); }
    int MenuHoverRow() const { return menuHoverRow_; }
    CUnitIcon* MenuUnit() const { return menuUnit_; }
    bool IsTipVisible() const { return tip_.Visible(); }
    const CHoverTip& Tip() const { return tip_; }
    CUnitIcon* TipUnit() const { return tipUnit_; }
    int DragIndex() const { return dragIndex_; }
    UnitIconPainter& Painter() { return painter_; }
    // The current room's floor plan as drawn (decoded once per picture).
    const FittedFloorPlan& ShownFloorPlan();

  private:
    // Selection from a view point (see the class comment); list index or -1.
    int SelectAt(Point p);
    CUnitIcon* UnitAt(int index) const;
    int ViewWidth() const { return rect_.Width(); }
    int ViewHeight() const { return rect_.Height(); }
    bool InsideView(Point p) const;
    void ClampOffset();
    void ClearSelection();
    void RecordMoves();
    void RecomputeSelectionBounds();
    void SendToRoom(const std::string& text);
    void StopTimer(int id);
    void StopTipTimers();
    void TellViewport();
    void HandOnPress(unsigned flags, Point p);
    void ShowUnitOnPage(CUnitIcon* unit, bool openEntry);
    void RunMenuCommand(int row);
    // Layout mode, a right click on an empty place: the floor plan's menu.
    void OfferFloorPlanMenu(Point p);
    void ChooseFloorPlanFile();
    void WarnUnusableFloorPlan(const std::string& pathUtf8, FloorPlanProblem problem);
    void NormalMove(Point p);
    void LayoutMove(unsigned flags, Point p);
    void Pan(Point p);
    void DragSelection(Point p, bool snap);
    void MoveSelectionTo(Point canvasPoint, bool snap);
    // Every selected unit to its rectangle in rects (selection order).
    void PlaceSelection(const std::vector<Rect>& rects);
    void MoveSelectionBy(Point d);
    void OpenMenu(MenuKind kind, Point p);
    void FinishBand();
    void OnShowTimer();
    void OnHideTimer();
    void DrawMenu(Canvas& canvas, Point origin);
    int MenuRowAt(Point p) const;
    Size MenuSize() const;
    StretchQuality Quality() const;
    // The tip or the menu, with the view's top-left corner at origin.
    void DrawOverlay(Canvas& canvas, Point origin);

    UnitIconPainter painter_;
    CMapToolbar* toolbar_ = nullptr;
    DialogHost* dialogs_ = nullptr;
    EditLog* edits_ = nullptr;
    struct Spot {
        int id = 0;
        int x = 0;
        int y = 0;
    };
    // Where the selected units were when the layout press began.
    std::vector<Spot> pressSpots_;
    UnitSelectionTarget* target_ = nullptr;
    FloorPlanSource* floorPlans_ = nullptr;
    Reactor* timers_ = nullptr;

    // The kept pictures of the view, drawn through painter_ and DrawOverlay.
    MapPictureCache picture_;
    tr::TrText menuTexts_[3];
    std::string layoutMenuTexts_[kLayoutMenuRows];
    LayoutTools tools_{{kCanvasWidth, kCanvasHeight}, LayoutTools::kGridStepPx};
    // The picture shown and what it was fitted from: refitted only when the
    // room's picture is another buffer.
    FloorPlanSource::Picture floorPlanBytes_;
    FittedFloorPlan floorPlan_;
    std::uint64_t floorPlanIdentity_ = 0;

    Point viewOffset_;
    CHost* room_ = nullptr;
    UnitLists::MapList noUnits_;
    std::vector<CUnitIcon*> selection_;
    Rect selectionBounds_;
    CUnitIcon* shownUnit_ = nullptr;
    int dragIndex_ = -1;
    // A plain press on a unit of a multi-selection: until the pointer moves,
    // the release selects that unit alone (the press point's unit).
    bool selectAloneOnRelease_ = false;
    Point pressPoint_;
    // A drag's units where it began, and their bounds: each step places them
    // from there, so a snapped unit can leave its grid point again.
    std::vector<std::pair<CUnitIcon*, Rect>> dragStarts_;
    Rect dragStartBounds_;
    // The rubber band (canvas points); what it holds joins the selection.
    bool bandShown_ = false;
    Point bandStart_;
    Point bandEnd_;
    Point lastPointer_;
    bool panning_ = false;
    bool layoutMode_ = false;
    bool buttonHeld_ = false;
    bool menuShown_ = false;
    bool movedSinceRightDown_ = false;

    CHoverTip tip_;
    Point hoverPoint_;
    CUnitIcon* tipUnit_ = nullptr;

    Rect menuRect_;  // view coordinates
    int menuHoverRow_ = -1;
    CUnitIcon* menuUnit_ = nullptr;
    MenuKind menuKind_ = MenuKind::Unit;
};

}  // namespace varna
