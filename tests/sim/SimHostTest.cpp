// The simulator against the tool's own host link, over real UDP. Runs inside a
// private network namespace: the host link binds port 1234 upward, and the
// LAN search and level stream are multicast.
#include <gtest/gtest.h>

#include <memory>

#include "link/CHost.h"
#include "link/RecordingSink.h"
#include "platform/ManualReactor.h"
#include "protocol/Commands.h"
#include "protocol/ReportReaders.h"
#include "sim/SimText.h"
#include "sim/Simulator.h"
#include "state/ViewsRecorder.h"

namespace varna::sim {
namespace {

namespace cmd = protocol::cmd;
using cmd::OnOff;
using State = CHost::LinkState;

// The simulator's options take addresses in host order, while the host link's ip field takes
// network order. On a little-endian machine 0x7F000266 becomes 0x6602007F.
protocol::Ipv4 ToolAddress(std::uint32_t hostOrder) {
    return protocol::HostToNetwork(hostOrder);
}

constexpr std::uint32_t kUnitIp = 0x7F000266;  // 127.0.2.102
constexpr int kMics = 6;

// Runs one simulated room and one host link on the same manual reactor. Datagrams cross real
// sockets, while timers move only when a test calls Advance, so a test needs Until or Poll for
// traffic and Advance for intervals.
class SimHostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SimOptions options;
        options.firstIp = kUnitIp;
        options.mics = kMics;
        options.multicast = true;
        sim = std::make_unique<Simulator>(reactor, options);
        std::string error;
        ASSERT_TRUE(sim->Start(error)) << error;
        // Two units placed on the map from the database; 10099 is not registered.
        for (int id : {10002, 10099}) {
            auto icon = std::make_unique<CUnitIcon>();
            icon->info.id = id;
            host.units.AddMapUnit(std::move(icon));
        }
        // The link is only configured here; tests call Connect themselves, so they can set faults
        // on the unit before the first poll goes out.
        host.name = "sim room";
        host.ip = ToolAddress(kUnitIp);
        views.current = &host;
    }

    SimUnit& Unit() { return sim->Unit(0); }
    bool Until(const std::function<bool()>& condition) { return reactor.PollUntil(condition); }
    // Waits for the contents as well as the sync flag: six registered units, microphone mode 1 and
    // no presence entries still pending. Tests that compare state right afterwards depend on all
    // four conditions.
    void GoOnline() {
        ASSERT_TRUE(host.Connect());
        ASSERT_TRUE(Until([&] {
            return host.Synced() && host.units.RegisteredUnits().size() == kMics &&
                   host.state.micMode == 1 && host.units.pendingValid.empty();
        }));
    }

    // Members are destroyed in reverse order, so the host goes first, then the recorders and the
    // simulator, and the reactor they were given goes last. Keep the reactor on top and the host
    // at the bottom.
    ManualReactor reactor;
    std::unique_ptr<Simulator> sim;
    varna::testing::RecordingSink sink;
    varna::testing::ViewsRecorder views;
    CHost host{reactor, sink, &views};
};

TEST_F(SimHostTest, RoomGoesOnlineAndItsStateFillsFromTheModel) {
    GoOnline();
    EXPECT_EQ(host.State(), State::Online);
    const DeviceState& s = host.state;
    const SimModel& m = Unit().Model();
    EXPECT_EQ(s.version, m.version);
    EXPECT_EQ(s.mac, m.mac);
    EXPECT_EQ(protocol::FormatIpv4(s.mask), "255.255.255.0");
    EXPECT_EQ(protocol::FormatIpv4(s.gate), "127.0.2.1");
    EXPECT_EQ(protocol::FormatIpv4(s.amip), "224.1.1.1");
    EXPECT_EQ(protocol::FormatIpv4(s.unitAmip), "224.1.1.2");
    EXPECT_EQ(s.aiVol, m.aiVol);
    EXPECT_EQ(s.aoVol, m.aoVol);
    EXPECT_EQ(s.devId, m.devId);
    EXPECT_EQ(s.unitId, m.unitId);
    EXPECT_EQ(s.micMax, m.micMax);
    EXPECT_EQ(s.devMode, m.devMode);

    // Registered units: every simulated one, the chair first.
    std::vector<int> registered;
    for (const auto& [text, unit] : host.units.RegisteredUnits())
        registered.push_back(unit->info.id);
    EXPECT_EQ(registered, (std::vector<int>{10001, 10002, 10003, 10004, 10005, 10006}));
    // Presence: the registered map unit is valid with the delegate type.
    const CUnitIcon* placed = host.units.FindMapUnit(10002);
    EXPECT_TRUE(placed->info.valid);
    // The link stores the type as the number on the wire less one: a delegate is sent as 5 and
    // kept as 4, a chair is sent as 7 and kept as 6.
    EXPECT_EQ(placed->info.type, kTypeDelegate - 1);
    // Placing a unit on the map does not make it valid; 10099 is missing from the room's presence
    // list.
    EXPECT_FALSE(host.units.FindMapUnit(10099)->info.valid);

    // The unit saw the tool's handshake, exactly.
    const auto& got = Unit().Received();
    EXPECT_EQ(got.front(), cmd::Ack());
    EXPECT_NE(std::find(got.begin(), got.end(), "sys-s-reqsync-1\r\n"), got.end());
    EXPECT_EQ(Unit().Subscribers().size(), 1u);
}

