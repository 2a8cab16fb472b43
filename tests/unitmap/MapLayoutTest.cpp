// The map's layout tools and the toolbar's mini-map, off-screen: the rubber
// band, snapping, the layout menu, arrow keys, Home, and the mini-map's dots
// at 1/30 of the units' places.
#include <QImage>
#include <algorithm>
#include <vector>

#include "MapFixture.h"
#include "unitmap/LayoutTools.h"
#include "unitmap/MiniMapPainter.h"

namespace varna {
namespace {

constexpr int kRowPx = 25;  // a row of the shipped menu picture

class MapLayoutTest : public test::MapFixture {
  protected:
    void SetUp() override {
        MapFixture::SetUp();
        map.SetLayoutMode(MapMode::Layout);
    }
    // A press, moves in steps and a release with the same flags.
    void Drag(unsigned flags, Point from, Point to, int steps = 4) {
        map.OnLButtonDown(kMouseLeft | flags, from);
        for (int i = 1; i <= steps; ++i) {
            map.OnMouseMove(kMouseLeft | flags, {from.x + (to.x - from.x) * i / steps,
                                                 from.y + (to.y - from.y) * i / steps});
        }
        map.OnLButtonUp(flags, to);
    }
    void CtrlSelect(std::initializer_list<const CUnitIcon*> units) {
        for (const CUnitIcon* u : units) {
            const Point at{u->rect.left + 40 - map.ViewOffset().x,
                           u->rect.top + 40 - map.ViewOffset().y};
            map.OnLButtonDown(kMouseLeft | kMouseControl, at);
            map.OnLButtonUp(kMouseControl, at);
        }
    }
    static Point Corner(const CUnitIcon& u) { return {u.rect.left, u.rect.top}; }
    static Point Stored(const CUnitIcon& u) { return {u.info.x, u.info.y}; }
    // The colour of the mini-map at a toolbar-local point.
    QRgb MiniMapPixel(const QImage& image, Point local) {
        const Rect t = toolbar.PanelRect();
        return image.pixel(t.left + local.x, t.top + local.y) & 0xFFFFFF;
    }
    static QRgb Packed(Rgb c) { return (QRgb(c.r) << 16) | (QRgb(c.g) << 8) | c.b; }
};

TEST_F(MapLayoutTest, RubberBandSelectsExactlyTheUnitsInsideIt) {
    CUnitIcon& a = AddUnit(10001, 100, 100);
    CUnitIcon& b = AddUnit(10002, 200, 100);
    CUnitIcon& across = AddUnit(10003, 250, 150);  // reaches past the band's right edge
    CUnitIcon& far = AddUnit(10004, 600, 300);
    Sent();

    map.OnLButtonDown(kMouseLeft, {50, 50});
    map.OnMouseMove(kMouseLeft, {200, 200});
    map.OnMouseMove(kMouseLeft, {300, 250});
    ASSERT_TRUE(map.IsBandShown());
    EXPECT_EQ(map.BandRect(), (Rect{50, 50, 300, 250}));
    const QImage banded = Render();
    test::SaveTestPicture(banded, "unitmap_rubber_band");
    // The band's outline at its left edge, over the background.
    EXPECT_EQ(banded.pixel(kMapProposal.left + 50, kMapProposal.top + 60) & 0xFFFFFF, 0xFC600Fu);
    map.OnLButtonUp(0, {300, 250});
    EXPECT_FALSE(map.IsBandShown());
    EXPECT_EQ(map.Selection(), (std::vector<CUnitIcon*>{&a, &b}));
    EXPECT_TRUE(a.selected && b.selected);
    EXPECT_FALSE(across.selected || far.selected);
    EXPECT_EQ(map.SelectionBounds(), (Rect{100, 100, 281, 180}));
    EXPECT_EQ(Sent(), "");  // a band asks the central unit nothing

    // With Ctrl the band adds, with the view scrolled: canvas (550, 250) on.
    map.ScrollTo(100, 0);
    map.OnLButtonDown(kMouseLeft | kMouseControl, {450, 250});
    map.OnMouseMove(kMouseLeft | kMouseControl, {700, 400});
    map.OnLButtonUp(kMouseControl, {700, 400});
    EXPECT_EQ(map.Selection(), (std::vector<CUnitIcon*>{&a, &b, &far}));

    // Without Ctrl a band replaces the selection, an empty one empties it.
    map.OnLButtonDown(kMouseLeft, {10, 400});
    map.OnLButtonUp(0, {10, 400});
    EXPECT_TRUE(map.Selection().empty());
    EXPECT_FALSE(a.selected || b.selected || far.selected);
    // A band dragged past the view ends at its edge.
    map.OnLButtonDown(kMouseLeft, {700, 450});
    map.OnMouseMove(kMouseLeft, {900, 700});
    EXPECT_EQ(map.BandRect(), (Rect{800, 450, 900, 500}));
    map.OnLButtonUp(0, {900, 700});
}

// Every dragged unit lands on a grid point, also when they started off it;
// small steps still move them on (each step places from where the drag
// began). With Alt they follow the pointer to the pixel.
TEST_F(MapLayoutTest, DraggedUnitsLandOnGridPointsUnlessAltIsHeld) {
    CUnitIcon& a = AddUnit(10001, 103, 107);
    CUnitIcon& b = AddUnit(10002, 331, 245);
    CtrlSelect({&a, &b});
    Drag(0, {143, 147}, {180, 159});  // by (+37, +12)
    EXPECT_EQ(Corner(a), (Point{140, 120}));
    EXPECT_EQ(Corner(b), (Point{370, 260}));
    EXPECT_EQ(Stored(b), Corner(b));
    EXPECT_EQ(map.SelectionBounds(), (Rect{140, 120, 451, 340}));

    Drag(0, {180, 160}, {192, 160}, 12);  // one pixel at a time
    EXPECT_EQ(Corner(a), (Point{150, 120}));

    Drag(kMouseAlt, {190, 160}, {197, 163});
    EXPECT_EQ(Corner(a), (Point{157, 123}));
    EXPECT_EQ(Corner(b), (Point{387, 263}));

    // Against the canvas edge a unit stays whole on it, on a grid point.
    map.ScrollTo(3040, 1660);
    CUnitIcon& edge = AddUnit(10003, 3700, 2000);
    map.OnLButtonDown(kMouseLeft, {3700 + 40 - 3040, 2000 + 40 - 1660});
    map.OnMouseMove(kMouseLeft, {799, 499});
    map.OnLButtonUp(0, {799, 499});
    EXPECT_EQ(Corner(edge), (Point{3750, 2080}));
}

TEST_F(MapLayoutTest, LayoutMenuAlignsAndSpacesTheSelection) {
    const Point homes[] = {{100, 300}, {200, 120}, {400, 200}};
    struct Case {
        int row;
        const char* what;
        Point corners[3];
    };
    const Case cases[] = {
        // Bounds (100, 120)-(481, 380).
        {CUnitMap::kMenuAlignLeft, "左对齐", {{100, 300}, {100, 120}, {100, 200}}},
        {CUnitMap::kMenuAlignTop, "顶端对齐", {{100, 120}, {200, 120}, {400, 120}}},
        {CUnitMap::kMenuCentreHorizontally, "水平居中", {{250, 300}, {250, 120}, {250, 200}}},
        {CUnitMap::kMenuCentreVertically, "垂直居中", {{100, 210}, {200, 210}, {400, 210}}},
        {CUnitMap::kMenuSpaceInRow, "水平等距", {{100, 300}, {250, 120}, {400, 200}}},
        {CUnitMap::kMenuSpaceInColumn, "垂直等距", {{100, 300}, {200, 120}, {400, 210}}},
    };
    CUnitIcon* units[] = {&AddUnit(10001, 0, 0), &AddUnit(10002, 0, 0), &AddUnit(10003, 0, 0)};
    CUnitIcon& other = AddUnit(10004, 600, 400);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        map.SetLayoutMode(MapMode::Layout);
        for (int i = 0; i < 3; ++i) {
            units[i]->MoveBy(homes[i].x - units[i]->rect.left, homes[i].y - units[i]->rect.top);
        }
        CtrlSelect({units[0], units[1], units[2]});
        // A right click on an unselected unit, or one that pans, opens nothing.
        map.OnRButtonDown(kMouseRight, {640, 440});
        map.OnRButtonUp(0, {640, 440});
        EXPECT_EQ(map.ShownMenu(), CUnitMap::MenuKind::Invalid);
        map.OnRButtonDown(kMouseRight, {140, 340});
        map.OnMouseMove(kMouseRight, {141, 340});
        map.OnRButtonUp(0, {141, 340});
        EXPECT_EQ(map.ShownMenu(), CUnitMap::MenuKind::Invalid);
        map.ScrollTo(0, 0);

        map.OnRButtonDown(kMouseRight, {140, 340});
        map.OnRButtonUp(0, {140, 340});
        ASSERT_EQ(map.ShownMenu(), CUnitMap::MenuKind::Layout);
        const Rect menu = map.MenuRect();
        EXPECT_EQ(menu, (Rect{140, 340, 140 + 106, 340 + 6 * kRowPx - 1}));
        const Point onRow{menu.left + 20, menu.top + c.row * kRowPx + 12};
        map.OnMouseMove(0, onRow);
        EXPECT_EQ(map.MenuHoverRow(), c.row);
        if (c.row == CUnitMap::kMenuAlignLeft) {
            test::SaveTestPicture(Render(), "unitmap_layout_menu");
        }
        map.OnLButtonDown(kMouseLeft, onRow);
        map.OnLButtonUp(0, onRow);
        EXPECT_EQ(map.ShownMenu(), CUnitMap::MenuKind::Invalid);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(Corner(*units[i]), c.corners[i]) << i;
            EXPECT_EQ(Stored(*units[i]), c.corners[i]) << i;
        }
        EXPECT_EQ(map.Selection().size(), 3u);
        EXPECT_EQ(Corner(other), (Point{600, 400}));
        EXPECT_EQ(Sent(), "");
    }
}

