#pragma once

#include <QImage>
#include <string_view>

#include "platform/Canvas.h"

namespace varna {

// The least height DrawVertical3Slice draws as asked: the two 15-row caps.
inline constexpr int kSliceMinHeightPx = 30;

// Scroll bar tracks and thumbs: the image's top and bottom 15 rows keep their
// size, the middle fills the rest (stretched only when the image is shorter
// than h). Heights below kSliceMinHeightPx become 40, so a thumb that is to
// be grabbed where it shows is never made shorter than that.
void DrawVertical3Slice(Canvas& canvas, const QImage& image, int x, int y, int h);

// A bar with rounded ends in the canvas's current pen and brush, starting 2
// pixels below y; upright when it is higher than wide. Nothing below 8 pixels.
void DrawPill(Canvas& canvas, int x, int y, int width, int height);

// One cell of a list column, in the canvas's current font, top at y: centred
// on centreX, moved inside the column when it would stick out, and starting
// at the column's left edge when it is wider than the column. Nothing is
// drawn outside the column, so a long text never runs into its neighbour.
void DrawColumnText(Canvas& canvas, const Rect& column, int centreX, int y,
                    std::string_view gbkText, Rgb colour);

}  // namespace varna
