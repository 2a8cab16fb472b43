/*
 * Shows a room's registered units beside the units on its map, and lets the user move units
 * between the two, rename them or ask the central unit to register a new ID. Open binds the window
 * to a room and Close lets it go; between them the rows are read straight from the room's lists,
 * so a row number means whatever stands there at that moment. A press stores its region in
 * captured_, and the release acts on that region, not on the one under the pointer. Changes to the
 * map go through Place or RemoveFromMap, are handed to edits_ by Record, and are followed by
 * RecalcScroll and a map refresh.
 */
#include "unitmap/CUnitManageWnd.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <utility>

#include "dialogs/DialogHost.h"
#include "history/EditForms.h"
#include "link/CHost.h"
#include "platform/Canvas.h"
#include "platform/Gbk.h"
#include "protocol/Commands.h"
#include "protocol/Ids.h"
#include "skin/SkinSet.h"
#include "unitmap/CMapToolbar.h"
#include "unitmap/CUnitMap.h"
#include "widgets/Drawing.h"
#include "widgets/Look.h"
#include "widgets/PanelHost.h"
#include "widgets/ShortenText.h"
#include "widgets/Tr.h"

namespace varna {

namespace {

constexpr std::string_view kBackground = "res/PNG/添加移除背景.png";
constexpr std::string_view kPane = "res/PNG/已添加.png";
constexpr std::string_view kInputBar = "res/PNG/矩形 2327.png";
constexpr std::string_view kArrowRight = "res/PNG/向右.png";
constexpr std::string_view kArrowLeft = "res/PNG/向左.png";
constexpr std::string_view kBadge = "res/PNG/主席.png";
constexpr std::string_view kUnitButton = "res/PNG/单元button_01.png";
constexpr std::string_view kTrack = "res/PNG/Slider_background.png";
constexpr std::string_view kThumb = "res/PNG/Slider_button.png";
constexpr FontSpec kWindowFont{FontFace::Hei, 11};

// Shipped picture sizes, standing in for a missing picture.
constexpr Size kBackgroundSize{708, 408};
constexpr Size kPaneSize{250, 250};
constexpr Size kInputBarSize{595, 75};
constexpr Size kArrowSize{22, 14};
constexpr int kButtonHeight = 30;

constexpr int kArrowInsetPx = 50;
constexpr int kEditLeft = 141;
constexpr int kEditRight = 377;
constexpr int kEditTop = 24;
constexpr int kEditBottom = 49;
constexpr int kTitleCentreY = 12;
constexpr int kColumnTitleCentreY = 37;
constexpr int kPromptLeft = 20;
constexpr int kNameX = 30;
constexpr int kNameWidthPx = 100;
constexpr int kBadgeX = 3;
constexpr int kVisibleRows = 9;  // first to first + 8
constexpr int kThumbFromRight = 15;
constexpr int kThumbWidth = 10;
// A thumb pushed this far down lands at the track's end.
constexpr int kThumbToEnd = 50000;
constexpr int kPlacementInset = 10;
constexpr int kCellGap = 10;

}  // namespace

CUnitManageWnd::CUnitManageWnd(CUnitMap& map) : map_(map) {}

void CUnitManageWnd::Initialise(PanelHost& host, int slot, const SkinSet& skin) {
    Panel::Initialise(host, slot, skin);
    // Laid out from the pictures' sizes; the pictures themselves are decoded
    // when the window first opens.
    const Size unit = skin.SizeOr(kUnitButton, UnitIconPainter::kDefaultIconSize);
    grid_ = PlacementGrid({CUnitMap::kCanvasWidth, CUnitMap::kCanvasHeight}, unit, kCellGap);

    const Size bg = skin.SizeOr(kBackground, kBackgroundSize);
    backgroundSize_ = bg;
    const Size pane = skin.SizeOr(kPane, kPaneSize);
    const Size input = skin.SizeOr(kInputBar, kInputBarSize);
    const Size arrow = skin.SizeOr(kArrowRight, kArrowSize);
    const int bth = skin.SizeOr(look::kButtonFacePressed, {kButtonHeight, kButtonHeight}).height;
    // The height left over by pane, input bar and buttons is split into four equal gaps: above the
    // panes, on both sides of the input bar and below the buttons. With the fallback sizes pad_ is
    // (708 - 595) / 2 = 56 and gap_ is (408 - 250 - 75 - 30) / 4 = 13, which puts the left pane at
    // 56 to 306 across and 13 to 263 down.
    pad_ = (bg.width - input.width) / 2;
    gap_ = (bg.height - pane.height - input.height - bth) / 4;
    const Rect left{pad_, gap_, pad_ + pane.width, gap_ + pane.height};
    const int y = 2 * gap_ + pane.height;
    regions_[kLeftPane] = left;
    regions_[kRightPane] = {bg.width - pad_ - pane.width, gap_, bg.width - pad_,
                            gap_ + pane.height};
    // The arrows share the window's centre line: this one hangs below the panes' top edge, the
    // put-on arrow stands the same distance above their bottom edge.
    regions_[kTakeOff] = {bg.width / 2 - arrow.width / 2, left.top + kArrowInsetPx,
                          bg.width / 2 + arrow.width / 2, left.top + kArrowInsetPx + arrow.height};
    regions_[kPutOn] = {bg.width / 2 - arrow.width / 2, left.bottom - arrow.height - kArrowInsetPx,
                        bg.width / 2 + arrow.width / 2, left.bottom - kArrowInsetPx};
    regions_[kIdEdit] = {pad_ + kEditLeft, left.bottom + gap_ + kEditTop, pad_ + kEditRight,
                         left.bottom + gap_ + kEditBottom};
    regions_[kAdd] = {bg.width - pad_ - 130, y + input.height / 2 - bth / 2, bg.width - pad_ - 50,
                      y + input.height / 2 + bth / 2};
    regions_[kSpare] = {pad_, bg.height - gap_ - bth, pad_ + 100, bg.height - gap_};
    regions_[kExit] = {bg.width - pad_ - 100, bg.height - gap_ - bth, bg.width - pad_,
                       bg.height - gap_};
    edit_.Create(host);
}

// The thumbs move, so their rectangles are worked out from the list state on every call, while the
// other regions are fixed by Initialise. The region number doubles as the list index here, in
// PressRegion and in OnLButtonUp, so each thumb's number must equal that of its ListSide.
Rect CUnitManageWnd::RegionRect(int region) const {
    if (region == kLeftThumb || region == kRightThumb) {
        const ListState& list = lists_[region];
        const Rect& pane = Pane(static_cast<ListSide>(region));
        return {pane.right - kThumbFromRight, list.thumbTop,
                pane.right - kThumbFromRight + kThumbWidth, list.thumbTop + list.thumbHeight};
    }
    if (region < 0 || region >= kRegionCount) return Rect{};
    return regions_[static_cast<std::size_t>(region)];
}

int CUnitManageWnd::RowCount(ListSide side) const {
    if (room_ == nullptr) return 0;
    return static_cast<int>(side == kLeftList ? room_->units.RegisteredUnits().size()
                                              : room_->units.MapUnits().size());
}

// Steps through the map from its start, so rows follow the text order of the IDs. A row outside
// the list, or no room, gives null; callers depend on that because a click below the last entry
// still selects a row number.
CUnitIcon* CUnitManageWnd::LeftUnit(int row) const {
    if (room_ == nullptr || row < 0 || row >= RowCount(kLeftList)) return nullptr;
    return std::next(room_->units.RegisteredUnits().begin(), row)->second;
}

CUnitIcon* CUnitManageWnd::RightUnit(int row) const {
    if (room_ == nullptr || row < 0 || row >= RowCount(kRightList)) return nullptr;
    return room_->units.MapUnits()[static_cast<std::size_t>(row)].get();
}

// The flag is set before the pictures are fetched, so they are asked for once even if one is
// missing. Without a skin nothing is marked, and a later Open tries again.
void CUnitManageWnd::LoadPictures() {
    if (picturesLoaded_ || skin_ == nullptr) return;
    picturesLoaded_ = true;
    background_ = skin_->Get(kBackground);
    pane_ = skin_->Get(kPane);
    inputBar_ = skin_->Get(kInputBar);
    arrowRight_ = skin_->Get(kArrowRight);
    arrowLeft_ = skin_->Get(kArrowLeft);
    badge_ = skin_->Get(kBadge);
    faceNormal_ = skin_->Get(look::kButtonFace);
    facePressed_ = skin_->Get(look::kButtonFacePressed);
}

void CUnitManageWnd::Open(Point viewOffset, CHost& room) {
    // Kept in canvas coordinates: with the view at (300, 200) new units start from (310, 210).
    // Place takes the view offset of its own moment off again, so scrolling in between does not
    // move this starting point.
    placementOrigin_ = {viewOffset.x + kPlacementInset, viewOffset.y + kPlacementInset};
    LoadPictures();
    const Size bg = backgroundSize_;
    const Size client = host_ != nullptr ? host_->ClientSize() : Size{};
    // Centred in the client area: 708 x 408 in 1920 x 1080 puts the top-left corner at (606, 336).
    // The edit needs the new rectangle before it is placed.
    rect_ = Rect::FromSize((client.width - bg.width) / 2, (client.height - bg.height) / 2, bg.width,
                           bg.height);
    edit_.SetPanelRect(rect_);
    edit_.Place(regions_[kIdEdit]);
    // Must be set before RecalcScroll, which counts rows through room_ and would otherwise size
    // both thumbs for empty lists.
    room_ = &room;
    grid_.Restart();
    RecalcScroll(true);
}

// Opens with the canvas corner as the view offset, so units placed afterwards start from (10, 10),
// and then scrolls the registered list to its end.
void CUnitManageWnd::Reload(CHost& room) {
    Open(Point{0, 0}, room);
    SetThumb(kLeftList, kThumbToEnd);
    Redraw();
}

void CUnitManageWnd::Close() {
    exitPressed_ = false;
    captured_ = -1;
    // The arrows' hand must not outlive the window over the other panels.
    ShowHand(false);
    if (host_ != nullptr) {
        host_->SetCaptureOwner(PanelHost::kNoOwner);
        host_->ReleaseMouse();
    }
    if (toolbar_ != nullptr) toolbar_->ReleaseAddRemove();
    // The presence list refreshes the map's online marks and types.
    if (room_ != nullptr) room_->Send(protocol::cmd::GetMicValid());
    // Cleared after the request above, which still needs the room. From here on the row lookups
    // answer with no rows and null units.
    room_ = nullptr;
    grid_.Restart();
    // A closed window takes no input: its slot rectangle empties.
    rect_ = Rect{};
    if (host_ != nullptr) host_->InvalidateAll();
}

void CUnitManageWnd::Redraw() {
    if (host_ != nullptr) host_->RedrawPanel(slot_);
}

// Works out, for both lists, the thumb's height and how many list pixels one thumb pixel stands
// for. A list twice as tall as the track gets ratio 2 and a thumb of half the track; its travel of
// half a track times 2 reaches an offset of one track height, exactly the part that does not fit.
// Run it after any change in the number of rows and before SetThumb, which uses both values.
void CUnitManageWnd::RecalcScroll(bool reset) {
    for (ListSide side : {kLeftList, kRightList}) {
        ListState& list = lists_[side];
        if (reset) list.offset = 0;
        const int listPx = RowCount(side) * kRowHeightPx;
        list.ratio = listPx / static_cast<double>(kTrackHeightPx);
        // A list that fits gets a thumb filling the track, so there is no travel and the offset
        // can only be 0. Ratio 1 instead of 0 also keeps the division in ThumbAtOffset valid for
        // an empty list.
        if (list.ratio <= 1) {
            list.ratio = 1;
            list.thumbHeight = kTrackHeightPx;
        } else {
            list.thumbHeight = static_cast<int>(kTrackHeightPx / list.ratio);
        }
        if (list.thumbHeight < kSliceMinHeightPx) {
            // A shorter thumb would be drawn taller than it is and could not
            // be grabbed where drawn: it keeps the least height drawn as
            // asked, and its shorter travel still spans the whole list.
            list.thumbHeight = kSliceMinHeightPx;
            list.ratio =
                (listPx - kTrackHeightPx) / static_cast<double>(kTrackHeightPx - kSliceMinHeightPx);
        }
        ThumbAtOffset(side);
    }
    Redraw();
}

int CUnitManageWnd::OffsetAt(const ListState& list, int thumbDownPx) {
    // Truncated; the slack keeps a product that is a whole number in exact
    // arithmetic from landing just below it.
    constexpr double kSlack = 1e-6;
    return static_cast<int>(thumbDownPx * list.ratio + kSlack);
}

// Derives the thumb from the offset, the reverse of SetThumb, so a list keeps its scroll position
// when rows come or go.
void CUnitManageWnd::ThumbAtOffset(ListSide side) {
    ListState& list = lists_[side];
    const int travel = kTrackHeightPx - list.thumbHeight;
    // After rows were removed the old offset may lie past the new end; clamping to what full
    // travel reaches brings the last rows back into view.
    list.offset = std::clamp(list.offset, 0, OffsetAt(list, travel));
    const int down = static_cast<int>(std::lround(list.offset / list.ratio));
    list.thumbTop = Pane(side).top + kTrackTopPx + std::min(down, travel);
}

// Derives the offset from a wanted thumb top in window coordinates. Dragging, the wheel and the
// jumps to the end all come through here, so callers may pass positions beyond the track: above it
// gives offset 0, below it the thumb rests on the bottom. A thumb as tall as the track ends at the
// top either way.
void CUnitManageWnd::SetThumb(ListSide side, int top) {
    ListState& list = lists_[side];
    const int trackTop = Pane(side).top + kTrackTopPx;
    const int trackBottom = trackTop + kTrackHeightPx;
    if (top < trackTop) {
        list.thumbTop = trackTop;
        list.offset = 0;
    } else {
        list.thumbTop = std::min(top, trackBottom - list.thumbHeight);
        list.offset = OffsetAt(list, list.thumbTop - trackTop);
    }
    Redraw();
}

// The first match in number order wins. The thumbs lie inside the panes, so they need lower
// numbers than the panes or they could not be grabbed.
int CUnitManageWnd::HitRegion(Point p) const {
    for (int region = 0; region < kRegionCount; ++region) {
        if (RegionRect(region).ContainsStrictly(p)) return region;
    }
    return -1;
}

void CUnitManageWnd::Draw(Canvas& canvas, Point origin) {
    if (!IsOpen()) return;
    const auto at = [&origin](const Rect& r) { return r.Offset(origin.x, origin.y); };
    canvas.DrawAlpha(background_, origin.x, origin.y);
    for (ListSide side : {kLeftList, kRightList}) {
        canvas.DrawAlpha(pane_, origin.x + Pane(side).left, origin.y + Pane(side).top);
    }
    canvas.DrawAlpha(arrowLeft_, origin.x + regions_[kTakeOff].left,
                     origin.y + regions_[kTakeOff].top);
    canvas.DrawAlpha(arrowRight_, origin.x + regions_[kPutOn].left,
                     origin.y + regions_[kPutOn].top);
    canvas.DrawAlpha(inputBar_, origin.x + pad_, origin.y + Pane(kLeftList).bottom + gap_);

    canvas.SetFont(kWindowFont);
    // Indexed by ListSide below, so the order of the two titles must match that enum.
    const std::string kTitles[] = {VARNA_TR("CUnitManageWnd", "已登记"),
                                   VARNA_TR("CUnitManageWnd", "已添加图标")};
    const std::string kName = VARNA_TR("CUnitManageWnd", "名称");
    const std::string kPrompt = VARNA_TR("CUnitManageWnd", "输入添加单元ID:");
    for (ListSide side : {kLeftList, kRightList}) {
        const Rect pane = at(Pane(side));
        DrawCentredText(canvas, Point{pane.left + pane.Width() / 2, pane.top + kTitleCentreY},
                        kTitles[side], look::kTextNormal);
        DrawCentredText(canvas, Point{pane.left + pane.Width() / 4, pane.top + kColumnTitleCentreY},
                        kName, look::kTextNormal);
        DrawCentredText(canvas,
                        Point{pane.left + pane.Width() * 3 / 4, pane.top + kColumnTitleCentreY},
                        "ID", look::kTextNormal);
        DrawList(canvas, origin, side);
        if (skin_ != nullptr) {
            DrawVertical3Slice(canvas, skin_->Get(kTrack), pane.right - kThumbFromRight,
                               pane.top + kTrackTopPx, kTrackHeightPx);
            const Rect thumb = at(RegionRect(side == kLeftList ? kLeftThumb : kRightThumb));
            DrawVertical3Slice(canvas, skin_->Get(kThumb), thumb.left, thumb.top, thumb.Height());
        }
    }
    canvas.SetFont(kWindowFont);
    const Rect add = at(regions_[kAdd]);
    const int promptHeight = canvas.TextExtent(kPrompt).height;
    canvas.TextOut(origin.x + pad_ + kPromptLeft, add.top + (add.Height() - promptHeight) / 2,
                   kPrompt, look::kTextNormal);

    const std::string kAddText = VARNA_TR("CUnitManageWnd", "添 加");
    const std::string kExitText = VARNA_TR("CUnitManageWnd", "退 出");
    for (const auto& [region, pressed, text] :
         {std::tuple{kAdd, addPressed_, &kAddText}, std::tuple{kExit, exitPressed_, &kExitText}}) {
        const Rect r = at(regions_[region]);
        canvas.Stretch(pressed ? facePressed_ : faceNormal_, r);
        DrawCentredText(canvas, Point{r.left + r.Width() / 2, r.top + r.Height() / 2}, *text,
                        pressed ? look::kTextSelected : look::kTextNormal);
    }
    edit_.Draw(canvas, origin);
}

void CUnitManageWnd::DrawList(Canvas& canvas, Point origin, ListSide side) {
    const Rect pane = Pane(side).Offset(origin.x, origin.y);
    const ListState& list = lists_[side];
    // Clipping to the rows' area hides the parts of the first and last row that stick out when the
    // list is scrolled by a fraction of a row.
    canvas.SetClip({pane.left, pane.top + kRowsTopPx, pane.right, pane.bottom});
    canvas.SetFont(kWindowFont);
    const std::string kUnnamed = VARNA_TR("CUnitManageWnd", "未命名");
    // The offset splits into whole rows skipped here and a remainder that lifts every drawn row.
    // Scrolled by one and a half rows, drawing begins with row 1, its top half a row above the
    // rows' area.
    const int first = list.offset / kRowHeightPx;
    const int count = RowCount(side);
    for (int i = first; i < std::min(count, first + kVisibleRows); ++i) {
        const CUnitIcon* unit = side == kLeftList ? LeftUnit(i) : RightUnit(i);
        if (unit == nullptr) continue;
        const std::string name = unit->info.name.empty()
                                     ? kUnnamed
                                     : ShortenToWidth(canvas, unit->info.name, kNameWidthPx);
        const std::string key = std::to_string(unit->info.id);
        const int textHeight = canvas.TextExtent(key).height;
        const int rowTop =
            pane.top + kRowsTopPx + (i - first) * kRowHeightPx - list.offset % kRowHeightPx;
        const int y = rowTop + (kRowHeightPx - textHeight) / 2;
        const Rgb colour = i == list.selectedRow ? look::kTextSelected : look::kTextNormal;
        canvas.TextOut(pane.left + kNameX, y, name, colour);
        // The ID is centred on three quarters of the pane's width, the same line as its column
        // title.
        const int keyWidth = canvas.TextExtent(key).width;
        canvas.TextOut(pane.left + pane.Width() * 3 / 4 - keyWidth / 2, y, key, colour);
        // The badge marks registered units that are already on the map; in the right list it would
        // stand on every row.
        if (side == kLeftList && map_.IsPlaced(*unit) && !badge_.isNull()) {
            canvas.DrawAlpha(badge_, pane.left + kBadgeX,
                             rowTop + (kRowHeightPx - badge_.height()) / 2);
        }
    }
    canvas.ClearClip();
}

void CUnitManageWnd::OnLButtonDown(unsigned flags, Point p) {
    if (!IsOpen() || host_ == nullptr) return;
    // While the ID edit is active it holds the capture across releases, so every press arrives
    // here first and goes to the edit, in coordinates relative to it.
    if (captured_ == kIdEdit) {
        const Rect& edit = regions_[kIdEdit];
        const bool inside = edit.ContainsStrictly(p);
        edit_.Click(flags, {p.x - edit.left, p.y - edit.top});
        if (!inside) {
            // That press ended editing; the edit hands it on, and when it
            // comes back it is an ordinary press (the click on "添 加" right
            // after typing must add).
            captured_ = -1;
            host_->ReleaseMouse();
        }
        return;
    }
    const int region = HitRegion(p);
    captured_ = region;
    // Kept after the release, unlike captured_, so that the wheel knows which list was used last.
    lastPressed_ = region;
    if (region < 0) return;
    host_->CaptureMouse();
    PressRegion(region, flags, p);
}

// Selection, both arrows and the edit act on the press itself. The add and exit buttons merely
// change their look here and do their work in OnLButtonUp.
void CUnitManageWnd::PressRegion(int region, unsigned flags, Point p) {
    const Rect r = RegionRect(region);
    const Point local{p.x - r.left, p.y - r.top};
    switch (region) {
        case kLeftThumb:
        case kRightThumb:
            lists_[region].dragging = true;
            // Remembers where inside the thumb the press landed; OnMouseMove subtracts it, so the
            // thumb does not jump to put its top under the pointer.
            lists_[region].grabY = local.y;
            break;
        case kLeftPane:
        case kRightPane: {
            const ListSide side = region == kLeftPane ? kLeftList : kRightList;
            if (local.y > kRowsTopPx && local.y < r.Height()) {
                // Adding the offset turns the pane position into a position in the whole list.
                // Scrolled by exactly one row, a press just under the rows' top edge selects row
                // 1. The result can lie past the last entry, where the row lookups return null.
                lists_[side].selectedRow =
                    (local.y + lists_[side].offset - kRowsTopPx) / kRowHeightPx;
                Redraw();
            }
            break;
        }
        case kTakeOff:
            TakeSelectedOffMap();
            Redraw();
            break;
        case kPutOn:
        case kSpare:
            PutSelectedOnMap();
            Redraw();
            break;
        case kIdEdit:
            edit_.Click(flags, local);
            break;
        case kAdd:
            addPressed_ = true;
            Redraw();
            break;
        case kExit:
            exitPressed_ = true;
            Redraw();
            break;
        default:
            break;
    }
}

void CUnitManageWnd::OnLButtonUp(unsigned /*flags*/, Point p) {
    if (!IsOpen() || host_ == nullptr || captured_ < 0) return;
    const int region = captured_;
    // Releasing the button does not end editing: captured_ stays on the edit, and OnChar depends
    // on that to accept typing.
    if (region == kIdEdit) return;
    // The press is over before its action runs: AddById may bring up a warning and Close tears the
    // window's state down, and neither should find the mouse still captured.
    captured_ = -1;
    host_->ReleaseMouse();
    switch (region) {
        case kLeftThumb:
        case kRightThumb:
            lists_[region].dragging = false;
            break;
        case kTakeOff:
        case kPutOn:
            ShowHand(RegionRect(region).ContainsStrictly(p));
            break;
        case kAdd:
            addPressed_ = false;
            AddById();
            Redraw();
            break;
        case kSpare:
            Redraw();
            break;
        case kExit:
            Close();
            break;
        default:
            break;
    }
}

// Turns the single-row actions into wider ones: an arrow moves all units and a pane row opens the
// rename dialog. While the edit is active a double-click is treated as a plain press.
void CUnitManageWnd::OnLButtonDblClk(unsigned flags, Point p) {
    if (!IsOpen() || host_ == nullptr) return;
    if (captured_ == kIdEdit) {
        OnLButtonDown(flags, p);
        return;
    }
    const int region = HitRegion(p);
    lastPressed_ = region;
    switch (region) {
        case kLeftPane:
        case kRightPane:
            RenameRow(region == kLeftPane ? kLeftList : kRightList, p.y - RegionRect(region).top);
            break;
        case kTakeOff:
            TakeAllOffMap();
            Redraw();
            break;
        case kPutOn:
            PutAllOnMap();
            Redraw();
            break;
        case kLeftThumb:
        case kRightThumb:
            Redraw();
            break;
        default:
            break;
    }
    // With no captured region the release that follows the double-click does nothing.
    captured_ = -1;
}

void CUnitManageWnd::OnMouseMove(unsigned /*flags*/, Point p) {
    if (!IsOpen() || host_ == nullptr) return;
    for (ListSide side : {kLeftList, kRightList}) {
        if (lists_[side].dragging) SetThumb(side, p.y - lists_[side].grabY);
    }
    const int region = HitRegion(p);
    ShowHand(region == kTakeOff || region == kPutOn);
}

void CUnitManageWnd::ShowHand(bool hand) {
    if (hand == handShown_ || host_ == nullptr) return;
    handShown_ = hand;
    host_->SetPointerShape(hand ? PointerShape::Hand : PointerShape::Arrow);
}

// Passes digits up to the length limit plus the cursor and backspace keys. AddById turns the text
// into a number without checking its characters, so it counts on this filter.
void CUnitManageWnd::OnChar(unsigned code) {
    if (!IsOpen() || captured_ != kIdEdit) return;
    const bool digit = code >= '0' && code <= '9';
    const bool room = edit_.Text().size() < static_cast<std::size_t>(kMaxIdDigits);
    const bool moves = code == kCharLeft || code == kCharRight || code == kCharBackspace;
    if ((digit && room) || moves) edit_.OnChar(code);
}

// The distance moves the thumb, not the rows, so one wheel step covers more rows in a longer list.
// A positive distance scrolls towards the start.
void CUnitManageWnd::OnWheel(int distance) {
    if (!IsOpen()) return;
    if (lastPressed_ == kLeftThumb || lastPressed_ == kLeftPane) {
        SetThumb(kLeftList, lists_[kLeftList].thumbTop - distance);
    } else if (lastPressed_ == kRightThumb || lastPressed_ == kRightPane) {
        SetThumb(kRightList, lists_[kRightList].thumbTop - distance);
    }
}

CUnitManageWnd::Placement CUnitManageWnd::Place(CUnitIcon& unit) {
    if (map_.IsPlaced(unit)) return Placement::AlreadyPlaced;
    // When the grid's next cell calls for it, all units on the map move down by one cell height
    // first. MapRects is taken afresh for the search below because the shift changes the
    // rectangles.
    if (grid_.NextPushesDown(MapRects())) map_.ShiftAllUnits(0, grid_.Cell().height);
    // On the canvas, where the map will put it.
    const Point offset = map_.ViewOffset();
    Rect spot;
    // The origin loses the view offset for the search and the spot found gets it back for the map.
    // With the view at 300 an origin of 310 is searched as 10, and a spot at 10 is placed at 310.
    if (!grid_.NextCell({placementOrigin_.x - offset.x, placementOrigin_.y - offset.y}, MapRects(),
                        spot)) {
        return Placement::NoRoom;
    }
    const Rect at{spot.left + offset.x, spot.top + offset.y, spot.left + offset.x + kPlacementInset,
                  spot.top + offset.y + kPlacementInset};
    CUnitIcon* placed = map_.PlaceUnit(unit, at);
    if (placed == nullptr) return Placement::AlreadyPlaced;
    // Reached after a real placement, so a refused unit does not move the grid on.
    grid_.Placed();
    // The counter starts at 0 for each command, so the first unit is recorded on its own and the
    // rest as belonging with the previous one: three units give false, true, true.
    Record(*placed, "place", true, placing_++ > 0);
    return Placement::Placed;
}

// Describes a change as a form before and a form after, where "null" stands for not being on the
// map: placing goes from null to the unit's form, removing the other way. Unit 12001 is recorded
// under "map.12001.place" or "map.12001.remove". For a removal, call it before the unit leaves the
// map, since its record may be destroyed with that step.
void CUnitManageWnd::Record(const CUnitIcon& unit, const char* what, bool placed,
                            bool withPrevious) {
    if (edits_ == nullptr || room_ == nullptr) return;
    const UnitInfo& info = unit.info;
    const std::string form = UnitForm(StoredUnit{info.name, info.id, info.x, info.y, info.type});
    edits_->Edited(*room_, "map." + std::to_string(info.id) + "." + what, placed ? "null" : form,
                   placed ? form : "null", withPrevious);
}

std::vector<Rect> CUnitManageWnd::MapRects() const {
    // The map's units, as the map places, moves and hit-tests them.
    const auto& units = map_.Units();
    std::vector<Rect> rects;
    rects.reserve(units.size());
    for (const auto& unit : units) rects.push_back(unit->rect);
    return rects;
}

void CUnitManageWnd::PutSelectedOnMap() {
    CUnitIcon* unit = LeftUnit(lists_[kLeftList].selectedRow);
    if (unit == nullptr) return;
    placing_ = 0;
    const Placement placed = Place(*unit);
    if (placed == Placement::NoRoom) WarnMapFull();
    if (placed != Placement::Placed) return;
    // The right list has just grown, so its thumb must be measured again before it is sent to the
    // end.
    RecalcScroll(false);
    SetThumb(kRightList, kThumbToEnd);
    map_.Refresh();
}

void CUnitManageWnd::PutAllOnMap() {
    if (room_ == nullptr) return;
    placing_ = 0;
    // Units already on the map are passed over, as Place reports them without acting. The loop
    // walks the room's own list, so placing a unit must not add or remove registered entries.
    for (const auto& [key, unit] : room_->units.RegisteredUnits()) {
        if (Place(*unit) == Placement::NoRoom) {
            // Units placed before the space ran out stay on the map. The loop ends straight after
            // the warning, so the list is not walked further once a dialog has been open.
            WarnMapFull();
            break;
        }
    }
    RecalcScroll(false);
    SetThumb(kRightList, kThumbToEnd);
    map_.Refresh();
}

void CUnitManageWnd::WarnMapFull() {
    Warn(VARNA_TR_UTF8("CUnitManageWnd", "地图上已没有空位").c_str(),
         VARNA_TR_UTF8("CUnitManageWnd", "请先移动或移除部分单元！"));
}

void CUnitManageWnd::TakeSelectedOffMap() {
    CUnitIcon* unit = RightUnit(lists_[kRightList].selectedRow);
    if (unit == nullptr) return;
    // Recorded while the unit still exists. A unit found here also means room_ is set, because
    // RightUnit returns null without a room.
    Record(*unit, "remove", false, false);
    // The record goes with it unless the room still lists it as registered.
    room_->units.RemoveFromMap(unit->info.id);
    // The grid is told that units have gone before the next placement looks for a cell.
    grid_.Rescan();
    RecalcScroll(false);
    map_.Refresh();
}

void CUnitManageWnd::TakeAllOffMap() {
    if (room_ == nullptr) return;
    bool first = true;
    // Takes the front unit until none is left instead of iterating, because each removal changes
    // the list. The loop ends only because RemoveFromMap drops that front entry.
    while (!room_->units.MapUnits().empty()) {
        // The exchange yields true the first time and false afterwards, so the first removal is
        // recorded on its own and the others join it, as in Place.
        Record(*room_->units.MapUnits().front(), "remove", false, !std::exchange(first, false));
        room_->units.RemoveFromMap(room_->units.MapUnits().front()->info.id);
    }
    grid_.Rescan();
    RecalcScroll(false);
    map_.Refresh();
}

// Expects y relative to the pane and ignores the title area above the rows. The row is selected
// even when no unit stands there; the dialog then stays away.
void CUnitManageWnd::RenameRow(ListSide side, int y) {
    const Rect& pane = Pane(side);
    if (y <= kRowsTopPx || y >= pane.Height()) return;
    const int row = (y + lists_[side].offset - kRowsTopPx) / kRowHeightPx;
    lists_[side].selectedRow = row;
    Redraw();
    CUnitIcon* unit = side == kLeftList ? LeftUnit(row) : RightUnit(row);
    if (unit != nullptr && dialogs_ != nullptr) {
        char title[64];
        std::snprintf(title, sizeof title, "请为ID号%d单元重命名", unit->info.id);
        std::string name = unit->info.name;
        // The ID is copied before the dialog opens because the unit pointer may no longer be valid
        // when it returns. room_ is tested again afterwards for the same reason.
        const int id = unit->info.id;
        if (dialogs_->AskRename(title, name) == DialogResult::Ok) {
            // Look the record up again: a report may have replaced it meanwhile.
            CUnitIcon* still = room_ != nullptr ? room_->units.FindRegistered(id) : nullptr;
            // A unit that is on the map but not registered is found here; the name goes to the
            // registered record first if there is one.
            if (still == nullptr && room_ != nullptr) still = room_->units.FindMapUnit(id);
            if (still != nullptr) still->info.name = name;
            Redraw();
        }
    }
    captured_ = -1;
}

void CUnitManageWnd::Warn(const char* firstUtf8, const std::string& secondUtf8) {
    if (dialogs_ != nullptr) dialogs_->ShowWarning(firstUtf8, secondUtf8);
}

// Checks the typed ID for being empty, out of range and already registered, in that order, and
// warns at the first failure. Nothing is added to the lists here: a valid ID merely goes to the
// central unit as a request.
void CUnitManageWnd::AddById() {
    const std::string& text = edit_.Text();
    if (text.empty()) {
        Warn(VARNA_TR_UTF8("CUnitManageWnd", "添加单元ID为空").c_str(),
             VARNA_TR_UTF8("CUnitManageWnd", "请输入ID号！"));
        return;
    }
    int n = 0;
    // Builds the number digit by digit: "12005" runs through 1, 12, 120, 1200 and 12005.
    for (char c : text) n = n * 10 + (c - '0');
    if (!protocol::IsUnitId(n)) {
        Warn(VARNA_TR_UTF8("CUnitManageWnd", "添加单元ID不符合ID范围[1X001~1X254]").c_str(),
             VARNA_TR_UTF8("CUnitManageWnd", "其中X取值为0至4"));
        return;
    }
    // Registered units are keyed by their ID as decimal text, so the typed text can be looked up
    // as it stands.
    if (room_ != nullptr && room_->units.RegisteredUnits().contains(text)) {
        Warn(("ID:" + text + "已存在").c_str(), "请输入其他单元ID！");
        return;
    }
    // The lists change when the central unit reports its new registration list.
    if (room_ != nullptr) room_->Send(protocol::cmd::MicAdd(n));
}

}  // namespace varna
