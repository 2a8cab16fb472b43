// The main window paints straight into the window system's picture of it.
// What the X server shows must equal a picture of the same state composed
// from scratch after every kind of paint: a whole-window compose, a compose
// clipped to one panel, a direct paint and its removal, the quick frame of
// a resize in whole and in part, and the settled frame after it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScreen>
#include <QThread>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "NoMessages.h"
#include "app/MainWidget.h"
#include "link/CHost.h"
#include "platform/Canvas.h"
#include "platform/ManualReactor.h"
#include "protocol/Ipv4.h"

namespace varna {
namespace {

using test::NoMessages;

constexpr int kResizeSettleMs = 200;
constexpr int kWaitMs = 5000;

class MainWidgetScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::remove("demodb.db");
        window.Dlg().Initialise();
        std::vector<StoredUnit> units;
        for (int i = 0; i < 40; ++i) {
            units.push_back(StoredUnit{"Unit " + std::to_string(i + 1), 10001 + i,
                                       10 + (i % 8) * 95, 10 + (i / 8) * 90, i % 3});
        }
        window.Dlg().RoomList().AddRoom("Screen room", protocol::MakeIpv4(127, 0, 0, 2), 0, units);
        window.Dlg().RoomList().SelectRoom(0);
        window.show();
    }

    CUnitIcon& Unit(int index) {
        return *window.Dlg().RoomList().HostAt(0).units.MapUnits()[static_cast<std::size_t>(index)];
    }

    // The window as the X server has it (RGB, no alpha).
    QImage OnScreen() {
        return QGuiApplication::primaryScreen()
            ->grabWindow(window.winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    // The same state composed from scratch, with what waits on the screen.
    QImage Expected() { return window.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // Runs the event loop until the screen shows the expected picture (paints
    // arrive through Qt's update requests); a stale pixel never settles.
    ::testing::AssertionResult ScreenSettlesTo(const std::function<QImage()>& expected) {
        QElapsedTimer clock;
        clock.start();
        QImage shown;
        QImage wanted;
        do {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            shown = OnScreen();
            wanted = expected();
            if (shown == wanted) return ::testing::AssertionSuccess();
            QThread::msleep(10);
        } while (clock.elapsed() < kWaitMs);
        if (const char* out = std::getenv("VARNA_TEST_OUTPUT")) {
            shown.save(QString(out) + "/screen_shown.png");
            wanted.save(QString(out) + "/screen_wanted.png");
        }
        int differing = 0;
        QPoint first(-1, -1);
        for (int y = 0; y < std::min(shown.height(), wanted.height()); ++y) {
            for (int x = 0; x < std::min(shown.width(), wanted.width()); ++x) {
                if (shown.pixel(x, y) == wanted.pixel(x, y)) continue;
                if (differing++ == 0) first = QPoint(x, y);
            }
        }
        return ::testing::AssertionFailure()
               << differing << " pixels differ, first at (" << first.x() << ", " << first.y()
               << "); sizes " << shown.width() << "x" << shown.height() << " and " << wanted.width()
               << "x" << wanted.height();
    }

    // As a report does: the map and the mini-map under it.
    void RedrawMap() { window.Dlg().RefreshUnitMap(); }

    int argc = 1;
    char arg0[16] = "screen-test";
    char* argv[2] = {arg0, nullptr};
    QApplication app{argc, argv};
    ManualReactor reactor;
    NoMessages messages;
    MainWidget window{reactor, messages};
};

TEST_F(MainWidgetScreenTest, ScreenEqualsAPictureComposedFromScratch) {
    const auto fresh = [this] { return Expected(); };
    // The first paints have the quick frame (the size has just been set),
    // which may differ from paint to paint; the settled frame may not.
    QApplication::processEvents(QEventLoop::AllEvents, 100);
    reactor.Advance(kResizeSettleMs);
    ASSERT_TRUE(ScreenSettlesTo(fresh)) << "settled";

    // A compose clipped to the map: the rest of the screen keeps its pixels.
    Unit(3).info.micOn = !Unit(3).info.micOn;
    Unit(9).info.valid = !Unit(9).info.valid;
    RedrawMap();
    EXPECT_TRUE(ScreenSettlesTo(fresh)) << "map redrawn";

    // A direct paint shows inside its area only, until a compose covers it.
    const Rect caret = window.Dlg().PanelRectAt(CVARNADlg::kUnitMapSlot);
    const Rect line{caret.left + 30, caret.top + 30, caret.left + 32, caret.top + 60};
    const QImage before = Expected();
    window.Dlg().PaintOnWindow(line, [](Canvas& canvas) {
        canvas.FillRect(Rect{0, 0, 4000, 4000}, Rgb{255, 0, 0});
    });
    EXPECT_TRUE(ScreenSettlesTo([&] {
        QImage withLine = before;
        for (int y = line.top; y < line.bottom; ++y) {
            for (int x = line.left; x < line.right; ++x) withLine.setPixel(x, y, 0xFFFF0000u);
        }
        return withLine;
    })) << "direct paint";
    RedrawMap();
    EXPECT_TRUE(ScreenSettlesTo(fresh)) << "direct paint composed away";

    // A resize paints the whole window with the quick frame; a panel redrawn
    // before the size rests is composed aside and copied in part.
    window.resize(1200, 640);
    QApplication::processEvents(QEventLoop::AllEvents, 100);
    Unit(5).info.micOn = !Unit(5).info.micOn;
    RedrawMap();
    QApplication::processEvents(QEventLoop::AllEvents, 100);
    reactor.Advance(kResizeSettleMs);
    EXPECT_TRUE(ScreenSettlesTo(fresh)) << "settled after the resize";
}

}  // namespace
}  // namespace varna
