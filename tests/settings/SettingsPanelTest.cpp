// The accordion: which press opens what, the requests each opening sends to
// a real socket, scrolling by wheel and thumb, and the pointer hand-over.
#include <gtest/gtest.h>

#include "SettingsFixture.h"
#include "protocol/Commands.h"

namespace varna::test {
namespace {

namespace cmd = protocol::cmd;
using Panel = CSettingsPanel;

class SettingsPanel : public SettingsFixture {};

TEST_F(SettingsPanel, EachHeaderSendsItsRequestsInOneDatagram) {
    std::string audio;
    for (int i = 1; i <= 4; ++i) audio += cmd::GetAiVol(i);
    for (int i = 1; i <= 4; ++i) audio += cmd::GetAoVol(i);
    for (int i = 1; i <= 4; ++i) audio += cmd::GetHc595(i);
    const struct {
        int entry;
        int opened;  // the open entry after the press
        Datagrams sent;
    } cases[] = {
        {Panel::kVersionEntry, 0, {}},
        {Panel::kAudioEntry, 1, {audio}},
        {Panel::kMeetingEntry, 2, {"sys-g-micmax\r\nsys-g-micmode\r\n"}},
        {Panel::kModeEntry,
         3,
         {"sys-g-devid\r\nsys-g-unitid\r\nsys-g-devmode\r\nnet-g-amip\r\nnet-g-unitamip\r\n"}},
        {Panel::kUnitEntry, 4, {}},
        {Panel::kNetworkEntry, 5, {"net-g-defip\r\n"}},
        {Panel::kIdEntry, 6, {}},
        // The camera and zone launchers are not plugged in: nothing opens.
        {Panel::kCameraEntry, -1, {}},
        {Panel::kZoneEntry, -1, {}},
        {Panel::kMaintenanceEntry, 9, {"net-g-defip\r\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        ClickHeader(c.entry);
        EXPECT_EQ(panel.OpenEntry(), c.opened);
        EXPECT_EQ(Sent(), c.sent);
        // Pressing the open header again closes it and asks for nothing.
        if (c.opened < 0) continue;
        ClickHeader(c.entry);
        EXPECT_EQ(panel.OpenEntry(), -1);
        EXPECT_EQ(Sent(), Datagrams{});
    }
}

// Pages whose buttons act on the room's default address ask the newly shown
// room for it when the selection changes while they are open; a report's
// refresh of the same room, and the other pages, ask for nothing.
TEST_F(SettingsPanel, ANewRoomShownUnderAnOpenPageIsAskedWhatThePageNeeds) {
    testing::UdpPeer secondUnit{protocol::MakeIpv4(127, 0, 1, 2), CHost::kDevicePort};
    CHost second{window.Clock(), sink, nullptr};
    second.name = "second";
    second.ip = protocol::MakeIpv4(127, 0, 1, 2);
    ASSERT_TRUE(second.Connect());
    secondUnit.Drain(1000);
    const struct {
        int entry;
        Datagrams asked;
    } cases[] = {
        {Panel::kNetworkEntry, {"net-g-defip\r\n"}},
        {Panel::kMaintenanceEntry, {"net-g-defip\r\n"}},
        {Panel::kModeEntry, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        current = &room;
        panel.SetRoom(&room);
        Open(c.entry);
        Sent();
        current = &second;
        panel.SetRoom(&second);
        EXPECT_EQ(secondUnit.Drain(50), c.asked);
        panel.SetRoom(&second);  // a report of the same room
        EXPECT_EQ(secondUnit.Drain(50), Datagrams{});
        EXPECT_EQ(Sent(), Datagrams{});
        ClickHeader(c.entry);  // closes it
    }
    current = &room;
    panel.SetRoom(&room);
    second.Disconnect();
}

TEST_F(SettingsPanel, PressesBetweenHeadersAndPagesLandWhereTheyShow) {
    // Mode page open: its area starts at 160 and is 195 high.
    Open(Panel::kModeEntry);
    ASSERT_EQ(panel.EntryRect(Panel::kModeEntry), (Rect{0, 160, 236, 355}));

    const struct {
        int y;       // panel point, nothing scrolled
        int opened;  // open entry afterwards
    } cases[] = {
        {170, 3},  // inside the page, not header 4
        {354, 3},  // the page's last row
        {365, 4},  // header 4 now sits below the page
        {30, 0},   // a header above
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        Open(Panel::kModeEntry);
        Click({5, c.y});
        EXPECT_EQ(panel.OpenEntry(), c.opened);
    }
    // The band just below the last header opens nothing.
    ClickHeader(0);
    ASSERT_EQ(panel.OpenEntry(), -1);
    Click({100, 450});
    EXPECT_EQ(panel.OpenEntry(), -1);
}

TEST_F(SettingsPanel, OpeningAnEntryAboveTheViewScrollsItsHeaderBack) {
    // Version page open (55 high): header 1 follows at 95.
    Open(Panel::kVersionEntry);
    panel.OnWheel(-100);
    ASSERT_EQ(panel.ScrollOffset(), 100);
    // Header 1 shows at -5 ... 35.
    Click({100, 20});
    EXPECT_EQ(panel.OpenEntry(), Panel::kAudioEntry);
    EXPECT_EQ(panel.ScrollOffset(), 40);
    EXPECT_EQ(panel.PageAt(Panel::kAudioEntry)->Area().top, 40);
}

TEST_F(SettingsPanel, WheelScrollsTheColumnWithinItsRange) {
    const int maxScroll = kPanelRect.Height() - 52;
    const struct {
        int distance;
        int offset;
    } steps[] = {{12, 0},  {-12, 12}, {-1000, maxScroll}, {-12, maxScroll}, {24, maxScroll - 24},
                 {1000, 0}};
    for (const auto& s : steps) {
        panel.OnWheel(s.distance);
        EXPECT_EQ(panel.ScrollOffset(), s.offset) << s.distance;
    }
}

TEST_F(SettingsPanel, WheelOverAnOpenListScrollsTheList) {
    Open(Panel::kMeetingEntry);
    // The maximum field has eight items, five rows show.
    ClickPage({200, 55});
    ASSERT_TRUE(panel.DropList().IsVisible());
    panel.OnWheel(-12);
    EXPECT_EQ(panel.DropList().FirstVisible(), 1);
    EXPECT_EQ(panel.ScrollOffset(), 0);
    // A press beside the open list only closes it: no entry opens or
    // closes and no request leaves.
    Sent();
    for (const int header : {Panel::kMeetingEntry, Panel::kModeEntry}) {
        SCOPED_TRACE(header);
        if (!panel.DropList().IsVisible()) ClickPage({200, 55});
        ASSERT_TRUE(panel.DropList().IsVisible());
        ClickHeader(header);
        EXPECT_FALSE(panel.DropList().IsVisible());
        ASSERT_EQ(panel.OpenEntry(), Panel::kMeetingEntry);
        EXPECT_EQ(Sent(), Datagrams{});
    }
    // The next press acts again.
    ClickHeader(Panel::kMeetingEntry);
    EXPECT_EQ(panel.OpenEntry(), -1);
}

TEST_F(SettingsPanel, ASilentRoomsValuesAreMarkedOnTheOpenHeader) {
    // Orange pixels right of the header's own text, in the open entry's band.
    const auto markPixels = [this](int entry) {
        const QImage image = Render();
        const int top = entry * Panel::kHeaderHeightPx;
        int count = 0;
        for (int y = top; y < top + Panel::kHeaderHeightPx; ++y) {
            for (int x = 150; x < panel.ScrollBarRect().left; ++x) {
                const QRgb c = image.pixel(x, y);
                if (qRed(c) > 120 && qRed(c) > qGreen(c) + 40 && qRed(c) > qBlue(c) + 60) ++count;
            }
        }
        return count;
    };
    struct Case {
        const char* what;
        const char* version;
        bool synced;
        int entry;
        bool marked;
    };
    const Case cases[] = {
        {"never answered", "", false, Panel::kAudioEntry, true},
        {"answered, then silent", "V6.0", false, Panel::kAudioEntry, true},
        {"answering", "V6.0", true, Panel::kAudioEntry, false},
        {"silent, the version page", "V6.0", false, Panel::kVersionEntry, true},
        {"silent, a page without room values", "V6.0", false, Panel::kIdEntry, false},
    };
    int lastMarked = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        room.state.version = c.version;
        room.state.synced = c.synced;
        Open(c.entry);
        const int pixels = markPixels(c.entry);
        test::SaveTestPicture(Render(), std::string("settings_mark_") + std::to_string(c.entry) +
                                            (c.synced ? "_online" : "_silent") + c.version);
        EXPECT_EQ(pixels > 0, c.marked);
        // The two marks say different things.
        if (c.marked && c.entry == Panel::kAudioEntry) {
            EXPECT_NE(pixels, lastMarked);
            lastMarked = pixels;
        }
        ClickHeader(c.entry);
    }
}

TEST_F(SettingsPanel, ThumbDragScrollsAndTrackPressDoesNothing) {
    const Rect bar = panel.ScrollBarRect();
    const int x = bar.left + 5;
    const int h = kPanelRect.Height();

    // Track below the thumb.
    panel.OnLButtonDown(kMouseLeft, {x, 200});
    EXPECT_EQ(panel.PointerPage(), -1);
    EXPECT_EQ(window.CaptureOwner(), PanelHost::kNoOwner);

    panel.OnLButtonDown(kMouseLeft, {x, 20});
    EXPECT_EQ(panel.PointerPage(), Panel::kThumbDrag);
    EXPECT_EQ(window.CaptureOwner(), kSlot);
    EXPECT_TRUE(window.MouseCaptured());

    const struct {
        int y;       // pointer
        int offset;  // scroll afterwards
    } moves[] = {{50, 30}, {50, 30}, {10, 0}, {-40, 0}, {20, 20}, {h + 100, h - 52}, {h, h - 52}};
    for (const auto& m : moves) {
        panel.OnMouseMove(kMouseLeft, {x, m.y});
        EXPECT_EQ(panel.ScrollOffset(), m.offset) << m.y;
    }
    panel.OnLButtonUp(0, {x, h});
    EXPECT_EQ(panel.PointerPage(), -1);
    EXPECT_EQ(window.CaptureOwner(), PanelHost::kNoOwner);
    EXPECT_FALSE(window.MouseCaptured());
}

TEST_F(SettingsPanel, UnitEntryOpensFromTheMapWhateverWasOpen) {
    Open(Panel::kAudioEntry);
    panel.OpenUnitEntry();
    EXPECT_EQ(panel.OpenEntry(), Panel::kUnitEntry);
    EXPECT_EQ(panel.PointerPage(), -1);
    EXPECT_EQ(Sent(), Datagrams{});
}

TEST_F(SettingsPanel, WithoutARoomNothingIsSent) {
    current = nullptr;
    panel.SetRoom(nullptr);
    ClickHeader(Panel::kModeEntry);
    EXPECT_EQ(panel.OpenEntry(), Panel::kModeEntry);
    EXPECT_EQ(Sent(), Datagrams{});
}

TEST_F(SettingsPanel, RedrawWaitsWhileTheCameraOrUnitsWindowIsOpen) {
    const struct {
        int owner;
        bool redraws;
    } cases[] = {{PanelHost::kNoOwner, true}, {4, true}, {5, false}, {6, false}, {7, true}};
    for (const auto& c : cases) {
        window.SetCaptureOwner(c.owner);
        const std::size_t before = window.Redraws().size();
        panel.Redraw();
        EXPECT_EQ(window.Redraws().size() > before, c.redraws) << c.owner;
    }
}

TEST_F(SettingsPanel, PluggedPageTakesOverAnEntry) {
    struct Launcher : SettingsPage {
        int Draw(Canvas&, Point) override { return 35; }
        bool OnPress(unsigned, Point) override {
            ++presses;
            return true;
        }
        int presses = 0;
    } launcher;
    panel.SetPage(Panel::kZoneEntry, &launcher);
    ClickHeader(Panel::kZoneEntry);
    ASSERT_EQ(panel.OpenEntry(), Panel::kZoneEntry);
    ClickPage({100, 10});
    EXPECT_EQ(launcher.presses, 1);
    // With a room the launcher's window covers everything.
    EXPECT_GT(window.Invalidations(), 0);
}

// A page plugged into any entry, whose answers the test sets.
struct ScriptedPage : SettingsPage {
    int Draw(Canvas&, Point) override { return 35; }
    std::string OpenRequest() const override { return request; }
    bool ShowsRoomValues() const override { return showsValues; }
    bool TakesKeys() const override { return takesKeys; }
    PressResult Press(unsigned, Point) override { return answer; }
    bool OnRelease(unsigned, Point) override { return true; }
    void OnChar(unsigned code) override { keys += static_cast<char>(code); }
    void BindRoom(CHost* room) override { bound.push_back(room); }

    std::string request;
    bool showsValues = false;
    bool takesKeys = false;
    PressResult answer = PressResult::Ignored;
    std::string keys;
    std::vector<CHost*> bound;
};

TEST_F(SettingsPanel, ThePanelActsOnThePagesAnswerToAPress) {
    const struct {
        const char* name;
        PressResult answer;
        bool withRoom;
        bool heldBefore;  // the page held the pointer before this press
        int pointerPage;  // afterwards
        int owner;        // capture owner afterwards
        bool redraws;
        bool invalidates;  // the whole window repaints
    } cases[] = {
        {"ignored", PressResult::Ignored, true, false, -1, PanelHost::kNoOwner, false, false},
        {"handled", PressResult::Handled, true, false, -1, PanelHost::kNoOwner, true, false},
        {"holds", PressResult::HoldsPointer, true, false, Panel::kZoneEntry, kSlot, true, false},
        {"releases", PressResult::ReleasesPointer, true, true, -1, PanelHost::kNoOwner, true,
         false},
        {"window", PressResult::OpensWindow, true, false, -1, PanelHost::kNoOwner, true, true},
        // Nothing opened: the page keeps the presses, without a grab.
        {"no window", PressResult::OpensWindow, false, false, Panel::kZoneEntry,
         PanelHost::kNoOwner, true, false},
    };
    ScriptedPage page;
    panel.SetPage(Panel::kZoneEntry, &page);
    const Point inPage{100, (Panel::kZoneEntry + 1) * Panel::kHeaderHeightPx + 10};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        current = c.withRoom ? &room : nullptr;
        Open(Panel::kZoneEntry);
        if (c.heldBefore) {
            page.answer = PressResult::HoldsPointer;
            panel.OnLButtonDown(kMouseLeft, inPage);
            ASSERT_EQ(window.CaptureOwner(), kSlot);
        }
        page.answer = c.answer;
        const std::size_t redraws = window.Redraws().size();
        const int invalidations = window.Invalidations();
        panel.OnLButtonDown(kMouseLeft, inPage);
        EXPECT_EQ(panel.PointerPage(), c.pointerPage);
        EXPECT_EQ(window.CaptureOwner(), c.owner);
        EXPECT_EQ(window.MouseCaptured(), c.owner == kSlot);
        EXPECT_EQ(window.Redraws().size() > redraws, c.redraws);
        EXPECT_EQ(window.Invalidations() > invalidations, c.invalidates);
        EXPECT_EQ(panel.OpenEntry(), Panel::kZoneEntry);
        // The page is done with the pointer on the release, whoever held it.
        panel.OnLButtonUp(0, inPage);
        EXPECT_EQ(panel.PointerPage(), -1);
    }
}

TEST_F(SettingsPanel, APluggedPageBringsItsRequestBindingAndKeys) {
    ScriptedPage page;
    page.request = cmd::GetMicMax();
    page.showsValues = true;
    page.takesKeys = true;
    page.answer = PressResult::HoldsPointer;
    panel.SetPage(Panel::kCameraEntry, &page);
    panel.SetRoom(&room);
    EXPECT_EQ(page.bound, std::vector<CHost*>{&room});

    ClickHeader(Panel::kCameraEntry);
    EXPECT_EQ(Sent(), Datagrams{"sys-g-micmax\r\n"});
    EXPECT_EQ(page.bound, (std::vector<CHost*>{&room, &room}));

    // Keys reach the page only while it holds the pointer.
    Type("1");
    panel.OnLButtonDown(kMouseLeft, PanelPoint({100, 10}));
    Type("23");
    EXPECT_EQ(page.keys, "23");
    // A page that takes no keys gets none, held or not.
    page.takesKeys = false;
    Type("4");
    EXPECT_EQ(page.keys, "23");
}

}  // namespace
}  // namespace varna::test
