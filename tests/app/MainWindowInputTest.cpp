// Layout, hit testing and input routing of the main window, off-screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NoMessages.h"
#include "app/CVARNADlg.h"
#include "app/WindowPort.h"
#include "platform/ManualReactor.h"
#include "platform/MessageSink.h"

namespace varna {
namespace {

using test::NoMessages;

// Records what reaches it: one letter per handler (D down, U up, 2 double-click,
// M move, R right down, r right up, C char, W wheel) plus the local point.
class ProbePanel : public Panel {
  public:
    void Draw(Canvas&, Point) override {}
    void OnLButtonDown(unsigned, Point p) override { Note('D', p); }
    void OnLButtonUp(unsigned, Point p) override { Note('U', p); }
    void OnLButtonDblClk(unsigned, Point p) override { Note('2', p); }
    void OnMouseMove(unsigned, Point p) override { Note('M', p); }
    void OnRButtonDown(unsigned, Point p) override { Note('R', p); }
    void OnRButtonUp(unsigned, Point p) override { Note('r', p); }
    void OnChar(unsigned code) override {
        log += 'C';
        chars.push_back(code);
    }
    void OnWheel(int distance) override {
        log += 'W';
        wheel.push_back(distance);
    }
    bool IsPopupVisible() const override { return popup; }
    void ClosePopup() override { popup = false; }

    void Note(char c, Point p) {
        log += c;
        last = p;
    }

    std::string log;
    Point last;
    std::vector<unsigned> chars;
    std::vector<int> wheel;
    bool popup = false;
};

class MainWindowInputTest : public ::testing::Test {
  protected:
    void SetUp() override { dlg.Initialise(); }

    // Probes in every slot; the floating ones get the rectangle they would
    // write when opening.
    void InstallProbes() {
        for (int slot = 0; slot < CVARNADlg::kPanelCount; ++slot) {
            dlg.InstallPanel(slot, probes[slot]);
        }
        probes[5].Layout(kCameraRect);
        probes[6].Layout(kCameraRect);
        probes[7].Layout(kCameraRect);
    }
    std::string Logs() const {
        std::string all;
        for (const ProbePanel& p : probes) all += "[" + p.log + "]";
        return all;
    }

