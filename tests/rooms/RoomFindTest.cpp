// Finding a room by typing, and moving the selection with the keys: the
// matching rule on its own, then the room list off-screen with simulated
// central units (loopback, in the test's own network namespace).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "OffscreenPanelHost.h"
#include "ScriptedDialogHost.h"
#include "link/CHost.h"
#include "link/RecordingSink.h"
#include "platform/Canvas.h"
#include "platform/Gbk.h"
#include "protocol/Ipv4.h"
#include "rooms/CRoomList.h"
#include "rooms/RoomFind.h"
#include "rooms/RoomSelectionTarget.h"
#include "sim/Simulator.h"
#include "skin/SkinSet.h"
#include "state/ViewsRecorder.h"

namespace varna {
namespace {

using protocol::MakeIpv4;
using Nav = CRoomList::NavKey;

TEST(RoomFind, NameOrAddressHoldsTheText) {
    const auto g = [](const char* utf8) { return gbk::FromUtf8(utf8); };
    struct Case {
        std::string name;  // GBK
        const char* address;
        std::string text;  // GBK
        bool matches;
    };
    const Case cases[] = {
        {g("一号会议室"), "10.0.0.5", g("会议"), true},
        {g("一号会议室"), "10.0.0.5", g("二号"), false},
        {"Board Room", "10.0.0.5", "board", true},  // Latin letters ignore case
        {"board room", "10.0.0.5", "ROOM", true},
        {"Hall", "192.168.1.20", "168.1.2", true},  // the address counts
        {"Hall", "192.168.1.20", "1.21", false},
        {"Hall", "10.0.0.5", "", true},
        // "碍瑕" is B0 AD E8 A6: the trail byte of one and the lead byte of
        // the next are no character of the name.
        {g("碍瑕"), "10.0.0.5", "\xAD\xE8", false},
        // "乨" is 81 64: its trail byte is no "d", in either case.
        {g("乨"), "10.0.0.5", "d", false},
        {g("乨"), "10.0.0.5", "D", false},
        {g("会乨d"), "10.0.0.5", "D", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RoomMatchesFind(c.name, c.address, c.text), c.matches)
            << gbk::ToUtf8(c.name) << " / " << c.address << " / " << gbk::ToUtf8(c.text);
    }
}

struct SelectionRecorder : RoomSelectionTarget {
    void ShowRoom(CHost* host) override { current = host; }
    CHost* MapRoom() const override { return current; }
    CHost* current = nullptr;
};

// 13 rows of 40 pixels: the header and 12 rooms (11 while finding).
const Rect kListRect{7, 90, 263, 90 + 13 * 40 + 15};

class RoomFindList : public ::testing::Test {
  protected:
    void SetUp() override {
        test::EnsureQtApp();
        skin.Load();
        list.SetDialogHost(&dialogs);
        list.SetSelectionTarget(&selection);
        list.Initialise(host, 0, skin);
        list.Layout(kListRect);
        sim::SimOptions options;
        options.rooms = 3;
        options.mics = 1;
        sim = std::make_unique<sim::Simulator>(reactor, options);
        std::string error;
        ASSERT_TRUE(sim->Start(error)) << error;
        list.AddRoom(gbk::FromUtf8("一号会议室"), MakeIpv4(127, 0, 0, 2), 0);
        list.AddRoom(gbk::FromUtf8("二号会议室"), MakeIpv4(127, 0, 0, 3), 0);
        list.AddRoom("Board Room", MakeIpv4(127, 0, 0, 4), 0);
        for (int i = 1; i <= 20; ++i) {
            list.AddRoom("Quiet " + std::to_string(i), MakeIpv4(127, 0, 1, i), 0);
        }
        ASSERT_TRUE(reactor.PollUntil([&] {
            return list.HostAt(0).Synced() && list.HostAt(1).Synced() && list.HostAt(2).Synced();
        }));
    }
    void TearDown() override { sim->Stop(); }

    void Type(const std::string& utf8) {
        for (unsigned char c : gbk::FromUtf8(utf8)) list.OnChar(c);
    }
    std::vector<std::string> Shown() const {
        std::vector<std::string> addresses;
        for (int k = 0; k < list.ShownCount(); ++k)
            addresses.push_back(list.AddressAt(list.ShownRow(k)));
        return addresses;
    }
    int Heard(const char* address, const std::string& line) {
        protocol::Ipv4 ip = 0;
        protocol::ParseIpv4(address, ip);
        const sim::SimUnit* unit = sim->FindUnit(protocol::NetworkToHost(ip));
        return static_cast<int>(std::count(unit->Received().begin(), unit->Received().end(), line));
    }

