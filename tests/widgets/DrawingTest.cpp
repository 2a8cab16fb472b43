/*
 * Checks the drawing helpers by rendering into small in-memory images and reading the pixels back.
 * Each test starts from a transparent target, draws through a canvas confined to an inner block,
 * and probes the image once that block has ended. Slices are judged by a source row number coded
 * in the colour, pills by exact pixels inside and outside the outline, centred text by comparing
 * whole images, and buttons by counting colours. The tests share no images; the fixture only
 * prepares Qt before each one.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <string>

#include "OffscreenPanelHost.h"
#include "platform/Canvas.h"
#include "widgets/Drawing.h"
#include "widgets/Look.h"
#include "widgets/TextButton.h"

namespace varna {
namespace {

// A 4-pixel wide strip whose row r has red = r, so every drawn row tells
// which source row it came from.
QImage RowCodedStrip(int height) {
    // Alpha is 255 throughout, so the premultiplied format stores red unchanged and the row number
    // reads back exactly. Red has 8 bits, so the coding is unique only up to 256 rows.
    QImage img(4, height, QImage::Format_ARGB32_Premultiplied);
    for (int r = 0; r < height; ++r)
        for (int x = 0; x < 4; ++x) img.setPixel(x, r, qRgba(r, 0, 200, 255));
    return img;
}

QImage Blank(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // A QImage built from a size has uninitialised pixels; without this fill the checks for
    // untouched pixels would read garbage.
    img.fill(Qt::transparent);
    return img;
}

// Returns -1 for a transparent pixel, which keeps "nothing drawn" apart from source row 0, whose
// red is also 0.
int SourceRowAt(const QImage& img, int x, int y) {
    if (qAlpha(img.pixel(x, y)) == 0) return -1;
    return qRed(img.pixel(x, y));
}

class DrawingTest : public ::testing::Test {
  protected:
    // Qt needs an application object before fonts can be used, and the text tests below draw with
    // one.
    void SetUp() override { test::EnsureQtApp(); }
};

// Drawn at x 2, y 10 and 40 high, the strip covers rows 10 to 49. Two caps of 15 rows leave 40 -
// 30 = 10 rows for the middle.
TEST_F(DrawingTest, ThreeSliceKeepsCapsAndTakesMiddleRowsUnscaledFromTallImage) {
    const QImage strip = RowCodedStrip(60);
    QImage target = Blank(20, 120);
    {
        Canvas canvas(target);
        DrawVertical3Slice(canvas, strip, 2, 10, 40);
    }
    EXPECT_EQ(SourceRowAt(target, 2, 9), -1);
    EXPECT_EQ(SourceRowAt(target, 2, 10), 0);
    EXPECT_EQ(SourceRowAt(target, 2, 24), 14);
    // Middle: 10 rows taken one to one from source row 15 on.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(SourceRowAt(target, 2, 25 + i), 15 + i) << i;
    // Bottom cap: the image's last 15 rows.
    EXPECT_EQ(SourceRowAt(target, 2, 35), 45);
    EXPECT_EQ(SourceRowAt(target, 2, 49), 59);
    EXPECT_EQ(SourceRowAt(target, 2, 50), -1);
    EXPECT_EQ(SourceRowAt(target, 6, 30), -1);  // image width only
}

// At 150 high the caps still take 15 rows each, so the middle is stretched from 30 rows to 120,
// about four target rows per source row. The ends of the stretched part get a tolerance of 1 for
// the scaler's rounding; the caps must match exactly.
TEST_F(DrawingTest, ThreeSliceStretchesMiddleOfShortImageAndWidensTinyHeights) {
    const QImage strip = RowCodedStrip(60);
    QImage target = Blank(10, 200);
    {
        Canvas canvas(target);
        DrawVertical3Slice(canvas, strip, 0, 0, 150);
    }
    EXPECT_EQ(SourceRowAt(target, 0, 14), 14);
    // 30 middle source rows (15..44) spread over 120 rows.
    EXPECT_NEAR(SourceRowAt(target, 0, 15), 15, 1);
    EXPECT_NEAR(SourceRowAt(target, 0, 134), 44, 1);
    EXPECT_EQ(SourceRowAt(target, 0, 135), 45);
    EXPECT_EQ(SourceRowAt(target, 0, 149), 59);
    EXPECT_EQ(SourceRowAt(target, 0, 150), -1);

    QImage small = Blank(10, 60);
    {
        Canvas canvas(small);
        DrawVertical3Slice(canvas, strip, 0, 0, 20);  // below 30: drawn 40 high
    }
    // With the height raised to 40, the bottom cap covers rows 25 to 39 and ends on the strip's
    // last row, 59.
    EXPECT_EQ(SourceRowAt(small, 0, 39), 59);
    EXPECT_EQ(SourceRowAt(small, 0, 40), -1);
}

// One pill to draw, with the points that must be painted and those that must stay transparent.
struct PillCase {
    const char* name;
    int x, y, width, height;
    std::vector<Point> filled;
    std::vector<Point> empty;
};

// The painted rows start 2 below the given y: y 10 with height 20 gives rows 12 to 31, while x is
// not shifted. The corner points, such as (10,12), must stay empty because the ends are round. A
// width or height of 7 must leave the probed centre empty.
TEST_F(DrawingTest, PillGeometry) {
    const std::vector<PillCase> cases = {
        // Lying bar (60 x 20 at 10,10): spans y 12..31, rounded ends.
        {"wide",
         10,
         10,
         60,
         20,
         {{40, 12}, {40, 31}, {11, 22}, {68, 22}, {20, 22}},
         {{40, 11}, {40, 32}, {10, 12}, {69, 12}, {70, 22}, {9, 22}}},
        // Upright bar (20 x 60 at 10,10): spans y 12..71.
        {"tall",
         10,
         10,
         20,
         60,
         {{20, 12}, {20, 71}, {10, 40}, {29, 40}},
         {{20, 11}, {20, 72}, {10, 12}, {29, 71}, {30, 40}}},
        {"too narrow", 10, 10, 7, 40, {}, {{13, 30}}},
        {"too flat", 10, 10, 40, 7, {}, {{30, 14}}},
    };
    for (const PillCase& c : cases) {
        QImage target = Blank(100, 100);
        {
            Canvas canvas(target);
            // Pen and brush share one colour, so edge and interior points can be tested against
            // the same value.
            canvas.SetPen({0, 255, 0});
            canvas.SetBrush({0, 255, 0});
            DrawPill(canvas, c.x, c.y, c.width, c.height);
        }
        // qRgb carries alpha 255, so equality also demands full opacity; a half-blended edge pixel
        // would fail.
        for (Point p : c.filled)
            EXPECT_EQ(target.pixel(p.x, p.y), qRgb(0, 255, 0))
                << c.name << " " << p.x << "," << p.y;
        for (Point p : c.empty)
            EXPECT_EQ(qAlpha(target.pixel(p.x, p.y)), 0) << c.name << " " << p.x << "," << p.y;
    }
}

// Counts pixels of one colour inside r.
int CountColour(const QImage& img, const Rect& r, Rgb c) {
    // Right and bottom are excluded, and r must lie inside the image. Only exact matches count, so
    // blended glyph edges are left out.
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (img.pixel(x, y) == qRgb(c.r, c.g, c.b)) ++n;
    return n;
}

// Where the centred text lands, against a plain TextOut at the place each
// caller used to work out itself: odd leftovers, a text wider than its box,
// a point and the one-axis forms.
TEST_F(DrawingTest, CentredTextLandsWhereItsCallersPutIt) {
    const std::string text = "Wg";
    Size extent;
    {
        // Nothing is drawn here; the image only gives the canvas a surface for measuring the text
        // in the font used below.
        QImage probe = Blank(1, 1);
        Canvas canvas(probe);
        canvas.SetFont(look::kButtonFont);
        extent = canvas.TextExtent(text);
    }
    // Makes sure the text is wider than the 1-pixel box below, so that case really has a negative
    // leftover.
    ASSERT_GT(extent.width, 2);
    struct Case {
        Rect box;
        Centring centring;
        Point expected;
    };
    // Division truncates towards zero, which matters when the text is larger than its box. With a
    // text width of 20, the 51-wide box gives 10 + 31 / 2 = 25, and the 1-wide box gives 30 +
    // (-19) / 2 = 21, not 20. A one-axis form keeps the box's own left or top on the other axis.
    const Case cases[] = {
        {{10, 20, 61, 45},
         Centring::Both,
         {10 + (51 - extent.width) / 2, 20 + (25 - extent.height) / 2}},
        {{10, 20, 60, 44},
         Centring::Both,
         {10 + (50 - extent.width) / 2, 20 + (24 - extent.height) / 2}},
        {{30, 30, 31, 31},
         Centring::Both,
         {30 + (1 - extent.width) / 2, 30 + (1 - extent.height) / 2}},
        {{40, 50, 40, 50}, Centring::Both, {40 - extent.width / 2, 50 - extent.height / 2}},
        {{5, 7, 95, 7}, Centring::Horizontal, {5 + (90 - extent.width) / 2, 7}},
        {{5, 7, 5, 57}, Centring::Vertical, {5, 7 + (50 - extent.height) / 2}},
    };
    for (const Case& c : cases) {
        QImage drawn = Blank(120, 90);
        QImage expected = Blank(120, 90);
        {
            Canvas canvas(drawn);
            canvas.SetFont(look::kButtonFont);
            DrawCentredText(canvas, c.box, text, look::kTextNormal, c.centring);
        }
        {
            Canvas canvas(expected);
            canvas.SetFont(look::kButtonFont);
            canvas.TextOut(c.expected.x, c.expected.y, text, look::kTextNormal);
        }
        // Two blank images would also be equal, so this first proves that some text was drawn.
        EXPECT_FALSE(drawn == Blank(120, 90));
        EXPECT_TRUE(drawn == expected) << c.box.left << "," << c.box.top;
    }
    // The overload taking a point must centre on it just as a zero-sized box does; inBox holds the
    // plain TextOut reference.
    QImage atPoint = Blank(120, 90);
    QImage inBox = Blank(120, 90);
    {
        Canvas canvas(atPoint);
        canvas.SetFont(look::kButtonFont);
        DrawCentredText(canvas, Point{40, 50}, text, look::kTextNormal);
    }
    {
        Canvas canvas(inBox);
        canvas.SetFont(look::kButtonFont);
        canvas.TextOut(40 - extent.width / 2, 50 - extent.height / 2, text, look::kTextNormal);
    }
    EXPECT_TRUE(atPoint == inBox);
}

TEST_F(DrawingTest, TextButtonStretchesFaceAndColoursCaptionByState) {
    // Each face is a single flat colour, so stretching it from 80 to 100 wide cannot change the
    // value expected at the corners.
    QImage normal(80, 30, QImage::Format_RGB32);
    normal.fill(qRgb(10, 20, 30));
    QImage pressed(80, 30, QImage::Format_RGB32);
    pressed.fill(qRgb(40, 50, 60));
    const Rect button{20, 10, 120, 40};
    const std::string caption = "OK";
    // The absent colour is the other state's caption colour, so a caption drawn for the wrong
    // state is caught.
    struct Case {
        ButtonLook look;
        Rgb face;
        Rgb caption;
        Rgb absent;
    };
    for (const Case& c :
         {Case{ButtonLook::Normal, {10, 20, 30}, look::kTextNormal, look::kTextSelected},
          Case{ButtonLook::Pressed, {40, 50, 60}, look::kTextSelected, look::kTextNormal}}) {
        QImage target = Blank(140, 60);
        {
            Canvas canvas(target);
            canvas.SetFont(look::kButtonFont);
            DrawTextButton(canvas, normal, pressed, button, caption, c.look);
        }
        // The face fills the whole 100 x 30 rectangle, not its own 80 x 30.
        EXPECT_EQ(target.pixel(20, 10), qRgb(c.face.r, c.face.g, c.face.b));
        // The rectangle excludes its right and bottom edges: (119,39) is the last face pixel and
        // column 120 must remain transparent.
        EXPECT_EQ(target.pixel(119, 39), qRgb(c.face.r, c.face.g, c.face.b));
        EXPECT_EQ(qAlpha(target.pixel(120, 10)), 0);
        EXPECT_GT(CountColour(target, button, c.caption), 0);
        EXPECT_EQ(CountColour(target, button, c.absent), 0);
        // Centred: caption pixels on both sides of the middle column.
        EXPECT_GT(CountColour(target, {20, 10, 70, 40}, c.caption), 0);
        // Column 70 is the middle, (20 + 120) / 2, and begins the right half.
        EXPECT_GT(CountColour(target, {70, 10, 120, 40}, c.caption), 0);
    }
}

}  // namespace
}  // namespace varna