TEST_F(SimHostTest, SetLinesChangeTheModelAndComeBackIntoDeviceState) {
    GoOnline();
    struct Case {
        std::string line;
        // Becomes true once the unit's report has reached the host state. Sending alone does not
        // satisfy it, because the checks read what came back.
        std::function<bool()> arrived;
    };
    // Looked up once and used by many conditions below, so no case may clear or rebuild the
    // registered units.
    const CUnitIcon* unit = host.units.FindRegistered(10003);
    const Case cases[] = {
        {cmd::SetAiVol(2, 40), [&] { return host.state.aiVol[1] == 40; }},
        {cmd::SetInputSwitch(4, OnOff::On, 12),
         [&] { return host.state.inputSwitch[3] && host.state.aiVol[3] == 12; }},
        {cmd::SetMicMax(7), [&] { return host.state.micMax == 7; }},
        {cmd::SetMicMode(4), [&] { return host.state.micMode == 4; }},
        {cmd::SetZoneGains(3, 0, 1, 2, 7),
         [&] {
             // The state keeps 7 minus the gain that was sent: 0, 1, 2, 7 arrive as 7, 6, 5, 0.
             // Zone 3 sits at index 2.
             return host.state.zoneGain[2] == std::array<int, 4>{7, 6, 5, 0};
         }},
        {cmd::SetZoneMode(OnOff::On), [&] { return host.state.zoneMode; }},
        {cmd::SetMicGain(10003, 8), [&] { return unit->info.micGain == 8; }},
        {cmd::SetHpVol(cmd::kAllUnits, 2), [&] { return unit->info.hpVol == 2; }},
        {cmd::SetMicType(10003, kTypeChair), [&] { return unit->info.type == kTypeChair - 1; }},
        {cmd::SetMicZone(10003, 2), [&] { return unit->info.zone == 2; }},
        {cmd::SetMicOn(OnOff::On, 10003) + cmd::GetMicChnOn(),
         [&] { return host.state.openChannels[0] == unit && unit->info.micOn; }},
        {cmd::SetMicOn(OnOff::Off, 10003), [&] { return !host.state.openChannels[0]; }},
        {cmd::SetAmip("239.2.2.2"),
         [&] { return protocol::FormatIpv4(host.state.amip) == "239.2.2.2"; }},
        {cmd::ManualId(OnOff::On, "10001"), [&] { return host.state.manualIdMode; }},
    };
    // The cases share one connection and run in order. Closing microphone 10003 proves something
    // only because the case before it opened that microphone in the first channel.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_TRUE(host.Send(c.line));
        EXPECT_TRUE(Until(c.arrived));
    }
    EXPECT_EQ(Unit().Model().aiVol[1], 40);
    // The condition in the table watched unit 10003; another unit shows that kAllUnits reached
    // more than that one.
    EXPECT_EQ(Unit().Model().FindUnit(10005)->hpVol, 2);
}

TEST_F(SimHostTest, SilenceTakesTheRoomOfflineAndTheAnswerBringsItBack) {
    GoOnline();
    Unit().Faults().silent = true;
    // Moves the virtual clock by the full offline limit, so the link gives up without any real
    // waiting.
    reactor.Advance(CHost::kOfflineAfterMs);
    EXPECT_EQ(host.State(), State::Offline);
    EXPECT_FALSE(host.Synced());

    Unit().Faults().silent = false;
    // One connect interval makes the link poll again, and that poll is the one the unit answers.
    reactor.Advance(CHost::kConnectIntervalMs);
    EXPECT_TRUE(Until([&] { return host.Synced(); }));
    EXPECT_EQ(host.State(), State::Online);
}

TEST_F(SimHostTest, AnswersFromAWrongAddressAreIgnored) {
    Unit().Faults().wrongSource = 0x7F000267;  // 127.0.2.103
    ASSERT_TRUE(host.Connect());
    // Connect sends the first poll and this interval the second. The real-time Poll that follows
    // lets the datagrams cross the loopback, so that staying in Connecting means the answers were
    // rejected and not merely late.
    reactor.Advance(CHost::kConnectIntervalMs);
    reactor.Poll(100);
    EXPECT_EQ(host.State(), State::Connecting);
    EXPECT_GE(Unit().Received().size(), 2u);  // the unit heard both polls

    Unit().Faults().wrongSource = 0;
    reactor.Advance(CHost::kConnectIntervalMs);
    EXPECT_TRUE(Until([&] { return host.Synced(); }));
}

