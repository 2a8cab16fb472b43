#include "Drawing.h"

#include <algorithm>

#include "platform/Canvas.h"

namespace varna {
namespace {

constexpr int kSliceCapRows = 15;
static_assert(kSliceMinHeightPx == 2 * kSliceCapRows);
constexpr int kShortSliceHeight = 40;

constexpr int kPillMinSize = 8;
constexpr int kPillDrop = 2;

}  // namespace

void DrawVertical3Slice(Canvas& canvas, const QImage& image, int x, int y, int h) {
    if (h < kSliceMinHeightPx) h = kShortSliceHeight;
    const int w = image.width();
    const int ih = image.height();
    const int middle = h - 2 * kSliceCapRows;
    // A taller image is cropped, not squeezed: with h 60 and 100 image rows, rows 15 to 44 are
    // copied unscaled. With 40 image rows and h 100, the 10 middle rows are stretched to 70.
    const int middleSource = ih < h ? ih - 2 * kSliceCapRows : middle;
    canvas.DrawAlpha(image, Rect::FromSize(0, 0, w, kSliceCapRows),
                     Rect::FromSize(x, y, w, kSliceCapRows));
    canvas.DrawAlpha(image, Rect::FromSize(0, kSliceCapRows, w, middleSource),
                     Rect::FromSize(x, y + kSliceCapRows, w, middle));
    canvas.DrawAlpha(image, Rect::FromSize(0, ih - kSliceCapRows, w, kSliceCapRows),
                     Rect::FromSize(x, y + h - kSliceCapRows, w, kSliceCapRows));
}

void DrawPill(Canvas& canvas, int x, int y, int width, int height) {
    if (width < kPillMinSize || height < kPillMinSize) return;
    const int top = y + kPillDrop;
    if (width > height) {
        canvas.Ellipse({x, top, x + height, top + height});
        canvas.Ellipse({x + width - height, top, x + width, top + height});
        // Runs between the circles' centres: a 40 by 10 bar at x 0 has circles at 0-10 and 30-40
        // and a rectangle from 5 to 35.
        canvas.Rectangle({x + height / 2, top, x + width - height / 2, top + height});
    } else {
        canvas.Ellipse({x, top, x + width, top + width});
        canvas.Ellipse({x, top + height - width, x + width, top + height});
        canvas.Rectangle({x, top + width / 2, x + width, top + height - width / 2});
    }
}

void DrawCentredText(Canvas& canvas, const Rect& box, std::string_view gbkText, Rgb colour,
                     Centring centring) {
    const Size extent = canvas.TextExtent(gbkText);
    const bool across = centring == Centring::Both || centring == Centring::Horizontal;
    const bool upright = centring == Centring::Both || centring == Centring::Vertical;
    const int x = across ? box.left + (box.Width() - extent.width) / 2 : box.left;
    const int y = upright ? box.top + (box.Height() - extent.height) / 2 : box.top;
    canvas.TextOut(x, y, gbkText, colour);
}

void DrawColumnText(Canvas& canvas, const Rect& column, int centreX, int y,
                    std::string_view gbkText, Rgb colour) {
    if (gbkText.empty() || column.IsEmpty()) return;
    const int width = canvas.TextExtent(gbkText).width;
    int x = centreX - width / 2;
    if (width >= column.Width()) {
        x = column.left;
    } else {
        // The text is narrower than the column here, which keeps the lower bound below the upper
        // one as std::clamp requires.
        x = std::clamp(x, column.left, column.right - width);
    }
    canvas.TextOutClipped(x, y, gbkText, colour, column);
}

}  // namespace varna
