// The quick stretcher samples visible pixels only, reuses rows and keeps a
// picture stretched across; whichever way a stretch goes, its pixels must be
// the plain nearest-neighbour ones, with nothing written in the hole or
// outside the stretched rectangle.
#include <gtest/gtest.h>

#include <QImage>
#include <vector>

#include "platform/QuickStretcher.h"

namespace varna {
namespace {

// Opaque, so green alone tells it from Picture's pixels: at alpha 255 their green is y * 5 modulo
// 256, which is never 0x34 (52) at the heights used here.
constexpr QRgb kUntouched = 0xff123456u;
// Smaller than some stretches below, which run from -5 to 75 across and -3 to 45 down, so clipping
// is exercised on all four sides.
constexpr Size kTargetSize{70, 40};

// Every pixel different, alpha included.
QImage Picture(int width, int height, QImage::Format format) {
    QImage picture(width, height, format);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int alpha = format == QImage::Format_RGB32 ? 255 : 128 + (x + y) % 128;
            // setPixel stores the value as given in both formats, so the premultiplied one needs
            // its colours scaled by alpha first. qRgba keeps the low eight bits of each channel: x
            // = 149 gives red 447, stored as 191.
            picture.setPixel(x, y, qPremultiply(qRgba(x * 3, y * 5, (x * y) % 256, alpha)));
        }
    }
    return picture;
}

// The reference works out each pixel on its own, with no row reuse and no state from an earlier
// stretch. An empty hole excludes nothing.
QImage Expected(const QImage& picture, const Rect& dst, const Rect& hole) {
    QImage want(kTargetSize.width, kTargetSize.height, QImage::Format_ARGB32_Premultiplied);
    want.fill(kUntouched);
    for (int y = std::max(dst.top, 0); y < std::min(dst.bottom, want.height()); ++y) {
        for (int x = std::max(dst.left, 0); x < std::min(dst.right, want.width()); ++x) {
            if (x >= hole.left && x < hole.right && y >= hole.top && y < hole.bottom) continue;
            // Measured from the unclipped left edge, so cutting at the target does not shift the
            // samples. With 150 pixels stretched over -5 to 75, x = 0 reads 5 * 150 / 80 = 9. The
            // clipped loops do not run for an empty dst, so the divisor is never zero.
            const int sx = static_cast<int>(qint64{x - dst.left} * picture.width() / dst.Width());
            const int sy = static_cast<int>(qint64{y - dst.top} * picture.height() / dst.Height());
            // Raw words are copied because pixel() would undo the premultiplication and lose
            // precision.
            reinterpret_cast<QRgb*>(want.scanLine(y))[x] =
                reinterpret_cast<const QRgb*>(picture.constScanLine(sy))[sx];
        }
    }
    return want;
}

struct Stretch {
    Rect dst, hole;
};

// One drag each: the stretches in turn through one stretcher, as the frame
// draws a picture paint after paint.
struct Drag {
    const char* what;
    Size picture;
    std::vector<Stretch> stretches;
};

TEST(QuickStretcher, EveryStretchOfADragHasTheNearestPixels) {
    const Drag drags[] = {
        {"widths change, rows repeat, around a hole",
         {23, 9},
         {{{2, 1, 60, 38}, {10, 8, 50, 30}},
          {{2, 1, 59, 38}, {10, 8, 49, 30}},
          {{2, 1, 59, 36}, {10, 8, 49, 28}},
          {{2, 1, 61, 36}, {10, 9, 51, 28}}}},
        {"the hole starts and ends inside a repeated row",
         {10, 4},
         {{{0, 0, 40, 40}, {5, 7, 30, 13}}, {{0, 0, 41, 40}, {5, 3, 30, 26}}}},
        {"shrinking, cut by the target's edges",
         {150, 60},
         {{{-5, -3, 75, 45}, {}}, {{-5, -3, 75, 45}, {}}, {{-5, -3, 72, 44}, {60, 0, 90, 50}}}},
        {"as wide as the picture",
         {40, 12},
         {{{3, 2, 43, 39}, {20, 5, 25, 30}}, {{3, 2, 43, 30}, {0, 0, 10, 10}}}},
        {"the hole covers whole rows and leaves a side",
         {31, 17},
         {{{0, 0, 70, 40}, {-10, 5, 80, 20}}, {{0, 0, 69, 40}, {30, 0, 80, 40}}}},
    };
    for (const QImage::Format format :
         {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        for (const Drag& drag : drags) {
            SCOPED_TRACE(testing::Message() << drag.what << ", format " << format);
            const QImage picture = Picture(drag.picture.width, drag.picture.height, format);
            // Lives for the whole drag, so whatever it keeps from one stretch meets the next one's
            // changed size or hole.
            QuickStretcher stretcher;
            for (std::size_t i = 0; i < drag.stretches.size(); ++i) {
                SCOPED_TRACE(testing::Message() << "stretch " << i);
                const Stretch& s = drag.stretches[i];
                // A fresh target each time, so pixels left from the previous stretch cannot hide a
                // missing or stray write.
                QImage target(kTargetSize.width, kTargetSize.height,
                              QImage::Format_ARGB32_Premultiplied);
                target.fill(kUntouched);
                stretcher.Draw(picture, target, s.dst, s.hole);
                EXPECT_EQ(target, Expected(picture, s.dst, s.hole));
            }
        }
    }
}

}  // namespace
}  // namespace varna
