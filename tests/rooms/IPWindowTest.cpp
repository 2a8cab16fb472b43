// The add-device window with its LAN search against simulated central units.
// Runs inside a private network namespace: the search is multicast.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "OffscreenPanelHost.h"
#include "link/RecordingSink.h"
#include "platform/Gbk.h"
#include "platform/ManualReactor.h"
#include "protocol/Ipv4.h"
#include "rooms/CIPWindow.h"
#include "sim/Simulator.h"
#include "skin/SkinSet.h"

namespace varna {
namespace {

using protocol::MakeIpv4;

// Host-order address for the simulator's options.
std::uint32_t HostOrder(int a, int b, int c, int d) {
    return protocol::NetworkToHost(MakeIpv4(a, b, c, d));
}

// Key presses as the keyboard would deliver them to a field.
void Type(QLineEdit& field, const std::string& text) {
    // Going through key events lets the field itself decide which characters get in. sendEvent
    // returns after delivery, so the text can be checked right away. Each byte becomes one
    // character, so only ASCII text can be typed this way.
    for (char ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(ch)));
        QApplication::sendEvent(&field, &press);
    }
}

// Builds a complete answer. TakeAnswer also needs the sender's address, which must match ip or the
// answer is dropped.
std::string Answer(const std::string& ip, const std::string& mac) {
    return "net-r-ip-" + ip + "\r\nnet-r-mac-" + mac + "\r\n";
}

// Gives each test its own reactor with a virtual clock, so ageing and searching need no real
// waiting. The window uses the reactor, skin and messages declared before it; as the last member
// it is also destroyed first.
class IPWindowTest : public ::testing::Test {
  protected:
    // The Qt application has to exist before the skin is loaded and widgets are made.
    void SetUp() override {
        test::EnsureQtApp();
        skin.Load();
    }
    // The window goes while its reactor and the simulator are still there. Tests that feed answers
    // by hand have no simulator, hence the null check.
    void TearDown() override {
        window.reset();
        if (sim) sim->Stop();
    }
    void StartSimulator(int rooms) {
        sim::SimOptions options;
        options.firstIp = HostOrder(127, 0, 2, 2);
        options.rooms = rooms;
        options.mics = 1;
        options.multicast = true;
        sim = std::make_unique<sim::Simulator>(reactor, options);
        std::string error;
        ASSERT_TRUE(sim->Start(error)) << error;
    }
    // Calling this again replaces the window. The new one is built before the old one is
    // destroyed, so both exist for a moment on the same reactor.
    void OpenWindow() {
        window = std::make_unique<CIPWindow>(nullptr, skin, reactor, messages,
                                             [this](protocol::Ipv4 address) {
                                                 // The list is read when the window asks, not when it
                                                 // opens, so a test may fill listedRooms afterwards.
                                                 for (protocol::Ipv4 listed : listedRooms) {
                                                     if (listed == address) return true;
                                                 }
                                                 return false;
                                             });
    }
    std::vector<std::string> FoundAddresses() const {
        std::vector<std::string> addresses;
        for (const auto& entry : window->Found()) addresses.push_back(entry.address);
        return addresses;
    }
    // Moves the virtual clock in 100 ms steps, letting datagrams through.
    void Run(int ms) {
        // Small steps matter: with one big jump, entries would age out before the units' answers
        // were read. A time that is not a multiple of 100 is rounded up.
        for (int t = 0; t < ms; t += 100) {
            reactor.Poll(5);
            reactor.Advance(100);
            reactor.Poll(5);
        }
    }
    // The middle of shown row k. The header takes the first 25 pixels, so row 0 is centred at 210
    // + 25 + 12 = 247. Rows count from the scroll position, not from the start of the list.
    Point RowPoint(int k) const {
        const Rect& list = window->ListRect();
        return {list.left + 60, list.top + 25 * (k + 1) + 12};
    }

