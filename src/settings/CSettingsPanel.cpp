/*
 * Runs a scrolling column of headers with at most one page open beneath its own header, routing
 * presses, moves, keys and wheel steps to that page, the drop-down list or the scroll bar. Three
 * values steer it: openEntry_ names the open entry, pointerPage_ who gets the next pointer and key
 * input, and scrollOffset_ how far the column is shifted. Entry rectangles are kept in content
 * coordinates, while page areas are already shifted by the scroll, so a change of offset or open
 * entry has to be followed by LayoutPages. Initialise must run before Draw, which reads the skin.
 */
#include "CSettingsPanel.h"

#include <QImage>
#include <algorithm>
#include <string_view>

#include "link/CHost.h"
#include "platform/Canvas.h"
#include "platform/Gbk.h"
#include "skin/SkinSet.h"
#include "widgets/Drawing.h"
#include "widgets/Look.h"
#include "widgets/PanelHost.h"
#include "widgets/Tr.h"

namespace varna {

namespace {

constexpr FontSpec kHeaderFont{FontFace::Hei, 15};
constexpr std::string_view kTriangleOn = "res/TriangleOn.bmp";
constexpr std::string_view kTriangleOff = "res/TriangleOff.bmp";
constexpr std::string_view kTrackPicture = "res/PNG/Slider_background.png";
constexpr std::string_view kThumbPicture = "res/PNG/Slider_button.png";
constexpr Point kTriangleOffset{20, 6};
constexpr int kHeaderTextLeftPx = 60;
// The open entry's mark for values of a room that does not answer.
constexpr FontSpec kMarkFont{FontFace::Hei, 10};
constexpr int kMarkRightGapPx = 4;
constexpr int kMarkDropPx = 3;
// Page areas are open-ended downwards; only their top, left and right count.
constexpr int kAreaBottomPx = 10000;
// The thumb travels over the panel height minus its own height and a margin.
constexpr int kScrollRangeMarginPx = 52;

// Indexed by entry number, so the order must match the Entry enum and the page list in the
// constructor. Initialise passes data() on without a length, which works because each view covers
// a whole literal with its terminating null.
constexpr std::string_view kHeaderTexts[CSettingsPanel::kEntryCount] = {
    VARNA_TR_NOOP("CSettingsPanel", "设备版本"), VARNA_TR_NOOP("CSettingsPanel", "音频调节"),
    VARNA_TR_NOOP("CSettingsPanel", "会议设置"), VARNA_TR_NOOP("CSettingsPanel", "模式管理"),
    VARNA_TR_NOOP("CSettingsPanel", "单元参数"), VARNA_TR_NOOP("CSettingsPanel", "网络参数"),
    VARNA_TR_NOOP("CSettingsPanel", "ID设置"),   VARNA_TR_NOOP("CSettingsPanel", "摄像跟踪"),
    VARNA_TR_NOOP("CSettingsPanel", "分区扩声"), VARNA_TR_NOOP("CSettingsPanel", "其他"),
    "变更记录",  // not translated yet
};

}  // namespace

// The position in this list is the entry number. Entries 7 and 8 start without a page, so their
// headers are drawn but open nothing. The pointers refer to members of this same object, so a
// memberwise copy would point into the source panel.
CSettingsPanel::CSettingsPanel()
    : pages_{&versionPage_, &audioPage_,       &meetingPage_, &modePage_,
             &unitPage_,    &networkPage_,     &idPage_,      nullptr,
             nullptr,       &maintenancePage_, &historyPage_} {}

CSettingsPanel::~CSettingsPanel() = default;

// Stores only the pointer and never deletes the page, so the page must live as long as it stays in
// its entry. Before Initialise nothing more is needed, since Initialise goes through the whole
// list later. Removing the page of the open entry also closes that entry.
void CSettingsPanel::SetPage(int entry, SettingsPage* page) {
    if (entry < 0 || entry >= kEntryCount) return;
    pages_[entry] = page;
    if (page == nullptr && openEntry_ == entry) openEntry_ = kNoPage;
    if (!initialised_ || page == nullptr) return;
    page->Initialise(*this, *skin_);
    LayoutPages();
}

SettingsPage* CSettingsPanel::PageAt(int entry) const {
    if (entry < 0 || entry >= kEntryCount) return nullptr;
    return pages_[entry];
}

// The drop-down list is set up before the pages, because each page is handed this panel as its
// services and can reach the list through it. initialised_ is set last; from then on SetPage
// initialises a new page itself.
void CSettingsPanel::Initialise(PanelHost& host, int slot, const SkinSet& skin) {
    Panel::Initialise(host, slot, skin);
    for (int i = 0; i < kEntryCount; ++i)
        headers_[i] = tr::TrText("CSettingsPanel", kHeaderTexts[i].data());
    lastKnownMark_ = tr::TrText("CSettingsPanel", "离线:上次读到");
    notReadMark_ = tr::TrText("CSettingsPanel", "未读取");
    dropList_.Initialise(host, [this] { Redraw(); });
    for (SettingsPage* page : pages_) {
        if (page != nullptr) page->Initialise(*this, skin);
    }
    initialised_ = true;
}

// The offset is at once the shift of the content and the top of the thumb, one pixel for one
// pixel. A panel 600 high therefore scrolls by at most 548; below 52 pixels the result is held at
// 0 so that the clamps keep a valid range.
int CSettingsPanel::MaxScroll() const {
    return std::max(0, Height() - kScrollRangeMarginPx);
}

Rect CSettingsPanel::Layout(const Rect& proposed) {
    rect_ = proposed;
    scrollBar_ = {Width() - kScrollBarWidthPx, 0, Width(), Height()};
    // Has to follow the assignment of rect_, since MaxScroll reads the new height; a panel that
    // shrank may no longer allow the old offset.
    scrollOffset_ = std::clamp(scrollOffset_, 0, MaxScroll());
    LayoutPages();
    return rect_;
}

// Places every entry as if it were the open one: only closed headers lie above it, so its page
// starts at (i + 1) * 40. Entry 5 starts at content y 240, and with an offset of 100 its page is
// laid out from panel y 140. The last measured height is carried over until the page is drawn
// again.
void CSettingsPanel::LayoutPages() {
    const int pageRight = Width() - kPageRightGapPx;
    for (int i = 0; i < kEntryCount; ++i) {
        const int top = (i + 1) * kHeaderHeightPx;
        const int height = entryRects_[i].Height();
        entryRects_[i] = {0, top, pageRight, top + height};
        if (pages_[i] != nullptr) {
            pages_[i]->Layout({0, top - scrollOffset_, pageRight, kAreaBottomPx});
        }
    }
    MeasureOpenPage();
}

void CSettingsPanel::MeasureOpenPage() {
    // A page's height comes from its drawing; measuring it now lets a press
    // that arrives before the next paint find the headers below the page.
    if (openEntry_ < 0 || pages_[openEntry_] == nullptr) return;
    // Only the returned height matters here; whatever lands on the one-pixel image is thrown away.
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    Canvas canvas(scratch);
    const int height = pages_[openEntry_]->Draw(canvas, Point{0, 0});
    entryRects_[openEntry_].bottom = entryRects_[openEntry_].top + height;
}

// Walks down the column with y starting above the panel by the scroll offset. The height returned
// by the open page pushes the later headers down and is stored for hit testing, so presses match
// what was last painted.
void CSettingsPanel::Draw(Canvas& canvas, Point origin) {
    canvas.SetClip(Rect::FromSize(origin.x, origin.y, Width(), Height()));
    canvas.SetFont(kHeaderFont);
    int y = -scrollOffset_;
    for (int i = 0; i < kEntryCount; ++i) {
        const QImage& triangle = skin_->Get(i == openEntry_ ? kTriangleOn : kTriangleOff);
        canvas.CopyKeyed(
            triangle, Rect{0, 0, triangle.width(), triangle.height()},
            Rect::FromSize(origin.x + kTriangleOffset.x, origin.y + y + kTriangleOffset.y,
                           triangle.width(), triangle.height()));
        // Set again for each header, because the values mark and the page drawn in the previous
        // round may have left another font on the canvas.
        canvas.SetFont(kHeaderFont);
        canvas.TextOut(origin.x + kHeaderTextLeftPx, origin.y + y, headers_[i], look::kTextNormal);
        if (i == openEntry_) DrawValuesMark(canvas, Point{origin.x, origin.y + y});
        y += kHeaderHeightPx;
        if (i != openEntry_ || pages_[i] == nullptr) continue;
        const int height = pages_[i]->Draw(canvas, Point{origin.x, origin.y + y});
        entryRects_[i].bottom = entryRects_[i].top + height;
        y += height;
    }
    // Drawn after all headers and pages so that the list lies on top of them.
    if (dropList_.IsVisible()) dropList_.Draw(canvas);
    DrawVertical3Slice(canvas, skin_->Get(kTrackPicture), origin.x + scrollBar_.left,
                       origin.y + scrollBar_.top, Height());
    DrawVertical3Slice(canvas, skin_->Get(kThumbPicture), origin.x + scrollBar_.left,
                       origin.y + scrollBar_.top + scrollOffset_, kThumbHeightPx);
    canvas.ClearClip();
}

// Gives no mark when there is no room, the room is synced or nothing is open. The version and unit
// entries count as showing room values whatever their page answers to ShowsRoomValues.
const tr::TrText* CSettingsPanel::ValuesMark() const {
    if (room_ == nullptr || room_->Synced() || openEntry_ < 0) return nullptr;
    const SettingsPage* page = pages_[openEntry_];
    const bool showsValues = openEntry_ == kVersionEntry || openEntry_ == kUnitEntry ||
                             (page != nullptr && page->ShowsRoomValues());
    if (!showsValues) return nullptr;
    // The version is the first answer of a room: without it nothing was read.
    return room_->state.version.empty() ? &notReadMark_ : &lastKnownMark_;
}

void CSettingsPanel::DrawValuesMark(Canvas& canvas, Point headerTopLeft) {
    const tr::TrText* mark = ValuesMark();
    if (mark == nullptr) return;
    canvas.SetFont(kMarkFont);
    const Size extent = canvas.TextExtent(*mark);
    // Right-aligned against the scroll bar: in a panel 300 wide the bar starts at 290, so a mark
    // 60 wide runs from 226 to 286.
    canvas.TextOut(headerTopLeft.x + scrollBar_.left - kMarkRightGapPx - extent.width,
                   headerTopLeft.y + kMarkDropPx, *mark, look::kTextSelected);
}

int CSettingsPanel::OpenPageHeight() const {
    return openEntry_ < 0 ? 0 : entryRects_[openEntry_].Height();
}

// Needs an open entry that has a page. The scroll offset is not added here, because LayoutPages
// already gave the page a shifted top.
Point CSettingsPanel::PagePoint(Point p) const {
    const Rect& area = pages_[openEntry_]->Area();
    return {p.x - area.left, p.y - area.top};
}

// pointerPage_ alone is not enough: ActOnPress can set it for a page without taking the mouse, so
// the capture owner is checked too.
bool CSettingsPanel::HoldsPointer() const {
    return host_ != nullptr && pointerPage_ == openEntry_ && openEntry_ >= 0 &&
           host_->CaptureOwner() == slot_;
}

void CSettingsPanel::HoldPointer() {
    pointerPage_ = openEntry_;
    host_->TakeMouse(slot_);
}

void CSettingsPanel::ReleasePointer() {
    host_->GiveBackMouse(slot_);
    pointerPage_ = kNoPage;
}

// The order of the tests decides who gets the press: a page that keeps the pointer comes first,
// even for points outside it, then the scroll bar, an open drop-down list, the headers above the
// page, those below it, and last the page itself.
void CSettingsPanel::OnLButtonDown(unsigned flags, Point p) {
    if (host_ == nullptr) return;
    const int contentY = p.y + scrollOffset_;
    if (openEntry_ >= 0) {
        if (pointerPage_ >= 0 && pointerPage_ < kEntryCount) {
            PressOpenPage(flags, PagePoint(p));
            return;
        }
        if (scrollBar_.ContainsStrictly(p)) {
            PressScrollBar(p);
            return;
        }
        if (dropList_.IsVisible()) {
            // A press beside the open list only closes it.
            const Point client{p.x + rect_.left, p.y + rect_.top};
            switch (dropList_.Press(client)) {
                case CDropList::PressResult::Item:
                    // The page takes the pick while the list is still open; hiding comes after.
                    pages_[openEntry_]->DropPicked();
                    dropList_.Hide();
                    break;
                case CDropList::PressResult::Scroll:
                    // pointerPage_ stays unchanged during this drag; OnLButtonUp recognises it by
                    // asking the list and gives the mouse back.
                    if (dropList_.DraggingThumb()) host_->TakeMouse(slot_);
                    break;
                case CDropList::PressResult::Outside:
                case CDropList::PressResult::Invalid:
                    break;
            }
            // Whatever the list answered, the press ends here and does not reach a header or the
            // page.
            return;
        }
        const int pageTop = (openEntry_ + 1) * kHeaderHeightPx;
        if (contentY < pageTop) {
            OpenOrToggle(contentY / kHeaderHeightPx);
            return;
        }
        if (contentY >= pageTop + OpenPageHeight()) {
            // Taking out the page height maps the point back to a column of closed headers. With
            // entry 2 open and a page 100 high, the page covers 120 to 219; a press at 230 gives
            // (230 - 100) / 40 = 3, the next header.
            OpenOrToggle((contentY - OpenPageHeight()) / kHeaderHeightPx);
            return;
        }
        PressOpenPage(flags, PagePoint(p));
        return;
    }
    if (scrollBar_.ContainsStrictly(p)) {
        PressScrollBar(p);
        return;
    }
    OpenOrToggle(contentY / kHeaderHeightPx);
}

void CSettingsPanel::OpenOrToggle(int entry) {
    // The band just below the last header, and entries without a page, open nothing.
    if (entry < 0 || entry >= kEntryCount || pages_[entry] == nullptr) return;
    // Closing also goes through EnterPage, which then sends nothing but still renews the layout.
    openEntry_ = entry == openEntry_ ? kNoPage : entry;
    EnterPage();
    Redraw();
}

// The entry is read before the page handles the press, so the result is applied to the page that
// was pressed. A page that asks for re-entry gets its opening request and room values again after
// that.
void CSettingsPanel::PressOpenPage(unsigned flags, Point pagePoint) {
    const int entry = openEntry_;
    SettingsPage* page = pages_[entry];
    if (page == nullptr) return;
    ActOnPress(entry, page->Press(flags, pagePoint));
    if (page->ReentersOnPress()) EnterPage();
}

// What each answer of a page's Press does; the answer is the page's own.
//   Ignored          -> nothing
//   Handled          -> redraw
//   HoldsPointer     -> the panel takes the mouse for the page, redraw
//   ReleasesPointer  -> the mouse goes back, redraw
//   OpensWindow      -> redraw; with a room everything repaints under the
//                       window, without one the page keeps the next presses
void CSettingsPanel::ActOnPress(int entry, PressResult result) {
    switch (result) {
        case PressResult::Ignored:
        case PressResult::Invalid:
            break;
        case PressResult::Handled:
            Redraw();
            break;
        case PressResult::HoldsPointer:
            HoldPointer();
            Redraw();
            break;
        case PressResult::ReleasesPointer:
            ReleasePointer();
            Redraw();
            break;
        case PressResult::OpensWindow:
            Redraw();
            if (CurrentHost() != nullptr) {
                host_->InvalidateAll();
            } else {
                // The mouse is not taken here; the first test in OnLButtonDown passes the next
                // presses to this page.
                pointerPage_ = entry;
            }
            break;
    }
}

// Closes an open list even when the press misses the thumb. The thumb covers scrollOffset_ to
// scrollOffset_ + 50, both ends included, so at offset 100 a press from 100 to 150 starts a drag.
void CSettingsPanel::PressScrollBar(Point p) {
    const Point sp{p.x - scrollBar_.left, p.y - scrollBar_.top};
    if (dropList_.IsVisible()) dropList_.Hide();
    if (sp.y < scrollOffset_ || sp.y > scrollOffset_ + kThumbHeightPx) return;
    pointerPage_ = kThumbDrag;
    host_->TakeMouse(slot_);
    thumb_.Grab(sp);
}

// A drag inside the drop-down list is checked first, since it leaves pointerPage_ unset and the
// next test would drop the release without giving the mouse back.
void CSettingsPanel::OnLButtonUp(unsigned flags, Point p) {
    if (host_ != nullptr && dropList_.DraggingThumb()) {
        dropList_.Release();
        host_->GiveBackMouse(slot_);
        return;
    }
    if (host_ == nullptr || pointerPage_ < 0) return;
    if (pointerPage_ == kThumbDrag) {
        ReleasePointer();
        Redraw();
        return;
    }
    if (openEntry_ < 0 || pages_[openEntry_] == nullptr) return;
    // A page that answers false keeps the pointer, for instance to go on editing a field.
    if (!pages_[openEntry_]->OnRelease(flags, PagePoint(p))) return;
    ReleasePointer();
    Redraw();
}

void CSettingsPanel::OnMouseMove(unsigned flags, Point p) {
    if (host_ == nullptr) return;
    if (pointerPage_ == kThumbDrag) {
        const Point sp{p.x - scrollBar_.left, p.y - scrollBar_.top};
        const int travel = thumb_.Travel(sp);
        if (travel == 0) return;
        const int h = Height();
        const int candidate = scrollOffset_ + travel;
        // Steps past an end snap to it: with a height of 600, a candidate of -5 becomes 0 and one
        // of 560 becomes 548. Moves further up once the offset is 0 return without a repaint.
        if (candidate < 0 && scrollOffset_ > 0) {
            scrollOffset_ = 0;
            thumb_.StepTo({sp.x, 0});
        } else if (candidate > h - 51 && scrollOffset_ < h - 51) {
            scrollOffset_ = MaxScroll();
            thumb_.StepTo({sp.x, h - kThumbHeightPx});
        } else if (candidate < 0 || candidate >= h - 51) {
            return;
        } else {
            scrollOffset_ = candidate;
            thumb_.StepTo(sp);
        }
        // Page areas contain the offset, so they must be renewed before the next press or move is
        // translated.
        LayoutPages();
        Redraw();
        return;
    }
    if (dropList_.IsVisible()) dropList_.PointerAt({p.x + rect_.left, p.y + rect_.top});
    if (HoldsPointer() && pages_[openEntry_] != nullptr &&
        pages_[openEntry_]->OnMove(flags, PagePoint(p))) {
        Redraw();
    }
}

// Keys go to the page that keeps the pointer, not merely to the open one. With no such page PageAt
// gets -1 and returns null, and the key is dropped.
void CSettingsPanel::OnChar(unsigned code) {
    SettingsPage* page = PageAt(pointerPage_);
    if (page != nullptr && page->TakesKeys()) page->OnChar(code);
}

void CSettingsPanel::OnWheel(int distance) {
    if (dropList_.IsVisible()) {
        dropList_.Wheel(distance);
        return;
    }
    // A positive distance moves towards the top. A step that changes nothing after clamping is
    // dropped without a layout or repaint.
    const int offset = std::clamp(scrollOffset_ - distance, 0, MaxScroll());
    if (offset == scrollOffset_) return;
    scrollOffset_ = offset;
    LayoutPages();
    Redraw();
}

// The request goes out only for a different, non-null room, but the pages are bound on every call,
// so passing the same room again refreshes their values and passing null clears their binding.
CHost* CSettingsPanel::SetRoom(CHost* room) {
    CHost* previous = room_;
    room_ = room;
    if (room != nullptr && room != previous) {
        if (const SettingsPage* open = PageAt(openEntry_); open != nullptr) {
            const std::string request = open->RoomChangeRequest();
            if (!request.empty()) room->Send(request);
        }
    }
    for (SettingsPage* page : pages_) {
        if (page != nullptr && page->ShowsRoomValues()) page->BindRoom(room_);
    }
    Redraw();
    return previous;
}

// Called after openEntry_ has changed or when a page asks to be entered again. The request goes to
// CurrentHost(), while the values come from room_.
void CSettingsPanel::EnterPage() {
    if (SettingsPage* page = PageAt(openEntry_); page != nullptr) {
        const std::string request = page->OpenRequest();
        if (CHost* host = CurrentHost(); host != nullptr && !request.empty()) host->Send(request);
        if (page->ShowsRoomValues()) page->BindRoom(room_);
        // Keep the opened entry's header in sight.
        scrollOffset_ = std::min(scrollOffset_, openEntry_ * kHeaderHeightPx);
    }
    LayoutPages();
}

void CSettingsPanel::Redraw() {
    if (host_ == nullptr) return;
    const int owner = host_->CaptureOwner();
    // The camera and units windows cover the screen; they repaint it all on closing.
    constexpr int kCameraSlot = 5;
    constexpr int kUnitsSlot = 6;
    if (owner == kCameraSlot || owner == kUnitsSlot) return;
    host_->RedrawPanel(slot_);
}

// Unlike a press on the header, this never closes the entry: if it is already open it stays open
// and is entered again.
void CSettingsPanel::OpenUnitEntry() {
    if (host_ == nullptr || pages_[kUnitEntry] == nullptr) return;
    openEntry_ = kUnitEntry;
    // As a press at the page's corner: it hits nothing but settles the page.
    PressOpenPage(0, Point{0, 0});
    EnterPage();
    Redraw();
}

// The values themselves are not read here; the call only triggers a repaint, and only if the open
// page asks for one on levels.
void CSettingsPanel::ShowLevels(const protocol::Levels& /*levels*/) {
    const SettingsPage* page = PageAt(openEntry_);
    if (page != nullptr && page->RepaintsOnLevels()) Redraw();
}

// Once a source is set its answer counts even when it is null; room_ is used only without a
// source.
CHost* CSettingsPanel::CurrentHost() {
    return currentHost_ ? currentHost_() : room_;
}

CUnitIcon* CSettingsPanel::SelectedUnit() {
    return selectedUnit_ ? selectedUnit_() : nullptr;
}

}  // namespace varna
