// The zone window and its launcher off-screen, with a plain UDP socket
// standing where the room's central unit would be (private network namespace,
// so the central unit's address and the link's local ports are the test's own).
#include <gtest/gtest.h>

#include <QImage>
#include <array>
#include <string>
#include <vector>

#include "OffscreenPanelHost.h"
#include "link/CHost.h"
#include "link/RecordingSink.h"
#include "link/UdpPeer.h"
#include "platform/Canvas.h"
#include "platform/Gbk.h"
#include "protocol/Ipv4.h"
#include "settings/PageServicesStub.h"
#include "skin/SkinSet.h"
#include "widgets/CDropList.h"
#include "zones/CAreaWnd.h"
#include "zones/CZoneLauncher.h"

namespace varna {
namespace {

using protocol::MakeIpv4;
using Steps = std::array<int, CAreaWnd::kOutputCount>;

constexpr int kZoneSlot = 7;
const protocol::Ipv4 kRoomIp = MakeIpv4(127, 0, 0, 2);

// The centre of a rectangle, window-local.
Point Centre(const Rect& r) {
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

std::string Gbk(std::string_view utf8) {
    return gbk::FromUtf8(utf8);
}

class ZoneWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::EnsureQtApp();
        skin.Load();
        ASSERT_TRUE(peer.Bound());
        room.ip = kRoomIp;
        ASSERT_TRUE(room.Connect());
        ASSERT_EQ(Sent(), std::vector<std::string>{"sys-g-ack\r\n"});
        wnd.Initialise(host, kZoneSlot, skin);
    }

    // What the window does when the launcher opens it.
    void OpenWindow() {
        host.SetCaptureOwner(kZoneSlot);
        wnd.Open(&launcherSelection);
    }
    // Every datagram the central unit received since the last call.
    std::vector<std::string> Sent() { return peer.Drain(1000); }
    std::vector<std::string> SentNow() { return peer.Drain(0); }

    void Press(Point p) { wnd.OnLButtonDown(kMouseLeft, p); }
    void Move(Point p) { wnd.OnMouseMove(kMouseLeft, p); }
    void Release(Point p) { wnd.OnLButtonUp(0, p); }
    void Click(Point p) {
        Press(p);
        Release(p);
    }

    // Picks a zone (0 to 3) through the zone list.
    void ChooseZone(int index) {
        Click(Centre(wnd.HitRect(CAreaWnd::kZoneField)));
        ASSERT_TRUE(wnd.ZoneList().IsVisible());
        const Rect& list = wnd.ZoneList().ListRect();
        const Point row{list.left + 10, list.top + CDropList::kRowHeight * index + 15};
        Move(row);
        Press(row);
        Release(row);
    }

