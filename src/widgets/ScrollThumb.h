#pragma once

#include "platform/Geometry.h"

namespace varna {

// A scroll bar's thumb: its place on the track and the drag a grab starts.
// The owner maps its scroll position to the thumb's place and the pointer's
// travel back to rows or pixels, each list with the rounding it has always
// had; this keeps the state they share: where the thumb is, and where the
// pointer was when the owner last moved its list. Whether a drag is on is the
// owner's press state, as its other presses are.
//
//   grab at p         -> travel measured from p
//   move to q         -> owner reads Travel(q), scrolls by what it takes of it
//                        and calls StepTo (the point its list now stands for)
class ScrollThumb {
  public:
    void Place(const Rect& thumb) { rect_ = thumb; }
    const Rect& Area() const { return rect_; }

    void Grab(Point p) { anchor_ = p; }

    // Pointer travel down since the grab or the last step; negative upwards.
    int Travel(Point p) const { return p.y - anchor_.y; }
    void StepTo(Point p) { anchor_ = p; }

  private:
    Rect rect_;
    Point anchor_;
};

}  // namespace varna
