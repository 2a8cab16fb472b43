#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Geometry.h"

namespace varna {

class Canvas;
class PanelHost;
class TextMeter;

// The pop-up list of choices under a closed drop-down box, also the room
// list's right-click menu. Windowless: the owner opens it, draws it last in
// its own drawing, feeds it pointer rows and wheel steps and reads the choice.
//
// Owner sequence:
//   press on the box     -> Open(boxRect, &items); Show()
//   move inside / outside -> Hover(y - rect.top) / Hover(kPointerOutside)
//   wheel                -> Wheel(distance)
//   press inside         -> item = ChosenItem(); Hide(); act on item
//   press outside        -> Hide(); handle the press normally
class CDropList {
  public:
    using Items = std::vector<std::string>;  // GBK texts, owned by the owner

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

    // y relative to the list's top; rows count from the top row shown.
    void Hover(int y);
    // One item per call: down for distance <= 0, up for distance > 0.
    void Wheel(int distance);

    // Draws at the list rectangle; returns its height (0 before any items).
    int Draw(Canvas& canvas);

    // First visible item + hovered row when that is an item, else -1.
    int ChosenItem() const;

    const Rect& ListRect() const { return rect_; }
    int FirstVisible() const { return firstVisible_; }
    int HoveredRow() const { return hoveredRow_; }

  private:
    int ItemCount() const { return items_ ? static_cast<int>(items_->size()) : 0; }
    void Repaint() const;

    const Items* items_ = nullptr;
    PanelHost* owner_ = nullptr;
    std::unique_ptr<TextMeter> meter_;
    Rect rect_;
    bool visible_ = false;
    int firstVisible_ = 0;
    int hoveredRow_ = -1;
    std::function<void()> repaint_;
};

}  // namespace varna
