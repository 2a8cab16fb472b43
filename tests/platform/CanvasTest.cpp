/*
 * Draws through Canvas onto small in-memory images and compares the resulting pixels with values
 * worked out by hand. Each Canvas lives in an inner block, so it is destroyed before the image is
 * read. The font tests also need the application object that GuiEnvironment creates before the
 * first test and deletes after the last. Rectangles are given by their edges, with right and
 * bottom excluded.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>

#include "platform/Canvas.h"
#include "platform/Gbk.h"

namespace varna {
namespace {

// Fonts need a QGuiApplication; one for the whole binary.
class GuiEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        // Static because QGuiApplication keeps references to argc and argv, which must stay valid
        // as long as the application exists.
        static int argc = 1;
        static char name[] = "canvas_test";
        static char* argv[] = {name, nullptr};
        app_ = new QGuiApplication(argc, argv);
        RegisterFontSubstitutes();
    }
    void TearDown() override { delete app_; }

  private:
    QGuiApplication* app_ = nullptr;
};
// Registered during static initialisation, before the tests run. The test framework takes
// ownership of the environment, so it is not deleted here; the variable exists only to make the
// call happen.
const auto* const kGui = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

QImage MakeTarget(int w, int h, QRgb fill) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so without the fill the checks for untouched areas would
    // mean nothing.
    img.fill(fill);
    return img;
}

TEST(Canvas, KeyedCopyLeavesOutExactlyWhite) {
    QImage src(4, 1, QImage::Format_RGB32);
    src.setPixel(0, 0, qRgb(255, 255, 255));
    // These two differ from white by one step in a single channel. They must be copied, so a key
    // test with any tolerance would fail here.
    src.setPixel(1, 0, qRgb(254, 255, 255));
    src.setPixel(2, 0, qRgb(255, 255, 254));
    src.setPixel(3, 0, qRgb(200, 10, 10));
    QImage target = MakeTarget(8, 2, qRgb(0, 0, 255));
    {
        Canvas canvas(target);
        // Stretched to twice the size: each source pixel covers a 2 x 2 block.
        canvas.CopyKeyed(src, {0, 0, 4, 1}, {0, 0, 8, 2});
    }
    const QRgb expected[] = {qRgb(0, 0, 255), qRgb(254, 255, 255), qRgb(255, 255, 254),
                             qRgb(200, 10, 10)};
    // Target columns 0 and 1 come from source pixel 0, columns 2 and 3 from pixel 1, and so on.
    // The first pair keeps the blue background because its source is white.
    for (int x = 0; x < 8; ++x) {
        for (int y = 0; y < 2; ++y) {
            EXPECT_EQ(target.pixel(x, y), expected[x / 2]) << x << "," << y;
        }
    }
}

TEST(Canvas, KeyedCopyTakesTheSourceRectangleAndHonoursTheClip) {
    QImage src(3, 1, QImage::Format_RGB32);
    src.setPixel(0, 0, qRgb(1, 2, 3));
    src.setPixel(1, 0, qRgb(10, 20, 30));
    src.setPixel(2, 0, qRgb(40, 50, 60));
    QImage target = MakeTarget(4, 1, qRgb(0, 0, 0));
    {
        Canvas canvas(target);
        canvas.SetClip({0, 0, 2, 1});
        canvas.CopyKeyed(src, {1, 0, 3, 1}, {0, 0, 3, 1});  // 2 pixels stretched to 3
    }
    // The source part is pixels 1 and 2. Stretched to three columns, x * 2 / 3 rounded down gives
    // 0, 0, 1, so the first two columns show pixel 1. The third would show pixel 2 but lies
    // outside the clip.
    EXPECT_EQ(target.pixel(0, 0), qRgb(10, 20, 30));
    EXPECT_EQ(target.pixel(1, 0), qRgb(10, 20, 30));
    EXPECT_EQ(target.pixel(2, 0), qRgb(0, 0, 0));  // clipped
}

TEST(Canvas, InvertLineCoversBothEndsAndTwiceRestores) {
    struct Case {
        Point a, b;
        int pixels;  // number of pixels the line touches
    };
    // The expected count is the longer of the two distances plus one: from (2, 7) to (9, 4) that
    // is 7 across and 3 down, so 8 pixels.
    const Case cases[] = {
        {{1, 1}, {8, 1}, 8},   // horizontal
        {{8, 1}, {1, 1}, 8},   // drawn backwards
        {{3, 0}, {3, 9}, 10},  // vertical
        {{0, 0}, {9, 9}, 10},  // diagonal
        {{2, 7}, {9, 4}, 8},   // shallow slope
        {{5, 5}, {5, 5}, 1},   // a single point
    };
    QImage original = MakeTarget(10, 10, 0);
    for (int y = 0; y < 10; ++y) {
        // Since v and 255 - v are never equal for a whole number v, each inverted pixel differs
        // from its original and the count of changed pixels is exact.
        for (int x = 0; x < 10; ++x) original.setPixel(x, y, qRgb(x * 20, y * 20, 77));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.a.x << "," << c.a.y << " -> " << c.b.x << "," << c.b.y);
        // A separate image for each case, so lines from earlier cases do not add to the count.
        QImage img = original.copy();
        {
            Canvas canvas(img);
            canvas.InvertLine(c.a, c.b);
        }
        int changed = 0;
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 10; ++x) {
                const QRgb before = original.pixel(x, y);
                const QRgb after = img.pixel(x, y);
                if (before == after) continue;
                ++changed;
                EXPECT_EQ(after,
                          qRgb(255 - qRed(before), 255 - qGreen(before), 255 - qBlue(before)));
            }
        }
        EXPECT_EQ(changed, c.pixels);
        // The count alone would also fit a line shifted by one pixel, so both ends are checked on
        // their own.
        EXPECT_NE(img.pixel(c.a.x, c.a.y), original.pixel(c.a.x, c.a.y));
        EXPECT_NE(img.pixel(c.b.x, c.b.y), original.pixel(c.b.x, c.b.y));
        {
            Canvas canvas(img);
            // Inverting again gives 255 - (255 - v) = v, so the whole image must match the
            // original.
            canvas.InvertLine(c.a, c.b);
        }
        EXPECT_EQ(img, original);
    }
}

// Source 4 x 2 with a distinct colour per pixel; the copies take the part
// (1, 0)-(3, 2) and must map it, not the picture's origin, to the target.
TEST(Canvas, CopiesTakeTheirSourceRectangle) {
    QImage src(4, 2, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 2; ++y) {
        // Red is 10, 50, 90 or 130 by column and green 20 or 120 by row, so a pixel taken from the
        // wrong place shows up as a wrong colour.
        for (int x = 0; x < 4; ++x) src.setPixel(x, y, qRgb(40 * x + 10, 100 * y + 20, 7));
    }
    const Rect part{1, 0, 3, 2};
    QImage target = MakeTarget(12, 8, qRgb(0, 0, 0));
    {
        Canvas canvas(target);
        canvas.Copy(src, part, 8, 0);                // 2 x 2 at (8, 0)
        canvas.Stretch(src, part, {0, 0, 4, 4});     // each pixel a 2 x 2 block
        canvas.DrawAlpha(src, part, {8, 4, 10, 6});  // same size: exact
    }
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            // The part begins at column 1, so target offset x corresponds to source column 1 + x
            // in all three copies.
            const QRgb expected = src.pixel(1 + x, y);
            EXPECT_EQ(target.pixel(8 + x, y), expected);
            EXPECT_EQ(target.pixel(8 + x, 4 + y), expected);
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    EXPECT_EQ(target.pixel(2 * x + dx, 2 * y + dy), expected);
                }
            }
        }
    }
    // The first columns to the right of the stretched block and of the plain copy. They stay black
    // only if no more than the two-pixel-wide part was drawn.
    EXPECT_EQ(target.pixel(4, 0), qRgb(0, 0, 0));
    EXPECT_EQ(target.pixel(10, 0), qRgb(0, 0, 0));
}

TEST(Canvas, SmoothStretchKeepsAFlatColourAndFillsItsRectangle) {
    QImage src(30, 10, QImage::Format_RGB32);
    src.fill(qRgb(70, 70, 70));
    QImage target = MakeTarget(20, 20, qRgb(0, 0, 0));
    {
        Canvas canvas(target);
        // The 30 x 10 source becomes 15 x 16, shrinking across and growing down. If smoothing
        // mixed in anything from outside the source, the edge pixels would no longer be exactly
        // 70.
        canvas.StretchSmooth(src, {2, 3, 17, 19});
    }
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            const bool inside = x >= 2 && x < 17 && y >= 3 && y < 19;
            EXPECT_EQ(target.pixel(x, y), inside ? qRgb(70, 70, 70) : qRgb(0, 0, 0))
                << x << "," << y;
        }
    }
}

TEST(Canvas, CopyReplacesPixelsWhileAlphaDrawingBlends) {
    QImage half(1, 1, QImage::Format_ARGB32_Premultiplied);
    // This format stores colours already multiplied by alpha, so red 255 at alpha 128 is stored as
    // 128.
    half.setPixel(0, 0, qPremultiply(qRgba(255, 0, 0, 128)));
    QImage target = MakeTarget(2, 1, qRgb(0, 0, 255));
    {
        Canvas canvas(target);
        canvas.Copy(half, 0, 0);
        canvas.DrawAlpha(half, 1, 0);
    }
    // Copy takes over the alpha of 128 as well, although the target was opaque.
    EXPECT_EQ(target.pixel(0, 0), half.pixel(0, 0));
    const QRgb blended = target.pixel(1, 0);
    // Blending gives red 128 + 0 and blue 255 * (255 - 128) / 255 = 127 on an opaque result. One
    // step of rounding is allowed.
    EXPECT_EQ(qAlpha(blended), 255);
    EXPECT_NEAR(qRed(blended), 128, 1);
    EXPECT_NEAR(qBlue(blended), 127, 1);
}

TEST(Canvas, FrameStaysInsideItsRectangle) {
    QImage target = MakeTarget(8, 8, qRgb(0, 0, 0));
    {
        Canvas canvas(target);
        canvas.FrameRect({1, 1, 7, 7}, {255, 0, 0}, 2);
    }
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 1 && x < 7 && y >= 1 && y < 7;
            // With a width of 2 the band covers columns and rows 1, 2, 5 and 6, leaving a black 2
            // x 2 middle at 3 and 4.
            const bool band = inside && (x < 3 || x >= 5 || y < 3 || y >= 5);
            EXPECT_EQ(target.pixel(x, y), band ? qRgb(255, 0, 0) : qRgb(0, 0, 0)) << x << "," << y;
        }
    }
}

TEST(Canvas, ChineseFacesMapToInstalledFontsAtNinetySixDpi) {
    struct Case {
        FontSpec fontSpec;
        int pixels;
        const char* family;
    };
    // Pixel size is points * 96 / 72, rounded: 9 gives 12, 10 gives 13.33 and so 13, 11 gives
    // 14.67 and so 15.
    const Case cases[] = {
        {{FontFace::Hei, 9}, 12, "WenQuanYi Zen Hei"},
        {{FontFace::Hei, 10}, 13, "WenQuanYi Zen Hei"},
        {{FontFace::Song, 11}, 15, "AR PL UMing CN"},
    };
    for (const Case& c : cases) {
        const QFont font = Canvas::MakeFont(c.fontSpec);
        EXPECT_EQ(font.pixelSize(), c.pixels);
        // QFontInfo names the font really used, while QFont itself would only repeat the requested
        // family.
        const QString family = QFontInfo(font).family();
        // Where the original faces are installed they win; otherwise the free ones.
        EXPECT_TRUE(family == QString(c.family) || family == "SimHei" || family == "SimSun")
            << family.toStdString();
    }
    // Asks QFont for the face by name without MakeFont, so the result depends on what
    // RegisterFontSubstitutes set up.
    const QFont substituted(QStringLiteral("黑体"));
    EXPECT_NE(QFontInfo(substituted).family(), QString("DejaVu Sans"));
}

TEST(Canvas, TextCellStartsAtTheGivenTopLeftOnATransparentBackground) {
    const QRgb background = qRgb(20, 20, 20);
    QImage target = MakeTarget(120, 40, background);
    // Mixes two-byte and one-byte GBK characters, so measuring and drawing both have to handle the
    // change between them.
    const std::string text = gbk::FromUtf8("主机 Mic");
    Size extent;
    {
        Canvas canvas(target);
        canvas.SetFont({FontFace::Hei, 12});
        extent = canvas.TextExtent(text);
        canvas.TextOut(10, 8, text, {255, 255, 255});
    }
    // 12 pt is 16 pixels; the cell adds the font's ascent and descent.
    EXPECT_GE(extent.height, 16);
    EXPECT_LE(extent.height, 24);
    ASSERT_GT(extent.width, 0);
    // Start values beyond the image on the opposite side, so the first ink pixel replaces all
    // four. If nothing is drawn, bottom stays at -1.
    int top = 1000, bottom = -1, left = 1000, right = -1;
    for (int y = 0; y < target.height(); ++y) {
        for (int x = 0; x < target.width(); ++x) {
            if (target.pixel(x, y) == background) continue;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    ASSERT_GE(bottom, 0) << "nothing drawn";
    // Ink lies inside the cell (10, 8) .. (10 + width, 8 + height) and reaches
    // near its top: a baseline placed at y would put the ink above the cell.
    EXPECT_GE(top, 8);
    // With a cell height of 20, for example, the highest ink must be in rows 8 to 14.
    EXPECT_LE(top, 8 + extent.height / 3);
    EXPECT_LT(bottom, 8 + extent.height);
    EXPECT_GE(left, 10);
    EXPECT_LE(right, 10 + extent.width);
}

}  // namespace
}  // namespace varna