TEST_F(MapLayoutTest, ArrowKeysMoveTheSelectionByAGridStepKeptOnTheCanvas) {
    CUnitIcon& a = AddUnit(10001, 15, 100);
    CUnitIcon& b = AddUnit(10002, 300, 200);
    CUnitIcon& other = AddUnit(10003, 500, 300);
    EXPECT_FALSE(map.OnKey(MapKey::Left, false));  // nothing selected
    CtrlSelect({&a, &b});
    struct Step {
        MapKey key;
        bool shift;
        Point a;
    };
    const Step steps[] = {
        {MapKey::Right, false, {25, 100}}, {MapKey::Down, false, {25, 110}},
        {MapKey::Left, true, {24, 110}},   {MapKey::Up, true, {24, 109}},
        {MapKey::Left, false, {14, 109}},  {MapKey::Left, false, {4, 109}},
        {MapKey::Left, false, {0, 109}},  // the group stops at the canvas edge
    };
    for (const Step& s : steps) {
        EXPECT_TRUE(map.OnKey(s.key, s.shift));
        EXPECT_EQ(Corner(a), s.a);
        EXPECT_EQ(Corner(b), (Point{s.a.x + 285, s.a.y + 100}));
        EXPECT_EQ(Stored(a), s.a);
    }
    EXPECT_EQ(Corner(other), (Point{500, 300}));
    EXPECT_EQ(map.SelectionBounds(), (Rect{0, 109, 366, 289}));
    map.SetLayoutMode(MapMode::Normal);
    map.OnLButtonDown(kMouseLeft, {40, 150});
    EXPECT_FALSE(map.OnKey(MapKey::Right, false));  // arrows move only in layout mode
    EXPECT_EQ(Corner(a), (Point{0, 109}));
}