    static constexpr Rect kCameraRect{400, 200, 900, 600};
    ManualReactor reactor;
    OffscreenWindow window{Size{1335, 705}};
    NoMessages messages;
    CVARNADlg dlg{reactor, window, messages};
    ProbePanel probes[CVARNADlg::kPanelCount];
};

TEST_F(MainWindowInputTest, LayoutAtShippedSize) {
    // The room list keeps whole 40-pixel rows; the unit map leaves its bottom
    // 90 pixels to the toolbar; the rest take their proposals.
    EXPECT_EQ(dlg.PanelRectAt(0), (Rect{7, 90, 263, 610}));
    EXPECT_EQ(dlg.PanelRectAt(1), (Rect{7, 565, 246, 685}));
    EXPECT_EQ(dlg.PanelRectAt(2), (Rect{276, 80, 1059, 595}));
    EXPECT_EQ(dlg.PanelRectAt(3), (Rect{276, 610, 1059, 685}));
    EXPECT_EQ(dlg.PanelRectAt(4), (Rect{1072, 100, 1328, 685}));
    for (int slot = 5; slot < CVARNADlg::kSlotCount; ++slot) {
        EXPECT_TRUE(dlg.PanelRectAt(slot).IsEmpty()) << slot;
    }
    EXPECT_EQ(dlg.TitleBandRect(), (Rect{0, 0, 1335, 45}));
    EXPECT_EQ(dlg.MapWidth(), 783);
    EXPECT_EQ(dlg.MapHeight(), 515 + 75);

    window.Resize(Size{1920, 1080});
    dlg.OnSize();
    EXPECT_EQ(dlg.PanelRectAt(4), (Rect{1657, 100, 1913, 1060}));
    EXPECT_EQ(dlg.TitleBandRect(), (Rect{0, 0, 1920, 45}));
}

TEST_F(MainWindowInputTest, HitTestingWithoutCapture) {
    struct Case {
        Point client;
        int slot;
        Point local;
    };
    const Case cases[] = {
        {{8, 91}, 0, {1, 1}},          // just inside the room list's corner
        {{7, 100}, -1, {7, 100}},      // on its left edge
        {{100, 90}, -1, {100, 90}},    // on its top edge
        {{263, 100}, -1, {263, 100}},  // on its right edge
        {{100, 600}, 0, {93, 510}},    // overlap with the add bar: lower slot wins
        {{100, 610}, 1, {93, 45}},     // room list's bottom edge, inside the add bar
        {{100, 620}, 1, {93, 55}},    {{276, 300}, -1, {276, 300}},  // unit map's left edge
        {{300, 300}, 2, {24, 220}},   {{1100, 200}, 4, {28, 100}},
        {{100, 60}, -1, {100, 60}},  // header band: no panel
        {{600, 20}, -1, {600, 20}},  // title band
    };
    for (const Case& c : cases) {
        Point p = c.client;
        EXPECT_EQ(dlg.HitTestPanel(p), c.slot) << c.client.x << "," << c.client.y;
        EXPECT_EQ(p, c.local) << c.client.x << "," << c.client.y;
    }
}

TEST_F(MainWindowInputTest, ClosedFloatingWindowIsHitOnlyWithItsLeftEdgeOnScreen) {
    InstallProbes();
    struct Case {
        Rect cameraRect;
        int slot;
    };
    // The title band holds no other panel, so only the camera's rectangle decides.
    const Case cases[] = {
        {{0, 0, 300, 60}, 5},
        {{-10, 0, 300, 60}, -1},
    };
    for (const Case& c : cases) {
        probes[5].Layout(c.cameraRect);
        Point p{100, 20};
        EXPECT_EQ(dlg.HitTestPanel(p), c.slot) << c.cameraRect.left;
    }
}

TEST_F(MainWindowInputTest, CaptureOwnerTakesEveryPointWithLocalCoordinates) {
    InstallProbes();
    dlg.SetCaptureOwner(CVARNADlg::kCameraSlot);
    // Outside the camera window, over the room list: still the camera, negative x.
    Point p{100, 100};
    EXPECT_EQ(dlg.HitTestPanel(p), 5);
    EXPECT_EQ(p, (Point{-300, -100}));
    p = Point{1000, 650};
    EXPECT_EQ(dlg.HitTestPanel(p), 5);
    EXPECT_EQ(p, (Point{600, 450}));

    dlg.OnMouse(MouseEvent::LButtonDown, kMouseLeft, Point{10, 10});
    dlg.OnMouse(MouseEvent::LButtonUp, 0, Point{5, 690});
    EXPECT_EQ(probes[5].log, "DU");
    EXPECT_EQ(probes[5].last, (Point{-395, 490}));
    EXPECT_EQ(probes[0].log, "");

    dlg.SetCaptureOwner(10);
    p = Point{100, 100};
    EXPECT_EQ(dlg.HitTestPanel(p), -1);
}

TEST_F(MainWindowInputTest, RoutingTablePerSlot) {
    InstallProbes();
    struct Row {
        MouseEvent event;
        const char* expected;  // per slot 0..7, '-' = nothing delivered
    };
    const Row rows[] = {
        {MouseEvent::LButtonDown, "DDDDDDDD"},   {MouseEvent::LButtonUp, "UUUUUUUU"},
        {MouseEvent::LButtonDblClk, "2D22DD2-"}, {MouseEvent::Move, "M-MMMMMM"},
        {MouseEvent::RButtonDown, "R-R-----"},   {MouseEvent::RButtonUp, "--r-----"},
    };
    for (const Row& row : rows) {
        for (int slot = 0; slot < CVARNADlg::kPanelCount; ++slot) {
            for (ProbePanel& probe : probes) probe.log.clear();
            dlg.SetCaptureOwner(slot);
            const InputResult result = dlg.OnMouse(row.event, 0, Point{500, 300});
            const char want = row.expected[slot];
            std::string expectedLogs;
            for (int s = 0; s < CVARNADlg::kPanelCount; ++s) {
                expectedLogs += "[" + std::string(s == slot && want != '-' ? 1 : 0, want) + "]";
            }
            EXPECT_EQ(Logs(), expectedLogs) << "event " << int(row.event) << " slot " << slot;
            EXPECT_EQ(result, want == '-' ? InputResult::Ignored : InputResult::Delivered);
        }
    }
}

TEST_F(MainWindowInputTest, NoPanelGetsDefaultHandlingForButtonsAndMoves) {
    InstallProbes();
    const Point header{600, 20};
    EXPECT_EQ(dlg.OnMouse(MouseEvent::LButtonDown, 0, header), InputResult::DefaultHandling);
    EXPECT_EQ(dlg.OnMouse(MouseEvent::LButtonUp, 0, header), InputResult::DefaultHandling);
    EXPECT_EQ(dlg.OnMouse(MouseEvent::Move, 0, header), InputResult::DefaultHandling);
    EXPECT_EQ(dlg.OnMouse(MouseEvent::LButtonDblClk, 0, header), InputResult::Ignored);
    EXPECT_EQ(dlg.OnMouse(MouseEvent::RButtonDown, 0, header), InputResult::Ignored);
    EXPECT_EQ(Logs(), "[][][][][][][][]");
}

TEST_F(MainWindowInputTest, PressClosesOtherPanelsPopups) {
    InstallProbes();
    struct Case {
        Point press;
        const char* openAfter;  // popup flags of slots 0, 1, 2, 4 after the press
    };
    const Case cases[] = {
        {{100, 200}, "1100"},   // room list: its own menu stays, the others close
        {{500, 300}, "0110"},   // unit map
        {{1100, 300}, "0101"},  // settings panel
        {{600, 20}, "0100"},    // no panel: every listed pop-up closes
        {{100, 650}, "0100"},   // add bar: it has no pop-up the window closes
    };
    for (const Case& c : cases) {
        for (int slot : {0, 1, 2, 4}) probes[slot].popup = true;
        dlg.OnMouse(MouseEvent::LButtonDown, kMouseLeft, c.press);
        dlg.OnMouse(MouseEvent::LButtonUp, 0, c.press);
        std::string open;
        for (int slot : {0, 1, 2, 4}) open += probes[slot].popup ? '1' : '0';
        EXPECT_EQ(open, c.openAfter) << c.press.x << "," << c.press.y;
    }
}

TEST_F(MainWindowInputTest, WheelGoesToLastPressedPanel) {
    InstallProbes();
    // A press in the room list, then the pointer moves away: the list scrolls.
    dlg.OnMouse(MouseEvent::LButtonDown, kMouseLeft, Point{100, 200});
    dlg.OnMouse(MouseEvent::LButtonUp, 0, Point{100, 200});
    dlg.OnMouse(MouseEvent::Move, 0, Point{600, 300});
    EXPECT_EQ(dlg.OnWheel(120), InputResult::Delivered);
    EXPECT_EQ(dlg.OnWheel(-240), InputResult::Delivered);
    EXPECT_EQ(dlg.OnWheel(-5), InputResult::Delivered);
    EXPECT_EQ(probes[0].wheel, (std::vector<int>{12, -24, 0}));

    // A double-click also counts as the last press.
    struct Case {
        Point press;
        bool wheelDelivered;
    };
    const Case cases[] = {
        {{500, 300}, false},  // unit map takes no wheel
        {{1100, 300}, true},  // settings panel
        {{100, 650}, false},  // add bar
        {{600, 20}, false},   // no panel
    };
    for (const Case& c : cases) {
        dlg.OnMouse(MouseEvent::LButtonDblClk, kMouseLeft, c.press);
        dlg.OnMouse(MouseEvent::LButtonUp, 0, c.press);
        EXPECT_EQ(dlg.OnWheel(120),
                  c.wheelDelivered ? InputResult::Delivered : InputResult::DefaultHandling);
    }
    EXPECT_EQ(probes[4].wheel, (std::vector<int>{12}));
    EXPECT_EQ(probes[0].wheel.size(), 3u);
    EXPECT_EQ(probes[2].log.find('W'), std::string::npos);
}

TEST_F(MainWindowInputTest, CharactersGoOnlyToCapturingTextPanels) {
    InstallProbes();
    const char* delivered = "--C--CCC-";  // owners -1, 0..7
    for (int owner = -1; owner < CVARNADlg::kPanelCount; ++owner) {
        for (ProbePanel& probe : probes) probe.log.clear();
        dlg.SetCaptureOwner(owner);
        const InputResult result = dlg.OnChar('a');
        const bool wanted = delivered[owner + 1] == 'C';
        EXPECT_EQ(result, wanted ? InputResult::Delivered : InputResult::Ignored) << owner;
        for (int slot = 0; slot < CVARNADlg::kPanelCount; ++slot) {
            EXPECT_EQ(probes[slot].log, wanted && slot == owner ? "C" : "") << owner;
        }
    }
}

TEST_F(MainWindowInputTest, PostedPressIsRoutedAfterTheCurrentEvent) {
    // An edit in the settings panel that loses its focus hands the press on.
    class Forwarder : public ProbePanel {
      public:
        void OnLButtonDown(unsigned flags, Point p) override {
            ProbePanel::OnLButtonDown(flags, p);
            if (log == "D") host_->PostLButtonDown(kMouseLeft, Point{100, 200});
        }
    } forwarder;
    InstallProbes();
    dlg.InstallPanel(CVARNADlg::kSettingsSlot, forwarder);
    dlg.OnMouse(MouseEvent::LButtonDown, kMouseLeft, Point{1100, 300});
    EXPECT_EQ(forwarder.log, "D");
    EXPECT_EQ(probes[0].log, "D");
    EXPECT_EQ(probes[0].last, (Point{93, 110}));
    EXPECT_EQ(dlg.LastPressedPanel(), 0);
}

TEST_F(MainWindowInputTest, MovingOffTheRoomListHidesItsTip) {
    struct Case {
        Point move;
        bool tipStays;
    };
    const Case cases[] = {
        {{100, 200}, true},   // over the room list itself
        {{500, 300}, false},  // over the unit map
        {{600, 20}, false},   // over no panel
    };
    for (const Case& c : cases) {
        dlg.RoomList().Tip().Show();
        const int repaintsBefore = window.Repaints();
        dlg.OnMouse(MouseEvent::Move, 0, c.move);
        EXPECT_EQ(dlg.RoomList().IsTipVisible(), c.tipStays) << c.move.x;
        if (!c.tipStays) {
            EXPECT_GT(window.Repaints(), repaintsBefore) << c.move.x;
        }
    }
}

TEST_F(MainWindowInputTest, FloatingWindowsLockTheFrame) {
    struct Case {
        int owner;
        FrameLock lock;
    };
    const Case cases[] = {
        {CVARNADlg::kCameraSlot, FrameLock::Locked}, {-1, FrameLock::Free},
        {CVARNADlg::kZonesSlot, FrameLock::Locked},  {CVARNADlg::kUnitsSlot, FrameLock::Locked},
        {CVARNADlg::kRoomListSlot, FrameLock::Free}, {CVARNADlg::kUnitMapSlot, FrameLock::Free},
    };
    for (const Case& c : cases) {
        dlg.SetCaptureOwner(c.owner);
        EXPECT_EQ(window.Lock(), c.lock) << c.owner;
    }
}

TEST_F(MainWindowInputTest, TakingAndGivingBackTheMouse) {
    dlg.TakeMouse(CVARNADlg::kRoomListSlot);
    EXPECT_EQ(dlg.CaptureOwner(), 0);
    EXPECT_TRUE(window.Grabbed());
    // Another panel took over meanwhile: the room list's release leaves it alone.
    dlg.SetCaptureOwner(CVARNADlg::kCameraSlot);
    dlg.GiveBackMouse(CVARNADlg::kRoomListSlot);
    EXPECT_EQ(dlg.CaptureOwner(), 5);
    EXPECT_TRUE(window.Grabbed());
    dlg.GiveBackMouse(CVARNADlg::kCameraSlot);
    EXPECT_EQ(dlg.CaptureOwner(), -1);
    EXPECT_FALSE(window.Grabbed());
}

}  // namespace
}  // namespace varna
