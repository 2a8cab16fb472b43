// The network page: field checks, the three- and four-line datagrams, the
// room list re-keyed and the link reopened at the new address, Restore behind
// the password. Real UDP peers play the central units on loopback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GuardedPageFixture.h"
#include "settings/CNetworkPage.h"
#include "sim/Simulator.h"

namespace varna {
namespace {

using protocol::MakeIpv4;
using Field = CNetworkPage::Field;
using Lines = std::vector<std::string>;

const protocol::Ipv4 kOld = MakeIpv4(127, 0, 0, 2);
const protocol::Ipv4 kNew = MakeIpv4(127, 0, 0, 99);
const protocol::Ipv4 kOther = MakeIpv4(127, 0, 0, 9);
const std::string kAck = "sys-g-ack\r\n";
const std::string kStopReports = "sys-s-reqsync-0\r\n";
constexpr Point kModifyButton{40, 160};
constexpr Point kRestoreButton{150, 160};

class NetworkPageTest : public test::GuardedPageTest {
  protected:
    void SetUp() override {
        GuardedPageTest::SetUp();
        Install(page);
        page.SetRoomOperations(&rooms);
        room = &AddRoom("hall", kOld);
        AddRoom("other", kOther);
        Select(*room);
        room->state.mask = MakeIpv4(255, 255, 255, 0);
        room->state.gate = MakeIpv4(127, 0, 0, 1);
        room->state.mac = "00.1a.2b.3c.4d.5e";
        page.BindRoom(room);
        // The connect poll and the selection's presence request.
        ASSERT_EQ(Heard(oldPeer), (Lines{kAck, "sys-g-micvalid\r\n"}));
        ASSERT_EQ(Heard(otherPeer), Lines{kAck});
    }
    void Type(Field field, const std::string& text) { page.Edit(field).SetText(text); }

