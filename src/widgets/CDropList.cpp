/*
 * Keeps the scroll position and hovered row of an open list and draws the rows in between. Open
 * resets both, Hover and Wheel change them and ask for a repaint, and ChosenItem adds them up to
 * an item index. Visibility is only a flag here: Draw does not test it, so the owner decides when
 * to call it.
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

Rect CDropList::Open(const Rect& anchor, const Items* items) {
    if (!items) return anchor;
    firstVisible_ = 0;
    // Nothing lit until the pointer is over the new list.
    hoveredRow_ = -1;
    items_ = items;
    const int rows = std::min(ItemCount(), kMaxRows);
    // Three items under an anchor with top 100 give a list from 100 to 190.
    rect_ = {anchor.left, anchor.top, anchor.right, anchor.top + kRowHeight * rows};
    return rect_;
}

void CDropList::Show() {
    visible_ = true;
    Repaint();
}

void CDropList::Hide() {
    visible_ = false;
    Repaint();
}

void CDropList::Hover(int y) {
    // Division rounds toward zero, so y from -29 to -1 would still count as row 0. The outside
    // value -100 gives -3, which lights no row.
    const int row = y / kRowHeight;
    if (row == hoveredRow_) return;
    hoveredRow_ = row;
    Repaint();
}

void CDropList::Wheel(int distance) {
    firstVisible_ += distance <= 0 ? 1 : -1;
    firstVisible_ = std::min(firstVisible_, ItemCount() - kMaxRows);
    // This must follow the upper limit, which is negative for a short list: 3 items give -2,
    // brought back to 0 here.
    firstVisible_ = std::max(firstVisible_, 0);
    Repaint();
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
        list.SetFont(look::kEditFont);
        for (int k = 0; k < kMaxRows && firstVisible_ + k < ItemCount(); ++k) {
            const int top = kRowHeight * k;
            if (k == hoveredRow_)
                list.FillRect({0, top, width, top + kRowHeight}, look::kListHover);
            const std::string& text = (*items_)[firstVisible_ + k];
            const Size extent = meter_->Extent(text);
            list.TextOut((width - extent.width) / 2, top + (kRowHeight - extent.height) / 2, text,
                         look::kTextNormal);
        }
    }
    canvas.Copy(picture, rect_.left, rect_.top);
    return height;
}

int CDropList::ChosenItem() const {
    if (hoveredRow_ < 0) return -1;
    // Scrolling leaves the hovered row alone, so the choice moves on under a resting pointer: row
    // 1 is item 1 at first and item 2 after one step down.
    const int item = firstVisible_ + hoveredRow_;
    return item < ItemCount() ? item : -1;
}

void CDropList::Repaint() const {
    if (repaint_) repaint_();
}

}  // namespace varna
