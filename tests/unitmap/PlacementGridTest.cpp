// The placement grid on its own: lines of ten with pushes, the free cells
// once the map is full, units already on the map, and the canvas's edges.
#include "unitmap/PlacementGrid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varna {
namespace {

std::string Show(const Rect& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ")";
}

// The units window's side: the grid and the map's units as rectangles,
// pushed down as the grid asks.
struct GridMap {
    GridMap(Size canvas, Size icon, int gapPx) : grid(canvas, icon, gapPx), canvas(canvas) {}

    bool Put(Point origin) {
        if (grid.NextPushesDown(units)) {
            for (Rect& r : units) r = r.Offset(0, grid.Cell().height);
        }
        Rect cell;
        if (!grid.NextCell(origin, units, cell)) return false;
        units.push_back(cell);
        grid.Placed();
        return true;
    }
    // Puts units until the grid refuses one; how many went on.
    int Fill(Point origin) {
        int placed = 0;
        while (Put(origin)) ++placed;
        return placed;
    }
    // Every unit whole on the canvas and none over another.
    void ExpectSound() const {
        for (std::size_t i = 0; i < units.size(); ++i) {
            const Rect& r = units[i];
            EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= canvas.width &&
                        r.bottom <= canvas.height)
                << Show(r);
            for (std::size_t j = i + 1; j < units.size(); ++j) {
                const Rect& o = units[j];
                EXPECT_FALSE(r.left < o.right && o.left < r.right && r.top < o.bottom &&
                             o.top < r.bottom)
                    << Show(r) << " covers " << Show(o);
            }
        }
    }

    PlacementGrid grid;
    Size canvas;
    std::vector<Rect> units;
};

// A small canvas of 12 x 3 cells of 10 x 10 with icons of 8 x 8.
constexpr Size kSmallCanvas{120, 30};
constexpr Size kSmallIcon{8, 8};
constexpr int kSmallGap = 2;
constexpr int kSmallCells = 36;

// The shipped sizes: icons of 81 x 80, cells of 91 x 90 on 3840 x 2160.
TEST(PlacementGridTest, LinesOfTenPushTheEarlierLinesDown) {
    GridMap map({3840, 2160}, {81, 80}, 10);
    map.units.push_back(Rect::FromSize(500, 700, 81, 80));  // already on the map
    for (int k = 0; k < 25; ++k) ASSERT_TRUE(map.Put({10, 10})) << k;
    EXPECT_EQ(map.grid.Cell(), (Size{91, 90}));
    // Three lines: the first pushed down twice, the second once.
    EXPECT_EQ(map.units[0], Rect::FromSize(500, 700 + 3 * 90, 81, 80));
    for (int k = 0; k < 25; ++k) {
        SCOPED_TRACE(k);
        const int line = k / 10;
        EXPECT_EQ(map.units[1 + k], Rect::FromSize(10 + k % 10 * 91, 10 + (2 - line) * 90, 81, 80));
    }
    EXPECT_EQ(map.grid.PlacedSincePush(), 5);
    map.ExpectSound();
}