    QImage Render() {
        QImage image(wnd.WindowSize().width, wnd.WindowSize().height,
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        Canvas canvas(image);
        wnd.Draw(canvas, Point{0, 0});
        return image;
    }

    test::OffscreenPanelHost host{Size{1335, 705}};
    SkinSet skin;
    testing::RecordingSink messages;
    testing::UdpPeer peer{kRoomIp, CHost::kDevicePort};
    CHost room{host.Clock(), messages, nullptr};
    CHost* current = &room;
    CAreaWnd wnd{[this] { return current; }};
    int launcherSelection = 0;
};

TEST_F(ZoneWindowTest, OpensCentredAtZoneOneAndAsksForEveryZone) {
    room.state.zoneGain[0] = Steps{7, 6, 1, 0};
    ChooseZone(2);  // before opening: the next opening starts at zone 1 again
    SentNow();
    OpenWindow();

    EXPECT_EQ(wnd.PanelRect(), Rect::FromSize((1335 - 701) / 2, (705 - 416) / 2, 701, 416));
    EXPECT_EQ(Sent(), std::vector<std::string>{
                          "pxm-g-psvol-1,65535\r\npxm-g-psvol-2,65535\r\npxm-g-psvol-3,65535\r\n"
                          "pxm-g-psvol-4,65535\r\npxm-g-pstype\r\n"});
    EXPECT_EQ(wnd.ZoneIndex(), 0);
    EXPECT_EQ((Steps{wnd.KnobPos(0), wnd.KnobPos(1), wnd.KnobPos(2), wnd.KnobPos(3)}),
              (Steps{168, 144, 24, 0}));
}

TEST_F(ZoneWindowTest, KnobDragSendsTheZoneOnReleaseOnly) {
    OpenWindow();
    SentNow();
    room.state.zoneGain[1] = Steps{7, 7, 7, 7};
    ChooseZone(1);
    EXPECT_EQ(Sent(), std::vector<std::string>{"pxm-g-psvol-2,65535\r\n"});
    ASSERT_EQ(wnd.KnobPos(2), 168);

    // Output 3's knob to the fourth tick from the left (step 3, -24 dB).
    const Rect knob = wnd.HitRect(CAreaWnd::kKnob1 + 2);
    const Point grab{knob.left + 12, knob.top + 8};
    Press(grab);
    const int fourthTick = wnd.TrackRect(2).left + CAreaWnd::kKnobWidthPx / 2 + 3 * 24;
    Move({fourthTick + 20, grab.y});
    Move({fourthTick, grab.y});
    EXPECT_EQ(wnd.KnobPos(2), 72);
    // The room's value follows the drag; the central unit hears nothing yet.
    EXPECT_EQ(room.state.zoneGain[1][2], 3);
    EXPECT_EQ(wnd.Summary(1), Gbk("区域2：输出1增益为  0dB,输出2增益为  0dB,"
                                  "输出3增益为-24dB,输出4增益为  0dB;"));
    EXPECT_TRUE(SentNow().empty());

    Release({fourthTick, grab.y});
    EXPECT_EQ(Sent(), std::vector<std::string>{"pxm-s-psvol-2,65535,0,0,4,0\r\n"});
    EXPECT_EQ(wnd.PressedItem(), CAreaWnd::kNoItem);
}

TEST_F(ZoneWindowTest, DragStopsAtTheTrackEndsAndMovesInWholeSteps) {
    struct Case {
        int dragPx;  // pointer distance from the grab point
        int knobPos;
        std::string sent;
    };
    const Case cases[] = {
        {500, 168, "pxm-s-psvol-1,65535,0,7,7,7\r\n"},  // past the right end: 0 dB
        {-500, 0, "pxm-s-psvol-1,65535,7,7,7,7\r\n"},   // past the left end: -42 dB
        {23, 72, "pxm-s-psvol-1,65535,4,7,7,7\r\n"},    // short of a step: stays
        {24, 96, "pxm-s-psvol-1,65535,3,7,7,7\r\n"},    // one whole step
        {-1, 48, "pxm-s-psvol-1,65535,5,7,7,7\r\n"},    // any way left: one step down
        {95, 144, "pxm-s-psvol-1,65535,1,7,7,7\r\n"},   // 3 steps and most of a 4th
    };
    OpenWindow();
    SentNow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dragPx);
        room.state.zoneGain[0] = Steps{3, 0, 0, 0};  // knob at 72
        wnd.Refresh();
        const Rect knob = wnd.HitRect(CAreaWnd::kKnob1);
        const Point grab{knob.left + 5, knob.top + 5};
        Press(grab);
        Move({grab.x + c.dragPx, grab.y + 40});  // leaving the row does not matter
        EXPECT_EQ(wnd.KnobPos(0), c.knobPos);
        Release({grab.x + c.dragPx, grab.y + 40});
        EXPECT_EQ(Sent(), std::vector<std::string>{c.sent});
        EXPECT_EQ(wnd.HitRect(CAreaWnd::kKnob1).left, wnd.TrackRect(0).left + c.knobPos);
    }
}

