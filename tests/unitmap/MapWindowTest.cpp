// The seat plan inside the main window: the room list's selection reaches the
// map, the window's picture with a few dozen units, and unit records that are
// destroyed while the map, its menu, its tip and the unit page point at them.
// Run under the address sanitizer (scripts/build -DVARNA_SANITIZE=ON) this
// proves that nothing touches a destroyed record afterwards.
#include <gtest/gtest.h>

#include <QImage>
#include <string>
#include <vector>

#include "OffscreenPanelHost.h"
#include "ScriptedDialogHost.h"
#include "app/CVARNADlg.h"
#include "app/WindowPort.h"
#include "link/CHost.h"
#include "platform/Canvas.h"
#include "platform/Gbk.h"
#include "platform/ManualReactor.h"
#include "protocol/Ipv4.h"

namespace varna {
namespace {

constexpr Size kClient{1335, 705};
// The unit map's view in a 1335 x 705 window: (276, 80) to (1059, 595).
constexpr Point kViewOrigin{276, 80};

// One room of 36 placed units, selected.
void Populate(CVARNADlg& dlg) {
    std::vector<StoredUnit> units;
    for (int i = 0; i < 36; ++i) {
        std::string name = i % 3 == 0 ? std::string() : gbk::FromUtf8("代表") + std::to_string(i);
        if (i == 5) name = gbk::FromUtf8("第一排左侧很长的代表席位名称");
        units.push_back(
            StoredUnit{name, 10001 + i, 10 + (i % 9) * 91, 10 + (i / 9) * 100, i == 0 ? 0 : 1});
    }
    dlg.RoomList().AddRoom(gbk::FromUtf8("一号会议室"), protocol::MakeIpv4(127, 0, 0, 2), 0, units);
    dlg.RoomList().SelectRoom(0);
}

class MapWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::EnsureQtApp();
        dlg.SetDialogHost(&dialogs);
        dlg.Initialise();
        Populate(dlg);
        room = &dlg.RoomList().HostAt(0);
    }
    Point Client(int vx, int vy) const { return {kViewOrigin.x + vx, kViewOrigin.y + vy}; }
    void Mouse(MouseEvent event, unsigned flags, Point client) {
        dlg.OnMouse(event, flags, client);
    }
    QImage Compose() {
        QImage image(kClient.width, kClient.height, QImage::Format_ARGB32_Premultiplied);
        dlg.Compose(image);
        return image;
    }

    ManualReactor reactor;
    OffscreenWindow window{kClient};
    test::ScriptedDialogHost dialogs;
    CVARNADlg dlg{reactor, window, dialogs};
    CHost* room = nullptr;
};

TEST_F(MapWindowTest, SelectedRoomShowsOnTheMapWithLiveState) {
    ASSERT_EQ(dlg.UnitMap().Room(), room);
    EXPECT_EQ(dlg.MapRoom(), room);
    EXPECT_EQ(dlg.UnitMap().PanelRect(), (Rect{276, 80, 1059, 595}));
    EXPECT_EQ(dlg.MapToolbar().PanelRect(), (Rect{276, 610, 1059, 685}));
    // Some online, some with an open microphone, some in zones.
    const auto& units = room->units.MapUnits();
    for (std::size_t i = 0; i < units.size(); ++i) {
        units[i]->info.valid = i % 4 != 3;
        units[i]->info.micOn = i % 7 == 2;
        units[i]->info.zone = static_cast<std::uint8_t>(i % 5);
    }
    Mouse(MouseEvent::LButtonDown, 0, Client(10 + 91 * 2 + 40, 150));
    Mouse(MouseEvent::LButtonUp, 0, Client(10 + 91 * 2 + 40, 150));
    EXPECT_EQ(dlg.ShownUnit(), units[11].get());
    const QImage image = Compose();
    test::SaveTestPicture(image, "main_window_unitmap");
    // A different room shows from the canvas origin with no unit shown.
    dlg.UnitMap().ScrollTo(300, 300);
    dlg.ShowRoom(nullptr);
    EXPECT_EQ(dlg.UnitMap().ViewOffset(), (Point{0, 0}));
    EXPECT_EQ(dlg.ShownUnit(), nullptr);
    EXPECT_TRUE(dlg.UnitMap().Units().empty());
}

