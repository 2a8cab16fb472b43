// The maintenance page: the factory reset behind the duplicate check and the
// password; the room's unit lists emptied with nothing left pointing at a
// destroyed record (run this binary under the address sanitizer too).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GuardedPageFixture.h"
#include "protocol/Commands.h"
#include "settings/CMaintenancePage.h"
#include "sim/Simulator.h"

namespace varna {
namespace {

using protocol::MakeIpv4;
using Lines = std::vector<std::string>;

constexpr Point kResetItem{100, 12};
const std::vector<StoredUnit> kPlaced = {
    {"chair", 10001, 100, 100, 0},
    {"left", 10002, 300, 100, 1},
    {"right", 10003, 500, 100, 1},
};

class MaintenancePageTest : public test::GuardedPageTest {
  protected:
    void SetUp() override {
        GuardedPageTest::SetUp();
        Install(page);
        page.SetRoomOperations(&rooms);
    }
    // A simulated central unit with three registered units, two of them on
    // the map, synced.
    CHost& SimulatedRoom() {
        sim::SimOptions options;
        options.rooms = 1;
        options.mics = 3;
        sim = std::make_unique<sim::Simulator>(reactor, options);
        std::string error;
        EXPECT_TRUE(sim->Start(error)) << error;
        CHost& room = AddRoom("hall", MakeIpv4(127, 0, 0, 2), {kPlaced[0], kPlaced[1]});
        Select(room);
        EXPECT_TRUE(reactor.PollUntil(
            [&] { return room.Synced() && room.units.RegisteredUnits().size() == 3; }));
        // As the panel asks when the page opens.
        room.Send(protocol::cmd::GetDefIp());
        EXPECT_TRUE(reactor.PollUntil([&] { return !room.state.defaultIp.empty(); }));
        return room;
    }
    int Received(const std::string& line) {
        const auto& got = sim->Unit(0).Received();
        return static_cast<int>(std::count(got.begin(), got.end(), line));
    }
    void TearDown() override {
        if (sim) sim->Stop();
    }

