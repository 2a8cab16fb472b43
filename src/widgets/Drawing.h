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

// Which ways DrawCentredText centres; the other edge stays at the box's.
enum class Centring {
    Invalid = 0,
    Both,
    Horizontal,  // top at box.top
    Vertical,    // left at box.left
};

// Text in the canvas's current font centred in box: its left at
// box.left + (box.Width() - width) / 2, its top likewise (C++ division, so a
// text wider than the box sticks out equally, one pixel more to the right).
// A box of no width or height centres on that edge: {x, y, x, y} puts the
// text's middle on the point, at x - width / 2, y - height / 2.
void DrawCentredText(Canvas& canvas, const Rect& box, std::string_view gbkText, Rgb colour,
                     Centring centring = Centring::Both);
inline void DrawCentredText(Canvas& canvas, Point centre, std::string_view gbkText, Rgb colour) {
    DrawCentredText(canvas, Rect{centre.x, centre.y, centre.x, centre.y}, gbkText, colour);
}

// One cell of a list column, in the canvas's current font, top at y: centred
// on centreX, moved inside the column when it would stick out, and starting
// at the column's left edge when it is wider than the column. Nothing is
// drawn outside the column, so a long text never runs into its neighbour.
void DrawColumnText(Canvas& canvas, const Rect& column, int centreX, int y,
                    std::string_view gbkText, Rgb colour);

}  // namespace varna
