#include "unitmap/PlacementGrid.h"

#include <algorithm>

namespace varna {

namespace {

// Whether no taken rectangle overlaps r.
bool IsFree(const Rect& r, std::span<const Rect> taken) {
    return std::ranges::none_of(taken, [&r](const Rect& t) {
        return t.left < r.right && r.left < t.right && t.top < r.bottom && r.top < t.bottom;
    });
}

}  // namespace

PlacementGrid::PlacementGrid(Size canvas, Size icon, int gapPx)
    : canvas_(canvas), icon_(icon), cell_{icon.width + gapPx, icon.height + gapPx} {}

void PlacementGrid::Restart() {
    placedSincePush_ = 0;
    full_ = false;
    freeCells_.clear();
    nextFreeCell_ = 0;
}

bool PlacementGrid::NextPushesDown(std::span<const Rect> taken) {
    if (full_ || placedSincePush_ % kCellsPerLine != 0) return false;
    const bool fits = std::ranges::all_of(
        taken, [this](const Rect& t) { return t.bottom + cell_.height <= canvas_.height; });
    if (!fits) {
        // One more push would pile the bottom line onto the one above it:
        // from here on units go to the free cells of the grid.
        full_ = true;
        return false;
    }
    // A new line of units: every unit on the map moves down by one cell.
    placedSincePush_ = 0;
    nextFreeCell_ = 0;
    return true;
}

bool PlacementGrid::NextCell(Point origin, std::span<const Rect> taken, Rect& cell) {
    const Point p{placedSincePush_ % kCellsPerLine * cell_.width + origin.x,
                  placedSincePush_ / kCellsPerLine * cell_.height + origin.y};
    Rect spot = CanvasCell(p);
    if ((full_ || !IsFree(spot, taken)) && !NextFreeCell(origin, taken, spot)) return false;
    cell = spot;
    return true;
}

Rect PlacementGrid::CanvasCell(Point topLeft) const {
    const int x = std::clamp(topLeft.x, 0, canvas_.width - icon_.width);
    const int y = std::clamp(topLeft.y, 0, canvas_.height - icon_.height);
    return Rect::FromSize(x, y, icon_.width, icon_.height);
}

void PlacementGrid::BuildFreeCells(const Rect& first) {
    const auto line = [](int from, int step, int size, int canvas) {
        std::vector<int> at;
        for (int v = from; v + size <= canvas; v += step) at.push_back(v);
        for (int v = from - step; v >= 0; v -= step) at.push_back(v);
        return at;
    };
    const std::vector<int> xs = line(first.left, cell_.width, first.Width(), canvas_.width);
    const std::vector<int> ys = line(first.top, cell_.height, first.Height(), canvas_.height);
    for (std::size_t block = 0; block < xs.size(); block += kCellsPerLine) {
        const std::size_t end = std::min(xs.size(), block + kCellsPerLine);
        for (int y : ys) {
            for (std::size_t k = block; k < end; ++k) freeCells_.push_back({xs[k], y});
        }
    }
}

bool PlacementGrid::NextFreeCell(Point origin, std::span<const Rect> taken, Rect& spot) {
    if (freeCells_.empty()) BuildFreeCells(CanvasCell(origin));
    // Cells passed over were taken and stay taken until a unit leaves the map
    // or the map is pushed down.
    for (; nextFreeCell_ < freeCells_.size(); ++nextFreeCell_) {
        const Rect cell = CanvasCell(freeCells_[nextFreeCell_]);
        if (IsFree(cell, taken)) {
            spot = cell;
            return true;
        }
    }
    return false;
}

}  // namespace varna