TEST_F(ZoneWindowTest, TrackClickJumpsTheKnobAndSendsAtOnce) {
    enum class SentOn { Invalid = 0, Press, Release, Never };
    struct Case {
        int offsetPx;  // from the track's left end
        int knobPos;
        SentOn when;
        std::string sent;
    };
    const Case cases[] = {
        {30, 24, SentOn::Press, "pxm-s-psvol-1,65535,6,7,7,7\r\n"},    // step 1, -36 dB
        {197, 168, SentOn::Press, "pxm-s-psvol-1,65535,0,7,7,7\r\n"},  // under a knob at 0 dB
        {1, 0, SentOn::Release, "pxm-s-psvol-1,65535,7,7,7,7\r\n"},    // on the knob: a drag
        {0, 0, SentOn::Never, ""},                                     // the track's left edge
        {198, 0, SentOn::Never, ""},                                   // past the knob's reach
    };
    OpenWindow();
    SentNow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offsetPx);
        room.state.zoneGain[0] = Steps{0, 0, 0, 0};
        wnd.Refresh();
        const Rect& track = wnd.TrackRect(0);
        const Point at{track.left + c.offsetPx, track.top + 8};
        Press(at);
        EXPECT_EQ(wnd.KnobPos(0), c.knobPos);
        EXPECT_EQ(room.state.zoneGain[0][0], c.knobPos / 24);
        if (c.when == SentOn::Press) {
            EXPECT_EQ(Sent(), std::vector<std::string>{c.sent});
        }
        EXPECT_TRUE(SentNow().empty());
        Release(at);
        if (c.when == SentOn::Release) {
            EXPECT_EQ(Sent(), std::vector<std::string>{c.sent});
        }
        EXPECT_TRUE(SentNow().empty());
    }
}

TEST_F(ZoneWindowTest, SummaryLinesPrintGainsInThreeColumns) {
    EXPECT_EQ(CAreaWnd::ZoneSummary(1, Steps{7, 7, 7, 7}),
              Gbk("区域1：输出1增益为  0dB,输出2增益为  0dB,输出3增益为  0dB,输出4增益为  0dB;"));
    // -6 gets one blank, -42 none; values beyond the range print as the limits.
    EXPECT_EQ(CAreaWnd::ZoneSummary(4, Steps{6, 0, 9, -2}),
              Gbk("区域4：输出1增益为 -6dB,输出2增益为-42dB,输出3增益为  0dB,输出4增益为-42dB;"));
}

TEST_F(ZoneWindowTest, OutOfRangeGainsAreShownAndSentAsTheLimits) {
    room.state.zoneGain[0] = Steps{12, -5, 8, 3};
    OpenWindow();
    SentNow();
    EXPECT_EQ((Steps{wnd.KnobPos(0), wnd.KnobPos(1), wnd.KnobPos(2), wnd.KnobPos(3)}),
              (Steps{168, 0, 168, 72}));

    // The knobs lie on their tracks: white inside, background just outside.
    const QImage image = Render();
    test::SaveTestPicture(image, "zone_window_limits");
    const QRgb knobWhite = qRgb(250, 250, 250);
    const Rect& t1 = wnd.TrackRect(0);
    const Rect& t2 = wnd.TrackRect(1);
    const int knobMiddle = 6;  // rows below the track top: knob from -2 to 14
    EXPECT_EQ(image.pixel(t1.left + 168 + 15, t1.top + knobMiddle), knobWhite);
    EXPECT_NE(image.pixel(t1.left + 168 + 30 + 2, t1.top + knobMiddle), knobWhite);
    EXPECT_EQ(image.pixel(t2.left + 15, t2.top + knobMiddle), knobWhite);
    EXPECT_NE(image.pixel(t2.left - 2, t2.top + knobMiddle), knobWhite);

    // A knob pressed and released without moving sends what is held, bounded.
    Click(Centre(wnd.HitRect(CAreaWnd::kKnob1 + 3)));
    EXPECT_EQ(Sent(), std::vector<std::string>{"pxm-s-psvol-1,65535,0,7,0,4\r\n"});
}

