#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/Geometry.h"

namespace varna {

class Canvas;
class PanelHost;
class TextMeter;

// The small dark box with one line of text that the room list and the unit
// map show near the pointer. The owning panel sets the text, shows and hides
// it and draws it last, then repaints itself.
class CHoverTip {
  public:
    CHoverTip();
    ~CHoverTip();
    CHoverTip(const CHoverTip&) = delete;
    CHoverTip& operator=(const CHoverTip&) = delete;

    // Without an owner the text is not measured and the box keeps its size.
    void SetOwner(PanelHost& owner);
    // bounds: the box never passes its right or bottom edge (taken as
    // (0, 0, width, height)).
    void SetText(std::string_view gbkText, const Rect& bounds);
    void Show() { visible_ = true; }
    void Hide() { visible_ = false; }
    bool Visible() const { return visible_; }

    // Draws at (x, y) moved left/up to stay inside the bounds (no lower limit).
    void Draw(Canvas& canvas, int x, int y) const;

    Size BoxSize() const { return boxSize_; }
    const std::string& Text() const { return text_; }

  private:
    std::unique_ptr<TextMeter> meter_;
    PanelHost* owner_ = nullptr;
    Rect bounds_;
    Size boxSize_;
    std::string text_;
    bool visible_ = false;
};

}  // namespace varna