    std::unique_ptr<sim::Simulator> sim;
    CMaintenancePage page;
};

TEST_F(MaintenancePageTest, AnotherRoomAtTheDefaultAddressRefusesBeforeThePassword) {
    testing::UdpPeer peer{MakeIpv4(127, 0, 0, 2), CHost::kDevicePort};
    CHost& room = AddRoom("hall", MakeIpv4(127, 0, 0, 2), kPlaced);
    AddRoom("other", MakeIpv4(127, 0, 0, 9));
    Select(room);
    Heard(peer);
    room.state.defaultIp = "127.0.0.9";
    dialogs.passwordAnswers = {DialogResult::Ok};
    EXPECT_TRUE(page.OnPress(kMouseLeft, kResetItem));
    EXPECT_TRUE(page.OnRelease(0, kResetItem));
    ASSERT_EQ(dialogs.warnings.size(), 1u);
    EXPECT_EQ(dialogs.warnings[0].firstLine, "默认IP:127.0.0.9已存在");
    EXPECT_EQ(dialogs.warnings[0].secondLine, "请修改IP后再操作！");
    EXPECT_EQ(dialogs.warnings[0].roomName, "hall");  // the room it is about
    EXPECT_EQ(dialogs.warnings[0].roomAddress, "127.0.0.2");
    EXPECT_TRUE(dialogs.passwordPrompts.empty());
    EXPECT_TRUE(Heard(peer).empty());
    EXPECT_EQ(room.units.MapUnits().size(), 3u);
}

// Cancel (the way out after wrong passwords) changes nothing; OK sends the
// reset and empties both lists at once.
TEST_F(MaintenancePageTest, ThePasswordDecidesWhetherTheUnitsGo) {
    testing::UdpPeer peer{MakeIpv4(127, 0, 0, 2), CHost::kDevicePort};
    CHost& room = AddRoom("hall", MakeIpv4(127, 0, 0, 2), kPlaced);
    Select(room);
    room.state.defaultIp = "127.0.0.2";  // its own address is no clash
    Heard(peer);
    dialogs.passwordAnswers = {DialogResult::Cancel, DialogResult::Ok};

    page.OnPress(kMouseLeft, kResetItem);
    host.TakeMouse(4);  // as the panel does while the page keeps the pointer
    page.OnRelease(0, {400, 400});
    EXPECT_EQ(dialogs.openedWhileGrabbed, 0);
    EXPECT_EQ(dialogs.passwordPrompts, Lines{"     将重置所有参数"});
    // The password window names the room it resets.
    ASSERT_EQ(dialogs.passwordRooms.size(), 1u);
    EXPECT_EQ(dialogs.passwordRooms[0].gbkName, "hall");
    EXPECT_EQ(dialogs.passwordRooms[0].address, "127.0.0.2");
    EXPECT_TRUE(Heard(peer).empty());
    EXPECT_EQ(room.units.MapUnits().size(), 3u);
    EXPECT_TRUE(rooms.cleared.empty());

    const int invalidations = host.Invalidations();
    page.OnPress(kMouseLeft, kResetItem);
    page.OnRelease(0, kResetItem);
    EXPECT_EQ(Heard(peer), Lines{"sys-s-default\r\n"});
    EXPECT_TRUE(room.units.MapUnits().empty());
    EXPECT_TRUE(room.units.RegisteredUnits().empty());
    EXPECT_EQ(rooms.cleared, std::vector<CHost*>{&room});
    EXPECT_GT(host.Invalidations(), invalidations);
    EXPECT_FALSE(page.ResetPressed());
}

TEST_F(MaintenancePageTest, OnlyAPressInsideTheItemCountsAndNeedsARoom) {
    EXPECT_FALSE(page.OnPress(kMouseLeft, {60, 12}));  // on the edge
    EXPECT_FALSE(page.OnPress(kMouseLeft, {100, 40}));
    EXPECT_TRUE(page.OnPress(kMouseLeft, kResetItem));
    page.OnRelease(0, kResetItem);  // no current room
    EXPECT_TRUE(dialogs.passwordPrompts.empty());
}

// The reset while a unit is selected on the map, its tip shows, the unit page
// shows it and its microphone holds a channel: every reference goes with the
// records, and the units come back registered, not placed, once the central
// unit reports them.
TEST_F(MaintenancePageTest, ResetWhileAUnitIsShownLeavesNothingDangling) {
    CHost& room = SimulatedRoom();
    CUnitIcon* chair = room.units.FindMapUnit(10001);
    ASSERT_NE(chair, nullptr);
    views.selected = chair;
    views.tipUnit = chair;
    views.shown = room.units.FindMapUnit(10002);
    sim->Unit(0).PressMic(10001, true);
    ASSERT_TRUE(reactor.PollUntil([&] { return room.state.openChannels[0] == chair; }));
    views.Take();

    dialogs.passwordAnswers = {DialogResult::Ok};
    page.OnPress(kMouseLeft, kResetItem);
    page.OnRelease(0, kResetItem);

    EXPECT_EQ(views.selected, nullptr);
    EXPECT_EQ(views.tipUnit, nullptr);
    EXPECT_EQ(views.shown, nullptr);
    for (CUnitIcon* slot : room.state.openChannels) EXPECT_EQ(slot, nullptr);
    const Lines calls = views.Take();
    for (const char* gone : {"Destroyed 10001", "Destroyed 10002", "Destroyed 10003"}) {
        EXPECT_EQ(std::count(calls.begin(), calls.end(), gone), 1) << gone;
    }

    // The central unit answers, is asked for everything again and reports
    // its registered units: they return to the units window, not to the map.
    ASSERT_TRUE(reactor.PollUntil([&] { return room.units.RegisteredUnits().size() == 3; }));
    EXPECT_EQ(Received("sys-s-default\r\n"), 1);
    EXPECT_TRUE(room.units.MapUnits().empty());
    for (const auto& [id, unit] : room.units.RegisteredUnits()) EXPECT_EQ(unit->info.name, "");
    views.RefreshUnitMap();
    EXPECT_EQ(views.lastDrawn, "");
    // A channel report now lands on the new record; the cleared slot kept
    // nothing of the old one to touch.
    sim->Unit(0).PressMic(10002, true);
    ASSERT_TRUE(reactor.PollUntil(
        [&] { return room.state.openChannels[0] == room.units.FindRegistered(10002); }));
    EXPECT_TRUE(room.state.openChannels[0]->info.micOn);
}

TEST_F(MaintenancePageTest, RendersTheResetItemGreyAndOrangeWhilePressed) {
    const QImage normal = Render(page, "maintenance_page", 240, 70);
    page.OnPress(kMouseLeft, kResetItem);
    const QImage pressed = Render(page, "maintenance_page_pressed", 240, 70);
    auto has = [](const QImage& image, QColor colour) {
        for (int y = 0; y < 25; ++y) {
            for (int x = 60; x < 200; ++x) {
                if (QColor(image.pixel(x, y)) == colour) return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(has(normal, QColor(140, 140, 140)));
    EXPECT_FALSE(has(normal, QColor(252, 96, 15)));
    EXPECT_TRUE(has(pressed, QColor(252, 96, 15)));
}

}  // namespace
}  // namespace varna