TEST_F(ZoneWindowTest, SwitchSendsTheOppositeModeAndWaitsForTheReport) {
    OpenWindow();
    SentNow();
    const Rect sw = wnd.HitRect(CAreaWnd::kSwitch);
    for (const bool reported : {false, true}) {
        SCOPED_TRACE(reported);
        room.state.zoneMode = reported;
        const QImage before = Render().copy(sw.left, sw.top, sw.Width(), sw.Height());
        Click(Centre(sw));
        EXPECT_EQ(Sent(),
                  std::vector<std::string>{reported ? "pxm-s-pstype-0\r\n" : "pxm-s-pstype-1\r\n"});
        EXPECT_EQ(room.state.zoneMode, reported);
        EXPECT_EQ(Render().copy(sw.left, sw.top, sw.Width(), sw.Height()), before);
    }
    // The central unit's report changes the look.
    const QImage on = Render().copy(sw.left, sw.top, sw.Width(), sw.Height());
    room.ParseReports("pxm-r-pstype-0\r\n");
    wnd.Refresh();
    EXPECT_NE(Render().copy(sw.left, sw.top, sw.Width(), sw.Height()), on);
}

TEST_F(ZoneWindowTest, ZoneListTakesTheNextPressAlone) {
    room.state.zoneGain[2] = Steps{1, 2, 3, 4};
    OpenWindow();
    SentNow();
    const Rect exit = wnd.HitRect(CAreaWnd::kExit);

    // A press outside the list only hides it, even on the exit button.
    Click(Centre(wnd.HitRect(CAreaWnd::kZoneField)));
    ASSERT_TRUE(wnd.ZoneList().IsVisible());
    Press(Centre(exit));
    EXPECT_FALSE(wnd.ZoneList().IsVisible());
    EXPECT_EQ(wnd.PressedItem(), CAreaWnd::kNoItem);
    Release(Centre(exit));
    EXPECT_EQ(host.CaptureOwner(), kZoneSlot);
    EXPECT_EQ(wnd.ZoneIndex(), 0);

    // Inside the list without a hovered row: hidden, nothing chosen.
    Click(Centre(wnd.HitRect(CAreaWnd::kZoneField)));
    const Rect list = wnd.ZoneList().ListRect();
    Move({list.left - 5, list.top + 5});
    Press({list.left + 5, list.top + 5});
    EXPECT_FALSE(wnd.ZoneList().IsVisible());
    EXPECT_EQ(wnd.ZoneIndex(), 0);
    EXPECT_TRUE(SentNow().empty());

    // A hovered row: that zone, its held values, and a request for fresh ones.
    ChooseZone(2);
    EXPECT_EQ(wnd.ZoneIndex(), 2);
    EXPECT_EQ(Sent(), std::vector<std::string>{"pxm-g-psvol-3,65535\r\n"});
    EXPECT_EQ((Steps{wnd.KnobPos(0), wnd.KnobPos(1), wnd.KnobPos(2), wnd.KnobPos(3)}),
              (Steps{24, 48, 72, 96}));
    ChooseZone(2);  // the same zone again asks nothing
    EXPECT_TRUE(SentNow().empty());
}

TEST_F(ZoneWindowTest, ExitClosesOnReleaseAndGivesTheMouseBack) {
    OpenWindow();
    const int invalidations = host.Invalidations();
    const Rect exit = wnd.HitRect(CAreaWnd::kExit);
    Press(Centre(exit));
    EXPECT_TRUE(host.MouseCaptured());
    EXPECT_EQ(host.CaptureOwner(), kZoneSlot);
    Release({-40, -40});  // wherever the pointer went
    EXPECT_EQ(host.CaptureOwner(), PanelHost::kNoOwner);
    EXPECT_FALSE(host.MouseCaptured());
    EXPECT_EQ(launcherSelection, -1);
    EXPECT_EQ(host.Invalidations(), invalidations + 1);
}

TEST_F(ZoneWindowTest, WithoutRoomKnobsMoveButNothingIsSentOrStored) {
    OpenWindow();
    SentNow();
    room.state.zoneGain[0] = Steps{2, 2, 2, 2};
    current = nullptr;
    const Rect& track = wnd.TrackRect(3);
    Click({track.left + 100, track.top + 8});
    EXPECT_EQ(wnd.KnobPos(3), 96);
    Click(Centre(wnd.HitRect(CAreaWnd::kSwitch)));
    EXPECT_EQ(room.state.zoneGain[0], (Steps{2, 2, 2, 2}));
    EXPECT_TRUE(SentNow().empty());
}

