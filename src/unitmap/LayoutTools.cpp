/*
 * Works out where rectangles go on the canvas, in whole pixels and one axis at a time. Nothing
 * here moves a unit: the methods return new rectangles, indices or an offset for the caller to
 * apply. Moves keep a rectangle's size and are held to the canvas by KeptStart, or in Snapped by a
 * clamp that stays on the grid. The only state is the canvas size and the step, so calls may come
 * in any order.
 */
#include "unitmap/LayoutTools.h"

#include <algorithm>
#include <numeric>

namespace varna {

namespace {

// The nearest multiple of step to v, halves rounding up.
int NearestMultiple(int v, int step) {
    // Integer division rounds toward zero, so a negative v is shifted first to round down: with
    // step 10, -13 gives below = -20, and the remainder 7 takes it up to -10.
    const int below = (v >= 0 ? v / step : (v - step + 1) / step) * step;
    return (v - below) * 2 >= step ? below + step : below;
}

// Where an interval of the given length starting at v may start so that it
// stays within [0, limit].
int KeptStart(int v, int length, int limit) {
    // The inner max keeps clamp's bounds in order; when length exceeds limit, the one start left
    // is 0.
    return std::clamp(v, 0, std::max(0, limit - length));
}

// The view start at which [lo, hi) shows centred, or from lo when it is longer.
int ShowingStart(int lo, int hi, int view, int limit) {
    // For lo 600, hi 800 and view 400 the start is 700 - 200 = 500; with limit 850 the clamp
    // brings it back to 450.
    const int start = hi - lo <= view ? lo + (hi - lo) / 2 - view / 2 : lo;
    return KeptStart(start, view, limit);
}

}  // namespace

// The step is a divisor in NearestMultiple and Snapped, so it is held to at least 1.
LayoutTools::LayoutTools(Size canvas, int gridStepPx)
    : canvas_(canvas), step_(std::max(1, gridStepPx)) {}

Rect LayoutTools::Band(Point a, Point b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

std::vector<std::size_t> LayoutTools::Inside(const Rect& band, std::span<const Rect> rects) const {
    std::vector<std::size_t> inside;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const Rect& r = rects[i];
        if (r.left >= band.left && r.top >= band.top && r.right <= band.right &&
            r.bottom <= band.bottom) {
            inside.push_back(i);
        }
    }
    return inside;
}

Rect LayoutTools::KeptInside(const Rect& r) const {
    return Rect::FromSize(KeptStart(r.left, r.Width(), canvas_.width),
                          KeptStart(r.top, r.Height(), canvas_.height), r.Width(), r.Height());
}

Rect LayoutTools::Snapped(const Rect& r) const {
    // The last grid point that keeps the rectangle on the canvas.
    const int lastX = std::max(0, canvas_.width - r.Width()) / step_ * step_;
    const int lastY = std::max(0, canvas_.height - r.Height()) / step_ * step_;
    // On a canvas 1000 wide with step 10, a unit 64 wide has lastX 930: left 938 rounds to 940,
    // then drops to 930, still on the grid.
    const int x = std::clamp(NearestMultiple(r.left, step_), 0, lastX);
    const int y = std::clamp(NearestMultiple(r.top, step_), 0, lastY);
    return Rect::FromSize(x, y, r.Width(), r.Height());
}

Point LayoutTools::GroupOffset(const Rect& bounds, Point d) const {
    // Bounds with left 20 asked to move by -50 stop at 0, so the offset is -20; one offset for the
    // whole group keeps its layout.
    const Rect moved = KeptInside(bounds.Offset(d.x, d.y));
    return {moved.left - bounds.left, moved.top - bounds.top};
}

std::vector<Rect> LayoutTools::Aligned(std::span<const Rect> rects, Align how) const {
    std::vector<Rect> out(rects.begin(), rects.end());
    if (rects.empty()) return out;
    const Rect all = std::accumulate(rects.begin() + 1, rects.end(), rects.front(),
                                     [](const Rect& a, const Rect& b) { return a.United(b); });
    const int centreX = all.left + all.Width() / 2;
    const int centreY = all.top + all.Height() / 2;
    for (Rect& r : out) {
        const int w = r.Width();
        const int h = r.Height();
        switch (how) {
            case Align::LeftEdges:
                r = Rect::FromSize(all.left, r.top, w, h);
                break;
            case Align::TopEdges:
                r = Rect::FromSize(r.left, all.top, w, h);
                break;
            case Align::HorizontalCentres:
                r = Rect::FromSize(centreX - w / 2, r.top, w, h);
                break;
            case Align::VerticalCentres:
                r = Rect::FromSize(r.left, centreY - h / 2, w, h);
                break;
            case Align::Invalid:
                break;
        }
        r = KeptInside(r);
    }
    return out;
}

std::vector<Rect> LayoutTools::SpacedEvenly(std::span<const Rect> rects, Axis axis) const {
    std::vector<Rect> out(rects.begin(), rects.end());
    const std::size_t n = rects.size();
    if (n < 3 || axis == Axis::Invalid) return out;
    const bool row = axis == Axis::Row;
    const auto start = [row](const Rect& r) { return row ? r.left : r.top; };
    const auto length = [row](const Rect& r) { return row ? r.Width() : r.Height(); };
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return start(rects[a]) < start(rects[b]);
    });
    const Rect& first = rects[order.front()];
    const Rect& last = rects[order.back()];
    int lengths = 0;
    for (const Rect& r : rects) lengths += length(r);
    const int span = start(last) + length(last) - start(first);
    // Negative when the units are longer together than the span; the same formula then shares out
    // the overlap.
    const int gaps = span - lengths;
    const int steps = static_cast<int>(n) - 1;
    int at = start(first);
    for (std::size_t k = 0; k < n; ++k) {
        Rect& r = out[order[k]];
        // Each gap to a pixel: the k-th unit is k gaps on, rounded down.
        const int pos = at + gaps * static_cast<int>(k) / steps;
        r = row ? Rect::FromSize(pos, r.top, r.Width(), r.Height())
                : Rect::FromSize(r.left, pos, r.Width(), r.Height());
        r = KeptInside(r);
        // Sums lengths alone; the gap share is taken afresh from the total, so rounding never
        // piles up. Starts 0, 20, 90 with lengths 10, 20, 10 leave gaps = 60 and become 0, 40, 90.
        at += length(rects[order[k]]);
    }
    return out;
}

Point LayoutTools::OffsetShowing(const Rect& bounds, Size view) const {
    return {ShowingStart(bounds.left, bounds.right, view.width, canvas_.width),
            ShowingStart(bounds.top, bounds.bottom, view.height, canvas_.height)};
}

}  // namespace varna
