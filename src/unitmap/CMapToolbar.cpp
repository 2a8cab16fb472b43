/*
 * Lets the user steer the unit map from the strip below it: a framed mini-map scrolls the view,
 * one button opens the units window and another switches layout mode. Frame and map are tied in
 * both directions: SetViewport turns the visible part of the canvas into the frame, and DragFrame
 * turns a moved frame back into a scroll position. A press on the frame or the layout button is
 * held in activeItem_, which decides what later moves and the release mean until Release clears
 * it. Item rectangles are relative to the strip, so Draw shifts them by its origin while the mouse
 * methods compare them with the pointer directly.
 */
#include "unitmap/CMapToolbar.h"

#include <algorithm>

#include "link/CHost.h"
#include "platform/Canvas.h"
#include "platform/Gbk.h"
#include "skin/SkinSet.h"
#include "unitmap/CUnitManageWnd.h"
#include "unitmap/CUnitMap.h"
#include "unitmap/MiniMapPainter.h"
#include "widgets/Drawing.h"
#include "widgets/Look.h"
#include "widgets/PanelHost.h"
#include "widgets/TextButton.h"
#include "widgets/Tr.h"

namespace varna {

namespace {

constexpr std::string_view kFaceNormal = "res/button_background.bmp";
constexpr std::string_view kFacePressed = "res/button_background01.bmp";
constexpr FontSpec kToolbarFont{FontFace::Hei, 12};
// Only the top-left 80 x 30 of a face picture is stretched into a button.
constexpr Rect kFaceSource{0, 0, 80, 30};
// The frame at its start: the map as if it showed 1920 x 1080.
constexpr Rect kStartFrame{3, 0, 67, 36};
// A frame left of 3 is the canvas x 0; the map scrolls to frame left x 30 - 90.
constexpr int kFrameScrollShift = 90;

}  // namespace

CMapToolbar::CMapToolbar(CUnitMap& map, CUnitManageWnd& unitsWindow)
    : map_(map), unitsWindow_(unitsWindow) {}

void CMapToolbar::Initialise(PanelHost& host, int slot, const SkinSet& skin) {
    Panel::Initialise(host, slot, skin);
    faceNormal_ = skin.Get(kFaceNormal);
    facePressed_ = skin.Get(kFacePressed);
    addRemoveText_ = tr::TrText("CMapToolbar", "添加/移除");
    layoutText_ = tr::TrText("CMapToolbar", "调整布局");
    exitText_ = tr::TrText("CMapToolbar", "退  出");
    frame_ = kStartFrame;
}

// Takes the position and width from the proposal but not its height. The buttons are measured from
// the right edge, so they move with the width: at 1000 pixels add/remove spans x 760 to 860 and
// layout 880 to 980.
Rect CMapToolbar::Layout(const Rect& proposed) {
    rect_ = {proposed.left, proposed.top, proposed.right, proposed.top + kHeightPx};
    const int w = rect_.Width();
    items_[kMiniMap] = kMiniMapRect;
    items_[kAddRemove] = {w - 240, 20, w - 140, 50};
    items_[kLayout] = {w - 120, 20, w - 20, 50};
    return rect_;
}

// The frame moves on its own and lives in frame_, so its slot in items_ stays empty and must not
// be read for it. An unknown number gives an empty rectangle.
Rect CMapToolbar::ItemRect(int item) const {
    if (item == kFrame) return frame_;
    if (item < 0 || item >= kItems) return Rect{};
    return items_[static_cast<std::size_t>(item)];
}

bool CMapToolbar::IsShown(int item) const {
    return item >= 0 && item < kItems && shown_[static_cast<std::size_t>(item)];
}

bool CMapToolbar::IsPressed(int item) const {
    return item >= 0 && item < kItems && pressed_[static_cast<std::size_t>(item)];
}

void CMapToolbar::Draw(Canvas& canvas, Point origin) {
    const int w = rect_.Width();
    // The background continues the map's: as wide as the map, as tall as the
    // map and the toolbar, its bottom-right corner on the toolbar's.
    const Rect mapRect = map_.PanelRect();
    // This size is also the key of the cached picture. A 1000 x 600 map over the 75-pixel strip
    // asks for a 1000 x 675 background, so a change in the map's height renews the strip's picture
    // too.
    const Size cache{mapRect.Width(), mapRect.Height() + rect_.Height()};
    // While the window is being resized the frame's picture below serves.
    const bool smooth = host_ == nullptr || host_->PictureQuality() == StretchQuality::Smooth;
    // The size is noted before the background is checked, so a missing background is not looked up
    // again on later draws until the size changes.
    if (smooth && !(stretchedFor_ == cache)) {
        stretchedFor_ = cache;
        stretched_ = QImage();
        const QImage& background = skin_ != nullptr ? skin_->MapBackground() : QImage();
        if (cache.width > 0 && cache.height > 0 && !background.isNull()) {
            QImage whole(cache.width, cache.height, QImage::Format_ARGB32_Premultiplied);
            {
                // The inner block destroys the canvas before whole is copied below, so nothing is
                // still painting on the image at that point.
                Canvas c(whole);
                c.StretchSmooth(background, {0, 0, cache.width, cache.height});
            }
            // Only the bottom-right part shows under the toolbar: that is kept.
            const int keptWidth = std::min(w, cache.width);
            // Both limits keep the cut inside the stretched picture when the map is narrower than
            // the strip or the total height is below the strip's.
            const int keptHeight = std::min(kHeightPx, cache.height);
            stretched_ = whole.copy(cache.width - keptWidth, cache.height - keptHeight, keptWidth,
                                    keptHeight);
        }
    }
    canvas.SetClip(Rect::FromSize(origin.x, origin.y, w, kHeightPx));
    if (smooth && !stretched_.isNull()) {
        canvas.Copy(stretched_, origin.x + w - stretched_.width(),
                    origin.y + kHeightPx - stretched_.height());
    }
    miniMap_.Draw(canvas, items_[kMiniMap].Offset(origin.x, origin.y), map_.Units(),
                  frame_.Offset(origin.x, origin.y), miniFloorPlan_);
    canvas.SetFont(kToolbarFont);
    for (int item : {kAddRemove, kLayout}) {
        if (!IsShown(item)) continue;
        const Rect r = items_[static_cast<std::size_t>(item)].Offset(origin.x, origin.y);
        const bool pressed = IsPressed(item);
        canvas.Stretch(pressed ? facePressed_ : faceNormal_, kFaceSource, r);
        // The layout button doubles as the way out: while layout mode is on it carries the exit
        // text.
        const std::string& text =
            item == kAddRemove ? addRemoveText_ : (layoutMode_ ? exitText_ : layoutText_);
        DrawCentredText(canvas, r, text, pressed ? look::kTextSelected : look::kTextNormal);
    }
    canvas.ClearClip();
}

void CMapToolbar::Redraw() {
    if (host_ != nullptr) host_->RedrawPanel(slot_);
}

// Divides canvas pixels by 30 and adds the mini-map's left edge of 3; its top is 0, so y needs no
// shift. A view 1920 x 1080 at canvas (300, 0) gives left 300 / 30 + 3 = 13, right 13 + 64 = 77
// and bottom 36. Right and bottom come from the view's size, not its far edges, so rounding cannot
// change the frame's size while the map scrolls.
void CMapToolbar::SetViewport(const Rect& visible) {
    frame_.left = visible.left / kMiniScale + kMiniMapRect.left;
    frame_.top = visible.top / kMiniScale;
    frame_.right = frame_.left + visible.Width() / kMiniScale;
    frame_.bottom = frame_.top + visible.Height() / kMiniScale;
    Redraw();
}

// The frame is tested before the mini-map because it lies on top of it; in the other order it
// could not be grabbed. Hidden items are passed over, so the add/remove button takes no press
// during layout mode.
int CMapToolbar::HitItem(Point p) const {
    for (int item : {kFrame, kMiniMap, kAddRemove, kLayout}) {
        if (IsShown(item) && ItemRect(item).ContainsStrictly(p)) return item;
    }
    return -1;
}

void CMapToolbar::OnLButtonDown(unsigned /*flags*/, Point p) {
    if (host_ == nullptr) return;
    switch (HitItem(p)) {
        case kFrame:
            last_ = p;
            pressed_[kFrame] = true;
            Redraw();
            activeItem_ = kFrame;
            host_->TakeMouse(slot_);
            break;
        // Leaves activeItem_ unset, unlike the other two items: the mouse goes to the units
        // window, which resets the pressed look through ReleaseAddRemove when it closes.
        case kAddRemove:
            pressed_[kAddRemove] = true;
            Redraw();
            if (CHost* room = map_.Room()) {
                host_->SetCaptureOwner(unitsWindow_.Slot());
                unitsWindow_.Open(map_.ViewOffset(), *room);
                host_->InvalidateAll();
            }
            break;
        case kLayout:
            pressed_[kLayout] = true;
            Redraw();
            activeItem_ = kLayout;
            host_->TakeMouse(slot_);
            break;
        default:
            break;
    }
}

// On the mini-map a double-click brings every unit into view; elsewhere it
// is a second press, as it always was.
void CMapToolbar::OnLButtonDblClk(unsigned flags, Point p) {
    const int item = HitItem(p);
    if (item == kFrame || item == kMiniMap) {
        map_.ShowAllUnits();
        return;
    }
    OnLButtonDown(flags, p);
}

void CMapToolbar::OnMouseMove(unsigned /*flags*/, Point p) {
    if (activeItem_ == kFrame) DragFrame(p);
}

// The frame stops at the mini-map's edges; the pointer has to come back past
// the point where it stopped before the frame follows again.
void CMapToolbar::DragFrame(Point p) {
    // The axes are settled separately, so a frame pinned at one edge still slides along the other.
    // With the frame at 3 to 67, a move of 80 to the right would end at 147, past 131, so it is
    // pinned at 67 to 131. last_.x then stays put, which is what holds the frame until the pointer
    // is back at that x.
    const Rect candidate = frame_.Offset(p.x - last_.x, p.y - last_.y);
    const int fw = frame_.Width();
    const int fh = frame_.Height();
    if (candidate.left < kMiniMapRect.left) {
        frame_.left = kMiniMapRect.left;
        frame_.right = kMiniMapRect.left + fw;
    } else if (candidate.right <= kMiniMapRect.right) {
        frame_.left = candidate.left;
        frame_.right = candidate.right;
        last_.x = p.x;
    } else {
        frame_.right = kMiniMapRect.right;
        frame_.left = kMiniMapRect.right - fw;
    }
    if (candidate.top < kMiniMapRect.top) {
        frame_.top = kMiniMapRect.top;
        frame_.bottom = kMiniMapRect.top + fh;
    } else if (candidate.bottom <= kMiniMapRect.bottom) {
        frame_.top = candidate.top;
        frame_.bottom = candidate.bottom;
        last_.y = p.y;
    } else {
        frame_.bottom = kMiniMapRect.bottom;
        frame_.top = kMiniMapRect.bottom - fh;
    }
    Redraw();
    map_.ScrollTo(frame_.left * kMiniScale - kFrameScrollShift, frame_.top * kMiniScale);
}

void CMapToolbar::OnLButtonUp(unsigned /*flags*/, Point p) {
    // An item pressed earlier wins over the one under the pointer, so a drag or a layout press
    // ends properly wherever the button is let go.
    const int item = activeItem_ >= 0 ? activeItem_ : HitItem(p);
    switch (item) {
        case kFrame:
            if (activeItem_ != kFrame) break;
            pressed_[kFrame] = false;
            Redraw();
            Release();
            break;
        case kAddRemove:
            pressed_[kAddRemove] = false;
            Redraw();
            Release();
            break;
        case kLayout:
            if (activeItem_ != kLayout) break;
            pressed_[kLayout] = false;
            // The mode flips before the map is told and before the redraw, since the map's mode,
            // the add/remove button's visibility and the layout button's text all follow from the
            // new value.
            layoutMode_ = !layoutMode_;
            map_.SetLayoutMode(layoutMode_ ? MapMode::Layout : MapMode::Normal);
            shown_[kAddRemove] = !layoutMode_;
            Redraw();
            Release();
            break;
        default:
            break;
    }
}

// Gives the mouse back only while this panel owns it. After an add/remove press the owner is the
// units window, and dropping the capture here would take the mouse from it.
void CMapToolbar::Release() {
    if (host_ != nullptr && host_->CaptureOwner() == slot_) {
        host_->SetCaptureOwner(PanelHost::kNoOwner);
        host_->ReleaseMouse();
    }
    activeItem_ = -1;
}

void CMapToolbar::ReleaseAddRemove() {
    pressed_[kAddRemove] = false;
    Redraw();
}

}  // namespace varna
