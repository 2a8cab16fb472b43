// Reports that fill the room's device state, as a table: line, what it must
// leave in the state, and what the main window is asked to refresh.
#include <functional>

#include "DispatcherFixture.h"
#include "platform/Gbk.h"
#include "protocol/Commands.h"

namespace varna::testing {
namespace {

using protocol::MakeIpv4;
namespace cmd = protocol::cmd;

// Order counts, because the recorded calls are compared as whole lists. This pair is expected when
// the reporting room is the current one and no floating window is open; with another room current,
// ReloadSettings drops out.
const Calls kSettings = {"ReloadSettings", "RedrawSettings"};
const Calls kRoomAndSettings = {"RoomList", "ReloadSettings", "RedrawSettings"};

// A row that leaves out sent expects the report to send nothing, since the member defaults to an
// empty list.
struct Row {
    const char* datagram;
    std::function<bool(const DeviceState&)> holds;
    Calls calls;
    Datagrams sent = {};
};

// The rows share one room and run in order, so each starts from the state the earlier ones left.
// Rows with a malformed report depend on this: "sys-r-micmax-" passes because micMax still holds
// the 8 of an earlier row. Moving or removing a row can therefore break later ones. The two amip
// rows form a pair too: only the second, which changes the address the first one set, expects
// LevelStream.
TEST_F(Dispatcher, DeviceStateReportsTable) {
    // Channels and zones count from 1 in a report and from 0 in the state, so "pxm-r-aivol-2,40"
    // lands in aiVol[1]. In the wrapping row, 4294977297 - 4294967296 leaves 10001.
    const Row rows[] = {
        {"sys-r-mainaud-3\r\n", [](auto& s) { return s.mainAud == 3; }, kSettings},
        {"sys-r-chanaud-2\r\n", [](auto& s) { return s.chanAud == 2; }, kSettings},
        {"sys-r-micmax-8\r\n", [](auto& s) { return s.micMax == 8; }, kSettings},
        {"sys-r-micmode-4\r\n", [](auto& s) { return s.micMode == 4; }, kSettings},
        {"sys-r-devmode-2\r\n", [](auto& s) { return s.devMode == 2; }, kSettings},
        // A one-digit report that ends after its prefix or holds no digit is ignored.
        {"sys-r-micmax-\r\n", [](auto& s) { return s.micMax == 8; }, {}},
        {"sys-r-micmode-x\r\n", [](auto& s) { return s.micMode == 4; }, {}},
        {"sys-r-devid-50001\r\n", [](auto& s) { return s.devId == 50001; }, kRoomAndSettings},
        // Too long for an int: wraps modulo 2^32.
        {"sys-r-unitid-4294977297\r\n", [](auto& s) { return s.unitId == 10001; },
         kRoomAndSettings},
        {"pxm-r-aivol-2,40\r\n", [](auto& s) { return s.aiVol[1] == 40; }, kSettings},
        {"pxm-r-aivol-5,41\r\n", [](auto& s) { return s.aiVol[1] == 40; }, {}},
        {"pxm-r-aivol-0,41\r\n", [](auto& s) { return s.aiVol[1] == 40; }, {}},
        {"pxm-r-aivol-2 41\r\n", [](auto& s) { return s.aiVol[1] == 40; }, {}},
        {"pxm-r-aivol-2\r\n", [](auto& s) { return s.aiVol[1] == 40; }, {}},
        {"pxm-r-aovol-4,99\r\n", [](auto& s) { return s.aoVol[3] == 99; }, kSettings},
        {"pxm-r-hc595-3,1\r\n", [](auto& s) { return s.inputSwitch[2]; }, kSettings},
        {"pxm-r-hc595-3,\r\n", [](auto& s) { return s.inputSwitch[2]; }, {}},
        {"pxm-r-hc595-3,0\r\n", [](auto& s) { return !s.inputSwitch[2]; }, kSettings},
        {"unit-r-rxidchn-1,2\r\n", [](auto&) { return true; }, kSettings},
        {"net-r-mask-255.255.255.0\r\n",
         [](auto& s) { return s.mask == MakeIpv4(255, 255, 255, 0); }, kSettings},
        {"net-r-gate-192.168.1.1\r\n", [](auto& s) { return s.gate == MakeIpv4(192, 168, 1, 1); },
         kSettings},
        {"net-r-mac-00.1A.2B.3C.4D.5E\r\n", [](auto& s) { return s.mac == "00.1A.2B.3C.4D.5E"; },
         kSettings},
        {"net-r-unitamip-224.1.1.9\r\n",
         [](auto& s) { return s.unitAmip == MakeIpv4(224, 1, 1, 9); },
         {"LevelStream", "ReloadSettings", "RedrawSettings"}},
        {"net-r-amip-224.1.1.1\r\n", [](auto& s) { return s.amip == MakeIpv4(224, 1, 1, 1); },
         kSettings},
        {"net-r-amip-224.1.1.7\r\n",
         [](auto& s) { return s.amip == MakeIpv4(224, 1, 1, 7); },
         {"LevelStream", "ReloadSettings", "RedrawSettings"}},
        {"net-r-defip-192.168.1.100\r\n",
         [](auto& s) { return s.defaultIp == "192.168.1.100"; },
         {}},
        {"net-r-defip-0123456789012345678901234567890123456789\r\n",
         [](auto& s) { return s.defaultIp.size() == DeviceState::kDefaultIpCapacity; },
         {}},
        // Zone gains are stored as 7 minus the level; one level of 8 spoils the report.
        {"pxm-r-psvol-2,65535,0,7,3,1\r\n",
         [](auto& s) {
             // Zone 2 is index 1, and its levels 0, 7, 3, 1 become 7-0, 7-7, 7-3 and 7-1.
             return s.zoneGain[1] == std::array<int, 4>{7, 0, 4, 6};
         },
         {}},
        {"pxm-r-psvol-2,65535,1,1,1,8\r\n",
         [](auto& s) {
             // The three levels of 1 are valid and would each give 6, so unchanged gains show that
             // a spoiled report is not stored in part.
             return s.zoneGain[1] == std::array<int, 4>{7, 0, 4, 6};
         },
         {}},
        {"pxm-r-psvol-5,65535,1,1,1,1\r\n",
         [](auto& s) {
             // A report for zone 5 must not spill into zone 2, whose gains would then read 6, 6,
             // 6, 6.
             return s.zoneGain[1] == std::array<int, 4>{7, 0, 4, 6};
         },
         {}},
        {"pxm-r-pstype-1\r\n", [](auto& s) { return s.zoneMode; }, {}},
        {"pxm-r-pstype-0\r\n", [](auto& s) { return !s.zoneMode; }, {}},
        {"dsp-r-default\r\n",
         [](auto& s) { return s.effect == 8 && s.eqBands[0] == 20 && s.eqBands[6] == 20; },
         {},
         {cmd::GetDspTone()}},
        {"ao-r-default\r\n", [](auto&) { return true; }, {}, {cmd::GetAoTone()}},
        {"sys-r-default\r\n", [](auto&) { return true; }, {}, {cmd::FactoryResetQueries()}},
        {"ao-r-vol-3\r\nao-r-bass-1\r\nao-r-treble-2\r\nsys-r-load-1\r\nunit-r-rxpchn-1,2\r\n",
         [](auto&) { return true; },
         {}},
        // Several reports in one datagram refresh once; a tail without "\r\n" is dropped.
        {"sys-r-micmax-2\r\nsys-r-micmode-3\r\nsys-r-mainaud-5",
         [](auto& s) { return s.micMax == 2 && s.micMode == 3 && s.mainAud == 3; }, kSettings},
        {"unknown-line\r\nsys-r-manidx\r\n", [](auto&) { return true; }, {}},
    };
    for (const Row& row : rows) {
        Feed(row.datagram);
        EXPECT_TRUE(row.holds(host.state)) << row.datagram;
        // Take empties the recorder, so each row is compared with its own calls only.
        EXPECT_EQ(views.Take(), row.calls) << row.datagram;
        EXPECT_EQ(Sent(), row.sent) << row.datagram;
    }
}

TEST_F(Dispatcher, ManualIdModeOffAsksForTheRegistrationList) {
    Feed("sys-r-manid-1\r\n");
    EXPECT_TRUE(host.state.manualIdMode);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(views.Take(), Calls{"ManualId on redraw"});
    // With the camera window open the expected call has no "redraw" suffix, which the recorder
    // adds when the dispatcher passes redraw as true.
    views.window = FloatingWindow::Camera;
    Feed("sys-r-manid-0\r\n");
    EXPECT_FALSE(host.state.manualIdMode);
    EXPECT_EQ(Sent(), Datagrams{"sys-g-micreg\r\n"});
    EXPECT_EQ(views.Take(), Calls{"ManualId off"});
}

TEST_F(Dispatcher, RoomAddressReportWithTheSameAddressOnlyRefreshes) {
    Feed("net-r-ip-127.0.1.10\r\n");
    EXPECT_EQ(views.Take(), kRoomAndSettings);
    // Reporting the address the room already has must leave the connection alone: still open, with
    // nothing sent.
    EXPECT_TRUE(host.link.IsOpen());
    EXPECT_TRUE(Sent().empty());
    // Text that is no address is ignored rather than moving the room.
    Feed("net-r-ip-not.an.address\r\n");
    EXPECT_EQ(host.ip, MakeIpv4(127, 0, 1, 10));
    EXPECT_TRUE(host.link.IsOpen());
}

TEST_F(Dispatcher, OtherRoomsAndOpenWindowsRefreshLittle) {
    CHost other(reactor, sink, &views);
    // The reporting host is now a room that is not on display. Its state is still stored, but no
    // settings reload or level stream check is expected, and the three reports together cause one
    // RedrawSettings.
    views.current = &other;
    Feed("sys-r-devid-50002\r\nnet-r-amip-224.1.1.5\r\npxm-r-psvol-1,0,0,0,0,0\r\n");
    EXPECT_EQ(host.state.devId, 50002);
    EXPECT_EQ(views.Take(), (Calls{"RoomList", "RedrawSettings"}));

    views.current = &host;
    // The devid report would otherwise redraw the room list and the settings; an open floating
    // window holds both back. The zones window is still refreshed for pstype, while the units
    // window below gets no call at all.
    views.window = FloatingWindow::Zones;
    Feed("sys-r-devid-50003\r\npxm-r-pstype-1\r\n");
    EXPECT_EQ(views.Take(), Calls{"Zones"});
    views.window = FloatingWindow::Units;
    Feed("sys-r-devid-50003\r\npxm-r-pstype-1\r\n");
    EXPECT_TRUE(views.Take().empty());
}

TEST_F(Dispatcher, CameraHandOversOnlyWhileTheCameraWindowIsOpen) {
    CUnitIcon* named = PlaceFromDatabase(10001, "Chair");
    Feed("sys-r-micreg-0,10001,10002\r\n");
    ASSERT_EQ(Registered(10001), named);
    const std::string config = "came-r-config-2,1,96,8,1,1,3\r\n";
    // Six reports, of which four reach the open camera window: "micon-0" and "config-5" yield no
    // call.
    const std::string datagram = config + "came-r-bindid-2,5,10003\r\n" +
                                 "sys-r-micon-1,10001,0\r\nsys-r-micon-1,10009,0\r\n" +
                                 "sys-r-micon-0,10002,0\r\ncame-r-config-5,1,96,8,1,1,3\r\n";
    Feed(datagram);
    EXPECT_TRUE(views.Take().empty());

    views.window = FloatingWindow::Camera;
    Feed(datagram);
    // The configuration line arrives whole, with its "\r\n", but the binding passes only its last
    // field. "Chair 10001" is the label and the number after "|" the separate ID; 10009 is not
    // registered and gets the placeholder name.
    EXPECT_EQ(views.Take(),
              (Calls{"CameraConfig " + config, "CameraBinding 10003", "CameraMic Chair 10001|10001",
                     "CameraMic " + gbk::FromUtf8("未命名") + " 10009|10009"}));
}

}  // namespace
}  // namespace varna::testing