    ManualReactor reactor;
    testing::RecordingSink messages;
    SkinSet skin;
    std::unique_ptr<sim::Simulator> sim;
    std::vector<protocol::Ipv4> listedRooms;
    std::unique_ptr<CIPWindow> window;
};

// Searching is true at once, but the request reaches the unit only when the reactor is polled.
TEST_F(IPWindowTest, OpensWithDefaultsAndSearchesAtOnce) {
    StartSimulator(1);
    OpenWindow();
    EXPECT_EQ(window->width(), 450);
    EXPECT_EQ(window->height(), 380);
    EXPECT_EQ(window->CancelRect(), (Rect{25, 155, 125, 185}));
    EXPECT_EQ(window->OkRect(), (Rect{325, 155, 425, 185}));
    EXPECT_EQ(window->ListRect(), (Rect{25, 210, 425, 360}));
    EXPECT_EQ(window->NameField().text(), QString());
    EXPECT_EQ(window->AddressField().text(), QStringLiteral("169.254.19.253"));
    EXPECT_EQ(window->Prompt(), gbk::FromUtf8("请输入设备名称及IP地址"));
    EXPECT_TRUE(window->Searching());
    const auto& heard = sim->Unit(0).Received();
    ASSERT_TRUE(reactor.PollUntil([&] { return !heard.empty(); }));
    EXPECT_EQ(heard.back(), "net-g-lan\r\n");
}

// Three units run and two may be listed: the forged answer must be missing from the list, not
// shown under either address.
TEST_F(IPWindowTest, FoundUnitsAreListedButForgedAnswersAreNot) {
    StartSimulator(3);
    // The middle unit answers from another address than the one it names.
    sim->Unit(1).Faults().wrongSource = HostOrder(127, 0, 2, 9);
    OpenWindow();
    // Waits for at least two entries, then polls once more so that a late forged answer has time
    // to arrive and fail the comparison.
    ASSERT_TRUE(reactor.PollUntil([&] { return window->Found().size() >= 2; }));
    reactor.Poll(50);
    EXPECT_EQ(FoundAddresses(), (std::vector<std::string>{"127.0.2.2", "127.0.2.4"}));
    EXPECT_EQ(window->Found()[0].mac, sim->Unit(0).Model().mac);
    // The second entry belongs to unit 2, because unit 1 is the one left out.
    EXPECT_EQ(window->Found()[1].mac, sim->Unit(2).Model().mac);
    EXPECT_FALSE(window->Found()[0].mac.empty());
}

TEST_F(IPWindowTest, SilentUnitLeavesAboutFiveSecondsAfterItsLastAnswer) {
    StartSimulator(3);
    OpenWindow();
    ASSERT_TRUE(reactor.PollUntil([&] { return window->Found().size() == 3; }));
    // Silenced only after it was listed, so the test measures ageing and not a missing first
    // answer.
    sim->Unit(1).Faults().silent = true;

    // The clock has not been advanced before this, so the last answer counts from about 0. At 5000
    // ms the entry is still listed, and the next 100 ms step removes it.
    Run(5000);
    EXPECT_EQ(window->Found().size(), 3u);
    Run(100);
    EXPECT_EQ(FoundAddresses(), (std::vector<std::string>{"127.0.2.2", "127.0.2.4"}));
    // The others answer every search (every 3 s) and stay.
    Run(10000);
    EXPECT_EQ(FoundAddresses(), (std::vector<std::string>{"127.0.2.2", "127.0.2.4"}));
    // 15100 ms at one search every 3 s makes five searches after the one at opening, so five in
    // all leaves room for one lost.
    EXPECT_GE(std::count(sim->Unit(0).Received().begin(), sim->Unit(0).Received().end(),
                         std::string("net-g-lan\r\n")),
              5);
}