TEST_F(ZoneWindowTest, LauncherOpensTheWindowOnlyWithARoom) {
    test::PageServicesStub services(host, current);
    CZoneLauncher launcher(wnd);
    launcher.Initialise(services, skin);
    const Point entry{100, 12};

    // A miss (the entry's edge counts as outside) changes nothing.
    EXPECT_FALSE(launcher.OnPress(kMouseLeft, {60, 12}));
    EXPECT_EQ(launcher.Selected(), CZoneLauncher::kNoSelection);

    // Without a room the entry is selected but nothing opens; once selected,
    // a press anywhere counts as on it.
    current = nullptr;
    EXPECT_TRUE(launcher.OnPress(kMouseLeft, entry));
    EXPECT_EQ(host.CaptureOwner(), PanelHost::kNoOwner);
    EXPECT_TRUE(launcher.OnPress(kMouseLeft, {5, 30}));
    EXPECT_TRUE(launcher.Reset());
    EXPECT_FALSE(launcher.Reset());
    EXPECT_TRUE(SentNow().empty());

    current = &room;
    EXPECT_TRUE(launcher.OnPress(kMouseLeft, entry));
    EXPECT_EQ(launcher.Selected(), 0);
    EXPECT_EQ(host.CaptureOwner(), kZoneSlot);
    EXPECT_FALSE(host.MouseCaptured());  // the window owns the mouse without a grab
    EXPECT_EQ(Sent().size(), 1u);
    EXPECT_FALSE(wnd.PanelRect().IsEmpty());

    Click(Centre(wnd.HitRect(CAreaWnd::kExit)));
    EXPECT_EQ(launcher.Selected(), CZoneLauncher::kNoSelection);
    EXPECT_EQ(host.CaptureOwner(), PanelHost::kNoOwner);

    // The entry: orange while selected, grey otherwise.
    QImage page(CZoneLauncher::kPageSize.width, CZoneLauncher::kPageSize.height,
                QImage::Format_ARGB32_Premultiplied);
    auto hasColour = [&page](QRgb colour) {
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (page.pixel(x, y) == colour) return true;
        return false;
    };
    for (const bool selected : {false, true}) {
        page.fill(Qt::black);
        if (selected) launcher.OnPress(kMouseLeft, entry);
        Canvas canvas(page);
        EXPECT_EQ(launcher.Draw(canvas, Point{0, 0}), CZoneLauncher::kPageSize.height);
        EXPECT_EQ(hasColour(qRgb(252, 96, 15)), selected);
        EXPECT_EQ(hasColour(qRgb(140, 140, 140)), !selected);
    }
}

TEST_F(ZoneWindowTest, RendersEveryPart) {
    room.state.zoneMode = true;
    room.state.zoneGain[0] = Steps{7, 4, 0, 5};
    room.state.zoneGain[1] = Steps{6, 6, 6, 6};
    OpenWindow();
    QImage image = Render();
    test::SaveTestPicture(image, "zone_window");

    // Level fills orange up to each knob, track dark beyond it.
    const Rect& t2 = wnd.TrackRect(1);  // -18 dB: knob at 96
    EXPECT_EQ(image.pixel(t2.left + 60, t2.top + 6), qRgb(252, 96, 15));
    EXPECT_EQ(image.pixel(t2.left + 96 + 30 + 20, t2.top + 6), qRgb(10, 10, 10));
    const Rect& summary = wnd.SummaryRect();
    EXPECT_EQ(image.pixel(summary.right - 3, summary.bottom - 3), qRgb(70, 70, 70));

    Click(Centre(wnd.HitRect(CAreaWnd::kZoneField)));
    Move({wnd.ZoneList().ListRect().left + 5, wnd.ZoneList().ListRect().top + 40});
    test::SaveTestPicture(Render(), "zone_window_list");
}

}  // namespace
}  // namespace varna
