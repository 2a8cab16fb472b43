#pragma once

#include <QImage>

namespace varna {

class Canvas;

// Scroll bar tracks and thumbs: the image's top and bottom 15 rows keep their
// size, the middle fills the rest (stretched only when the image is shorter
// than h). Heights below 30 become 40.
void DrawVertical3Slice(Canvas& canvas, const QImage& image, int x, int y, int h);

// A bar with rounded ends in the canvas's current pen and brush, starting 2
// pixels below y; upright when it is higher than wide. Nothing below 8 pixels.
void DrawPill(Canvas& canvas, int x, int y, int width, int height);

}  // namespace varna