TEST_F(MapWindowTest, UnitsWindowOwnsTheMouseWhileOpen) {
    const Rect button = dlg.MapToolbar().ItemRect(CMapToolbar::kAddRemove);
    const Rect bar = dlg.MapToolbar().PanelRect();
    const Point on{bar.left + button.left + 10, bar.top + button.top + 10};
    Mouse(MouseEvent::LButtonDown, kMouseLeft, on);
    Mouse(MouseEvent::LButtonUp, 0, on);
    EXPECT_EQ(dlg.CaptureOwner(), CVARNADlg::kUnitsSlot);
    EXPECT_EQ(dlg.OpenWindow(), FloatingWindow::Units);
    EXPECT_EQ(window.Lock(), FrameLock::Locked);
    test::SaveTestPicture(Compose(), "main_window_units_window");
    const Rect r = dlg.UnitsWindow().PanelRect();
    const Rect exit = dlg.UnitsWindow().RegionRect(CUnitManageWnd::kExit);
    const Point exitAt{r.left + exit.left + 10, r.top + exit.top + 10};
    Mouse(MouseEvent::LButtonDown, kMouseLeft, exitAt);
    Mouse(MouseEvent::LButtonUp, 0, exitAt);
    EXPECT_EQ(dlg.CaptureOwner(), PanelHost::kNoOwner);
    EXPECT_EQ(dlg.OpenWindow(), FloatingWindow::None);
    EXPECT_EQ(window.Lock(), FrameLock::Free);
}

// The units window's arrows show the hand; leaving them or closing the window
// gives every panel the arrow back (the main window is the PanelHost here).
TEST_F(MapWindowTest, HandOverTheArrowsEndsWhenThePointerLeavesThem) {
    enum Where { kOnPutOn, kOnTakeOff, kOnList, kOnExit };
    struct Step {
        MouseEvent event;
        Where where;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        PointerShape expected;
    };
    const MouseEvent kMove = MouseEvent::Move;
    const MouseEvent kDown = MouseEvent::LButtonDown;
    const MouseEvent kUp = MouseEvent::LButtonUp;
    const Case cases[] = {
        {"resting on the right arrow", {{kMove, kOnPutOn}}, PointerShape::Hand},
        {"crossing the left arrow onto a list",
         {{kMove, kOnTakeOff}, {kMove, kOnList}},
         PointerShape::Arrow},
        {"a click on the arrow, then away",
         {{kMove, kOnPutOn}, {kDown, kOnPutOn}, {kUp, kOnPutOn}, {kMove, kOnList}},
         PointerShape::Arrow},
        {"from the arrow to 退 出, closing",
         {{kMove, kOnPutOn}, {kMove, kOnExit}, {kDown, kOnExit}, {kUp, kOnExit}},
         PointerShape::Arrow},
        {"closed with no move after the arrow",
         {{kMove, kOnTakeOff}, {kDown, kOnExit}, {kUp, kOnExit}},
         PointerShape::Arrow},
    };
    const Rect button = dlg.MapToolbar().ItemRect(CMapToolbar::kAddRemove);
    const Rect bar = dlg.MapToolbar().PanelRect();
    const Point addRemove{bar.left + button.left + 10, bar.top + button.top + 10};
    CUnitManageWnd& units = dlg.UnitsWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mouse(MouseEvent::LButtonDown, kMouseLeft, addRemove);
        Mouse(MouseEvent::LButtonUp, 0, addRemove);
        ASSERT_EQ(dlg.OpenWindow(), FloatingWindow::Units);
        const Rect r = units.PanelRect();
        const auto at = [&](Where where) {
            const int region = where == kOnPutOn     ? CUnitManageWnd::kPutOn
                               : where == kOnTakeOff ? CUnitManageWnd::kTakeOff
                               : where == kOnList    ? CUnitManageWnd::kLeftPane
                                                     : CUnitManageWnd::kExit;
            const Rect hit = units.RegionRect(region);
            return Point{r.left + hit.left + hit.Width() / 2, r.top + hit.top + hit.Height() / 2};
        };
        for (const Step& step : c.steps) {
            Mouse(step.event, step.event == kDown ? kMouseLeft : 0u, at(step.where));
        }
        EXPECT_EQ(window.Pointer(), c.expected);
        if (dlg.OpenWindow() == FloatingWindow::Units) {
            Mouse(MouseEvent::Move, 0, at(kOnList));
            const Point exit = at(kOnExit);
            Mouse(MouseEvent::LButtonDown, kMouseLeft, exit);
            Mouse(MouseEvent::LButtonUp, 0, exit);
        }
        ASSERT_EQ(dlg.OpenWindow(), FloatingWindow::None);
        // Over the other panels afterwards: still the arrow.
        for (const Point p : {Client(300, 200), Point{100, 150}, addRemove}) {
            Mouse(MouseEvent::Move, 0, p);
            EXPECT_EQ(window.Pointer(), PointerShape::Arrow);
        }
    }
}