// A new line pushes the map down only while its lowest unit stays whole on
// the canvas: a push that brings it to the bottom edge is made.
TEST(PlacementGridTest, PushOnlyWhileTheLowestUnitStaysOnTheCanvas) {
    struct Case {
        std::vector<Rect> onMap;
        bool pushes;
    };
    const Case cases[] = {
        {{}, true},
        {{{50, 12, 58, 20}}, true},  // ends at the canvas's bottom
        {{{50, 12, 58, 20}, {0, 13, 8, 21}}, false},
        {{{50, 22, 58, 30}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.onMap.size());
        PlacementGrid grid(kSmallCanvas, kSmallIcon, kSmallGap);
        EXPECT_EQ(grid.NextPushesDown(c.onMap), c.pushes);
    }
}

// Pushes go on while the lowest unit stays whole on the canvas; then the
// free cells fill block of ten columns by block, each line by line, and a
// full grid refuses.
TEST(PlacementGridTest, FullGridFillsBlockByBlockThenRefuses) {
    GridMap map(kSmallCanvas, kSmallIcon, kSmallGap);
    for (int k = 0; k < 30; ++k) ASSERT_TRUE(map.Put({0, 0})) << k;
    // Three lines of ten, the last one put at the top.
    for (int k = 0; k < 30; ++k) {
        EXPECT_EQ(map.units[k], Rect::FromSize(k % 10 * 10, (2 - k / 10) * 10, 8, 8)) << k;
    }
    // A fourth push would move the bottom line off the canvas: the last two
    // columns, the second block, line by line.
    const Point rest[] = {{100, 0}, {110, 0}, {100, 10}, {110, 10}, {100, 20}, {110, 20}};
    for (const Point& at : rest) {
        ASSERT_TRUE(map.Put({0, 0}));
        EXPECT_EQ(map.units.back(), Rect::FromSize(at.x, at.y, 8, 8)) << at.x << ", " << at.y;
    }
    EXPECT_FALSE(map.Put({0, 0}));
    EXPECT_FALSE(map.Put({0, 0}));
    ASSERT_EQ(static_cast<int>(map.units.size()), kSmallCells);
    map.ExpectSound();

    // A unit leaves the map: its cell is found again only once the grid is
    // told, as the units window does when it takes units off.
    const Rect freed = map.units[13];
    map.units.erase(map.units.begin() + 13);
    EXPECT_FALSE(map.Put({0, 0}));
    map.grid.Rescan();
    ASSERT_TRUE(map.Put({0, 0}));
    EXPECT_EQ(map.units.back(), freed);

    // A new opening pushes again when the map has room for it.
    map.units.clear();
    map.grid.Restart();
    EXPECT_EQ(map.Fill({0, 0}), kSmallCells);
}

// Units already on the map keep their place: a cell they overlap is passed
// over, one they only touch is not.
TEST(PlacementGridTest, UnitsOnTheMapAreNeverCovered) {
    struct Case {
        const char* name;
        std::vector<Rect> onMap;      // before the first push
        std::vector<Point> expected;  // the first units' cells
        int placed;                   // until the grid is full
    };
    const Case cases[] = {
        {"pushed onto the first line: the next free cell of the line",
         {{20, 0, 28, 8}},
         {{0, 10}, {10, 10}, {30, 10}, {40, 10}},
         kSmallCells - 1},
        {"overlapping two cells by one pixel",
         {{17, 2, 21, 6}},
         {{0, 10}, {30, 10}, {40, 10}, {50, 10}},
         kSmallCells - 2},
        {"touching the cells' edges only",
         {{8, 0, 10, 8}, {18, 0, 20, 8}},
         {{0, 10}, {10, 10}, {20, 10}},
         kSmallCells},
        {"on the origin's cell", {{0, 0, 8, 8}}, {{10, 10}, {20, 10}, {30, 10}}, kSmallCells - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridMap map(kSmallCanvas, kSmallIcon, kSmallGap);
        map.units = c.onMap;
        for (const Point& at : c.expected) {
            ASSERT_TRUE(map.Put({0, 10}));
            EXPECT_EQ(map.units.back(), Rect::FromSize(at.x, at.y, 8, 8)) << at.x << ", " << at.y;
        }
        map.Fill({0, 10});
        map.ExpectSound();
        // Every cell the units on the map leave free is used.
        EXPECT_EQ(map.units.size() - c.onMap.size(), static_cast<std::size_t>(c.placed));
    }
}

// An origin near or past the canvas's edges: cells are moved onto the
// canvas, the grid continues left of and above the origin, and every cell
// is used once.
TEST(PlacementGridTest, CellsStayOnTheCanvasAtItsEdges) {
    struct Case {
        Point origin;
        Point first;   // the first unit's cell
        Point second;  // the second unit's cell
    };
    const Case cases[] = {
        {{0, 0}, {0, 0}, {10, 0}},
        {{115, 0}, {112, 0}, {102, 0}},  // right edge: the line continues leftwards
        {{-50, -50}, {0, 0}, {10, 0}},   // left of and above the canvas
        {{0, 25}, {0, 22}, {10, 22}},    // bottom edge: no push fits, lines above follow
        {{500, 500}, {112, 22}, {102, 22}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.origin.x) + ", " + std::to_string(c.origin.y));
        GridMap map(kSmallCanvas, kSmallIcon, kSmallGap);
        ASSERT_TRUE(map.Put(c.origin));
        EXPECT_EQ(map.units.back(), Rect::FromSize(c.first.x, c.first.y, 8, 8));
        ASSERT_TRUE(map.Put(c.origin));
        EXPECT_EQ(map.units.back(), Rect::FromSize(c.second.x, c.second.y, 8, 8));
        EXPECT_EQ(2 + map.Fill(c.origin), kSmallCells);
        map.ExpectSound();
    }
}

}  // namespace
}  // namespace varna
