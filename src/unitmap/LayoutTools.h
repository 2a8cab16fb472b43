#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "platform/Geometry.h"

namespace varna {

// The geometry of the map's layout tools, on canvas rectangles: the rubber
// band, the grid, aligning and even spacing, moving a group and bringing a
// group into view. Every rectangle it gives back lies wholly on the canvas.
class LayoutTools {
  public:
    // Fine enough for a nudge by the arrow keys; the canvas's sides are whole
    // steps, so the grid runs edge to edge.
    static constexpr int kGridStepPx = 10;

    enum class Align { Invalid = 0, LeftEdges, TopEdges, HorizontalCentres, VerticalCentres };
    enum class Axis { Invalid = 0, Row, Column };

    LayoutTools(Size canvas, int gridStepPx);

    int GridStep() const { return step_; }
    // The band between two corners, whichever way it was dragged.
    static Rect Band(Point a, Point b);
    // Indices of the rectangles lying wholly inside the band (its edges count).
    std::vector<std::size_t> Inside(const Rect& band, std::span<const Rect> rects) const;
    // r moved as little as possible to lie wholly on the canvas.
    Rect KeptInside(const Rect& r) const;
    // r with its top-left corner on the nearest grid point at which r lies
    // wholly on the canvas.
    Rect Snapped(const Rect& r) const;
    // The offset d, shortened so that bounds moved by it stays on the canvas.
    Point GroupOffset(const Rect& bounds, Point d) const;
    // Left or top edges on the leftmost or topmost one; centres on the
    // centre line of the group's bounds. Same order as given.
    std::vector<Rect> Aligned(std::span<const Rect> rects, Align how) const;
    // The first and last in a row (or column) stay; the others go so that
    // every gap between neighbours is the same (to a pixel). Fewer than three
    // stay where they are. Same order as given.
    std::vector<Rect> SpacedEvenly(std::span<const Rect> rects, Axis axis) const;
    // The view offset at which as much of bounds as fits shows, centred in
    // a view of the given size; its top-left part when it is larger.
    Point OffsetShowing(const Rect& bounds, Size view) const;

  private:
    Size canvas_;
    int step_;
};

}  // namespace varna