// Home, or a double-click on the mini-map, scrolls to the units: centred
// when they fit, from their top-left corner when they do not.
TEST_F(MapLayoutTest, HomeAndADoubleClickOnTheMiniMapShowEveryUnit) {
    map.SetLayoutMode(MapMode::Normal);
    AddUnit(10001, 2000, 1500);
    AddUnit(10002, 2300, 1700);
    EXPECT_TRUE(map.OnKey(MapKey::Home, false));
    // Bounds (2000, 1500)-(2381, 1780) centred in the 800 x 500 view.
    EXPECT_EQ(map.ViewOffset(), (Point{1790, 1390}));
    EXPECT_EQ(toolbar.Frame(),
              (Rect{3 + 1790 / 30, 1390 / 30, 3 + 1790 / 30 + 26, 1390 / 30 + 16}));
    for (const auto& unit : map.Units()) {
        EXPECT_GE(unit->rect.left, map.ViewOffset().x);
        EXPECT_LE(unit->rect.right, map.ViewOffset().x + 800);
        EXPECT_GE(unit->rect.top, map.ViewOffset().y);
        EXPECT_LE(unit->rect.bottom, map.ViewOffset().y + 500);
    }

    AddUnit(10003, 300, 200);
    map.ScrollTo(0, 0);
    toolbar.OnLButtonDown(kMouseLeft, {100, 60});  // a double-click arrives as
    toolbar.OnLButtonUp(0, {100, 60});             // a press, then itself
    toolbar.OnLButtonDblClk(kMouseLeft, {100, 60});
    toolbar.OnLButtonUp(0, {100, 60});
    EXPECT_EQ(map.ViewOffset(), (Point{300, 200}));
    // Elsewhere on the toolbar a double-click is a second press.
    const Rect layout = toolbar.ItemRect(CMapToolbar::kLayout);
    const Point onLayout{layout.left + 10, layout.top + 10};
    toolbar.OnLButtonDblClk(kMouseLeft, onLayout);
    toolbar.OnLButtonUp(0, onLayout);
    EXPECT_EQ(map.Mode(), MapMode::Layout);
}

