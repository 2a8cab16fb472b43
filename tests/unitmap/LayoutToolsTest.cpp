// The layout tools' geometry on its own: the rubber band, the grid, aligning,
// even spacing, group moves and bringing a group into view, each result kept
// on the 3840 x 2160 canvas.
#include <gtest/gtest.h>

#include <vector>

#include "unitmap/LayoutTools.h"

namespace varna {
namespace {

constexpr Size kCanvas{3840, 2160};
constexpr int kIconW = 81;
constexpr int kIconH = 80;

Rect Icon(int x, int y) {
    return Rect::FromSize(x, y, kIconW, kIconH);
}

std::vector<Point> Corners(const std::vector<Rect>& rects) {
    std::vector<Point> corners;
    for (const Rect& r : rects) corners.push_back({r.left, r.top});
    return corners;
}

class LayoutToolsTest : public ::testing::Test {
  protected:
    LayoutTools tools{kCanvas, LayoutTools::kGridStepPx};
};

TEST_F(LayoutToolsTest, BandHoldsOnlyRectanglesWhollyInsideIt) {
    // Dragged from the bottom-right corner up to the top-left one.
    const Rect band = LayoutTools::Band({400, 300}, {100, 100});
    ASSERT_EQ(band, (Rect{100, 100, 400, 300}));
    const std::vector<Rect> rects = {
        Icon(150, 150),                    // inside
        Icon(100, 100),                    // on the band's top-left edges
        Icon(400 - kIconW, 300 - kIconH),  // on its bottom-right edges
        Icon(99, 150),                     // one pixel out on the left
        Icon(150, 300 - kIconH + 1),       // one pixel out at the bottom
        Icon(350, 150),                    // across the right edge
        Rect{50, 50, 450, 350},            // around the whole band
    };
    EXPECT_EQ(tools.Inside(band, rects), (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_TRUE(tools.Inside(LayoutTools::Band({200, 200}, {200, 200}), rects).empty());
}

TEST_F(LayoutToolsTest, SnapGoesToTheNearestGridPointOnTheCanvas) {
    struct Case {
        Point from;
        Point to;
    };
    const Case cases[] = {
        {{104, 96}, {100, 100}},
        {{105, 95}, {110, 100}},  // halves round up
        {{110, 120}, {110, 120}},
        {{-7, -3}, {0, 0}},
        // The last grid points that keep an icon whole on the canvas.
        {{3757, 2077}, {3750, 2080}},
        {{3900, 2300}, {3750, 2080}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.x << "," << c.from.y);
        const Rect snapped = tools.Snapped(Icon(c.from.x, c.from.y));
        EXPECT_EQ(snapped, Icon(c.to.x, c.to.y));
    }
}

TEST_F(LayoutToolsTest, GroupOffsetStopsAtTheCanvasEdge) {
    const Rect bounds{10, 20, 400, 300};
    EXPECT_EQ(tools.GroupOffset(bounds, {-50, 5}), (Point{-10, 5}));
    EXPECT_EQ(tools.GroupOffset(bounds, {0, -30}), (Point{0, -20}));
    EXPECT_EQ(tools.GroupOffset(bounds, {5000, 5000}), (Point{3440, 1860}));
    EXPECT_EQ(tools.GroupOffset(bounds, {1, 1}), (Point{1, 1}));
}

TEST_F(LayoutToolsTest, AlignPutsEdgesOrCentresOnOneLine) {
    const std::vector<Rect> rects = {Icon(100, 300), Icon(250, 120), Icon(400, 500)};
    struct Case {
        LayoutTools::Align how;
        std::vector<Point> corners;
    };
    // Bounds (100, 120)-(481, 580): centre x 290, centre y 350.
    const Case cases[] = {
        {LayoutTools::Align::LeftEdges, {{100, 300}, {100, 120}, {100, 500}}},
        {LayoutTools::Align::TopEdges, {{100, 120}, {250, 120}, {400, 120}}},
        {LayoutTools::Align::HorizontalCentres, {{250, 300}, {250, 120}, {250, 500}}},
        {LayoutTools::Align::VerticalCentres, {{100, 310}, {250, 310}, {400, 310}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.how));
        EXPECT_EQ(Corners(tools.Aligned(rects, c.how)), c.corners);
    }
    // A wide one centred with a narrow one at the canvas edge stays on it.
    const std::vector<Rect> atEdge = {Rect{0, 0, 400, 80}, Icon(3759, 0)};
    for (const Rect& r : tools.Aligned(atEdge, LayoutTools::Align::HorizontalCentres)) {
        EXPECT_GE(r.left, 0);
        EXPECT_LE(r.right, kCanvas.width);
    }
}

TEST_F(LayoutToolsTest, EvenSpacingKeepsTheEndsAndEqualGaps) {
    struct Case {
        const char* what;
        LayoutTools::Axis axis;
        std::vector<Rect> rects;
        std::vector<Point> corners;
    };
    const Case cases[] = {
        // Given out of order; the first and last by position stay.
        {"row of three",
         LayoutTools::Axis::Row,
         {Icon(700, 40), Icon(100, 50), Icon(130, 60)},
         {{700, 40}, {100, 50}, {400, 60}}},
        // Gaps of 757 / 3 pixels, each to a pixel.
        {"row of four",
         LayoutTools::Axis::Row,
         {Icon(0, 0), Icon(10, 100), Icon(20, 200), Icon(1000, 300)},
         {{0, 0}, {333, 100}, {666, 200}, {1000, 300}}},
        {"column of three",
         LayoutTools::Axis::Column,
         {Icon(5, 100), Icon(6, 900), Icon(7, 150)},
         {{5, 100}, {6, 900}, {7, 500}}},
        {"two stay", LayoutTools::Axis::Row, {Icon(0, 0), Icon(500, 0)}, {{0, 0}, {500, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Rect> spaced = tools.SpacedEvenly(c.rects, c.axis);
        EXPECT_EQ(Corners(spaced), c.corners);
    }
}

TEST_F(LayoutToolsTest, OffsetShowingCentresWhatFitsAndKeepsTheViewOnTheCanvas) {
    struct Case {
        const char* what;
        Rect bounds;
        Point offset;
    };
    const Size view{800, 500};
    const Case cases[] = {
        {"fits: centred", {1000, 1000, 1400, 1300}, {800, 900}},
        {"larger than the view: from its top-left", {100, 50, 3000, 2000}, {100, 50}},
        {"near the canvas end", {3700, 2000, 3840, 2160}, {3040, 1660}},
        {"near the origin", {0, 0, 81, 80}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(tools.OffsetShowing(c.bounds, view), c.offset);
    }
}

}  // namespace
}  // namespace varna
