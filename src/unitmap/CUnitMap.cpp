/*
 * Shows a room's placed units on a scrollable canvas and turns mouse, key and timer events into
 * selection, dragging, panning, menus and tips. Unit rectangles are in canvas coordinates and
 * pointer positions arrive in view coordinates; viewOffset_ is the difference. Handlers change the
 * members and ask for a redraw, and Draw then gathers those members into a scene for the picture
 * cache, which calls back for the overlay. The unit records belong to the room, and the map holds
 * plain pointers to them, so SetRoom and ForgetUnit must drop these before a record goes. Layout
 * mode edits positions, while normal mode sends commands to the room and shows tips.
 */
#include "unitmap/CUnitMap.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "dialogs/DialogHost.h"
#include "history/EditForms.h"
#include "link/CHost.h"
#include "platform/Canvas.h"
#include "platform/Gbk.h"
#include "platform/Reactor.h"
#include "protocol/Commands.h"
#include "skin/SkinSet.h"
#include "unitmap/CMapToolbar.h"
#include "unitmap/UnitSelectionTarget.h"
#include "widgets/Look.h"
#include "widgets/PanelHost.h"
#include "widgets/Tr.h"

namespace varna {

namespace {

constexpr std::string_view kMenuPicture = "res/RMenu.bmp";
constexpr FontSpec kMenuFont{FontFace::Hei, 10};
// Rows on one copy of the menu picture, which is also the length of the unit menu. The six layout
// rows therefore take two copies.
constexpr int kMenuRows = 3;
// The layout menu: the menu picture once for every three rows.
constexpr const char* kLayoutMenuTexts[] = {"左对齐",   "顶端对齐", "水平居中",
                                            "垂直居中", "水平等距", "垂直等距"};
constexpr Rgb kBandColour = look::kTextSelected;
// Shipped menu picture size, for a skin without it.
constexpr Size kDefaultMenuSize{107, 75};

constexpr const char* kSetFloorPlanText = "设置平面图…";
constexpr const char* kClearFloorPlanText = "清除平面图";
// Positions in the list that OfferFloorPlanMenu builds. The clearing entry is added only when a
// plan exists, so it has to stay last.
enum FloorPlanMenuRow : int { kMenuSetFloorPlan = 0, kMenuClearFloorPlan = 1 };
constexpr const char* kFloorPlanFilter = "平面图 (*.png *.jpg *.jpeg *.svg)";
// The warning's second line names the limit that was hit; all three
// limits in one line are wider than the warning window.
const char* AcceptedText(FloorPlanProblem problem) {
    switch (problem) {
        case FloorPlanProblem::TooLarge:
            return "平面图文件不能超过 32 MB。";
        case FloorPlanProblem::TooManyPixels:
            return "平面图每边不能超过 8192 像素。";
        // An unreadable or damaged file ends here too and gets the list of accepted formats.
        default:
            return "只接受 PNG、JPEG 或 SVG 图片。";
    }
}

// First line of the warning. None gives an empty text, as there is nothing to report.
const char* ProblemText(FloorPlanProblem problem) {
    switch (problem) {
        case FloorPlanProblem::Unreadable:
            return "文件无法读取";
        case FloorPlanProblem::TooLarge:
            return "文件太大";
        case FloorPlanProblem::NotAPicture:
            return "不是可用的图片";
        case FloorPlanProblem::TooManyPixels:
            return "图片尺寸太大";
        case FloorPlanProblem::Damaged:
            return "图片已损坏";
        case FloorPlanProblem::None:
            break;
    }
    return "";
}

}  // namespace

// The callback holds this, so the map has to stay at one address for as long as picture_ can call
// it.
CUnitMap::CUnitMap()
    : picture_(painter_, kToolbarStripPx,
               [this](Canvas& canvas, Point origin) { DrawOverlay(canvas, origin); }) {}

CUnitMap::~CUnitMap() {
    // The timer callbacks hold this as well, so a timer running on after the map would call into a
    // dead object. timers_ is null when Initialise has not run.
    if (timers_ != nullptr) timers_->StopTimers(this);
}

void CUnitMap::Initialise(PanelHost& host, int slot, const SkinSet& skin) {
    Panel::Initialise(host, slot, skin);
    timers_ = &host.TimerReactor();
    painter_.SetSkin(skin);
    picture_.SetSkin(skin);
    menuTexts_[kMenuOpenMic] = tr::TrText("CUnitMap", "打开麦克风");
    menuTexts_[kMenuCloseMic] = tr::TrText("CUnitMap", "关闭麦克风");
    menuTexts_[kMenuRename] = tr::TrText("CUnitMap", "重命名");
    // Converted once here because DrawMenu hands GBK bytes to the canvas; the unit menu's texts
    // supply theirs through Gbk().
    for (int r = 0; r < kLayoutMenuRows; ++r)
        layoutMenuTexts_[r] = gbk::FromUtf8(kLayoutMenuTexts[r]);
    tip_.SetOwner(host);
}

// Takes the proposed area less the toolbar's strip at the bottom. At the old offset a bigger view
// could reach past the end of the canvas, so the offset is clamped before the toolbar hears of it.
Rect CUnitMap::Layout(const Rect& proposed) {
    rect_ = proposed;
    rect_.bottom = proposed.bottom - kToolbarStripPx;
    ClampOffset();
    TellViewport();
    return rect_;
}

// Without a room this is an empty list, so callers can loop without a null check. The reference is
// to the room's own list and must not be kept across a change of room.
const UnitLists::MapList& CUnitMap::Units() const {
    return room_ != nullptr ? room_->units.MapUnits() : noUnits_;
}

// Takes any index and answers null for one out of range. The -1 of HitTest is covered by this,
// which is why the two calls can be chained.
CUnitIcon* CUnitMap::UnitAt(int index) const {
    const auto& units = Units();
    if (index < 0 || index >= static_cast<int>(units.size())) return nullptr;
    return units[static_cast<std::size_t>(index)].get();
}

// Both far edges count as inside: in a view 800 wide, x = 800 is in and 801 is out. DragSelection
// relies on the same limits when it decides to scroll.
bool CUnitMap::InsideView(Point p) const {
    return p.x >= 0 && p.x <= ViewWidth() && p.y >= 0 && p.y <= ViewHeight();
}

void CUnitMap::ClampOffset() {
    // The inner max keeps the upper limit at 0 when the view is larger than the canvas. A view 100
    // wider would otherwise give a limit of -100, and std::clamp requires that the low limit not
    // exceed the high one.
    viewOffset_.x = std::clamp(viewOffset_.x, 0, std::max(0, kCanvasWidth - ViewWidth()));
    viewOffset_.y = std::clamp(viewOffset_.y, 0, std::max(0, kCanvasHeight - ViewHeight()));
}

// Sends the visible part of the canvas in canvas coordinates. Call it once the offset is final,
// after ClampOffset.
void CUnitMap::TellViewport() {
    if (toolbar_ != nullptr) {
        toolbar_->SetViewport(
            Rect::FromSize(viewOffset_.x, viewOffset_.y, ViewWidth(), ViewHeight()));
    }
}

void CUnitMap::Refresh() {
    // Doing nothing without a host lets SetRoom and SetLayoutMode run before the panel has one.
    if (host_ == nullptr) return;
    host_->RedrawPanel(slot_);
    // The mini-map's dots show what the map shows.
    if (toolbar_ != nullptr) host_->RedrawPanel(toolbar_->Slot());
}

void CUnitMap::ReleaseKeptPictures() {
    picture_.Release();
}

StretchQuality CUnitMap::Quality() const {
    return host_ != nullptr ? host_->PictureQuality() : StretchQuality::Smooth;
}

// Empty when the picture says it draws over the frame at this quality, and for a view without
// area, where Draw paints nothing either.
Rect CUnitMap::OpaqueRect() const {
    if (ViewWidth() <= 0 || ViewHeight() <= 0 || picture_.DrawsOverFrame(Quality())) return Rect{};
    return Rect{0, 0, ViewWidth(), ViewHeight()};
}

void CUnitMap::Draw(Canvas& canvas, Point origin) {
    if (ViewWidth() <= 0 || ViewHeight() <= 0) return;
    MapPictureCache::Scene scene;
    scene.viewOffset = viewOffset_;
    scene.view = {ViewWidth(), ViewHeight()};
    scene.quality = Quality();
    // A room that is not answering (never yet, or no longer) shows no unit
    // as present and no microphone as open.
    scene.roomOnline = room_ == nullptr || room_->Synced();
    scene.layoutGrid = layoutMode_;
    painter_.SetRoomOnline(scene.roomOnline);
    MapPictureCache::Overlay& overlay = scene.overlay;
    overlay.tipShown = tip_.Visible();
    overlay.tipText = tip_.Text();
    overlay.tipPoint = hoverPoint_;
    overlay.menuShown = menuShown_;
    overlay.menuRect = menuRect_;
    overlay.menuHoverRow = menuHoverRow_;
    overlay.menuRows = menuKind_ == MenuKind::Layout ? kLayoutMenuRows : kMenuRows;
    overlay.bandShown = bandShown_;
    // The band is kept in canvas coordinates, while the scene takes it relative to the view.
    overlay.bandRect = BandRect().Offset(-viewOffset_.x, -viewOffset_.y);
    // Called for its effect: a changed floor plan has to reach picture_ before the picture is
    // drawn.
    ShownFloorPlan();
    picture_.Draw(canvas, origin, Units(), scene);
}

// Keeps the decoded plan until the source hands out a different picture. No room or no source
// counts as no plan and clears the one shown.
const FittedFloorPlan& CUnitMap::ShownFloorPlan() {
    FloorPlanSource::Picture bytes =
        room_ != nullptr && floorPlans_ != nullptr ? floorPlans_->FloorPlanOf(*room_) : nullptr;
    // Compares pointers, not contents, so a new plan has to arrive as a new object. Holding
    // floorPlanBytes_ also keeps the old object alive, so its address cannot be reused by another
    // picture meanwhile.
    if (bytes != floorPlanBytes_) {
        floorPlan_ = FittedFloorPlan{};
        // A stored picture that no longer decodes shows nothing; it was
        // checked when it was chosen.
        if (bytes != nullptr) FitFloorPlan(*bytes, {kCanvasWidth, kCanvasHeight}, floorPlan_);
        // Stored even when decoding failed, so a bad picture is tried once and not again on each
        // draw.
        floorPlanBytes_ = std::move(bytes);
        // The address passed is the same member each time; the raised number is what marks the
        // picture as a different one.
        picture_.SetFloorPlan(&floorPlan_.picture, floorPlan_.at, ++floorPlanIdentity_);
    }
    return floorPlan_;
}

// Drawn through the callback given to picture_ in the constructor. An open menu takes the place of
// the tip, and the rubber band lies over either.
void CUnitMap::DrawOverlay(Canvas& canvas, Point origin) {
    if (tip_.Visible() && !menuShown_) {
        // The tip keeps inside the view: its bounds end at the view's edges.
        tip_.SetText(std::string(tip_.Text()),
                     Rect{0, 0, origin.x + ViewWidth(), origin.y + ViewHeight()});
        tip_.Draw(canvas, origin.x + hoverPoint_.x, origin.y + hoverPoint_.y);
    } else if (menuShown_) {
        DrawMenu(canvas, origin);
    }
    if (bandShown_) {
        // Canvas to screen: with origin.x 30 and an offset of 200, a band starting at canvas x 500
        // is framed from 330.
        canvas.FrameRect(BandRect().Offset(origin.x - viewOffset_.x, origin.y - viewOffset_.y),
                         kBandColour, 1);
    }
}

void CUnitMap::DrawMenu(Canvas& canvas, Point origin) {
    const int x = origin.x + menuRect_.left;
    const int y = origin.y + menuRect_.top;
    const Size menu = MenuSize();
    const bool layout = menuKind_ == MenuKind::Layout;
    const int rows = layout ? kLayoutMenuRows : kMenuRows;
    // With the default picture, 75 / 3 gives rows of 25 pixels, and the layout menu's 150 / 6
    // gives 25 again, so the rows match the picture in both menus.
    const int rowHeight = menu.height / rows;
    // Decoded when the menu is first drawn, not at start-up.
    if (skin_ != nullptr) {
        // For the layout menu r is 0 and then 3, which puts the second copy 3 * 25 = 75 pixels
        // below the first.
        for (int r = 0; r < rows; r += kMenuRows) {
            canvas.Copy(skin_->Get(kMenuPicture), x, y + r * rowHeight);
        }
    }
    canvas.SetFont(kMenuFont);
    for (int r = 0; r < rows; ++r) {
        const std::string& label = layout ? layoutMenuTexts_[r] : menuTexts_[r].Gbk();
        const Size text = canvas.TextExtent(label);
        canvas.TextOut(x + (menu.width - text.width) / 2,
                       y + r * rowHeight + (rowHeight - text.height) / 2, label,
                       r == menuHoverRow_ ? look::kTextSelected : look::kTextNormal);
    }
}

// Depends on menuKind_, which must be set before the size is asked for.
Size CUnitMap::MenuSize() const {
    Size size = skin_ != nullptr ? skin_->SizeOr(kMenuPicture, kDefaultMenuSize) : kDefaultMenuSize;
    // Divides first so that the result is a whole number of rows: 75 / 3 * 6 = 150, and a picture
    // 76 high also gives 150.
    if (menuKind_ == MenuKind::Layout) size.height = size.height / kMenuRows * kLayoutMenuRows;
    return size;
}

// Gives -1 off the menu, a row that no command answers to. With rows of 25, a point 30 pixels
// below the menu's top is in row 30 / 25 = 1.
int CUnitMap::MenuRowAt(Point p) const {
    if (!menuRect_.ContainsStrictly(p)) return -1;
    const int menuHeight = MenuSize().height;
    const int rows = menuKind_ == MenuKind::Layout ? kLayoutMenuRows : kMenuRows;
    return (p.y - menuRect_.top) / (menuHeight / rows);
}

// Goes from the end of the list, so of overlapping units the later one wins. The point is not
// checked against the view: outside it, a unit scrolled out of sight can still be hit, so callers
// that mind must ask InsideView too.
int CUnitMap::HitTest(Point p) const {
    const Point c{p.x + viewOffset_.x, p.y + viewOffset_.y};
    const auto& units = Units();
    for (int i = static_cast<int>(units.size()) - 1; i >= 0; --i) {
        if (units[static_cast<std::size_t>(i)]->rect.ContainsStrictly(c)) return i;
    }
    return -1;
}

// Clears the flag on the room's whole map list and not just on selection_, because SetRoom empties
// selection_ but leaves the flags set on the records.
void CUnitMap::ClearSelection() {
    for (const auto& unit : Units()) unit->selected = false;
    selection_.clear();
    selectionBounds_ = Rect{};
    dragStarts_.clear();
}

void CUnitMap::RecomputeSelectionBounds() {
    selectionBounds_ = Rect{};
    for (std::size_t i = 0; i < selection_.size(); ++i) {
        // The first rectangle is taken as it is, so the empty starting value has no part in the
        // union.
        selectionBounds_ =
            i == 0 ? selection_[i]->rect : selectionBounds_.United(selection_[i]->rect);
    }
}

void CUnitMap::SendToRoom(const std::string& text) {
    if (room_ != nullptr) room_->Send(text);
}

// A null unit tells the page that nothing is selected. The unit is remembered even when no page
// listens.
void CUnitMap::ShowUnitOnPage(CUnitIcon* unit, bool openEntry) {
    shownUnit_ = unit;
    if (target_ != nullptr) {
        target_->ShowUnit(
            unit, room_,
            openEntry ? UnitSelectionTarget::Entry::Open : UnitSelectionTarget::Entry::Keep);
    }
}

// Makes the topmost unit at the point the whole selection, shows it on the page and asks the room
// about it, so each hit sends a message. An empty place clears the selection and the page and
// gives -1. On a map without units it returns before changing anything.
int CUnitMap::SelectAt(Point p) {
    if (Units().empty()) return -1;
    ClearSelection();
    const int index = HitTest(p);
    CUnitIcon* unit = UnitAt(index);
    if (unit == nullptr) {
        ShowUnitOnPage(nullptr, false);
        return -1;
    }
    unit->selected = true;
    selection_.push_back(unit);
    selectionBounds_ = unit->rect;
    // In canvas coordinates, as MoveSelectionTo expects. Panning keeps view coordinates in this
    // same member, so the press that begins a gesture has to set it in the matching form.
    lastPointer_ = {p.x + viewOffset_.x, p.y + viewOffset_.y};
    ShowUnitOnPage(unit, true);
    SendToRoom(protocol::cmd::UnitQuery(unit->info.id));
    return index;
}

void CUnitMap::StopTimer(int id) {
    if (timers_ != nullptr) timers_->StopTimer(this, id);
}

void CUnitMap::StopTipTimers() {
    StopTimer(kShowTipTimer);
    StopTimer(kHideTipTimer);
}

// Gives the mouse up and sends the press on to the panel under the pointer.
void CUnitMap::HandOnPress(unsigned flags, Point p) {
    buttonHeld_ = false;
    // Ownership and the grab are given up before the press is posted, so this panel does not hold
    // the mouse when the press is delivered.
    host_->SetCaptureOwner(PanelHost::kNoOwner);
    host_->ReleaseMouse();
    // From map to host coordinates: with rect_.left 40, a press at x = 900 is posted as 940.
    host_->PostLButtonDown(flags, Point{p.x + rect_.left, p.y + rect_.top});
}

//   layout | menu | point           | press does
//   no     | yes  | inside menu     | menu closes, its row's command runs
//   no     | yes  | outside view    | menu closes, tip and timers stop, press handed on
//   no     | yes  | elsewhere       | menu closes, then as without menu
//   no     | no   | outside view    | selection from the point, press handed on
//   no     | no   | inside view     | selection from the point, button held
//   yes    | yes  | inside menu     | menu closes, its row's layout command runs
//   yes    | -    | empty place     | a rubber band starts (without Ctrl the
//          |      | in the view     | selection is emptied first)
//   yes    | -    | with Ctrl       | the topmost unit toggles in the selection
//   yes    | -    | on a unit of a  | the whole selection is grabbed: a drag moves
//          |      | multi-selection | it, a release without a move selects that
//          |      |                 | unit alone
//   yes    | -    | elsewhere       | selection from the point (start of a drag)
void CUnitMap::OnLButtonDown(unsigned flags, Point p) {
    if (host_ == nullptr) return;
    if (layoutMode_) {
        if (menuShown_) {
            menuShown_ = false;
            if (menuRect_.ContainsStrictly(p)) {
                // Hiding the menu leaves menuRect_ and menuKind_ as they were, so the row can
                // still be worked out.
                RunLayoutCommand(MenuRowAt(p));
                buttonHeld_ = false;
                Refresh();
                return;
            }
        }
        // Starting rectangles of an earlier drag must not serve this one; MoveSelectionTo takes
        // new ones when the list is empty.
        dragStarts_.clear();
        if (HitTest(p) < 0 && InsideView(p)) {
            // An empty place: a rubber band from here; without Ctrl it
            // replaces the selection.
            if (!(flags & kMouseControl)) dragIndex_ = SelectAt(p);
            bandShown_ = true;
            bandStart_ = bandEnd_ = {p.x + viewOffset_.x, p.y + viewOffset_.y};
        } else if (flags & kMouseControl) {
            if (CUnitIcon* unit = UnitAt(HitTest(p))) {
                unit->selected = !unit->selected;
                if (unit->selected) {
                    // Adding a unit can only widen the bounds, so a union is enough. Taking one
                    // out may shrink them, which needs the full recomputation below.
                    selectionBounds_ =
                        selection_.empty() ? unit->rect : selectionBounds_.United(unit->rect);
                    selection_.push_back(unit);
                } else {
                    std::erase(selection_, unit);
                    RecomputeSelectionBounds();
                }
            }
        } else if (const int index = HitTest(p);
                   selection_.size() > 1 && UnitAt(index) != nullptr && UnitAt(index)->selected) {
            // SelectAt is left out here since it would reduce the selection to one unit before it
            // is known whether a drag follows.
            dragIndex_ = index;
            lastPointer_ = {p.x + viewOffset_.x, p.y + viewOffset_.y};
            selectAloneOnRelease_ = true;
            pressPoint_ = p;
        } else {
            dragIndex_ = SelectAt(p);
        }
        // Taken after the selection is settled, so the spots cover exactly what a drag would move.
        // They keep IDs instead of pointers, so a unit may leave the map before the release.
        pressSpots_.clear();
        for (const CUnitIcon* unit : selection_) {
            pressSpots_.push_back({unit->info.id, unit->info.x, unit->info.y});
        }
        buttonHeld_ = true;
        Refresh();
        return;
    }
    if (menuShown_) {
        menuShown_ = false;
        if (menuRect_.ContainsStrictly(p)) {
            RunMenuCommand(MenuRowAt(p));
            buttonHeld_ = false;
            Refresh();
            return;
        }
        if (!InsideView(p)) {
            panning_ = false;
            movedSinceRightDown_ = false;
            StopTipTimers();
            tip_.Hide();
            HandOnPress(flags, p);
            Refresh();
            return;
        }
    } else if (!InsideView(p)) {
        dragIndex_ = SelectAt(p);
        tip_.Hide();
        StopTimer(kHideTipTimer);
        HandOnPress(flags, p);
        return;
    }
    // Normal mode selects but does not move units: NormalMove does not read dragIndex_.
    dragIndex_ = SelectAt(p);
    tip_.Hide();
    StopTimer(kHideTipTimer);
    buttonHeld_ = true;
    Refresh();
}

void CUnitMap::OnLButtonUp(unsigned /*flags*/, Point /*p*/) {
    buttonHeld_ = false;
    if (layoutMode_) {
        // The order counts: the band completes the selection, the bounds are renewed, a plain
        // click narrows the selection, and only then does the drag end and its moves get recorded.
        if (bandShown_) FinishBand();
        if (!dragStarts_.empty()) {
            // Snapped units may lie a little off the drag's bounds.
            dragStarts_.clear();
            RecomputeSelectionBounds();
        }
        if (selectAloneOnRelease_) {
            // A press on the selection that moved nothing: that unit alone.
            selectAloneOnRelease_ = false;
            SelectAt(pressPoint_);
            Refresh();
        }
        // From here on OnKey accepts the arrow keys again.
        dragIndex_ = -1;
        RecordMoves();
        return;
    }
    if (host_ != nullptr) host_->ReleaseMouse();
}

// One drag is one edit, however many units it moved.
void CUnitMap::RecordMoves() {
    // Emptied even when no log listens, so a later release cannot record these spots a second
    // time.
    const std::vector<Spot> spots = std::exchange(pressSpots_, {});
    if (edits_ == nullptr || room_ == nullptr) return;
    bool first = true;
    for (const Spot& spot : spots) {
        const CUnitIcon* unit = room_->units.FindMapUnit(spot.id);
        // A unit that has left the map or stands where it was at the press makes no entry.
        if (unit == nullptr || (unit->info.x == spot.x && unit->info.y == spot.y)) continue;
        // The last argument ties an entry to the one before it. If the first and third of three
        // units moved, it is false for the first and true for the third.
        edits_->Edited(*room_, "map." + std::to_string(spot.id) + ".move",
                       PointForm(spot.x, spot.y), PointForm(unit->info.x, unit->info.y), !first);
        first = false;
    }
}

// In normal mode this switches the microphone of the unit under the pointer. Layout mode and an
// open menu ignore it, and outside the view it is treated like a single press.
void CUnitMap::OnLButtonDblClk(unsigned flags, Point p) {
    if (host_ == nullptr || layoutMode_ || menuShown_) return;
    if (!InsideView(p)) {
        dragIndex_ = SelectAt(p);
        tip_.Hide();
        StopTimer(kHideTipTimer);
        HandOnPress(flags, p);
        return;
    }
    dragIndex_ = SelectAt(p);
    if (CUnitIcon* unit = UnitAt(dragIndex_); unit != nullptr && room_ != nullptr) {
        // The icon changes only when the central unit reports its channels.
        const auto mic = unit->info.micOn ? protocol::cmd::OnOff::Off : protocol::cmd::OnOff::On;
        // Both commands go in one message: the switch, then the request for the open channels.
        SendToRoom(protocol::cmd::SetMicOn(mic, unit->info.id) + protocol::cmd::GetMicChnOn());
    }
    tip_.Hide();
    StopTimer(kHideTipTimer);
    buttonHeld_ = true;
    Refresh();
}

// Lets the mode's own handler act first, then settles who owns the mouse. With a button down the
// map grabs it and keeps it beyond the view; without one it lets go as soon as the pointer is
// outside.
void CUnitMap::OnMouseMove(unsigned flags, Point p) {
    if (host_ == nullptr) return;
    if (layoutMode_) {
        LayoutMove(flags, p);
    } else {
        NormalMove(p);
    }
    // Alt is masked out because alone it must not cause a grab; it only turns snapping off. Any
    // other flag counts, Ctrl included.
    if ((flags & ~kMouseAlt) != 0) {
        if (host_->CaptureOwner() != slot_) host_->TakeMouse(slot_);
        return;
    }
    // Hovering over the view makes the map the owner of the mouse without a
    // grab, so that it sees the pointer leave.
    host_->SetCaptureOwner(slot_);
    if (InsideView(p)) return;
    StopTipTimers();
    tip_.Hide();
    Refresh();
    host_->SetCaptureOwner(PanelHost::kNoOwner);
    buttonHeld_ = false;
    host_->ReleaseMouse();
}

void CUnitMap::NormalMove(Point p) {
    // Set ahead of the early returns, because the right button's release reads it to tell a click
    // from a pan.
    movedSinceRightDown_ = true;
    if (menuShown_) {
        const int row = MenuRowAt(p);
        if (row != menuHoverRow_) {
            menuHoverRow_ = row;
            Refresh();
        }
        return;
    }
    if (panning_) {
        host_->SetPointerShape(PointerShape::Hand);
        Pan(p);
        return;
    }
    // A repeated report of the same point does not ask for the timer again, so it leaves the
    // running delay alone.
    if (!(p == hoverPoint_) && timers_ != nullptr) {
        timers_->StartTimer(this, kShowTipTimer, kShowTipDelayMs, [this] { OnShowTimer(); });
    }
    hoverPoint_ = p;
    if (!tip_.Visible()) return;
    CUnitIcon* under = UnitAt(HitTest(hoverPoint_));
    // A visible tip stays while the pointer remains on its unit. On a change it is hidden, and the
    // next one comes through the show timer.
    if (under == tipUnit_) return;
    tipUnit_ = under;
    tip_.Hide();
    StopTimer(kHideTipTimer);
    Refresh();
}

// Band, drag and pan exclude one another and are tried in that order. An open menu only follows
// the pointer with its lit row and does not stop them.
void CUnitMap::LayoutMove(unsigned flags, Point p) {
    if (menuShown_) {
        if (const int row = MenuRowAt(p); row != menuHoverRow_) {
            menuHoverRow_ = row;
            Refresh();
        }
    }
    if (bandShown_) {
        // The band ends inside the view.
        bandEnd_ = {std::clamp(p.x, 0, ViewWidth()) + viewOffset_.x,
                    std::clamp(p.y, 0, ViewHeight()) + viewOffset_.y};
        Refresh();
    } else if (dragIndex_ >= 0) {
        // Only a real change of position turns the press into a drag; otherwise the release
        // selects the pressed unit alone.
        if (!(p == pressPoint_)) selectAloneOnRelease_ = false;
        DragSelection(p, (flags & kMouseAlt) == 0);
    } else if (panning_) {
        // A report of the same point is no move, so a right click still opens its menu on release.
        if (!(p == lastPointer_)) movedSinceRightDown_ = true;
        Pan(p);
    }
}

// The canvas follows the pointer: moving it from x = 300 to 280 raises the offset by 20.
// lastPointer_ advances even when the offset is stopped at the edge, so turning back scrolls at
// once. Points are in view coordinates here.
void CUnitMap::Pan(Point p) {
    viewOffset_.x += lastPointer_.x - p.x;
    viewOffset_.y += lastPointer_.y - p.y;
    ClampOffset();
    lastPointer_ = p;
    Refresh();
    TellViewport();
}

void CUnitMap::DragSelection(Point p, bool snap) {
    if (selection_.empty()) return;
    if (InsideView(p)) {
        MoveSelectionTo({p.x + viewOffset_.x, p.y + viewOffset_.y}, snap);
        Refresh();
        return;
    }
    // Scroll towards the pointer and put it back inside the view; the units
    // follow on the next move inside.
    const int w = ViewWidth();
    const int h = ViewHeight();
    const int l = rect_.left;
    const int t = rect_.top;
    const int r = rect_.right;
    const int b = rect_.bottom;
    Point q{p.x + l, p.y + t};
    if (p.x < 0) {
        // Brings the pointer in by half a view, or by the offset that is left if that is less.
        // With w = 800 and l = 100, an offset of 1000 puts it at 500 and an offset of 200 puts it
        // at 300. The right, upper and lower sides work alike.
        q.x = viewOffset_.x < w / 2 ? l + viewOffset_.x : l + w / 2;
    } else if (p.x > w) {
        q.x = viewOffset_.x > kCanvasWidth - 3 * w / 2 ? r + viewOffset_.x + w - kCanvasWidth
                                                       : r - w / 2;
    }
    if (p.y < 0) {
        q.y = viewOffset_.y < h / 2 ? t + viewOffset_.y : t + h / 2;
    } else if (p.y > h) {
        q.y = viewOffset_.y > kCanvasHeight - 3 * h / 2 ? b + viewOffset_.y + h - kCanvasHeight
                                                        : b - h / 2;
    }
    // Scrolls by as much as the pointer jumps, so the same canvas point stays beneath it. Above,
    // p.x = -10 at offset 1000 is canvas x 990; the offset becomes 1000 - 10 + 100 - 500 = 590,
    // and the pointer, now 400 into the view, is at 990 again.
    viewOffset_.x += p.x + l - q.x;
    viewOffset_.y += p.y + t - q.y;
    ClampOffset();
    host_->MovePointerTo(q);
    TellViewport();
    Refresh();
}

// The drag's bounds follow the pointer freely, stopped at the canvas edge;
// each unit goes to where the bounds took it, snapped to the grid if asked.
void CUnitMap::MoveSelectionTo(Point c, bool snap) {
    // The first move of a drag notes where each unit and the bounds began. Later positions are
    // worked out from these, so rounding to the grid does not add up from move to move.
    if (dragStarts_.empty()) {
        for (CUnitIcon* unit : selection_) dragStarts_.emplace_back(unit, unit->rect);
        dragStartBounds_ = selectionBounds_;
    }
    Point d{c.x - lastPointer_.x, c.y - lastPointer_.y};
    Rect bounds = selectionBounds_.Offset(d.x, d.y);
    if (bounds.left < 0) {
        // Cuts the step to what fits: a step of -50 that would put the left edge at -30 becomes
        // -20, and the bounds end at 0.
        d.x -= bounds.left;
        bounds = bounds.Offset(-bounds.left, 0);
    } else if (bounds.right > kCanvasWidth) {
        d.x += kCanvasWidth - bounds.right;
        bounds = bounds.Offset(kCanvasWidth - bounds.right, 0);
    }
    if (bounds.top < 0) {
        d.y -= bounds.top;
        bounds = bounds.Offset(0, -bounds.top);
    } else if (bounds.bottom > kCanvasHeight) {
        d.y += kCanvasHeight - bounds.bottom;
        bounds = bounds.Offset(0, kCanvasHeight - bounds.bottom);
    }
    selectionBounds_ = bounds;
    // Advances only by the step the bounds took. After a stop at the edge the selection therefore
    // waits until the pointer is back over the spot where it was grabbed.
    lastPointer_ = {lastPointer_.x + d.x, lastPointer_.y + d.y};
    const Point total{bounds.left - dragStartBounds_.left, bounds.top - dragStartBounds_.top};
    for (const auto& [unit, start] : dragStarts_) {
        Rect to = start.Offset(total.x, total.y);
        if (snap) to = tools_.Snapped(to);
        unit->MoveBy(to.left - unit->rect.left, to.top - unit->rect.top);
    }
}

void CUnitMap::OnRButtonDown(unsigned /*flags*/, Point p) {
    if (host_ == nullptr) return;
    if (layoutMode_) {
        host_->SetPointerShape(PointerShape::Hand);
        buttonHeld_ = true;
        panning_ = true;
        movedSinceRightDown_ = false;
        // View coordinates, which Pan compares with the next position.
        lastPointer_ = p;
        if (menuShown_ && !menuRect_.ContainsStrictly(p)) {
            menuShown_ = false;
            Refresh();
        }
        return;
    }
    if (menuShown_) {
        // A right press on the open menu leaves it as it is.
        if (menuRect_.ContainsStrictly(p)) return;
        if (!InsideView(p)) {
            menuShown_ = false;
            movedSinceRightDown_ = false;
            panning_ = false;
            StopTipTimers();
            tip_.Hide();
            Refresh();
            buttonHeld_ = false;
            host_->SetCaptureOwner(PanelHost::kNoOwner);
            host_->ReleaseMouse();
            return;
        }
        menuShown_ = false;
    }
    movedSinceRightDown_ = false;
    tip_.Hide();
    StopTimer(kHideTipTimer);
    Refresh();
    buttonHeld_ = true;
    panning_ = true;
    lastPointer_ = p;
}

void CUnitMap::OnRButtonUp(unsigned /*flags*/, Point p) {
    if (host_ == nullptr) return;
    host_->SetPointerShape(PointerShape::Arrow);
    panning_ = false;
    if (layoutMode_) {
        buttonHeld_ = false;
        const int hit = HitTest(p);
        const CUnitIcon* unit = UnitAt(hit);
        // Only a selected unit offers the layout menu. An unselected one gives no menu, and an
        // empty place offers the floor plan instead.
        if (!movedSinceRightDown_ && unit != nullptr && unit->selected && InsideView(p)) {
            OpenMenu(MenuKind::Layout, p);
        } else if (!movedSinceRightDown_ && hit < 0 && InsideView(p)) {
            OfferFloorPlanMenu(p);
        }
        movedSinceRightDown_ = false;
        return;
    }
    if (movedSinceRightDown_) {
        buttonHeld_ = false;
    } else {
        // A click without a move selects the unit first, so the page shows the same unit that the
        // menu will act on.
        SelectAt(p);
        CUnitIcon* unit = UnitAt(HitTest(p));
        if (unit == nullptr) return;
        // Kept apart from the selection, so the command reaches this unit. ForgetUnit and SetRoom
        // set it to null when the record may go.
        menuUnit_ = unit;
        OpenMenu(MenuKind::Unit, p);
        buttonHeld_ = true;
    }
    movedSinceRightDown_ = false;
}

void CUnitMap::OpenMenu(MenuKind kind, Point p) {
    // Has to precede MenuSize, whose height depends on the kind.
    menuKind_ = kind;
    const Size menu = MenuSize();
    menuShown_ = true;
    Point corner = p;
    // Pushes the menu back into the view: at x = 750 in a view 800 wide, a menu of 107 starts at
    // 693.
    if (corner.x > ViewWidth() - menu.width) corner.x = ViewWidth() - menu.width;
    if (corner.y > ViewHeight() - menu.height) corner.y = ViewHeight() - menu.height;
    // The right and bottom edges are the last pixels covered, hence the -1: 693 + 107 - 1 = 799.
    menuRect_ = {corner.x, corner.y, corner.x + menu.width - 1, corner.y + menu.height - 1};
    // A new menu lights only the row under the pointer, never the last
    // menu's.
    menuHoverRow_ = MenuRowAt(p);
    Refresh();
}

void CUnitMap::RunMenuCommand(int row) {
    tip_.Hide();
    StopTipTimers();
    CUnitIcon* unit = menuUnit_;
    // The unit may have left the map after the menu opened; the command is then dropped.
    if (unit == nullptr) return;
    switch (row) {
        case kMenuOpenMic:
            SendToRoom(protocol::cmd::SetMicOn(protocol::cmd::OnOff::On, unit->info.id));
            break;
        case kMenuCloseMic:
            SendToRoom(protocol::cmd::SetMicOn(protocol::cmd::OnOff::Off, unit->info.id));
            break;
        case kMenuRename: {
            // Asks for a redraw without the menu and the tip before the dialog takes over.
            Refresh();
            if (dialogs_ == nullptr) break;
            char title[64];
            std::snprintf(title, sizeof title, "请为ID号%d单元重命名", unit->info.id);
            // The dialog edits a copy, so cancelling leaves the record's name alone.
            std::string name = unit->info.name;
            // The record may go while the dialog runs (a report can arrive).
            if (dialogs_->AskRename(title, name) == DialogResult::Ok && menuUnit_ == unit) {
                // Swaps in the new name and keeps the old one for the log, which gets no entry
                // when the two are equal.
                const std::string before = std::exchange(unit->info.name, name);
                if (edits_ != nullptr && room_ != nullptr && before != name) {
                    edits_->Edited(*room_, "map." + std::to_string(unit->info.id) + ".name",
                                   NameForm(before), NameForm(name));
                }
            }
            break;
        }
        default:
            break;
    }
}

void CUnitMap::OfferFloorPlanMenu(Point p) {
    if (dialogs_ == nullptr || room_ == nullptr || floorPlans_ == nullptr) return;
    std::vector<std::string> items{kSetFloorPlanText};
    if (floorPlans_->FloorPlanOf(*room_) != nullptr) items.emplace_back(kClearFloorPlanText);
    // The host's coordinates are needed here, so the map's corner is added to the point.
    const int chosen = dialogs_->ChooseFromMenu(items, {rect_.left + p.x, rect_.top + p.y});
    // The menu runs events: the room may have gone meanwhile.
    if (room_ == nullptr) return;
    if (chosen == kMenuSetFloorPlan) {
        ChooseFloorPlanFile();
    } else if (chosen == kMenuClearFloorPlan) {
        // A null picture removes the plan. The next Draw sees the difference in ShownFloorPlan and
        // clears the decoded one.
        floorPlans_->SetFloorPlan(*room_, nullptr);
    }
    Refresh();
}

// Needs dialogs_ and floorPlans_, which OfferFloorPlanMenu checks before calling. The file is read
// and decoded in full before anything is stored, so a failure leaves the present plan in place.
void CUnitMap::ChooseFloorPlanFile() {
    std::string path;
    if (dialogs_->AskOpenFile("设置平面图", kFloorPlanFilter, path) != DialogResult::Ok) return;
    std::string bytes;
    FittedFloorPlan fitted;
    FloorPlanProblem problem = ReadFloorPlanFile(path, bytes);
    if (problem == FloorPlanProblem::None) {
        problem = FitFloorPlan(bytes, {kCanvasWidth, kCanvasHeight}, fitted);
    }
    if (problem != FloorPlanProblem::None) {
        WarnUnusableFloorPlan(path, problem);
        return;
    }
    // The file dialog or the warning may let other events run, so the room is looked at again
    // before the plan is stored for it.
    if (room_ == nullptr) return;
    // Decoded once: what was just checked is what is drawn.
    floorPlanBytes_ = std::make_shared<const std::string>(std::move(bytes));
    floorPlan_ = std::move(fitted);
    picture_.SetFloorPlan(&floorPlan_.picture, floorPlan_.at, ++floorPlanIdentity_);
    // The source receives the pointer already held in floorPlanBytes_. As long as it gives that
    // one back, ShownFloorPlan finds no change and decodes nothing.
    floorPlans_->SetFloorPlan(*room_, floorPlanBytes_);
}

void CUnitMap::WarnUnusableFloorPlan(const std::string& pathUtf8, FloorPlanProblem problem) {
    // Only the file's name goes into the warning, since a full path could be too long for one
    // line.
    const std::string name = std::filesystem::path(pathUtf8).filename().string();
    dialogs_->ShowWarning(std::string(ProblemText(problem)) + "：“" + name + "”",
                          AcceptedText(problem));
}

void CUnitMap::OnShowTimer() {
    // The delay is used once; the next pointer move asks for it again.
    StopTimer(kShowTipTimer);
    if (tip_.Visible()) return;
    // Looks up the unit now, not when the timer was started, because units or the view may have
    // moved in between.
    tipUnit_ = UnitAt(HitTest(hoverPoint_));
    if (tipUnit_ == nullptr) return;
    const UnitInfo& info = tipUnit_->info;
    char text[160];
    if (info.name.empty()) {
        // Longer text is cut to fit the buffer, terminator included.
        std::snprintf(text, sizeof text, "%s  ID%d  %s%d  %s%d",
                      VARNA_TR("CUnitMap", "未命名").c_str(), info.id,
                      VARNA_TR("CUnitMap", "音量").c_str(), info.hpVol,
                      VARNA_TR("CUnitMap", "灵敏度").c_str(), info.micGain);
    } else {
        std::snprintf(text, sizeof text, "%s  ID%d  %s%d  %s%d", info.name.c_str(), info.id,
                      VARNA_TR("CUnitMap", "音量").c_str(), info.hpVol,
                      VARNA_TR("CUnitMap", "灵敏度").c_str(), info.micGain);
    }
    tip_.SetText(text, Rect{0, 0, ViewWidth(), ViewHeight()});
    tip_.Show();
    Refresh();
    if (timers_ != nullptr) {
        timers_->StartTimer(this, kHideTipTimer, kTipShownMs, [this] { OnHideTimer(); });
    }
}

void CUnitMap::OnHideTimer() {
    tip_.Hide();
    Refresh();
    StopTimer(kHideTipTimer);
}

CHost* CUnitMap::SetRoom(CHost* room) {
    CHost* previous = room_;
    // Setting the same room again keeps the selection, yet the view still returns to the canvas
    // origin below.
    if (room != room_) {
        // The previous room's records are not ours to point at any more (the
        // room may be deleted next); the selected flags stay on them.
        selection_.clear();
        selectionBounds_ = Rect{};
        tipUnit_ = nullptr;
        menuUnit_ = nullptr;
        shownUnit_ = nullptr;
        dragIndex_ = -1;
        selectAloneOnRelease_ = false;
        dragStarts_.clear();
        bandShown_ = false;
    }
    room_ = room;
    viewOffset_ = {0, 0};
    TellViewport();
    Refresh();
    return previous;
}

void CUnitMap::ScrollTo(int x, int y) {
    viewOffset_ = {std::clamp(x, 0, kCanvasWidth), std::clamp(y, 0, kCanvasHeight)};
    Refresh();
}

void CUnitMap::SetLayoutMode(MapMode mode) {
    // A press in normal mode leaves its index here. If it stayed, LayoutMove would take the next
    // moves for a drag and OnKey would refuse the arrows.
    dragIndex_ = -1;
    selectAloneOnRelease_ = false;
    bandShown_ = false;
    if (menuKind_ == MenuKind::Layout) menuShown_ = false;
    ClearSelection();
    layoutMode_ = mode == MapMode::Layout;
    if (host_ != nullptr) host_->ReleaseMouse();
    Refresh();
}

// Looks for the ID, not for this very record.
bool CUnitMap::IsPlaced(const CUnitIcon& unit) const {
    return room_ != nullptr && room_->units.FindMapUnit(unit.info.id) != nullptr;
}

// Returns the room's record now on the map, or null when there is no room, the ID is already
// placed or the room's lists give no record. Only the corner of r is used; the size remains the
// unit's own.
CUnitIcon* CUnitMap::PlaceUnit(CUnitIcon& unit, const Rect& r) {
    if (room_ == nullptr || IsPlaced(unit)) return nullptr;
    CUnitIcon* placed = room_->units.PlaceOnMap(unit.info.id);
    if (placed == nullptr) return nullptr;
    // Binding is done once per record and before the rectangle's size is read.
    if (!placed->bound) {
        placed->selected = false;
        painter_.Bind(*placed);
    }
    const int w = placed->rect.Width();
    const int h = placed->rect.Height();
    // The corner arrives with the view offset added, so it is taken off here: 210 at an offset of
    // 200 is canvas x 10.
    placed->rect = Rect::FromSize(r.left - viewOffset_.x, r.top - viewOffset_.y, w, h);
    // Kept whole on the canvas: a unit placed off it could never be reached.
    placed->MoveBy(0, 0);
    return placed;
}

void CUnitMap::ShiftAllUnits(int dx, int dy) {
    for (const auto& unit : Units()) unit->MoveBy(dx, dy);
}

// Must run while the record still exists. It matches by address and clears each plain pointer the
// map holds to it; pressSpots_ may stay, as RecordMoves skips IDs it cannot find.
void CUnitMap::ForgetUnit(const CUnitIcon& unit) {
    const auto same = [&unit](const CUnitIcon* u) { return u == &unit; };
    if (std::erase_if(selection_, same) != 0) RecomputeSelectionBounds();
    if (tipUnit_ == &unit) {
        tipUnit_ = nullptr;
        tip_.Hide();
        StopTipTimers();
    }
    if (menuUnit_ == &unit) {
        menuUnit_ = nullptr;
        menuShown_ = false;
    }
    if (shownUnit_ == &unit) shownUnit_ = nullptr;
    // List positions shift when a record leaves the list.
    dragIndex_ = -1;
    selectAloneOnRelease_ = false;
    // These hold unit pointers too. Should a drag begin afterwards, its first move notes new
    // starting places.
    dragStarts_.clear();
}

void CUnitMap::FinishBand() {
    bandShown_ = false;
    const auto& units = Units();
    std::vector<Rect> rects;
    // Built in list order, so the indexes that Inside returns also fit units.
    for (const auto& unit : units) rects.push_back(unit->rect);
    for (const std::size_t i : tools_.Inside(BandRect(), rects)) {
        CUnitIcon* unit = units[i].get();
        // With Ctrl the earlier selection is kept, and a unit listed twice would be moved twice by
        // MoveSelectionBy.
        if (unit->selected) continue;
        unit->selected = true;
        selectionBounds_ = selection_.empty() ? unit->rect : selectionBounds_.United(unit->rect);
        selection_.push_back(unit);
    }
    Refresh();
}

// The rectangles have to be in the order of selection_, since they are matched by position. Only
// their corners are used, and units beyond the shorter list stay put.
void CUnitMap::PlaceSelection(const std::vector<Rect>& rects) {
    for (std::size_t i = 0; i < selection_.size() && i < rects.size(); ++i) {
        CUnitIcon& unit = *selection_[i];
        unit.MoveBy(rects[i].left - unit.rect.left, rects[i].top - unit.rect.top);
    }
    // Measured from the units themselves, as MoveBy may have held one back at the canvas edge.
    RecomputeSelectionBounds();
    Refresh();
}

void CUnitMap::MoveSelectionBy(Point d) {
    if (selection_.empty()) return;
    // The bounds are taken afresh because ShiftAllUnits moves units without touching them.
    RecomputeSelectionBounds();
    // One offset is worked out for the whole group and given to each unit, which keeps their
    // distances.
    const Point kept = tools_.GroupOffset(selectionBounds_, d);
    for (CUnitIcon* unit : selection_) unit->MoveBy(kept.x, kept.y);
    RecomputeSelectionBounds();
    Refresh();
}

void CUnitMap::RunLayoutCommand(int row) {
    std::vector<Rect> rects;
    for (const CUnitIcon* unit : selection_) rects.push_back(unit->rect);
    switch (row) {
        case kMenuAlignLeft:
            PlaceSelection(tools_.Aligned(rects, LayoutTools::Align::LeftEdges));
            break;
        case kMenuAlignTop:
            PlaceSelection(tools_.Aligned(rects, LayoutTools::Align::TopEdges));
            break;
        case kMenuCentreHorizontally:
            PlaceSelection(tools_.Aligned(rects, LayoutTools::Align::HorizontalCentres));
            break;
        case kMenuCentreVertically:
            PlaceSelection(tools_.Aligned(rects, LayoutTools::Align::VerticalCentres));
            break;
        case kMenuSpaceInRow:
            PlaceSelection(tools_.SpacedEvenly(rects, LayoutTools::Axis::Row));
            break;
        case kMenuSpaceInColumn:
            PlaceSelection(tools_.SpacedEvenly(rects, LayoutTools::Axis::Column));
            break;
        default:
            break;
    }
}

// An empty map leaves the view where it is. The offset is clamped before the toolbar is told, as
// after a pan.
void CUnitMap::ShowAllUnits() {
    const auto& units = Units();
    if (units.empty()) return;
    Rect all = units.front()->rect;
    for (const auto& unit : units) all = all.United(unit->rect);
    viewOffset_ = tools_.OffsetShowing(all, {ViewWidth(), ViewHeight()});
    ClampOffset();
    TellViewport();
    Refresh();
}

// True means the key was used. Home works in both modes and on an empty map too; the arrows need
// layout mode, a selection and no drag or band in progress.
bool CUnitMap::OnKey(MapKey key, bool shift) {
    if (key == MapKey::Home) {
        ShowAllUnits();
        return true;
    }
    // Arrows move the selection in layout mode, not while the pointer drags it.
    if (!layoutMode_ || selection_.empty() || dragIndex_ >= 0 || bandShown_) return false;
    // Shift gives single pixels for fine placing; otherwise a press moves by one grid step.
    const int step = shift ? 1 : tools_.GridStep();
    switch (key) {
        case MapKey::Left:
            MoveSelectionBy({-step, 0});
            return true;
        case MapKey::Right:
            MoveSelectionBy({step, 0});
            return true;
        case MapKey::Up:
            MoveSelectionBy({0, -step});
            return true;
        case MapKey::Down:
            MoveSelectionBy({0, step});
            return true;
        default:
            return false;
    }
}

}  // namespace varna
