// The map's layout tools in the real window, end to end: Qt's mouse and key
// events on the main widget lay out a stored room, and the close writes the
// new positions to demodb.db as it always has.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <cstdio>
#include <map>
#include <string>

#include "NoMessages.h"
#include "OffscreenPanelHost.h"
#include "app/MainWidget.h"
#include "db/RoomDatabase.h"
#include "platform/ManualReactor.h"
#include "protocol/Ipv4.h"
#include "unitmap/CMapToolbar.h"
#include "unitmap/LayoutTools.h"

namespace varna {
namespace {

using test::NoMessages;

constexpr int kMenuRowPx = 25;

class MapLayoutToolsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::remove("demodb.db");
        // Canvas positions, all inside the 783 x 515 view at the canvas origin.
        RoomDatabase(messages).Save({{"Hall",
                                      protocol::MakeIpv4(127, 0, 84, 2),
                                      {{"A", 10001, 100, 300, 1},
                                       {"B", 10002, 230, 120, 1},
                                       {"C", 10003, 400, 200, 1},
                                       {"D", 10004, 330, 400, 1},
                                       {"E", 10005, 390, 380, 1},
                                       {"F", 10006, 650, 420, 1}}}});
        window.Dlg().InitialiseWindow();
        window.show();
        window.Dlg().LoadStoredRooms();
        window.Dlg().RoomList().SelectRoom(0);
        map = window.Dlg().PanelRectAt(CVARNADlg::kUnitMapSlot);
    }
    // A client point of a canvas point (the view at the canvas origin).
    QPointF At(int x, int y) const { return QPointF(map.left + x, map.top + y); }
    void Send(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held,
              Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QMouseEvent event(type, at, window.mapToGlobal(at), button, held, mods);
        QApplication::sendEvent(&window, &event);
    }
    void Click(QPointF at, Qt::MouseButton button = Qt::LeftButton) {
        Send(QEvent::MouseButtonPress, at, button, button);
        Send(QEvent::MouseButtonRelease, at, button, Qt::NoButton);
    }
    void Drag(QPointF from, QPointF to, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        Send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, mods);
        for (int i = 1; i <= 4; ++i) {
            Send(QEvent::MouseMove, from + (to - from) * i / 4, Qt::NoButton, Qt::LeftButton, mods);
        }
        Send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, mods);
    }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(&window, &event);
    }
    // A right click on a selected unit, then a click on the menu's row.
    void MenuCommand(QPointF onUnit, int row) {
        Click(onUnit, Qt::RightButton);
        const Rect menu = window.Dlg().UnitMap().MenuRect();
        ASSERT_EQ(window.Dlg().UnitMap().ShownMenu(), CUnitMap::MenuKind::Layout);
        Click(QPointF(map.left + menu.left + 20, map.top + menu.top + row * kMenuRowPx + 12));
    }
    void ToggleLayoutMode() {
        const Rect bar = window.Dlg().PanelRectAt(CVARNADlg::kMapToolbarSlot);
        const Rect button = window.Dlg().MapToolbar().ItemRect(CMapToolbar::kLayout);
        Click(QPointF(bar.left + button.left + 20, bar.top + button.top + 10));
    }
    QImage Picture() {
        const QSize size = window.size();
        QImage image(size.width(), size.height(), QImage::Format_ARGB32_Premultiplied);
        window.Dlg().Compose(image);
        return image;
    }
    std::map<int, std::pair<int, int>> StoredPositions() {
        std::map<int, std::pair<int, int>> positions;
        RoomDatabase(messages).Load([&](StoredRoom&& room) {
            for (const StoredUnit& u : room.units) positions[u.id] = {u.x, u.y};
        });
        return positions;
    }

    int argc = 1;
    char arg0[16] = "layout-test";
    char* argv[2] = {arg0, nullptr};
    QApplication app{argc, argv};
    ManualReactor reactor;
    NoMessages messages;
    MainWidget window{reactor, messages};
    Rect map;
};

TEST_F(MapLayoutToolsTest, LaidOutWithMouseAndKeysAndSavedAtClose) {
    test::SaveTestPicture(Picture(), "app_layout_before");
    ToggleLayoutMode();
    ASSERT_EQ(window.Dlg().UnitMap().Mode(), MapMode::Layout);

    // A band around A, B and C; D and E reach across its bottom edge.
    Drag(At(60, 100), At(490, 410));
    ASSERT_EQ(window.Dlg().UnitMap().Selection().size(), 3u);
    MenuCommand(At(140, 340), CUnitMap::kMenuAlignLeft);
    MenuCommand(At(140, 340), CUnitMap::kMenuSpaceInColumn);

    // D, E and F in a row, evenly; then F alone (a still click) dragged by
    // (+13, +7) onto the grid, and nudged by the arrows.
    Drag(At(310, 360), At(770, 510));
    ASSERT_EQ(window.Dlg().UnitMap().Selection().size(), 3u);
    MenuCommand(At(350, 440), CUnitMap::kMenuSpaceInRow);
    Click(At(690, 460));
    Drag(At(690, 460), At(703, 467));
    Key(Qt::Key_Right);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    test::SaveTestPicture(Picture(), "app_layout_after");

    // Home: every unit shows.
    Key(Qt::Key_Home);
    const Rect all{100, 120, 751, 511};
    const LayoutTools tools({3840, 2160}, LayoutTools::kGridStepPx);
    EXPECT_EQ(window.Dlg().UnitMap().ViewOffset(),
              tools.OffsetShowing(all, {map.Width(), map.Height()}));

    window.close();
    const std::map<int, std::pair<int, int>> expected = {
        {10001, {100, 300}}, {10002, {100, 120}}, {10003, {100, 210}},
        {10004, {330, 400}}, {10005, {490, 380}}, {10006, {670, 431}},
    };
    EXPECT_EQ(StoredPositions(), expected);
}

}  // namespace
}  // namespace varna
