/*
 * Each draw composes the ground, the floor plan and the dots anew in a kept picture, copies it to
 * the canvas and draws the frame last. Only the picture's memory is reused between draws, as long
 * as the size stays the same.
 */
#include "unitmap/MiniMapPainter.h"

#include <QPainter>
#include <algorithm>

namespace varna {

Rgb MiniMapPainter::DotColour(const CUnitIcon& unit) {
    if (unit.info.micOn) return kOpenMic;
    return unit.info.valid ? kOnline : kOffline;
}

Rect MiniMapPainter::DotRect(const Rect& unitRect) {
    // A unit with its left edge at 300 and 81 wide has its centre at 340, which divides to 11, so
    // its dot covers columns 10 to 12.
    const int cx = (unitRect.left + unitRect.Width() / 2) / kScale;
    const int cy = (unitRect.top + unitRect.Height() / 2) / kScale;
    return Rect::FromSize(cx - kDotPx / 2, cy - kDotPx / 2, kDotPx, kDotPx);
}

void MiniMapPainter::Draw(Canvas& canvas, const Rect& miniMap, const UnitLists::MapList& units,
                          const Rect& frame, const QImage* floorPlan) {
    if (miniMap.IsEmpty()) return;
    Render({miniMap.Width(), miniMap.Height()}, units, floorPlan);
    canvas.Copy(picture_, miniMap.left, miniMap.top);
    canvas.FrameRect(frame, kFrame, 1);
}

void MiniMapPainter::Render(Size size, const UnitLists::MapList& units, const QImage* floorPlan) {
    if (picture_.width() != size.width || picture_.height() != size.height) {
        picture_ = QImage(size.width, size.height, QImage::Format_ARGB32_Premultiplied);
    }
    picture_.fill(qRgb(kGround.r, kGround.g, kGround.b));
    if (floorPlan != nullptr && !floorPlan->isNull()) {
        QPainter painter(&picture_);
        painter.drawImage(0, 0, *floorPlan);
    }
    const Rect whole{0, 0, size.width, size.height};
    for (const auto& unit : units) {
        // The fill below writes straight into the picture's memory, so a dot reaching over an edge
        // must be cut to the picture first.
        const Rect dot = DotRect(unit->rect).Intersected(whole);
        if (dot.IsEmpty()) continue;
        const Rgb c = DotColour(*unit);
        const QRgb pixel = qRgb(c.r, c.g, c.b);
        for (int y = dot.top; y < dot.bottom; ++y) {
            auto* row = reinterpret_cast<QRgb*>(picture_.scanLine(y));
            std::fill(row + dot.left, row + dot.right, pixel);
        }
    }
}

}  // namespace varna
