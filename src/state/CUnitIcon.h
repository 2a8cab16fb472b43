#pragma once

#include "UnitInfo.h"
#include "platform/Geometry.h"

namespace varna {

// One unit record as the room's unit lists hold it: the unit's values and its
// place on the map canvas. Drawing lives with the unit map; this is data only.
struct CUnitIcon {
    static constexpr int kCanvasWidth = 3840;
    static constexpr int kCanvasHeight = 2160;

    UnitInfo info;
    Rect rect;  // on the map canvas; left/top follow info.x/info.y
    bool selected = false;
    bool bound = false;  // the map has given it its drawing size and font

    // Shifts the rectangle, kept whole inside the canvas; x and y follow it.
    void MoveBy(int dx, int dy) {
        const int w = rect.Width();
        const int h = rect.Height();
        rect = rect.Offset(dx, dy);
        if (rect.left < 0) rect = {0, rect.top, w, rect.bottom};
        if (rect.right > kCanvasWidth)
            rect = {kCanvasWidth - w, rect.top, kCanvasWidth, rect.bottom};
        if (rect.top < 0) rect = {rect.left, 0, rect.right, h};
        if (rect.bottom > kCanvasHeight)
            rect = {rect.left, kCanvasHeight - h, rect.right, kCanvasHeight};
        info.x = rect.left;
        info.y = rect.top;
    }
};

}  // namespace varna