// A record goes while it is selected, shown on the unit page, under the tip
// and the open menu: by the units window (an unregistered unit taken off the
// map) or by a factory reset (every list emptied). Afterwards the window goes
// on drawing, the timers fire and the menu is pressed without touching it.
// While the window's edge is dragged the pictures are stretched quickly; once
// the size has rested the picture is the one a window of that size always had.
TEST_F(MapWindowTest, ResizeEndsWithTheUsualPicture) {
    constexpr Size kLarge{1920, 1080};
    window.Resize(kLarge);
    dlg.OnSize();
    QImage during(kLarge.width, kLarge.height, QImage::Format_ARGB32_Premultiplied);
    dlg.Compose(during);
    EXPECT_EQ(dlg.PictureQuality(), StretchQuality::Fast);
    reactor.Advance(200);
    EXPECT_EQ(dlg.PictureQuality(), StretchQuality::Smooth);
    QImage after(kLarge.width, kLarge.height, QImage::Format_ARGB32_Premultiplied);
    dlg.Compose(after);

    ManualReactor otherReactor;
    OffscreenWindow otherWindow{kLarge};
    test::ScriptedDialogHost otherDialogs;
    CVARNADlg reference{otherReactor, otherWindow, otherDialogs};
    reference.Initialise();
    Populate(reference);
    QImage expected(kLarge.width, kLarge.height, QImage::Format_ARGB32_Premultiplied);
    reference.Compose(expected);
    test::SaveTestPicture(during, "main_window_during_resize");
    EXPECT_TRUE(after == expected);
    EXPECT_FALSE(during == expected);
}

enum class How { Invalid = 0, TakenOff, FactoryReset };

class DestroyedRecordTest : public MapWindowTest, public ::testing::WithParamInterface<How> {};

TEST_P(DestroyedRecordTest, LeavesTheMapFirst) {
    const How how = GetParam();
    {
        CUnitMap& map = dlg.UnitMap();
        CUnitIcon* unit = room->units.FindMapUnit(10001);
        ASSERT_NE(unit, nullptr);
        const Point over = Client(50, 50);
        Mouse(MouseEvent::LButtonDown, kMouseLeft, over);
        Mouse(MouseEvent::LButtonUp, 0, over);
        ASSERT_EQ(dlg.ShownUnit(), unit);
        Mouse(MouseEvent::Move, 0, over);
        reactor.Advance(1000);
        ASSERT_EQ(map.TipUnit(), unit);
        Mouse(MouseEvent::RButtonDown, kMouseRight, over);
        Mouse(MouseEvent::RButtonUp, 0, over);
        ASSERT_EQ(map.MenuUnit(), unit);
        dlg.UnitMap().SetLayoutMode(MapMode::Normal);
        map.OnLButtonDown(0, {50, 50});  // closes the menu, selects again
        map.OnRButtonDown(kMouseRight, {50, 50});
        map.OnRButtonUp(0, {50, 50});
        ASSERT_EQ(map.MenuUnit(), unit);
        ASSERT_EQ(map.Selection().size(), 1u);
        const Rect menu = map.MenuRect();

        if (how == How::TakenOff) {
            CUnitManageWnd& units = dlg.UnitsWindow();
            units.Open(map.ViewOffset(), *room);
            units.SelectRow(CUnitManageWnd::kRightList, 0);
            units.TakeSelectedOffMap();
            units.Close();
        } else {
            room->units.Clear();
        }
        EXPECT_EQ(room->units.FindMapUnit(10001), nullptr);
        EXPECT_EQ(dlg.ShownUnit(), nullptr);
        EXPECT_TRUE(map.Selection().empty());
        EXPECT_EQ(map.TipUnit(), nullptr);
        EXPECT_EQ(map.MenuUnit(), nullptr);
        EXPECT_FALSE(map.IsPopupVisible());
        for (CUnitIcon* channel : room->state.openChannels) EXPECT_NE(channel, unit);

        Compose();
        reactor.Advance(6000);
        // A press where the menu's rename row was: a menu still open for the
        // record would rename it now.
        dialogs.renameAnswers.push_back({DialogResult::Ok, "late"});
        const Point renameRow = Client(menu.left + 20, menu.top + 2 * 25 + 12);
        Mouse(MouseEvent::LButtonDown, kMouseLeft, renameRow);
        Mouse(MouseEvent::LButtonUp, 0, renameRow);
        EXPECT_TRUE(dialogs.renameCalls.empty());
        dlg.UnitMap().SetLayoutMode(MapMode::Layout);
        Mouse(MouseEvent::Move, kMouseLeft, Client(300, 300));
        dlg.UnitMap().SetLayoutMode(MapMode::Normal);
        Compose();
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, DestroyedRecordTest,
                         ::testing::Values(How::TakenOff, How::FactoryReset));

}  // namespace
}  // namespace varna
