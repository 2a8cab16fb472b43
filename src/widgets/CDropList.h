#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Geometry.h"
#include "widgets/ScrollThumb.h"
#include "widgets/Tr.h"

namespace varna {

class Canvas;
class PanelHost;
class TextMeter;

// The pop-up list of choices under a closed drop-down box, also the room
// list's right-click menu. Windowless: the owner opens it, draws it last in
// its own drawing, feeds it pointer points and wheel steps and reads the choice.
// A list longer than five rows has a scroll strip at its right edge with a
// thumb that can be dragged; a press on the strip above or below the thumb
// moves the list by a page.
//
// Owner sequence (client points):
//   press on the box      -> Open(boxRect, &items); Show()
//   move                  -> PointerAt(p): hovers a row, or drags the thumb
//   wheel                 -> Wheel(distance)
//   press while shown     -> Press(p):
//        Item    -> item = ChosenItem(); Hide(); act on item
//        Scroll  -> the press is used up; hold the pointer until the release
//        Outside -> the list is hidden and the press is used up: a press
//                   beside an open list only closes it
//   release               -> Release() (ends a thumb drag)
class CDropList {
  public:
    using Items = std::vector<tr::TrText>;  // GBK texts, owned by the owner

    static constexpr int kRowHeight = 30;
    static constexpr int kMaxRows = 5;
    // Hover position owners pass while the pointer is outside the list.
    static constexpr int kPointerOutside = -100;

    CDropList();
    ~CDropList();
    CDropList(const CDropList&) = delete;
    CDropList& operator=(const CDropList&) = delete;

    // repaint runs after every change of visibility, hovered row or scroll.
    void Initialise(PanelHost& owner, std::function<void()> repaint);

    // Anchor and list rectangles are in main-window client coordinates. With
    // no items the anchor comes back and nothing changes; otherwise the list
    // starts at the first item and is as high as min(count, 5) rows. The
    // list keeps the pointer: items must outlive it or be replaced by Open.
    Rect Open(const Rect& anchor, const Items* items);
    void Show();
    void Hide();
    bool IsVisible() const { return visible_; }

    // What a press did (see the owner sequence above).
    enum class PressResult { Invalid = 0, Outside, Item, Scroll };

    // y relative to the list's top; rows count from the top row shown.
    void Hover(int y);
    // A pointer at a client point: drags the grabbed thumb, else hovers the
    // row under it (none outside the list or over the scroll strip).
    void PointerAt(Point p);
    PressResult Press(Point p);
    void Release() { dragging_ = false; }
    bool DraggingThumb() const { return dragging_; }
    // Shows the item at the top row, kept within the scroll range.
    void ScrollTo(int firstItem);
    // One item per call: down for distance <= 0, up for distance > 0.
    void Wheel(int distance);

    // Draws at the list rectangle; returns its height (0 before any items).
    int Draw(Canvas& canvas);

    // First visible item + hovered row when that is an item, else -1.
    int ChosenItem() const;

    const Rect& ListRect() const { return rect_; }
    // The scroll strip and its thumb in client coordinates; empty when the
    // items fit in the rows.
    Rect ScrollStrip() const;
    Rect ThumbRect() const;
    int FirstVisible() const { return firstVisible_; }
    int HoveredRow() const { return hoveredRow_; }

  private:
    static constexpr int kStripWidthPx = 10;
    static constexpr int kThumbMinHeightPx = 20;

    int ItemCount() const { return items_ ? static_cast<int>(items_->size()) : 0; }
    int MaxFirstVisible() const { return std::max(ItemCount() - kMaxRows, 0); }
    void Repaint() const;

    const Items* items_ = nullptr;
    PanelHost* owner_ = nullptr;
    std::unique_ptr<TextMeter> meter_;
    Rect rect_;
    bool visible_ = false;
    int firstVisible_ = 0;
    int hoveredRow_ = -1;
    ScrollThumb thumb_;
    bool dragging_ = false;
    // The first visible item when the thumb was grabbed.
    int grabbedFirst_ = 0;
    std::function<void()> repaint_;
};

}  // namespace varna
