// The ID page: manual ID writing and force-writing behind the password, the
// leave line before it, the six-digit fields checked as unit IDs. A real UDP peer
// plays the central unit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GuardedPageFixture.h"
#include "settings/CIdPage.h"

namespace varna {
namespace {

using protocol::MakeIpv4;
using Field = CIdPage::Field;
using Lines = std::vector<std::string>;

const protocol::Ipv4 kRoom = MakeIpv4(127, 0, 0, 2);
constexpr Point kSwitch{190, 25};
constexpr Point kOkButton{100, 290};
const std::string kLeave = "sys-s-manid-0,10001\r\n";

class IdPageTest : public test::GuardedPageTest {
  protected:
    void SetUp() override {
        GuardedPageTest::SetUp();
        Install(page);
        room = &AddRoom("hall", kRoom);
        Select(*room);
        Heard(peer);
    }
    // The central unit reports its manual ID mode, as after a switch.
    void ReportManualMode(bool on) {
        peer.SendTo({protocol::MakeIpv4(127, 0, 0, 1), room->link.LocalPort()},
                    on ? "sys-r-manid-1\r\n" : "sys-r-manid-0\r\n");
        ASSERT_TRUE(reactor.PollUntil([&] { return room->state.manualIdMode == on; }));
    }

    testing::UdpPeer peer{kRoom, CHost::kDevicePort};
    CIdPage page;
    CHost* room = nullptr;
};

// What each guarded action sends for each password answer; the leave line
// never waits for the password.
TEST_F(IdPageTest, GuardedActionsSendOnlyAfterThePassword) {
    struct Case {
        const char* what;
        bool manualOn;
        Point press;
        DialogResult password;
        int prompts;
        Lines sent;
    };
    const Case cases[] = {
        {"enter, cancelled", false, kSwitch, DialogResult::Cancel, 1, {}},
        {"enter", false, kSwitch, DialogResult::Ok, 1, {"sys-s-manid-1,10001\r\n"}},
        {"leave needs no password", true, kSwitch, DialogResult::Ok, 0, {kLeave}},
        {"force-write, cancelled", false, kOkButton, DialogResult::Cancel, 1, {}},
        {"force-write",
         false,
         kOkButton,
         DialogResult::Ok,
         1,
         {"unit-s-wrid-2,10001,10002,10003,10004\r\n"}},
        {"force-write leaves first, then cancelled",
         true,
         kOkButton,
         DialogResult::Cancel,
         1,
         {kLeave}},
        {"force-write leaves first",
         true,
         kOkButton,
         DialogResult::Ok,
         1,
         {kLeave, "unit-s-wrid-2,10001,10002,10003,10004\r\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReportManualMode(c.manualOn);
        Heard(peer);
        dialogs.passwordPrompts.clear();
        dialogs.passwordRooms.clear();
        dialogs.passwordAnswers = {c.password};
        EXPECT_FALSE(page.OnPress(kMouseLeft, c.press));
        EXPECT_EQ(page.ActiveItem(), CIdPage::Item::None);
        EXPECT_TRUE(page.OnRelease(0, c.press));
        EXPECT_EQ(static_cast<int>(dialogs.passwordPrompts.size()), c.prompts);
        for (const std::string& prompt : dialogs.passwordPrompts) EXPECT_EQ(prompt, "");
        // Every ID password window names the room the IDs go to.
        EXPECT_EQ(dialogs.passwordRooms.size(), dialogs.passwordPrompts.size());
        for (const DialogRoom& named : dialogs.passwordRooms) {
            EXPECT_EQ(named.address, protocol::FormatIpv4(room->ip));
        }
        EXPECT_EQ(Heard(peer), c.sent);
        // The switch follows the unit's report, not the click.
        EXPECT_EQ(room->state.manualIdMode, c.manualOn);
    }
}

TEST_F(IdPageTest, WithoutACurrentRoomNothingIsAskedOrSent) {
    list.SelectRoom(-1);
    ASSERT_EQ(services.current, nullptr);
    dialogs.passwordAnswers = {DialogResult::Ok, DialogResult::Ok};
    page.OnPress(kMouseLeft, kSwitch);
    page.OnPress(kMouseLeft, kOkButton);
    EXPECT_TRUE(dialogs.passwordPrompts.empty());
    EXPECT_TRUE(Heard(peer).empty());
}

// Fields take digits only, six at most; what leaves is checked first: an
// empty or out-of-range ID gets a warning naming its field before any
// password window, and nothing is sent.
TEST_F(IdPageTest, FieldsTakeSixDigitsAndOnlyUnitIdsLeave) {
    struct Typing {
        Field field;
        Point press;
        std::string typed;
    };
    const Typing typing[] = {
        {Field::StartId, {218, 57}, "\b\b\b\b\b1234567"},
        {Field::Port1, {218, 142}, "\b\b\b\b\b0x9"},
        {Field::Port2, {218, 177}, "\b\b\b\b\b"},
        {Field::Port4, {218, 247}, "99"},
    };
    for (const Typing& t : typing) {
        ASSERT_TRUE(page.OnPress(kMouseLeft, t.press));
        // Release keeps the field active so characters reach it.
        EXPECT_FALSE(page.OnRelease(0, t.press));
        for (char ch : t.typed) page.OnChar(static_cast<unsigned char>(ch));
        EXPECT_FALSE(page.OnPress(kMouseLeft, {5, 5}));
    }
    EXPECT_EQ(page.Text(Field::StartId), "123456");
    EXPECT_EQ(page.Text(Field::Port1), "09");
    EXPECT_EQ(page.Text(Field::Port2), "");
    EXPECT_EQ(page.Text(Field::Port4), "100049");
    dialogs.passwordAnswers = {DialogResult::Ok, DialogResult::Ok};
    page.OnPress(kMouseLeft, kOkButton);
    page.OnPress(kMouseLeft, kSwitch);
    ASSERT_EQ(dialogs.warnings.size(), 2u);
    EXPECT_EQ(dialogs.warnings[0].firstLine, "端口1的ID不符合ID范围[1X001~1X254]");
    EXPECT_EQ(dialogs.warnings[1].firstLine, "起始ID不符合ID范围[1X001~1X254]");
    EXPECT_TRUE(dialogs.passwordPrompts.empty());
    EXPECT_EQ(dialogs.openedWhileGrabbed, 0);

    // The write the operator saw leave: an empty port 2 and 999999 on port 3.
    page.Edit(Field::Port1).SetText("10001");
    page.Edit(Field::Port3).SetText("999999");
    page.Edit(Field::Port4).SetText("10004");
    page.OnPress(kMouseLeft, kOkButton);
    ASSERT_EQ(dialogs.warnings.size(), 3u);
    EXPECT_EQ(dialogs.warnings[2].firstLine, "端口2的ID为空");
    EXPECT_EQ(dialogs.warnings[2].secondLine, "请输入ID号！");
    EXPECT_TRUE(dialogs.passwordPrompts.empty());
    EXPECT_EQ(Heard(peer), Lines{});

    page.Edit(Field::Port2).SetText("10002");
    page.Edit(Field::Port3).SetText("14254");
    page.Edit(Field::StartId).SetText("12001");
    page.OnPress(kMouseLeft, kOkButton);
    page.OnPress(kMouseLeft, kSwitch);
    EXPECT_EQ(dialogs.warnings.size(), 3u);
    EXPECT_EQ(Heard(peer),
              (Lines{"unit-s-wrid-2,10001,10002,14254,10004\r\n", "sys-s-manid-1,12001\r\n"}));
}

TEST_F(IdPageTest, RendersPanelsSwitchAndFields) {
    QImage off = Render(page, "id_page", 240, 330);
    ReportManualMode(true);
    QImage on = Render(page, "id_page_manual_on", 240, 330);
    // Rounded panel fill, grey between the panels, the switch picture changes.
    EXPECT_EQ(QColor(off.pixel(20, 40)), QColor(30, 30, 30));
    EXPECT_EQ(QColor(off.pixel(20, 85)), QColor(45, 45, 45));
    EXPECT_EQ(QColor(off.pixel(10, 0)), QColor(45, 45, 45));  // the corner is round
    EXPECT_EQ(QColor(off.pixel(200, 50)), QColor(70, 70, 70));
    EXPECT_NE(off.copy(160, 10, 58, 30), on.copy(160, 10, 58, 30));
}

}  // namespace
}  // namespace varna