    testing::UdpPeer oldPeer{kOld, CHost::kDevicePort};
    testing::UdpPeer newPeer{kNew, CHost::kDevicePort};
    testing::UdpPeer otherPeer{kOther, CHost::kDevicePort};
    CNetworkPage page;
    CHost* room = nullptr;
};

TEST_F(NetworkPageTest, FieldsShowTheRoomAndAreEmptyWithoutOne) {
    EXPECT_EQ(page.Text(Field::Address), "127.0.0.2");
    EXPECT_EQ(page.Text(Field::Mask), "255.255.255.0");
    EXPECT_EQ(page.Text(Field::Gateway), "127.0.0.1");
    EXPECT_EQ(page.Text(Field::Mac), "00.1a.2b.3c.4d.5e");
    // A report rebinds the page: what was being typed is overwritten.
    Type(Field::Mask, "255.0");
    page.BindRoom(room);
    EXPECT_EQ(page.Text(Field::Mask), "255.255.255.0");
    page.BindRoom(nullptr);
    for (Field f : {Field::Address, Field::Mask, Field::Gateway, Field::Mac}) {
        EXPECT_EQ(page.Text(f), "");
    }
}

// Modify checks the four fields in order and sends the three-line datagram
// while the address stays; every refusal leaves the room and its link alone.
TEST_F(NetworkPageTest, ModifyChecksEveryFieldAndKeepsTheLinkWhenTheAddressStays) {
    struct Case {
        const char* what;
        const char* address;
        const char* mask;
        const char* gate;
        const char* mac;
        std::string first;  // warning, empty when accepted
        std::string sent;   // the datagram, empty when refused
    };
    const std::string macWrong = "MAC格式不正确,请以";
    const Case cases[] = {
        {"mask only", "127.0.0.2", "255.255.0.0", "127.0.0.1", "00.1a.2b.3c.4d.5e", "",
         "net-s-mask-255.255.0.0\r\nnet-s-gate-127.0.0.1\r\nnet-s-mac-00.1a.2b.3c.4d.5e\r\n"},
        {"address followed by a space", "127.0.0.2 ", "255.255.255.0", "127.0.0.1",
         "00.1A.2B.3C.4D.5E", "",
         "net-s-mask-255.255.255.0\r\nnet-s-gate-127.0.0.1\r\nnet-s-mac-00.1A.2B.3C.4D.5E\r\n"},
        {"leading zeros are decimal", "127.000.0.002", "255.255.255.000", "127.0.0.010",
         "00.1a.2b.3c.4d.5e", "",
         "net-s-mask-255.255.255.0\r\nnet-s-gate-127.0.0.10\r\nnet-s-mac-00.1a.2b.3c.4d.5e\r\n"},
        {"three parts", "127.0.2", "255.255.255.0", "127.0.0.1", "00.1a.2b.3c.4d.5e",
         "IP格式不正确", ""},
        {"empty address", "", "255.255.255.0", "127.0.0.1", "00.1a.2b.3c.4d.5e", "IP格式不正确",
         ""},
        {"mask part 256", "127.0.0.2", "255.255.256.0", "127.0.0.1", "00.1a.2b.3c.4d.5e",
         "子掩码IP格式不正确", ""},
        {"gateway part above 255", "127.0.0.2", "255.255.255.0", "127.0.0.990", "00.1a.2b.3c.4d.5e",
         "网关IP格式不正确", ""},
        {"gateway with a huge part", "127.0.0.2", "255.255.255.0", "1.2.3.99999999999",
         "00.1a.2b.3c.4d.5e", "网关IP格式不正确", ""},
        {"mac with colons", "127.0.0.2", "255.255.255.0", "127.0.0.1", "00:1a:2b:3c:4d:5e",
         macWrong, ""},
        {"mac one short", "127.0.0.2", "255.255.255.0", "127.0.0.1", "00.1a.2b.3c.4d.5", macWrong,
         ""},
        {"mac with an extra dot", "127.0.0.2", "255.255.255.0", "127.0.0.1", "00.1a.2b.3c.4d..e",
         macWrong, ""},
        // varna-ctl refuses such a MAC in a snapshot; the page refuses it too.
        {"mac not hexadecimal", "127.0.0.2", "255.255.255.0", "127.0.0.1", "00.1a.2b.3c.4d.zz",
         macWrong, ""},
        {"address refused before the mask", "1.2.3", "1.2", "1.2", "x", "IP格式不正确", ""},
    };
    const std::uint16_t port = room->link.LocalPort();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.warnings.clear();
        Type(Field::Address, c.address);
        Type(Field::Mask, c.mask);
        Type(Field::Gateway, c.gate);
        Type(Field::Mac, c.mac);
        page.Modify();
        const Lines heard = Heard(oldPeer);
        if (c.first.empty()) {
            EXPECT_TRUE(dialogs.warnings.empty());
            EXPECT_EQ(heard, Lines{c.sent});
        } else {
            ASSERT_EQ(dialogs.warnings.size(), 1u);
            EXPECT_EQ(dialogs.warnings[0].firstLine, c.first);
            EXPECT_TRUE(heard.empty());
        }
        EXPECT_EQ(room->ip, kOld);
        EXPECT_EQ(room->link.LocalPort(), port);
        EXPECT_TRUE(dialogs.passwordPrompts.empty());
    }
    // The accepted cases stored what they sent.
    EXPECT_EQ(room->state.mask, MakeIpv4(255, 255, 255, 0));
    EXPECT_EQ(room->state.gate, MakeIpv4(127, 0, 0, 10));
    EXPECT_EQ(room->state.mac, "00.1a.2b.3c.4d.5e");
    EXPECT_EQ(list.RoomCount(), 2);
    EXPECT_TRUE(Heard(newPeer).empty());
}

// A MAC the central unit reported is shown as it came, but Modify does not
// send text that is no MAC back to it.
TEST_F(NetworkPageTest, AReportedMacThatIsNoMacIsNotSentBack) {
    room->state.mac = "gh.ij.kl.mn.op.qr";
    page.BindRoom(room);
    EXPECT_EQ(page.Text(Field::Mac), "gh.ij.kl.mn.op.qr");
    page.Modify();
    ASSERT_EQ(dialogs.warnings.size(), 1u);
    EXPECT_EQ(dialogs.warnings[0].firstLine, "MAC格式不正确,请以");
    EXPECT_TRUE(Heard(oldPeer).empty());
    EXPECT_EQ(room->state.mac, "gh.ij.kl.mn.op.qr");
}

TEST_F(NetworkPageTest, WarningLinesNameTheFieldAndHowToFixIt) {
    struct Case {
        Field field;
        const char* text;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {Field::Address, "1", "IP格式不正确", "请重新设置IP！"},
        {Field::Mask, "1", "子掩码IP格式不正确", "请重新设置子掩码！"},
        {Field::Gateway, "1", "网关IP格式不正确", "请重新设置网关！"},
        {Field::Mac, "1", "MAC格式不正确,请以", "xx.xx.xx.xx.xx.xx的格式设置MAC！"},
    };
    for (const Case& c : cases) {
        page.BindRoom(room);
        Type(c.field, c.text);
        dialogs.warnings.clear();
        page.Modify();
        ASSERT_EQ(dialogs.warnings.size(), 1u);
        EXPECT_EQ(dialogs.warnings[0].firstLine, c.first);
        EXPECT_EQ(dialogs.warnings[0].secondLine, c.second);
    }
}

// The four-line datagram and the stop line go to the old address, the link
// then polls the new one; the list entry moves to its new sorted place and
// stays selected.
TEST_F(NetworkPageTest, NewAddressReKeysTheRoomAndReopensTheLinkThere) {
    Type(Field::Address, "127.0.0.99");
    page.Modify();
    EXPECT_EQ(Heard(oldPeer), (Lines{"net-s-mask-255.255.255.0\r\nnet-s-gate-127.0.0.1\r\n"
                                     "net-s-mac-00.1a.2b.3c.4d.5e\r\nnet-s-ip-127.0.0.99\r\n",
                                     kStopReports}));
    EXPECT_EQ(Heard(newPeer), Lines{kAck});
    EXPECT_EQ(room->ip, kNew);
    EXPECT_EQ(room->State(), CHost::LinkState::Connecting);
    EXPECT_EQ(list.FindRow("127.0.0.2"), -1);
    ASSERT_EQ(list.FindRow("127.0.0.99"), 1);  // now after 127.0.0.9
    EXPECT_EQ(list.SelectedRow(), 1);
    EXPECT_EQ(&list.HostAt(1), room);
    EXPECT_EQ(services.current, room);
    // The poll keeps going to the new address only.
    reactor.Advance(CHost::kConnectIntervalMs);
    EXPECT_EQ(Heard(newPeer), Lines{kAck});
    EXPECT_TRUE(Heard(oldPeer).empty());
}

TEST_F(NetworkPageTest, AnAddressAnotherRoomUsesIsRefused) {
    Type(Field::Address, "127.0.0.9");
    page.Modify();
    ASSERT_EQ(dialogs.warnings.size(), 1u);
    EXPECT_EQ(dialogs.warnings[0].firstLine, "修改目的IP已存在");
    EXPECT_EQ(dialogs.warnings[0].secondLine, "请重新设置IP！");
    EXPECT_TRUE(Heard(oldPeer).empty());
    EXPECT_TRUE(Heard(otherPeer).empty());
    EXPECT_EQ(room->ip, kOld);
    EXPECT_EQ(list.FindRow("127.0.0.2"), list.SelectedRow());
    EXPECT_EQ(page.ActiveItem(), CNetworkPage::Item::None);
}

// Restore: the default address may not be another room's; the password
// comes next; then the defaults line goes to the current address and the
// room follows to the default one.
TEST_F(NetworkPageTest, RestoreIsGuardedByTheDuplicateCheckAndThePassword) {
    struct Case {
        const char* what;
        const char* defaultIp;
        DialogResult password;
        bool asked;
        std::string warning;
        std::string hint;
        Lines heard;  // at the room's unit
    };
    const std::string unknown = "尚未读到设备的默认IP";
    const std::string askedAgain = "已重新查询，请稍后再操作！";
    const Case cases[] = {
        {"another room has the default",
         "127.0.0.9",
         DialogResult::Ok,
         false,
         "默认IP:127.0.0.9已存在",
         "请修改IP后再操作！",
         {}},
        {"wrong password, then cancel", "127.0.0.99", DialogResult::Cancel, true, "", "", {}},
        // Unknown: said so, and asked for again, instead of nothing at all.
        {"no default known yet",
         "",
         DialogResult::Ok,
         false,
         unknown,
         askedAgain,
         {"net-g-defip\r\n"}},
        {"default is no address",
         "none",
         DialogResult::Ok,
         false,
         unknown,
         askedAgain,
         {"net-g-defip\r\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.warnings.clear();
        dialogs.passwordPrompts.clear();
        dialogs.passwordRooms.clear();
        room->state.defaultIp = c.defaultIp;
        dialogs.passwordAnswers = {c.password};
        page.Restore();
        EXPECT_EQ(!dialogs.passwordPrompts.empty(), c.asked);
        if (c.asked) {
            // The password window names the room it will reset.
            ASSERT_EQ(dialogs.passwordRooms.size(), 1u);
            EXPECT_EQ(dialogs.passwordRooms[0].gbkName, "hall");
            EXPECT_EQ(dialogs.passwordRooms[0].address, "127.0.0.2");
        }
        if (c.warning.empty()) {
            EXPECT_TRUE(dialogs.warnings.empty());
        } else {
            ASSERT_EQ(dialogs.warnings.size(), 1u);
            EXPECT_EQ(dialogs.warnings[0].firstLine, c.warning);
            EXPECT_EQ(dialogs.warnings[0].secondLine, c.hint);
            EXPECT_EQ(dialogs.warnings[0].roomName, "hall");
            EXPECT_EQ(dialogs.warnings[0].roomAddress, "127.0.0.2");
        }
        EXPECT_EQ(Heard(oldPeer), c.heard);
        EXPECT_EQ(room->ip, kOld);
    }
}

TEST_F(NetworkPageTest, RestoreAtTheOwnAddressAsksThePasswordAndReconnects) {
    room->state.defaultIp = "127.0.0.2";
    dialogs.passwordAnswers = {DialogResult::Ok};
    page.Restore();
    EXPECT_EQ(dialogs.passwordPrompts, Lines{"     将重置所有参数"});
    EXPECT_TRUE(dialogs.warnings.empty());
    EXPECT_EQ(Heard(oldPeer), (Lines{"net-s-default\r\n", kStopReports, kAck}));
    EXPECT_EQ(list.FindRow("127.0.0.2"), list.SelectedRow());
}

TEST_F(NetworkPageTest, RestoreMovesTheRoomToTheDefaultAddress) {
    room->state.defaultIp = "127.0.0.99";
    dialogs.passwordAnswers = {DialogResult::Ok};
    page.Restore();
    EXPECT_EQ(Heard(oldPeer), (Lines{"net-s-default\r\n", kStopReports}));
    EXPECT_EQ(Heard(newPeer), Lines{kAck});
    EXPECT_EQ(page.Text(Field::Address), "127.0.0.99");
    EXPECT_EQ(room->ip, kNew);
    EXPECT_EQ(list.FindRow("127.0.0.99"), list.SelectedRow());
}

TEST_F(NetworkPageTest, FieldsTakeOnlyTheirCharactersUpToTheirLength) {
    struct Case {
        Field field;
        Point press;  // inside the field
        std::string typed;
        std::string kept;
    };
    const Case cases[] = {
        {Field::Address, {150, 20}, "12a.3 4:5-6", "12.3456"},
        {Field::Gateway, {150, 90}, "1234567890.1234567", "1234567890.1234"},
        {Field::Mac, {150, 125}, "0A:bC.eFgG9.1234567890", "0AbC.eF9.12345678"},
    };
    for (const Case& c : cases) {
        page.Edit(c.field).SetText("");
        ASSERT_TRUE(page.OnPress(kMouseLeft, c.press));
        for (char ch : c.typed) page.OnChar(static_cast<unsigned char>(ch));
        EXPECT_EQ(page.Text(c.field), c.kept);
        // Backspace always passes, even at the limit.
        page.OnChar(kCharBackspace);
        EXPECT_EQ(page.Text(c.field), c.kept.substr(0, c.kept.size() - 1));
        // A press outside ends the editing and goes back to the window.
        const std::size_t posted = host.Posted().size();
        EXPECT_FALSE(page.OnPress(kMouseLeft, {5, 5}));
        ASSERT_EQ(host.Posted().size(), posted + 1);
        // At the same place on the window: panel, page area (top 240), point.
        EXPECT_EQ(host.Posted().back().clientPoint, (Point{1000 + 5, 100 + 240 + 5}));
        EXPECT_EQ(page.ActiveItem(), CNetworkPage::Item::None);
    }
}

TEST_F(NetworkPageTest, ButtonsActOnReleaseWhereverItHappens) {
    Type(Field::Mask, "255.255.0.0");
    // The panel takes the mouse whenever a press returns true.
    EXPECT_TRUE(page.OnPress(kMouseLeft, kModifyButton));
    host.TakeMouse(4);
    EXPECT_EQ(page.ActiveItem(), CNetworkPage::Item::Modify);
    EXPECT_TRUE(Heard(oldPeer).empty());
    EXPECT_TRUE(page.OnRelease(0, {500, 500}));
    EXPECT_EQ(page.ActiveItem(), CNetworkPage::Item::None);
    EXPECT_EQ(Heard(oldPeer).size(), 1u);

    room->state.defaultIp = "127.0.0.2";
    EXPECT_TRUE(page.OnPress(kMouseLeft, kRestoreButton));
    host.TakeMouse(4);
    EXPECT_TRUE(page.OnRelease(0, kRestoreButton));
    EXPECT_EQ(dialogs.passwordPrompts.size(), 1u);  // cancelled: nothing sent
    EXPECT_TRUE(Heard(oldPeer).empty());
    // Modify with a bad MAC warns; neither dialog found the pointer grabbed.
    Type(Field::Mac, "00:11");
    page.OnPress(kMouseLeft, kModifyButton);
    host.TakeMouse(4);
    page.OnRelease(0, kModifyButton);
    EXPECT_EQ(dialogs.warnings.size(), 1u);
    EXPECT_EQ(dialogs.openedWhileGrabbed, 0);
    // Button edges do not count.
    EXPECT_FALSE(page.OnPress(kMouseLeft, {10, 160}));
}

TEST_F(NetworkPageTest, RendersLabelsFieldsAndButtons) {
    page.OnPress(kMouseLeft, kModifyButton);
    const QImage image = Render(page, "network_page", 260, 200);
    // The field fill behind the address text, the pressed face under "修改".
    EXPECT_EQ(QColor(image.pixel(228, 12)), QColor(70, 70, 70));
    EXPECT_NE(image.pixel(12, 152), image.pixel(87, 152));
}

// End to end with a simulated central unit: it moves, and the room answers
// again at the new address.
using NetworkPageSimTest = test::GuardedPageTest;

TEST_F(NetworkPageSimTest, TheSimulatedUnitMovesAndTheRoomComesBackOnline) {
    sim::SimOptions options;
    options.rooms = 1;
    options.firstIp = 0x7F000005;  // 127.0.0.5
    options.mics = 2;
    sim::Simulator sim(reactor, options);
    std::string error;
    ASSERT_TRUE(sim.Start(error)) << error;
    CNetworkPage page;
    Install(page);
    page.SetRoomOperations(&rooms);
    CHost& room = AddRoom("sim", MakeIpv4(127, 0, 0, 5));
    Select(room);
    ASSERT_TRUE(reactor.PollUntil([&] { return room.Synced() && !room.state.mac.empty(); }));
    page.BindRoom(&room);
    page.Edit(Field::Address).SetText("127.0.0.6");
    page.Modify();
    EXPECT_FALSE(room.Synced());
    // The first poll may reach the new address before the unit has moved
    // there; the connect timer asks again.
    reactor.Poll(50);
    reactor.Advance(CHost::kConnectIntervalMs);
    ASSERT_TRUE(reactor.PollUntil([&] { return room.Synced(); }));
    EXPECT_EQ(sim.Unit(0).Address(), 0x7F000006u);
    EXPECT_EQ(room.ip, MakeIpv4(127, 0, 0, 6));
    EXPECT_EQ(list.FindRow("127.0.0.6"), list.SelectedRow());
    // What the database would save at close.
    EXPECT_EQ(list.StoredRooms().at(0).ip, MakeIpv4(127, 0, 0, 6));
    sim.Stop();
}

}  // namespace
}  // namespace varna