TEST_F(SimHostTest, AddressChangeEndToEnd) {
    GoOnline();
    const std::uint32_t moved = 0x7F000270;  // 127.0.2.112
    // What the network page does: the set lines, then reconnect to the new address.
    host.Send(cmd::SetNetwork("255.255.0.0", "127.0.2.1", "02.11.22.33.44.55", "127.0.2.112"));
    // Lets the unit read the set lines and move before the link closes its socket and turns to the
    // new address.
    reactor.Poll(100);
    host.Disconnect();
    host.ip = ToolAddress(moved);
    // Emptied so that front() below is the first line after the reconnect and not the one from
    // GoOnline.
    Unit().ClearReceived();
    ASSERT_TRUE(host.Connect());
    // The new hardware address proves that the state was read again after the move; the sync flag
    // alone would not show that.
    ASSERT_TRUE(Until([&] { return host.Synced() && host.state.mac == "02.11.22.33.44.55"; }));
    EXPECT_EQ(protocol::FormatIpv4(host.state.mask), "255.255.0.0");
    EXPECT_EQ(Unit().Address(), moved);
    EXPECT_EQ(Unit().Received().front(), cmd::Ack());
}

TEST_F(SimHostTest, FactoryResetEndToEnd) {
    GoOnline();
    host.Send(cmd::SetAoVol(1, 9) + cmd::SetMicGain(10002, 9));
    ASSERT_TRUE(Until([&] { return host.state.aoVol[0] == 9; }));
    // What the maintenance page does: send the reset and clear the room's units.
    host.Send(cmd::FactoryReset());
    host.units.Clear();
    // Volume 9 has to return to 60 and the cleared registration list has to fill up to six again,
    // which takes fresh answers from the unit after the reset.
    ASSERT_TRUE(Until(
        [&] { return host.state.aoVol[0] == 60 && host.units.RegisteredUnits().size() == kMics; }));
    EXPECT_TRUE(host.Synced());
    EXPECT_TRUE(host.units.MapUnits().empty());
    EXPECT_EQ(host.state.effect, 8);  // from the equaliser's default report
    EXPECT_EQ(host.state.eqBands[6], 20);
    EXPECT_EQ(Unit().Model().FindUnit(10002)->micGain, 5);
    const auto& got = Unit().Received();
    EXPECT_NE(std::find(got.begin(), got.end(), cmd::FactoryReset()), got.end());
}

TEST_F(SimHostTest, LanSearchThroughTheToolsMulticastSocket) {
    CLinkSocket search(reactor, sink);
    std::vector<std::string> answers;
    std::vector<Endpoint> sources;
    const Endpoint group{protocol::MakeIpv4(224, 1, 1, 1), kLanSearchPort};
    ASSERT_TRUE(search.Open(
        group,
        [&] {
            char buffer[protocol::kMaxDatagramBytes + 1];
            Endpoint from;
            const int n = search.ReceiveFrom(buffer, protocol::kMaxDatagramBytes, from);
            // The search line itself also travels to the group, so only lines that begin as
            // answers are kept.
            if (n > 0 && std::string_view(buffer, n).starts_with("net-r-")) {
                answers.emplace_back(buffer, n);
                sources.push_back(from);
            }
        },
        LinkKind::Multicast));
    ASSERT_TRUE(search.Send(cmd::LanSearch()));
    ASSERT_TRUE(Until([&] { return !answers.empty(); }));
    // Accepted by the tool's rule: the reported address is the sender's.
    EXPECT_EQ(answers[0], "net-r-ip-127.0.2.102\r\nnet-r-mac-" + Unit().Model().mac + "\r\n");
    EXPECT_EQ(protocol::FormatIpv4(sources[0].address), "127.0.2.102");
    // The callback writes to answers and sources, which are destroyed before the socket object
    // declared above them. Closing here ends the callbacks while both still exist.
    search.Close();
}

TEST_F(SimHostTest, LevelStreamReachesTheToolsMulticastSocket) {
    CLinkSocket levels(reactor, sink);
    protocol::Levels values{};
    int received = 0;
    ASSERT_TRUE(levels.Open(
        {protocol::MakeIpv4(224, 1, 1, 1), kLevelPort},
        [&] {
            char buffer[protocol::kMaxDatagramBytes + 1];
            Endpoint from;
            const int n = levels.ReceiveFrom(buffer, protocol::kMaxDatagramBytes, from);
            // Counts only datagrams that the decoder accepts, so a wait on received also proves
            // the format.
            if (n > 0 && protocol::DecodeLevels(std::string_view(buffer, n), values)) ++received;
        },
        LinkKind::Multicast));
    Unit().PressMic(10001, true);
    // The levels are sent on a timer of the virtual clock; without this step none would come,
    // however long the test polled.
    reactor.Advance(250);
    ASSERT_TRUE(Until([&] { return received > 0; }));
    EXPECT_GE(values[1], 12000);
    levels.Close();
}

}  // namespace
}  // namespace varna::sim
