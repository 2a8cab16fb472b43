// The unit map off-screen: drawing, hit testing, selection, the menu, panning,
// layout dragging and the microphone toggle, against a recording UDP peer.
#include <QImage>
#include <cstdio>
#include <functional>
#include <string>

#include "MapFixture.h"
#include "platform/Gbk.h"
#include "protocol/Commands.h"
#include "widgets/PanelHost.h"

namespace varna {
namespace {

using protocol::cmd::OnOff;

class UnitMapTest : public test::MapFixture {
  protected:
    // Client point of a view point.
    static Point Client(Point view) {
        return {view.x + kMapProposal.left, view.y + kMapProposal.top};
    }
    QRgb PixelAtView(const QImage& image, Point view) {
        const Point c = Client(view);
        return image.pixel(c.x, c.y);
    }
    // The first fully opaque (or, for keyed bitmaps, non-white) pixel of a picture.
    static Point Probe(const QImage& picture, bool keyed) {
        for (int y = picture.height() / 3; y < picture.height(); ++y) {
            for (int x = picture.width() / 3; x < picture.width(); ++x) {
                const QRgb p = picture.pixel(x, y);
                if (keyed ? (p & 0xFFFFFF) != 0xFFFFFF : qAlpha(p) == 255) return {x, y};
            }
        }
        return {-1, -1};
    }
};

TEST_F(UnitMapTest, PictureByType) {
    struct Case {
        int type;
        const char* picture;
        Point at;  // where it sits on the button
        bool keyed;
    };
    const Case cases[] = {
        {0, "res/BMP/MIC.bmp", {10, 20}, true},     {1, "res/BMP/MIC.bmp", {10, 20}, true},
        {2, "res/PNG/第三方.png", {25, 10}, false}, {3, "res/PNG/主机.png", {15, 25}, false},
        {6, "res/PNG/第三方.png", {25, 10}, false}, {255, "res/PNG/第三方.png", {25, 10}, false},
    };
    int i = 0;
    for (const Case& c : cases) {
        CUnitIcon& unit = AddUnit(10001 + i, 20 + i * 120, 40);
        unit.info.type = static_cast<std::uint8_t>(c.type);
        ++i;
    }
    const QImage image = Render();
    test::SaveTestPicture(image, "unitmap_types");
    const QImage& badge = skin.Get("res/PNG/主席.png");
    const Point badgeProbe = Probe(badge, false);
    i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const QImage& picture = skin.Get(c.picture);
        const Point probe = Probe(picture, c.keyed);
        ASSERT_GE(probe.x, 0);
        const Point left{20 + i * 120, 40};
        EXPECT_EQ(
            PixelAtView(image, {left.x + c.at.x + probe.x, left.y + c.at.y + probe.y}) | 0xFF000000,
            picture.pixel(probe.x, probe.y) | 0xFF000000);
        const bool chair = c.type == 0 || c.type == 6;
        // The badge sits 20 left of the right edge, its bottom 25 above the bottom.
        const Point badgeAt{left.x + 81 - 20 + badgeProbe.x,
                            left.y + 80 - 25 - badge.height() + badgeProbe.y};
        EXPECT_EQ(PixelAtView(image, badgeAt) == badge.pixel(badgeProbe.x, badgeProbe.y), chair);
        ++i;
    }
}

// The selection is the frame around the button; an open microphone lights
// the button's face and leaves its edge alone, so the two never look alike
// and a selected unit with its microphone open shows both.
TEST_F(UnitMapTest, OpenMicrophoneIsNoSelectionFrame) {
    struct Look {
        const char* name;
        bool selected;
        bool micOn;
    };
    const Look looks[] = {
        {"plain", false, false},
        {"selected", true, false},
        {"microphone open", false, true},
        {"both", true, true},
    };
    room.state.synced = true;  // the room answers: its lamps and microphones show
    for (int i = 0; i < 4; ++i) {
        CUnitIcon& unit = AddUnit(10001 + i, 40 + i * 120, 60);
        unit.selected = looks[i].selected;
        unit.info.micOn = looks[i].micOn;
        unit.info.valid = true;
    }
    const QImage image = Render();
    test::SaveTestPicture(image.copy(kMapProposal.left, kMapProposal.top, 520, 200),
                          "unitmap_icon_looks");
    // The button's edge: the left four columns beside its middle; and the
    // middle of its face.
    const auto edge = [&](int i) {
        std::vector<QRgb> pixels;
        for (int y = 60 + 30; y < 60 + 50; ++y) {
            for (int x = 0; x < 4; ++x) pixels.push_back(PixelAtView(image, {40 + i * 120 + x, y}));
        }
        return pixels;
    };
    const auto face = [&](int i) { return PixelAtView(image, {40 + i * 120 + 40, 60 + 50}); };
    EXPECT_EQ(edge(2), edge(0)) << "the open microphone draws no frame";
    EXPECT_NE(edge(1), edge(0)) << "the selection is a frame";
    EXPECT_EQ(edge(3), edge(1)) << "selected with the microphone open: the same frame";
    EXPECT_NE(face(2), face(0)) << "the open microphone lights the face";
    EXPECT_NE(face(3), face(1));
}

// Left of or above the view a unit is not drawn at all (its online mark
// neither); partly right of or below it the view edge clips it.
TEST_F(UnitMapTest, IconsClipAtTheViewAndVanishLeftOrAbove) {
    struct Case {
        const char* what;
        Point unitAt;
        Point offset;
        Rect inView;       // view rectangle that shows part of the unit
        Rect outsideView;  // client rectangle that must stay untouched
    };
    const Case cases[] = {
        {"right edge", {760, 100}, {0, 0}, {760, 100, 800, 180}, {1077, 170, 1100, 270}},
        {"bottom edge", {100, 460}, {0, 0}, {100, 460, 181, 500}, {380, 581, 460, 594}},
        {"one column left", {100, 100}, {180, 0}, {0, 90, 9, 110}, {250, 170, 275, 270}},
        {"left of view", {100, 100}, {181, 0}, {}, {276, 170, 290, 270}},
        {"above view", {100, 100}, {0, 180}, {}, {376, 80, 460, 90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        room.units.Clear();
        map.ScrollTo(c.offset.x, c.offset.y);
        const QImage empty = Render();
        AddUnit(10001, c.unitAt.x, c.unitAt.y);
        const QImage image = Render();
        int changedInView = 0;
        for (int y = c.inView.top; y < c.inView.bottom; ++y) {
            for (int x = c.inView.left; x < c.inView.right; ++x) {
                if (PixelAtView(image, {x, y}) != PixelAtView(empty, {x, y})) ++changedInView;
            }
        }
        EXPECT_EQ(changedInView > 0, !c.inView.IsEmpty());
        int changedOutside = 0;
        for (int y = c.outsideView.top; y < c.outsideView.bottom; ++y) {
            for (int x = c.outsideView.left; x < c.outsideView.right; ++x) {
                if (image.pixel(x, y) != empty.pixel(x, y)) ++changedOutside;
            }
        }
        EXPECT_EQ(changedOutside, 0);
        if (c.inView.IsEmpty()) {
            // Nothing of the unit anywhere in the view (the mini-map below
            // shows its dot).
            const Rect view = map.PanelRect();
            const QRect viewArea(view.left, view.top, view.Width(), view.Height());
            EXPECT_EQ(image.copy(viewArea), empty.copy(viewArea));
        }
    }
}

TEST_F(UnitMapTest, LabelsShortenToTheButton) {
    QImage scratch(10, 10, QImage::Format_ARGB32_Premultiplied);
    Canvas canvas(scratch);
    const std::string ellipsis = gbk::FromUtf8("…");
    struct Case {
        std::string name;
        std::string expected;  // empty: shortened with the ellipsis
    };
    const Case cases[] = {
        {"", "ID:10001"},
        {"Chair", "Chair"},
        {gbk::FromUtf8("第一排左侧代表席位很长的名字"), ""},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CUnitIcon unit;
        unit.info.id = 10001;
        unit.info.name = c.name;
        map.Painter().Bind(unit);
        const std::string label = map.Painter().Label(canvas, unit);
        if (!c.expected.empty()) {
            EXPECT_EQ(label, c.expected);
            continue;
        }
        ASSERT_GT(label.size(), ellipsis.size());
        EXPECT_EQ(label.substr(label.size() - ellipsis.size()), ellipsis);
        EXPECT_LE(canvas.TextExtent(label).width, unit.rect.Width() - 3);
        // Never a half of a two-byte character before the ellipsis.
        const std::string kept = label.substr(0, label.size() - ellipsis.size());
        EXPECT_EQ(c.name.compare(0, kept.size(), kept), 0);
        EXPECT_EQ(gbk::SnapToCharStart(c.name, kept.size()), kept.size());
    }
}

TEST_F(UnitMapTest, ZoneDigitInOrangeOnlyForZonesZeroToFour) {
    for (int zone : {0, 4, 5}) {
        SCOPED_TRACE(zone);
        room.units.Clear();
        CUnitIcon& unit = AddUnit(10001, 100, 100);
        unit.info.zone = static_cast<std::uint8_t>(zone);
        const QImage image = Render();
        int orange = 0;
        for (int y = 104; y < 122; ++y) {
            for (int x = 104; x < 114; ++x) {
                const QRgb p = PixelAtView(image, {x, y});
                if (qRed(p) > 200 && qGreen(p) < 140 && qBlue(p) < 80) ++orange;
            }
        }
        EXPECT_EQ(orange > 0, zone <= 4);
    }
}

TEST_F(UnitMapTest, HitTestFindsTheLaterUnitAndSkipsEdges) {
    AddUnit(10001, 100, 100);  // (100, 100, 181, 180)
    AddUnit(10002, 150, 120);  // (150, 120, 231, 200), drawn over the first
    map.ScrollTo(50, 20);
    struct Case {
        Point canvas;
        int expected;
    };
    const Case cases[] = {
        {{160, 130}, 1},  {{120, 110}, 0},  {{200, 190}, 1},  {{100, 150}, -1},
        {{120, 100}, -1}, {{181, 110}, -1}, {{231, 150}, -1}, {{300, 300}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.canvas.x << "," << c.canvas.y);
        EXPECT_EQ(map.HitTest({c.canvas.x - 50, c.canvas.y - 20}), c.expected);
    }
}

TEST_F(UnitMapTest, PressSelectsShowsAndQueriesTheUnit) {
    CUnitIcon& unit = AddUnit(10007, 100, 100);
    map.OnLButtonDown(kMouseLeft, {140, 140});
    EXPECT_TRUE(unit.selected);
    ASSERT_EQ(map.Selection().size(), 1u);
    EXPECT_EQ(map.SelectionBounds(), unit.rect);
    EXPECT_EQ(map.SelectedUnit(), &unit);
    ASSERT_EQ(target.shown.size(), 1u);
    EXPECT_EQ(target.shown[0], &unit);
    EXPECT_EQ(target.entries[0], UnitSelectionTarget::Entry::Open);
    EXPECT_EQ(Sent(),
              "unit-g-micgain-10007\r\nunit-g-hpvol-10007\r\nunit-g-mictype-10007\r\n"
              "unit-g-btngain-10007\r\npxm-g-micidps-10007\r\n");

    // A press beside every unit shows none and asks nothing.
    map.OnLButtonDown(kMouseLeft, {400, 400});
    EXPECT_FALSE(unit.selected);
    EXPECT_EQ(map.SelectedUnit(), nullptr);
    EXPECT_EQ(target.shown.back(), nullptr);
    EXPECT_EQ(target.entries.back(), UnitSelectionTarget::Entry::Keep);
    EXPECT_EQ(Sent(), "");
}

// The icon follows the central unit's channel report, never the click.
TEST_F(UnitMapTest, DoubleClickTogglesTheMicrophone) {
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        room.units.Clear();
        CUnitIcon& unit = AddUnit(10003, 100, 100);
        unit.info.micOn = on;
        map.OnLButtonDblClk(kMouseLeft, {140, 140});
        const std::string sent = Sent();
        const std::string expected =
            std::string(on ? "sys-s-micon-0,10003\r\n" : "sys-s-micon-1,10003\r\n") +
            "sys-g-micchnon\r\n";
        EXPECT_NE(sent.find(expected), std::string::npos) << sent;
        EXPECT_EQ(unit.info.micOn, on);
    }
    // In layout mode a double-click sends nothing.
    map.SetLayoutMode(MapMode::Layout);
    map.OnLButtonDblClk(kMouseLeft, {140, 140});
    EXPECT_EQ(Sent().find("micon"), std::string::npos);
}

TEST_F(UnitMapTest, MenuOpensAtThePointKeptInsideTheView) {
    // Units near each corner of the 800 x 500 view; the menu is 107 x 75.
    AddUnit(10001, 5, 5);
    AddUnit(10002, 715, 5);
    AddUnit(10003, 5, 415);
    AddUnit(10004, 715, 415);
    struct Case {
        Point press;
        Point corner;
    };
    const Case cases[] = {
        {{10, 10}, {10, 10}},
        {{790, 10}, {693, 10}},
        {{10, 490}, {10, 425}},
        {{790, 490}, {693, 425}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.press.x << "," << c.press.y);
        map.ClosePopup();
        map.OnRButtonDown(kMouseRight, c.press);
        map.OnRButtonUp(0, c.press);
        ASSERT_TRUE(map.IsPopupVisible());
        EXPECT_EQ(map.MenuRect(),
                  (Rect{c.corner.x, c.corner.y, c.corner.x + 106, c.corner.y + 74}));
    }
    // Over no unit no menu opens.
    map.ClosePopup();
    map.OnRButtonDown(kMouseRight, {400, 250});
    map.OnRButtonUp(0, {400, 250});
    EXPECT_FALSE(map.IsPopupVisible());
}

// However the last menu went, a new one lights no row until the pointer
// is over one.
TEST_F(UnitMapTest, NewMenuLightsNoRowOfTheLastOne) {
    AddUnit(10005, 100, 100);
    const auto orangeInMenu = [&] {
        const QImage image = Render();
        const Rect m = map.MenuRect();
        int orange = 0;
        for (int y = m.top; y <= m.bottom; ++y) {
            for (int x = m.left; x <= m.right; ++x) {
                const QRgb p = PixelAtView(image, {x, y});
                if (qRed(p) > 200 && qGreen(p) < 150 && qBlue(p) < 80) ++orange;
            }
        }
        return orange;
    };
    struct Case {
        const char* name;
        std::function<void()> close;
    };
    const Case cases[] = {
        {"a row's command",
         [&] {
             const Rect m = map.MenuRect();
             map.OnLButtonDown(kMouseLeft, {m.left + 20, m.top + 25 + 12});
         }},
        {"a press elsewhere on the map",
         [&] {
             map.OnLButtonDown(kMouseLeft, {500, 400});
         }},
        {"a press in another panel", [&] { map.ClosePopup(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        map.OnRButtonDown(kMouseRight, {140, 140});
        map.OnRButtonUp(0, {140, 140});
        ASSERT_TRUE(map.IsPopupVisible());
        const Rect m = map.MenuRect();
        map.OnMouseMove(0, {m.left + 20, m.top + 25 + 12});
        ASSERT_EQ(map.MenuHoverRow(), CUnitMap::kMenuCloseMic);
        EXPECT_GT(orangeInMenu(), 0);
        c.close();
        map.OnLButtonUp(0, {500, 400});
        ASSERT_FALSE(map.IsPopupVisible());

        map.OnRButtonDown(kMouseRight, {140, 140});
        map.OnRButtonUp(0, {140, 140});
        ASSERT_TRUE(map.IsPopupVisible());
        EXPECT_EQ(map.MenuHoverRow(), -1);
        EXPECT_EQ(orangeInMenu(), 0);
        test::SaveTestPicture(Render(), "unitmap_menu_reopened");
        map.ClosePopup();
    }
    Sent();
}

TEST_F(UnitMapTest, OnePixelOfMovementPansInsteadOfOpeningTheMenu) {
    AddUnit(10001, 200, 200);
    map.ScrollTo(100, 100);
    map.OnRButtonDown(kMouseRight, {150, 150});
    map.OnMouseMove(kMouseRight, {151, 150});
    map.OnRButtonUp(0, {151, 150});
    EXPECT_FALSE(map.IsPopupVisible());
    EXPECT_EQ(map.ViewOffset(), (Point{99, 100}));
    ASSERT_FALSE(host.shapes.empty());
    EXPECT_EQ(host.shapes.front(), PointerShape::Hand);
    EXPECT_EQ(host.shapes.back(), PointerShape::Arrow);
    // The mini-map frame follows the view.
    EXPECT_EQ(toolbar.Frame().left, 99 / 30 + 3);
}

TEST_F(UnitMapTest, MenuCommandsSwitchTheMicrophoneAndRename) {
    CUnitIcon& unit = AddUnit(10005, 100, 100, "Old");
    const auto openMenu = [&] {
        map.OnRButtonDown(kMouseRight, {140, 140});
        map.OnRButtonUp(0, {140, 140});
        ASSERT_TRUE(map.IsPopupVisible());
        Sent();
    };
    const auto pressRow = [&](int row) {
        const Rect m = map.MenuRect();
        map.OnLButtonDown(kMouseLeft, {m.left + 20, m.top + row * 25 + 12});
    };
    openMenu();
    pressRow(CUnitMap::kMenuOpenMic);
    EXPECT_EQ(Sent(), "sys-s-micon-1,10005\r\n");
    EXPECT_FALSE(map.IsPopupVisible());
    openMenu();
    pressRow(CUnitMap::kMenuCloseMic);
    EXPECT_EQ(Sent(), "sys-s-micon-0,10005\r\n");

    dialogs.renameAnswers.push_back({DialogResult::Ok, "New"});
    openMenu();
    pressRow(CUnitMap::kMenuRename);
    ASSERT_EQ(dialogs.renameCalls.size(), 1u);
    EXPECT_EQ(dialogs.renameCalls[0].title, "请为ID号10005单元重命名");
    EXPECT_EQ(dialogs.renameCalls[0].shownName, "Old");
    EXPECT_EQ(unit.info.name, "New");
    EXPECT_EQ(Sent(), "");  // a name stays with the tool
}

// Units dragged against the canvas edge stop there and wait until the
// pointer comes back past the point where they stopped (Alt: off the grid).
TEST_F(UnitMapTest, DraggedUnitsStopAtTheCanvasEdgeAndWaitForThePointer) {
    CUnitIcon& unit = AddUnit(10001, 100, 100);
    map.SetLayoutMode(MapMode::Layout);
    map.OnLButtonDown(kMouseLeft, {140, 140});
    struct Step {
        int pointerX;
        int unitX;
    };
    const Step steps[] = {{40, 0}, {20, 0}, {30, 0}, {39, 0}, {45, 5}, {140, 100}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.pointerX);
        map.OnMouseMove(kMouseLeft | kMouseAlt, {s.pointerX, 140});
        EXPECT_EQ(unit.rect.left, s.unitX);
        EXPECT_EQ(unit.info.x, s.unitX);
        EXPECT_EQ(unit.rect.Width(), 81);
    }
    map.OnLButtonUp(0, {140, 140});
    EXPECT_EQ(map.DragIndex(), -1);
}

TEST_F(UnitMapTest, CtrlTogglesUnitsAndAnEmptySelectionIgnoresDragging) {
    CUnitIcon& a = AddUnit(10001, 100, 100);
    CUnitIcon& b = AddUnit(10002, 300, 150);
    map.SetLayoutMode(MapMode::Layout);
    map.OnLButtonDown(kMouseLeft | kMouseControl, {140, 140});
    map.OnLButtonDown(kMouseLeft | kMouseControl, {340, 190});
    EXPECT_EQ(map.Selection().size(), 2u);
    EXPECT_EQ(map.SelectionBounds(), (Rect{100, 100, 381, 230}));
    map.OnLButtonDown(kMouseLeft | kMouseControl, {140, 140});
    EXPECT_FALSE(a.selected);
    EXPECT_EQ(map.SelectionBounds(), b.rect);
    map.OnLButtonDown(kMouseLeft | kMouseControl, {340, 190});
    EXPECT_TRUE(map.Selection().empty());
    EXPECT_EQ(map.SelectionBounds(), Rect{});
    EXPECT_EQ(Sent(), "");  // toggling asks nothing

    // A plain press on a unit starts a drag; once Ctrl has emptied the
    // selection moving changes nothing.
    map.OnLButtonDown(kMouseLeft, {140, 140});
    map.OnLButtonDown(kMouseLeft | kMouseControl, {140, 140});
    map.OnMouseMove(kMouseLeft, {200, 200});
    EXPECT_EQ(a.rect.left, 100);
    EXPECT_EQ(b.rect.left, 300);
}

// A plain press on a unit of a Ctrl-selection grabs the whole selection: a
// drag moves every selected unit by one offset, stopped where the first of
// them reaches the canvas edge; the other units stay.
TEST_F(UnitMapTest, CtrlSelectionIsDraggedTogether) {
    CUnitIcon& a = AddUnit(10001, 100, 100);
    CUnitIcon& b = AddUnit(10002, 300, 150);
    CUnitIcon& c = AddUnit(10003, 500, 300);
    CUnitIcon& other = AddUnit(10004, 700, 400);
    struct Case {
        const char* name;
        CUnitIcon* grabbed;
        Point pointerMove;
        Point unitsMove;
    };
    const Case cases[] = {
        {"right and down", &b, {50, 30}, {50, 30}},
        {"left past the canvas edge", &c, {-450, 0}, {-100, 0}},
        {"up past the canvas edge", &b, {0, -180}, {0, -100}},
        {"grabbed by the last one", &a, {-20, -20}, {-20, -20}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const Point homes[] = {{100, 100}, {300, 150}, {500, 300}};
        CUnitIcon* selected[] = {&a, &b, &c};
        map.SetLayoutMode(MapMode::Layout);
        for (int i = 0; i < 3; ++i) {
            selected[i]->MoveBy(homes[i].x - selected[i]->rect.left,
                                homes[i].y - selected[i]->rect.top);
            map.OnLButtonDown(kMouseLeft | kMouseControl, {homes[i].x + 40, homes[i].y + 40});
            map.OnLButtonUp(kMouseControl, {homes[i].x + 40, homes[i].y + 40});
        }
        ASSERT_EQ(map.Selection().size(), 3u);
        Sent();
        const Point press{k.grabbed->rect.left + 40, k.grabbed->rect.top + 40};
        map.OnLButtonDown(kMouseLeft, press);
        // In two steps, as the pointer goes.
        const Point half{press.x + k.pointerMove.x / 2, press.y + k.pointerMove.y / 2};
        const Point end{press.x + k.pointerMove.x, press.y + k.pointerMove.y};
        map.OnMouseMove(kMouseLeft, half);
        map.OnMouseMove(kMouseLeft, end);
        map.OnLButtonUp(0, end);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(selected[i]->rect.left, homes[i].x + k.unitsMove.x) << i;
            EXPECT_EQ(selected[i]->rect.top, homes[i].y + k.unitsMove.y) << i;
            EXPECT_EQ(selected[i]->info.x, selected[i]->rect.left) << i;
            EXPECT_EQ(selected[i]->info.y, selected[i]->rect.top) << i;
            EXPECT_TRUE(selected[i]->selected) << i;
        }
        EXPECT_EQ(map.Selection().size(), 3u);
        EXPECT_EQ(other.rect.left, 700);
        EXPECT_EQ(other.rect.top, 400);
        EXPECT_EQ(Sent(), "");  // moving asks nothing
    }
}

// A press and release on a unit of a multi-selection without moving selects
// that unit alone, as a press always did; Ctrl still toggles.
TEST_F(UnitMapTest, StillPressOnASelectionSelectsThatUnitAlone) {
    CUnitIcon& a = AddUnit(10001, 100, 100);
    CUnitIcon& b = AddUnit(10002, 300, 150);
    map.SetLayoutMode(MapMode::Layout);
    map.OnLButtonDown(kMouseLeft | kMouseControl, {140, 140});
    map.OnLButtonDown(kMouseLeft | kMouseControl, {340, 190});
    ASSERT_EQ(map.Selection().size(), 2u);
    Sent();
    map.OnLButtonDown(kMouseLeft, {340, 190});
    map.OnMouseMove(kMouseLeft, {340, 190});  // no movement
    EXPECT_EQ(map.Selection().size(), 2u);
    map.OnLButtonUp(0, {340, 190});
    EXPECT_EQ(map.Selection(), std::vector<CUnitIcon*>{&b});
    EXPECT_FALSE(a.selected);
    EXPECT_EQ(a.rect.left, 100);
    EXPECT_EQ(b.rect.left, 300);
    EXPECT_EQ(map.SelectedUnit(), &b);
    EXPECT_EQ(Sent(), protocol::cmd::UnitQuery(10002));

    map.OnLButtonDown(kMouseLeft | kMouseControl, {140, 140});
    ASSERT_EQ(map.Selection().size(), 2u);
    map.OnLButtonDown(kMouseLeft | kMouseControl, {340, 190});
    EXPECT_EQ(map.Selection(), std::vector<CUnitIcon*>{&a});
    EXPECT_FALSE(b.selected);
}

// Past the view's edge the view scrolls and the pointer goes back inside;
// the units catch up with the next move inside the view.
TEST_F(UnitMapTest, DraggingPastTheViewScrollsAndPutsThePointerBack) {
    CUnitIcon& unit = AddUnit(10001, 100, 100);
    map.SetLayoutMode(MapMode::Layout);
    map.OnLButtonDown(kMouseLeft, {140, 140});
    map.OnMouseMove(kMouseLeft, {850, 140});
    // Q.x = view right - W / 2 = 1076 - 400; the offset grows by 850 + 276 - 676.
    ASSERT_FALSE(host.pointerMoves.empty());
    EXPECT_EQ(host.pointerMoves.back(), (Point{676, 220}));
    EXPECT_EQ(map.ViewOffset(), (Point{450, 0}));
    EXPECT_EQ(unit.rect.left, 100);
    map.OnMouseMove(kMouseLeft, {400, 140});
    EXPECT_EQ(unit.rect.left, 100 + 850 - 140);
    EXPECT_EQ(toolbar.Frame().left, 450 / 30 + 3);
}

TEST_F(UnitMapTest, HoverTipAfterOneSecondForFiveSeconds) {
    AddUnit(10009, 100, 100);
    map.OnMouseMove(0, {140, 140});
    host.Clock().Advance(999);
    EXPECT_FALSE(map.IsTipVisible());
    host.Clock().Advance(1);
    ASSERT_TRUE(map.IsTipVisible());
    EXPECT_EQ(gbk::ToUtf8(map.Tip().Text()), "未命名  ID10009  音量0  灵敏度0");
    test::SaveTestPicture(Render(), "unitmap_tip");
    host.Clock().Advance(4999);
    EXPECT_TRUE(map.IsTipVisible());
    host.Clock().Advance(1);
    EXPECT_FALSE(map.IsTipVisible());
}

TEST_F(UnitMapTest, PressOutsideTheViewIsHandedToThePanelUnderThePointer) {
    map.OnMouseMove(kMouseLeft, {100, 100});
    ASSERT_EQ(host.CaptureOwner(), 2);
    map.OnLButtonDown(kMouseLeft, {-10, 50});
    EXPECT_EQ(host.CaptureOwner(), PanelHost::kNoOwner);
    ASSERT_EQ(host.Posted().size(), 1u);
    EXPECT_EQ(host.Posted()[0].clientPoint, (Point{266, 130}));
    // Leaving the view without a button gives the mouse up too.
    map.OnMouseMove(0, {100, 100});
    EXPECT_EQ(host.CaptureOwner(), 2);
    map.OnMouseMove(0, {100, 501});
    EXPECT_EQ(host.CaptureOwner(), PanelHost::kNoOwner);
}

}  // namespace
}  // namespace varna
