#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "platform/Geometry.h"

namespace varna {

// Where the units window puts units on the map, in canvas coordinates. Units
// go in lines of ten cells from an origin, each new line first pushing every
// unit on the map down by one cell. Once one more push would move a unit off
// the canvas, the units go to the free cells of the same grid continued over
// the whole canvas: right of the origin block of ten columns after block
// (then left of it), each block line by line from the origin's line down
// (then above it). No unit is put where it would overlap another.
class PlacementGrid {
  public:
    static constexpr int kCellsPerLine = 10;

    PlacementGrid() = default;
    // canvas: the canvas's size; icon: every unit's size; gapPx: the space
    // between neighbouring cells.
    PlacementGrid(Size canvas, Size icon, int gapPx);

    // An icon plus the gap: the step from one cell to the next.
    Size Cell() const { return cell_; }
    // A new session: the next unit starts a new line, and the free cells are
    // found anew from the origin then given.
    void Restart();
    // A unit left the map: the cells passed over as taken are looked at again.
    void Rescan() { nextFreeCell_ = 0; }
    // Each unit is placed in two steps: first whether every unit on the map
    // moves down by one cell to begin a new line (the caller moves them),
    // then, with the units where they are now, the cell the unit goes to.
    // taken: the canvas rectangles of the units on the map.
    bool NextPushesDown(std::span<const Rect> taken);
    // origin: the canvas point of the first line's first cell. false when no
    // cell of the grid is free.
    bool NextCell(Point origin, std::span<const Rect> taken, Rect& cell);
    // The unit was put at the cell NextCell gave.
    void Placed() { ++placedSincePush_; }
    // Units put since the last push (beyond ten once the map is full).
    int PlacedSincePush() const { return placedSincePush_; }

  private:
    // The icon-sized canvas rectangle at topLeft, moved inside the canvas.
    Rect CanvasCell(Point topLeft) const;
    // The grid in the order it fills, from the first line's first cell.
    void BuildFreeCells(const Rect& first);
    // The next cell of the grid no taken rectangle overlaps.
    bool NextFreeCell(Point origin, std::span<const Rect> taken, Rect& spot);

    Size canvas_;
    Size icon_;
    Size cell_;
    int placedSincePush_ = 0;
    // Since the last restart the map could not be pushed down any more.
    bool full_ = false;
    // The grid in the order it fills (canvas points), built when first
    // needed, and the first cell not yet found taken.
    std::vector<Point> freeCells_;
    std::size_t nextFreeCell_ = 0;
};

}  // namespace varna
