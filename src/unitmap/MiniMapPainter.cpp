#include "unitmap/MiniMapPainter.h"

#include <algorithm>

namespace varna {

Rgb MiniMapPainter::DotColour(const CUnitIcon& unit) {
    if (unit.info.micOn) return kOpenMic;
    return unit.info.valid ? kOnline : kOffline;
}

Rect MiniMapPainter::DotRect(const Rect& unitRect) {
    const int cx = (unitRect.left + unitRect.Width() / 2) / kScale;
    const int cy = (unitRect.top + unitRect.Height() / 2) / kScale;
    return Rect::FromSize(cx - kDotPx / 2, cy - kDotPx / 2, kDotPx, kDotPx);
}

void MiniMapPainter::Draw(Canvas& canvas, const Rect& miniMap, const UnitLists::MapList& units,
                          const Rect& frame, const QImage* floorPlan) {
    canvas.FillRect(miniMap, kGround);
    // Clipped by hand: the caller's clip stays as it is.
    if (floorPlan != nullptr && !floorPlan->isNull()) {
        const Rect part{0, 0, std::min(floorPlan->width(), miniMap.Width()),
                        std::min(floorPlan->height(), miniMap.Height())};
        canvas.DrawAlpha(*floorPlan, part, part.Offset(miniMap.left, miniMap.top));
    }
    for (const auto& unit : units) {
        const Rect dot = DotRect(unit->rect).Offset(miniMap.left, miniMap.top).Intersected(miniMap);
        if (!dot.IsEmpty()) canvas.FillRect(dot, DotColour(*unit));
    }
    canvas.FrameRect(frame, kFrame, 1);
}

}  // namespace varna