// Typing, pressing OK and returning to the field are repeated on one window. The accepted address
// must stay the last row, since OK then ends the window and the checks after the loop look at its
// final state.
TEST_F(IPWindowTest, OkChecksTheAddressAndStoresItCanonically) {
    OpenWindow();
    listedRooms = {MakeIpv4(127, 0, 0, 5)};
    const std::string invalid = gbk::FromUtf8("IP地址不合法，请重新输入!");
    const std::string duplicate = gbk::FromUtf8("IP地址重复，请重新输入!");
    struct Case {
        std::string typed;
        std::string inField;  // letters never get in
        std::string prompt;   // empty: OK ends the window
    };
    const Case cases[] = {
        {"", "", invalid},
        {"192.168.1.256", "192.168.1.256", invalid},
        {"1.2.3", "1.2.3", invalid},
        {"1..2.3", "1..2.3", invalid},
        {"12a7.0.x0.5", "127.0.0.5", duplicate},
        {"192.168.001.010", "192.168.001.010", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        window->AddressField().clear();
        Type(window->AddressField(), c.typed);
        EXPECT_EQ(window->AddressField().text().toStdString(), c.inField);
        window->Ok();
        if (!c.prompt.empty()) {
            EXPECT_EQ(window->Prompt(), c.prompt);
            EXPECT_EQ(window->Outcome(), DialogResult::Invalid);
            // Back in the address field, the prompt asks again.
            QFocusEvent focus(QEvent::FocusIn);
            // A refused OK leaves its message in the prompt until the address field gets the focus
            // again.
            QApplication::sendEvent(&window->AddressField(), &focus);
            EXPECT_EQ(window->Prompt(), gbk::FromUtf8("请输入设备名称及IP地址"));
        }
    }
    EXPECT_EQ(window->Outcome(), DialogResult::Ok);
    EXPECT_EQ(window->AddressValue(), "192.168.1.10");
    EXPECT_EQ(window->AddressField().text(), QStringLiteral("192.168.1.10"));
    EXPECT_FALSE(window->Searching());
    // Both timers have to end with the search; a running one would keep ageing the list or sending
    // requests after OK.
    EXPECT_FALSE(reactor.IsTimerRunning(window.get(), CIPWindow::kAgeTimer));
    EXPECT_FALSE(reactor.IsTimerRunning(window.get(), CIPWindow::kSearchTimer));
}

// A duplicate names the room that holds the address, under the address
// field; any other refusal or a new try clears it. Found devices that are
// rooms already are marked in the list.
TEST_F(IPWindowTest, DuplicateNamesItsRoomAndListedDevicesAreMarked) {
    StartSimulator(2);
    listedRooms = {MakeIpv4(127, 0, 2, 3)};
    OpenWindow();
    window->SetRoomNames([](protocol::Ipv4 address) {
        return address == MakeIpv4(127, 0, 2, 3) ? gbk::FromUtf8("东侧大厅") : std::string();
    });
    ASSERT_TRUE(reactor.PollUntil([&] { return window->Found().size() >= 2; }));
    ASSERT_EQ(FoundAddresses(), (std::vector<std::string>{"127.0.2.2", "127.0.2.3"}));
    EXPECT_FALSE(window->FoundIsListed(window->Found()[0]));
    EXPECT_TRUE(window->FoundIsListed(window->Found()[1]));
    const QImage before = window->Compose();

    window->AddressField().clear();
    Type(window->AddressField(), "127.0.2.3");
    window->Ok();
    EXPECT_EQ(window->Prompt(), gbk::FromUtf8("IP地址重复，请重新输入!"));
    EXPECT_EQ(window->DuplicateLine(), gbk::FromUtf8("已用于房间：东侧大厅"));
    const QImage after = window->Compose();
    test::SaveTestPicture(after, "ip-window-duplicate");
    // The line sits between the address box and the buttons.
    int first = -1, last = -1;
    for (int y = window->AddressField().geometry().bottom() + 6; y < window->OkRect().top; ++y) {
        for (int x = 0; x < after.width(); ++x) {
            if (after.pixel(x, y) == before.pixel(x, y)) continue;
            if (first < 0) first = y;
            last = y;
        }
    }
    EXPECT_GT(first, 0);
    EXPECT_LT(last, window->OkRect().top);

    window->AddressField().clear();
    Type(window->AddressField(), "1.2.3");
    window->Ok();
    EXPECT_TRUE(window->DuplicateLine().empty());
}

// One ASCII letter is one byte, so 20 of the 25 typed letters remain.
TEST_F(IPWindowTest, NameFieldTakesTwentyBytes) {
    OpenWindow();
    Type(window->NameField(), std::string(25, 'n'));
    EXPECT_EQ(window->NameField().text().size(), 20);
}

// The press picks the button and the release carries it out, even far outside the button. A
// release without such a press does nothing.
TEST_F(IPWindowTest, ButtonsActOnReleaseWherever) {
    struct Case {
        bool ok;
        DialogResult outcome;
    };
    // Each button ends its window, so every row needs a new one.
    for (const Case& c : {Case{true, DialogResult::Ok}, Case{false, DialogResult::Cancel}}) {
        OpenWindow();
        const Rect r = c.ok ? window->OkRect() : window->CancelRect();
        window->PressAt({r.left + 10, r.top + 10});
        EXPECT_EQ(window->Outcome(), DialogResult::Invalid);
        // This point is below both buttons, which end at y 185.
        window->ReleaseAt({5, 370});
        EXPECT_EQ(window->Outcome(), c.outcome);
        EXPECT_FALSE(window->Searching());
    }
    // On the edge of a button nothing is pressed.
    OpenWindow();
    // x 325 is the button's left edge and does not count as inside, so the later release within
    // the button has nothing to carry out.
    window->PressAt({window->OkRect().left, window->OkRect().top + 10});
    window->ReleaseAt({window->OkRect().left + 10, window->OkRect().top + 10});
    EXPECT_EQ(window->Outcome(), DialogResult::Invalid);
}

TEST_F(IPWindowTest, ListScrollsSelectsAndAges) {
    OpenWindow();
    // Seven answers told apart by their source; keys sort as text.
    for (int i = 1; i <= 7; ++i) {
        const std::string ip = "127.0.3." + std::to_string(i);
        // Answers are handed over directly, so neither a simulator nor the network takes part and
        // the order is fixed.
        window->TakeAnswer(Answer(ip, "mac" + std::to_string(i)), MakeIpv4(127, 0, 3, i));
    }
    // 127.0.3.6 is 100860031 and sorts before 127.0.3.1, 16973951.
    EXPECT_EQ(FoundAddresses(),
              (std::vector<std::string>{"127.0.3.6", "127.0.3.7", "127.0.3.1", "127.0.3.2",
                                        "127.0.3.3", "127.0.3.4", "127.0.3.5"}));
    EXPECT_EQ(CIPWindow::SearchKey(MakeIpv4(192, 168, 1, 10)), "167880896");
    EXPECT_EQ(CIPWindow::SearchKey(MakeIpv4(192, 168, 1, 200)), "-939415360");

    // Wheel: two steps down show entries 2..6, a third changes nothing.
    struct Step {
        int distance;
        int position;
    };
    // Seven entries with five shown leave 7 - 5 = 2 as the last position. A distance of 0 scrolls
    // down like a negative one, so the final step goes from 1 to 2.
    for (const Step s : {Step{-120, 1}, Step{-120, 2}, Step{-120, 2}, Step{120, 1}, Step{0, 2}}) {
        window->Wheel(s.distance);
        EXPECT_EQ(window->ScrollPosition(), s.position) << s.distance;
    }

    // A press on the first shown row selects entry 2; on the header nothing.
    window->PressAt(RowPoint(0));
    // Scroll position 2 plus row 0 gives entry 2, counted from 0.
    EXPECT_EQ(window->Selected(), 2);
    // An entry sorted before it moves the selection down with its entry.
    window->TakeAnswer(Answer("127.0.0.200", "mac0"), MakeIpv4(127, 0, 0, 200));
    // Its last part, 200, makes the key negative, and '-' sorts before the digits, so the new
    // entry lands in front of all others.
    EXPECT_EQ(window->Found()[0].address, "127.0.0.200");
    EXPECT_EQ(window->Selected(), 3);
    // Five pixels below the list top is still within the header.
    window->PressAt({window->ListRect().left + 60, window->ListRect().top + 5});
    EXPECT_EQ(window->Selected(), -1);

    // Double-click takes the address and keeps a name typed meanwhile.
    Type(window->NameField(), "Hall");
    window->DoubleClickAt(RowPoint(1));
    // The scroll position is still 2, so row 1 is entry 3.
    EXPECT_EQ(window->Selected(), 3);
    EXPECT_EQ(window->AddressField().text().toStdString(), window->Found()[3].address);
    EXPECT_EQ(window->NameField().text(), QStringLiteral("Hall"));

    // An incomplete answer only refreshes a known entry; the rest age out
    // and the selection goes with its entry.
    reactor.Advance(4000);
    window->TakeAnswer("net-r-ip-127.0.3.4\r\n", MakeIpv4(127, 0, 3, 4));
    window->TakeAnswer("net-r-ip-127.0.3.9\r\n", MakeIpv4(127, 0, 3, 9));
    reactor.Advance(1100);
    ASSERT_EQ(window->Found().size(), 1u);
    EXPECT_EQ(window->Found()[0].address, "127.0.3.4");
    // The refreshing answer had no MAC, and the one known before is kept.
    EXPECT_EQ(window->Found()[0].mac, "mac4");
    EXPECT_EQ(window->Selected(), -1);
    // One entry fits without scrolling, so the position falls back to 0.
    EXPECT_EQ(window->ScrollPosition(), 0);
}

TEST_F(IPWindowTest, FoundListIsBounded) {
    OpenWindow();
    // Twenty answers more than the list may hold, each from its own source. Dividing by 256
    // carries into the third part, so no address repeats.
    for (int i = 0; i < CIPWindow::kMaxFound + 20; ++i) {
        const protocol::Ipv4 source = MakeIpv4(127, 1, i / 256, i % 256);
        window->TakeAnswer(Answer(protocol::FormatIpv4(source), "m"), source);
    }
    // Answers beyond the limit are dropped without an error.
    EXPECT_EQ(window->Found().size(), static_cast<std::size_t>(CIPWindow::kMaxFound));
    // Room again once the flood has aged out.
    reactor.Advance(5100);
    window->TakeAnswer(Answer("127.0.3.1", "m"), MakeIpv4(127, 0, 3, 1));
    EXPECT_EQ(window->Found().size(), 1u);
}

TEST_F(IPWindowTest, ThumbDragScrollsAndRenders) {
    OpenWindow();
    for (int i = 1; i <= 10; ++i) {
        const std::string ip = "127.0.3." + std::to_string(i);
        window->TakeAnswer(Answer(ip, "00-1A-2B-3C-4D-" + std::to_string(10 + i)),
                           MakeIpv4(127, 0, 3, i));
    }
    // 10 entries: thumb 57 high at the track top (240); 115 / 10 px per entry.
    Rect thumb = window->ThumbRect();
    EXPECT_EQ(thumb.top, 240);
    EXPECT_EQ(thumb.Height(), 57);
    // Gripped 20 pixels below the thumb's top, so the drag has to work from the distance moved and
    // not from the pointer's own height.
    const Point grip{thumb.left + 5, thumb.top + 20};
    window->PressAt(grip);
    window->MoveTo({grip.x, grip.y + 35});  // 10 * 35 / 115 = 3
    EXPECT_EQ(window->ScrollPosition(), 3);
    window->MoveTo({grip.x, grip.y + 200});  // painting limits it to 10 - 5
    // 10 * 200 / 115 would be 17 rows, far past the end. The next move counts from this limited
    // position.
    EXPECT_EQ(window->ScrollPosition(), 5);
    window->MoveTo({grip.x, grip.y + 165});  // 35 up: 3 rows back
    // Moves are measured from the previous pointer position, not from the grip: 165 is 35 less
    // than 200, so 5 - 3 = 2.
    EXPECT_EQ(window->ScrollPosition(), 2);
    // Ends the drag; as no button was pressed, the window stays open.
    window->ReleaseAt({grip.x, 0});
    EXPECT_EQ(window->Outcome(), DialogResult::Invalid);
    // The thumb follows the rows and not the pointer: 2 * 115 / 10 = 23 puts its top at 263.
    EXPECT_EQ(window->ThumbRect().top, 240 + 2 * 115 / 10);

    window->PressAt(RowPoint(1));
    Type(window->NameField(), "Hall");
    window->Ok();
    const QImage image = window->Compose();
    test::SaveTestPicture(image, "add_device_window");
    EXPECT_EQ(image.size(), QSize(450, 380));
}

// Any host on the LAN may answer with any text: a long MAC stays in the MAC
// column, off the scroll bar, and a short one stays centred in it.
TEST_F(IPWindowTest, FoundTextsStayInsideTheirColumns) {
    // MAC column (215, 210, 425, 360); its scroll track starts at x 410.
    constexpr int kMacLeft = 215;
    // The columns are fixed here as numbers, so the test notices when the window's layout moves.
    constexpr int kTrackLeft = 410;
    struct Case {
        const char* what;
        std::string mac;
        bool centred;
    };
    const Case cases[] = {
        {"1200-byte MAC", std::string(1200, 'F'), false},
        {"MAC a little wider than the column", "00-1A-2B-3C-4D-5E-6F-70-81-92-A3-B4-C5", false},
        {"plain MAC", "00-1A-2B-3C-4D-5E", true},
    };
    // Every picture comes from a new window with the same address, so two pictures differ only in
    // what the MAC text draws.
    const auto render = [&](const std::string& mac) {
        OpenWindow();
        window->TakeAnswer(Answer("127.0.3.1", mac), MakeIpv4(127, 0, 3, 1));
        return window->Compose();
    };
    const QImage empty = render("");  // an empty MAC: the row shows its address only
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage shown = render(c.mac);
        // render leaves its window open, so this checks the one just drawn. A long MAC must still
        // be listed, or the picture would prove nothing.
        ASSERT_EQ(window->Found().size(), 1u);
        test::SaveTestPicture(shown, "add_device_found-" + std::to_string(++n));
        // First row: centre 37 below the list top (210).
        int first = -1, last = -1;
        // Covers the 25 pixels of the first row, just under the header.
        for (int y = 235; y < 260; ++y) {
            // The scan runs on to the right edge of the picture, past the column, so that text
            // drawn over the scroll bar is found as well.
            for (int x = kMacLeft; x < shown.width(); ++x) {
                if (shown.pixel(x, y) == empty.pixel(x, y)) continue;
                if (first < 0 || x < first) first = x;
                last = std::max(last, x);
            }
        }
        // No changed pixel at all would mean the MAC was not drawn.
        ASSERT_GE(first, 0);
        // The scan starts at the column's left edge, so text spilling in from further left would
        // show as first equal to kMacLeft.
        EXPECT_GT(first, kMacLeft);
        EXPECT_LT(last, kTrackLeft);
        if (c.centred) {
            const int columnCentre = (kMacLeft + 425) / 2;
            // The centre is (215 + 425) / 2 = 320, taken over the full column with the scroll
            // track. Three pixels of slack allow for the blank margins of the letters.
            EXPECT_NEAR((first + last) / 2, columnCentre, 3);
        }
    }
}

}  // namespace
}  // namespace varna
