/*
 * A list of text rows of one height, with a scroll strip once there are more items than fit. Open
 * takes the items and sets the rectangle, and Show makes the list visible. Pointer moves, presses
 * and the wheel then change the first visible item and the hovered row, from which Draw and
 * ChosenItem work out what is shown and chosen. The items are kept by pointer, so the caller's
 * list must outlive its use here.
 */
#include "CDropList.h"

#include <QImage>
#include <algorithm>

#include "Look.h"
#include "TextMeter.h"
#include "platform/Canvas.h"

namespace varna {

CDropList::CDropList() : meter_(std::make_unique<TextMeter>(look::kEditFont)) {}

CDropList::~CDropList() = default;

void CDropList::Initialise(PanelHost& owner, std::function<void()> repaint) {
    owner_ = &owner;
    repaint_ = std::move(repaint);
}

// The list starts at the anchor's top edge and so covers the anchor. Without items the former list
// and its state stay as they are. Nothing is repainted until Show.
Rect CDropList::Open(const Rect& anchor, const Items* items) {
    if (!items) return anchor;
    firstVisible_ = 0;
    dragging_ = false;
    // Nothing lit until the pointer is over the new list.
    hoveredRow_ = -1;
    items_ = items;
    const int rows = std::min(ItemCount(), kMaxRows);
    rect_ = {anchor.left, anchor.top, anchor.right, anchor.top + kRowHeight * rows};
    return rect_;
}

void CDropList::Show() {
    visible_ = true;
    Repaint();
}

void CDropList::Hide() {
    visible_ = false;
    dragging_ = false;
    Repaint();
}

void CDropList::Hover(int y) {
    // y counts from the list's top. Division rounds toward zero, so kPointerOutside must be at
    // least a whole row below zero to give a negative row.
    const int row = y / kRowHeight;
    if (row == hoveredRow_) return;
    hoveredRow_ = row;
    Repaint();
}

void CDropList::Wheel(int distance) {
    firstVisible_ += distance <= 0 ? 1 : -1;
    // The order matters: with fewer items than kMaxRows this bound is negative, and the next line
    // brings it back to 0.
    firstVisible_ = std::min(firstVisible_, ItemCount() - kMaxRows);
    firstVisible_ = std::max(firstVisible_, 0);
    Repaint();
}

void CDropList::ScrollTo(int firstItem) {
    const int first = std::clamp(firstItem, 0, MaxFirstVisible());
    if (first == firstVisible_) return;
    firstVisible_ = first;
    Repaint();
}

Rect CDropList::ScrollStrip() const {
    if (ItemCount() <= kMaxRows) return {};
    return {rect_.right - kStripWidthPx, rect_.top, rect_.right, rect_.bottom};
}

Rect CDropList::ThumbRect() const {
    const Rect strip = ScrollStrip();
    if (strip.IsEmpty()) return {};
    const int track = strip.Height();
    // The thumb takes the share of the track that the visible rows have of all items: a quarter of
    // the track when a quarter fits. ItemCount() is above kMaxRows here, since the strip would be
    // empty otherwise.
    const int height = std::max(track * kMaxRows / ItemCount(), kThumbMinHeightPx);
    const int travel = track - height;
    const int maxFirst = MaxFirstVisible();
    const int top = strip.top + (maxFirst > 0 ? travel * firstVisible_ / maxFirst : 0);
    return {strip.left, top, strip.right, top + height};
}

void CDropList::PointerAt(Point p) {
    if (dragging_) {
        // The thumb follows the pointer's travel since the grab, in items.
        const Rect thumb = ThumbRect();
        const int travel = ScrollStrip().Height() - thumb.Height();
        if (travel <= 0) return;
        const int moved = thumb_.Travel(p);
        // Half of travel is added with the sign of the movement, so the division rounds to the
        // nearest item both ways. With a travel of 80 and 20 scroll steps, 10 pixels are 2.5 items
        // and give 3, and -10 gives -3.
        const int items =
            (moved * MaxFirstVisible() + (moved >= 0 ? travel : -travel) / 2) / travel;
        // Counting from the item at the grab, not the current one, keeps rounding from adding up
        // over a drag.
        ScrollTo(grabbedFirst_ + items);
        return;
    }
    const bool overRows = rect_.ContainsStrictly(p) && !ScrollStrip().Contains(p);
    Hover(overRows ? p.y - rect_.top : kPointerOutside);
}

// Only a press outside hides the list, and the border pixels that ContainsStrictly leaves out
// count as outside. After Item the list is still open with the pressed row hovered, so ChosenItem
// gives the item.
CDropList::PressResult CDropList::Press(Point p) {
    if (!rect_.ContainsStrictly(p)) {
        Hide();
        return PressResult::Outside;
    }
    const Rect strip = ScrollStrip();
    if (!strip.Contains(p)) {
        // The row under the press, whether or not a move came before it.
        Hover(p.y - rect_.top);
        return PressResult::Item;
    }
    const Rect thumb = ThumbRect();
    if (p.y < thumb.top) {
        ScrollTo(firstVisible_ - kMaxRows);
    } else if (p.y >= thumb.bottom) {
        ScrollTo(firstVisible_ + kMaxRows);
    } else {
        dragging_ = true;
        grabbedFirst_ = firstVisible_;
        thumb_.Grab(p);
    }
    return PressResult::Scroll;
}

int CDropList::Draw(Canvas& canvas) {
    if (!items_) return 0;
    const int width = rect_.Width();
    const int height = rect_.Height();
    if (width <= 0 || height <= 0) return height;
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    {
        Canvas list(picture);
        list.FillRect({0, 0, width, height}, look::kListBackground);
        const Rect strip = ScrollStrip();
        // Rows and their texts leave the scroll strip free.
        const int rowWidth = strip.IsEmpty() ? width : width - strip.Width();
        if (!strip.IsEmpty()) {
            // ScrollStrip and ThumbRect answer in the canvas's coordinates, while the picture
            // begins at 0, 0.
            const Rect thumb = ThumbRect().Offset(-rect_.left, -rect_.top);
            list.FillRect(strip.Offset(-rect_.left, -rect_.top), look::kFieldFill);
            list.FillRect({thumb.left + 2, thumb.top + 1, thumb.right - 2, thumb.bottom - 1},
                          look::kTextNormal);
        }
        list.SetFont(look::kEditFont);
        for (int k = 0; k < kMaxRows && firstVisible_ + k < ItemCount(); ++k) {
            const int top = kRowHeight * k;
            if (k == hoveredRow_)
                list.FillRect({0, top, rowWidth, top + kRowHeight}, look::kListHover);
            const std::string& text = (*items_)[firstVisible_ + k];
            const Size extent = meter_->Extent(text);
            list.TextOut((rowWidth - extent.width) / 2, top + (kRowHeight - extent.height) / 2,
                         text, look::kTextNormal);
        }
    }
    canvas.Copy(picture, rect_.left, rect_.top);
    return height;
}

int CDropList::ChosenItem() const {
    if (hoveredRow_ < 0) return -1;
    const int item = firstVisible_ + hoveredRow_;
    // A hovered row past the last item chooses nothing: with 6 items and the first visible one 4,
    // row 1 gives item 5 and row 2 gives -1.
    return item < ItemCount() ? item : -1;
}

void CDropList::Repaint() const {
    if (repaint_) repaint_();
}

}  // namespace varna