    test::OffscreenPanelHost host{{800, 700}};
    ManualReactor& reactor = host.Clock();
    testing::RecordingSink messages;
    testing::ViewsRecorder views;
    test::ScriptedDialogHost dialogs;
    SelectionRecorder selection;
    SkinSet skin;
    std::unique_ptr<sim::Simulator> sim;
    CRoomList list{reactor, messages, views};
};

TEST_F(RoomFindList, TypingFiltersEnterSelectsTheFirstMatchEscShowsAllAgain) {
    const std::string micValid = "sys-g-micvalid\r\n";
    Type("会议");
    EXPECT_TRUE(list.Finding());
    EXPECT_EQ(Shown(), (std::vector<std::string>{"127.0.0.2", "127.0.0.3"}));
    list.OnChar(8);  // one character back, whole
    EXPECT_EQ(list.FindText(), gbk::FromUtf8("会"));
    list.OnChar(8);
    Type("二号");
    EXPECT_EQ(Shown(), std::vector<std::string>{"127.0.0.3"});
    const int before = Heard("127.0.0.3", micValid);
    list.OnChar(9);  // Enter
    EXPECT_EQ(selection.current, &list.HostAt(1));
    ASSERT_TRUE(reactor.PollUntil([&] { return Heard("127.0.0.3", micValid) == before + 1; }));
    test::SaveTestPicture(
        [&] {
            QImage image(300, 700, QImage::Format_ARGB32_Premultiplied);
            image.fill(qRgb(40, 40, 40));
            Canvas canvas(image);
            list.Draw(canvas, Point{0, 0});
            return image;
        }(),
        "room_list_find");

    // Esc: every room again, the selection kept.
    EXPECT_TRUE(list.CloseFind());
    EXPECT_FALSE(list.Finding());
    EXPECT_EQ(list.ShownCount(), list.RoomCount());
    EXPECT_EQ(list.SelectedRow(), 1);
    EXPECT_FALSE(list.CloseFind());

    // No match: nothing shown, Enter selects nothing; emptying the field closes it.
    Type("zz");
    EXPECT_EQ(list.ShownCount(), 0);
    list.OnChar(9);
    EXPECT_EQ(list.SelectedRow(), 1);
    list.OnChar(8);
    EXPECT_TRUE(list.Finding());
    list.OnChar(8);
    EXPECT_FALSE(list.Finding());
    EXPECT_EQ(list.ShownCount(), list.RoomCount());

    // The address counts, and a half-typed Chinese character changes nothing yet.
    Type("127.0.0.4");
    EXPECT_EQ(Shown(), std::vector<std::string>{"127.0.0.4"});
    list.CloseFind();
    Type("一");
    list.OnChar(8);
    list.OnChar(gbk::FromUtf8("一")[0] & 0xFF);
    EXPECT_EQ(list.ShownCount(), list.RoomCount());
}

TEST_F(RoomFindList, KeysMoveTheSelectionInListOrderAndStopAtTheEnds) {
    // 23 rooms, 12 visible rows.
    ASSERT_EQ(list.RoomCount(), 23);
    list.OnNavKey(Nav::Down);  // nothing selected: the first row
    EXPECT_EQ(list.SelectedRow(), 0);
    list.OnNavKey(Nav::Up);  // the first row stays, and is not asked again
    EXPECT_EQ(list.SelectedRow(), 0);
    list.OnNavKey(Nav::PageDown);
    EXPECT_EQ(list.SelectedRow(), 12);
    EXPECT_EQ(list.FirstVisibleRow(), 1);  // scrolled so the selection is in view
    list.OnNavKey(Nav::End);
    EXPECT_EQ(list.SelectedRow(), 22);
    EXPECT_EQ(list.FirstVisibleRow(), 11);
    list.OnNavKey(Nav::Down);
    EXPECT_EQ(list.SelectedRow(), 22);
    list.OnNavKey(Nav::PageUp);
    EXPECT_EQ(list.SelectedRow(), 10);
    list.OnNavKey(Nav::Home);
    EXPECT_EQ(list.SelectedRow(), 0);
    EXPECT_EQ(list.FirstVisibleRow(), 0);
    EXPECT_EQ(selection.current, &list.HostAt(0));

    // While finding, the keys walk the rooms shown.
    Type("quiet 1");  // Quiet 1 and Quiet 10 to 19
    ASSERT_EQ(list.ShownCount(), 11);
    list.OnNavKey(Nav::Down);
    EXPECT_EQ(list.AddressAt(list.SelectedRow()), list.AddressAt(list.ShownRow(0)));
    list.OnNavKey(Nav::End);
    EXPECT_EQ(list.SelectedRow(), list.ShownRow(10));
}

}  // namespace
}  // namespace varna