TEST_F(MapLayoutTest, MiniMapDotsSitAtTheUnitsPlacesInTheirStateColours) {
    map.SetLayoutMode(MapMode::Normal);
    struct Case {
        Point at;
        bool valid;
        bool micOn;
        Rgb colour;
    };
    const Case cases[] = {
        {{600, 300}, true, false, MiniMapPainter::kOnline},
        {{1500, 900}, false, false, MiniMapPainter::kOffline},
        {{3000, 1800}, true, true, MiniMapPainter::kOpenMic},
        {{2400, 120}, false, true, MiniMapPainter::kOpenMic},
    };
    int id = 10001;
    for (const Case& c : cases) {
        CUnitIcon& u = AddUnit(id++, c.at.x, c.at.y);
        u.info.valid = c.valid;
        u.info.micOn = c.micOn;
    }
    QImage floorPlan(128, 72, QImage::Format_ARGB32_Premultiplied);
    floorPlan.fill(QColor(0, 0, 200));
    for (const bool withPlan : {false, true}) {
        SCOPED_TRACE(withPlan);
        toolbar.SetFloorPlan(withPlan ? &floorPlan : nullptr);
        const QImage image = Render();
        test::SaveTestPicture(image, withPlan ? "unitmap_mini_map_plan" : "unitmap_mini_map");
        const QRgb ground = withPlan ? 0x0000C8u : Packed(MiniMapPainter::kGround);
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.at.x << "," << c.at.y);
            // The unit's centre at 1/30, the mini-map starting at x 3.
            const Point centre{3 + (c.at.x + 40) / 30, (c.at.y + 40) / 30};
            for (const Point d : {Point{-1, -1}, Point{0, 0}, Point{1, 1}}) {
                EXPECT_EQ(MiniMapPixel(image, {centre.x + d.x, centre.y + d.y}), Packed(c.colour));
            }
            EXPECT_EQ(MiniMapPixel(image, {centre.x + 2, centre.y}), ground);
            EXPECT_EQ(MiniMapPixel(image, {centre.x, centre.y - 2}), ground);
        }
        // The frame is drawn over everything: the view from the canvas origin.
        EXPECT_EQ(MiniMapPixel(image, {3, 10}), 0xFFFFFFu);
    }
    toolbar.SetFloorPlan(nullptr);
    // A report changes a unit: the toolbar is redrawn with the map.
    const std::size_t before = host.Redraws().size();
    map.Refresh();
    const std::vector<int> redraws(host.Redraws().begin() + before, host.Redraws().end());
    EXPECT_EQ(redraws, (std::vector<int>{2, 3}));
}

}  // namespace
}  // namespace varna
