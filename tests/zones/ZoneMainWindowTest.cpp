// The zone window inside the main window, off-screen: it takes every mouse
// event while open, is drawn over the panels and follows the current room's
// zone reports. In a private network namespace for the level socket.
#include <gtest/gtest.h>

#include <QImage>
#include <array>
#include <cstdio>

#include "OffscreenPanelHost.h"
#include "app/CVARNADlg.h"
#include "app/NoMessages.h"
#include "app/WindowPort.h"
#include "link/CHost.h"
#include "platform/ManualReactor.h"
#include "zones/CAreaWnd.h"

namespace varna {
namespace {

using Steps = std::array<int, CAreaWnd::kOutputCount>;

class ZoneMainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::EnsureQtApp();
        std::remove("demodb.db");
        dlg.Initialise();
        dlg.SetCurrentHost(&room);
    }

    CAreaWnd& Zones() { return dlg.ZoneWindow(); }
    void Open() {
        dlg.SetCaptureOwner(CVARNADlg::kZonesSlot);
        Zones().Open(nullptr);
    }
    Steps Knobs() {
        return {Zones().KnobPos(0), Zones().KnobPos(1), Zones().KnobPos(2), Zones().KnobPos(3)};
    }
    // A window-local point in client coordinates.
    Point Client(Point local) {
        const Rect r = dlg.PanelRectAt(CVARNADlg::kZonesSlot);
        return {r.left + local.x, r.top + local.y};
    }

    ManualReactor reactor;
    OffscreenWindow window{Size{1335, 705}};
    test::NoMessages messages;
    CVARNADlg dlg{reactor, window, messages};
    CHost room{reactor, messages, &dlg};
    CHost otherRoom{reactor, messages, &dlg};
};

TEST_F(ZoneMainWindowTest, OnlyTheCurrentRoomsAcceptedReportsRefreshTheOpenWindow) {
    EXPECT_EQ(dlg.OpenWindow(), FloatingWindow::None);
    Open();
    EXPECT_EQ(dlg.OpenWindow(), FloatingWindow::Zones);
    EXPECT_TRUE(dlg.CaptionLocked());

    room.ParseReports("pxm-r-psvol-1,65535,0,1,2,7\r\n");
    EXPECT_EQ(Knobs(), (Steps{168, 144, 120, 0}));
    room.ParseReports("pxm-r-psvol-1,65535,7,7,7,8\r\n");  // rejected: a level of 8
    otherRoom.ParseReports("pxm-r-psvol-1,65535,7,7,7,7\r\n");
    EXPECT_EQ(Knobs(), (Steps{168, 144, 120, 0}));

    // Closed, the window no longer follows; the room's values still change.
    dlg.SetCaptureOwner(PanelHost::kNoOwner);
    room.ParseReports("pxm-r-psvol-1,65535,7,7,7,7\r\n");
    EXPECT_EQ(room.state.zoneGain[0], (Steps{0, 0, 0, 0}));
    EXPECT_EQ(Knobs(), (Steps{168, 144, 120, 0}));
}

TEST_F(ZoneMainWindowTest, TakesEveryMouseEventWhileOpen) {
    Open();
    const Rect& track = Zones().TrackRect(1);
    EXPECT_EQ(
        dlg.OnMouse(MouseEvent::LButtonDown, kMouseLeft, Client({track.left + 30, track.top + 8})),
        InputResult::Delivered);
    EXPECT_EQ(Zones().KnobPos(1), 24);
    EXPECT_EQ(room.state.zoneGain[0][1], 1);
    dlg.OnMouse(MouseEvent::LButtonUp, 0, Client({track.left + 30, track.top + 8}));

    // The second press of a double-click does not reach it.
    EXPECT_EQ(dlg.OnMouse(MouseEvent::LButtonDblClk, kMouseLeft,
                          Client({track.left + 100, track.top + 8})),
              InputResult::Ignored);
    EXPECT_EQ(Zones().KnobPos(1), 24);

    // A press over the room list, outside the window, still goes to it.
    dlg.OnMouse(MouseEvent::LButtonDown, kMouseLeft, Point{20, 120});
    EXPECT_EQ(dlg.LastPressedPanel(), CVARNADlg::kZonesSlot);
    dlg.OnMouse(MouseEvent::LButtonUp, 0, Point{20, 120});

    // Exit gives the window back to the panels.
    const Rect exit = Zones().HitRect(CAreaWnd::kExit);
    const Point onExit = Client({exit.left + 10, exit.top + 10});
    dlg.OnMouse(MouseEvent::LButtonDown, kMouseLeft, onExit);
    EXPECT_TRUE(window.Grabbed());
    dlg.OnMouse(MouseEvent::LButtonUp, 0, onExit);
    EXPECT_EQ(dlg.OpenWindow(), FloatingWindow::None);
    EXPECT_FALSE(dlg.CaptionLocked());
    EXPECT_FALSE(window.Grabbed());
}

TEST_F(ZoneMainWindowTest, DrawnOverThePanelsWhileOpen) {
    room.state.zoneMode = true;
    room.state.zoneGain[0] = Steps{7, 4, 2, 0};
    Open();
    QImage image(1335, 705, QImage::Format_ARGB32_Premultiplied);
    dlg.Compose(image);
    test::SaveTestPicture(image, "main_window_zones");
    const Rect summary = Zones().SummaryRect();
    const Point inside = Client({summary.right - 3, summary.bottom - 3});
    EXPECT_EQ(image.pixel(inside.x, inside.y), qRgb(70, 70, 70));
}

}  // namespace
}  // namespace varna
