/*
 * Drives simulated units over loopback UDP with the command lines that the tool sends, and checks
 * the exact lines that come back. A test calls Start, then usually Ask or Exchange, which send a
 * text and gather the replies; Ask returns lines, Exchange whole datagrams with their sender.
 * Changes are reported only to subscribed peers, so tests that expect reports call Subscribe
 * first. Some tests act on the unit directly, to press a button, unplug a microphone or set a
 * fault. Timed answers depend on the manual reactor's virtual clock.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ToolPeer.h"
#include "protocol/Commands.h"
#include "protocol/ReportReaders.h"
#include "protocol/Reports.h"
#include "sim/Simulator.h"

namespace varna::sim::test {
namespace {

namespace cmd = protocol::cmd;
using cmd::OnOff;

// This binary's units live on 127.0.2.2 … 127.0.2.99.
const std::uint32_t kUnitIp = Ip("127.0.2.2");

class SimUnitTest : public ::testing::Test {
  protected:
    // Has to run before Unit() or Ask() are used, since the simulator does not exist until then.
    // Tests choose the number of microphones and rooms here.
    void Start(int mics = 3, int rooms = 1) {
        SimOptions options;
        options.firstIp = kUnitIp;
        options.rooms = rooms;
        options.mics = mics;
        sim = std::make_unique<Simulator>(reactor, options);
        std::string error;
        ASSERT_TRUE(sim->Start(error)) << error;
    }
    SimUnit& Unit() { return sim->Unit(0); }
    std::vector<std::string> Ask(std::string_view text, std::uint32_t to = kUnitIp) {
        return tool.Ask(text, to);
    }
    // The replies are dropped on purpose, so a later Ask sees only the reports of its own command.
    void Subscribe() { Ask(cmd::ReqSync(OnOff::On)); }

    // The simulator is declared last and so destroyed first, while the reactor it was given still
    // exists.
    ManualReactor reactor;
    ToolPeer tool{reactor};
    std::unique_ptr<Simulator> sim;
};

// Cuts a line after its third dash, so order can be checked without values: "pxm-r-aivol-2,60"
// becomes "pxm-r-aivol-". A line with fewer dashes, such as "sys-r-ack", is kept whole apart from
// its two end characters.
std::vector<std::string> Prefixes(const std::vector<std::string>& lines) {
    std::vector<std::string> prefixes;
    for (const std::string& line : lines) {
        // module-r-name-
        std::size_t p = 0;
        for (int i = 0; i < 3 && p != std::string::npos; ++i) p = line.find('-', p + 1);
        prefixes.push_back(line.substr(0, p == std::string::npos ? line.size() - 2 : p + 1));
    }
    return prefixes;
}

TEST_F(SimUnitTest, QueryBatchesAreAnsweredInOrderInOneDatagram) {
    Start();
    EXPECT_EQ(Ask(cmd::Ack()), std::vector<std::string>{"sys-r-ack\r\n"});

    const std::vector<Datagram> first = tool.Exchange(cmd::FirstQueryBatch(), kUnitIp);
    // One datagram for the whole batch: a split answer would still give the same lines, so the
    // count is checked separately.
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].from, kUnitIp);
    // "dsp-g-eq-0" has no answer the tool reads.
    EXPECT_EQ(
        Prefixes(ToolPeer::Lines(first)),
        (std::vector<std::string>{
            "sys-r-ver-",   "net-r-ip-",       "net-r-mask-",  "net-r-gate-",  "net-r-mac-",
            "net-r-amip-",  "net-r-unitamip-", "pxm-r-aivol-", "pxm-r-aivol-", "pxm-r-aivol-",
            "pxm-r-aivol-", "pxm-r-aovol-",    "pxm-r-aovol-", "pxm-r-aovol-", "pxm-r-aovol-",
            "pxm-r-hc595-", "pxm-r-hc595-",    "pxm-r-hc595-", "pxm-r-hc595-", "sys-r-micvalid-"}));
    const std::vector<std::string> lines = ToolPeer::Lines(first);
    EXPECT_EQ(lines[1], "net-r-ip-127.0.2.2\r\n");
    // The four input volumes start at index 7, so index 8 belongs to channel 2.
    EXPECT_EQ(lines[8], "pxm-r-aivol-2,60\r\n");

    EXPECT_EQ(Prefixes(Ask(cmd::SecondQueryBatch())),
              (std::vector<std::string>{"sys-r-micreg-", "sys-r-mainaud-", "sys-r-chanaud-",
                                        "sys-r-micvalid-", "sys-r-devid-", "sys-r-unitid-",
                                        "sys-r-devmode-", "sys-r-micmax-", "sys-r-micmode-",
                                        "sys-r-micchnon-"}));
    // Subscribe was not called here; the traffic above has subscribed the tool, and only once
    // despite several requests.
    EXPECT_EQ(Unit().Subscribers().size(), 1u);
}

// Reads the registration or presence list the way the tool does.
struct ReadList {
    std::vector<protocol::ListPart> parts;
    std::vector<protocol::ListEntry> entries;
};
// Strips whichever known prefix the line starts with and hands the rest to the tool's reader,
// which collects the entries of all parts in one list. A line with another prefix is read as an
// empty payload.
ReadList ReadBack(const std::vector<std::string>& lines, protocol::ListKind kind) {
    ReadList result;
    for (const std::string& line : lines) {
        std::string_view payload;
        for (std::string_view prefix :
             {protocol::report::kMicReg, protocol::report::kMicRegContinue,
              protocol::report::kMicValid}) {
            if (std::string_view(line).starts_with(prefix)) {
                payload = std::string_view(line).substr(prefix.size());
            }
        }
        result.parts.push_back(protocol::ReadListPart(payload, kind, result.entries));
    }
    return result;
}

TEST_F(SimUnitTest, LongListsComeInPartsTheToolMergesOnce) {
    using protocol::ListPart;
    // Two full parts and a rest of five entries, so the list needs exactly three parts.
    const int kMics = 2 * SimHandler::kEntriesPerPart + 5;
    Start(kMics);
    Unit().Model().FindUnit(10003)->present = false;

    const std::vector<Datagram> datagrams = tool.Exchange(cmd::GetMicRegUnterminated(), kUnitIp);
    for (const Datagram& d : datagrams) EXPECT_LE(d.data.size(), 1300u);
    const std::vector<std::string> reg = ToolPeer::Lines(datagrams);
    ASSERT_EQ(reg.size(), 3u);
    // The number after the prefix says whether more follows: 1 on the first two parts, 0 on the
    // last. The letter after an id gives the type, b for the chair and a for a delegate.
    EXPECT_TRUE(reg[0].starts_with("sys-r-micreg-1,10001b,10002a,"));
    EXPECT_TRUE(reg[1].starts_with("-continuesys-r-micreg-1,"));
    EXPECT_TRUE(reg[2].starts_with("-continuesys-r-micreg-0,"));
    ReadList read = ReadBack(reg, protocol::ListKind::Registration);
    EXPECT_EQ(read.parts, (std::vector<ListPart>{ListPart::More, ListPart::More, ListPart::Last}));
    ASSERT_EQ(read.entries.size(), static_cast<std::size_t>(kMics));
    for (int i = 0; i < kMics; ++i) EXPECT_EQ(read.entries[i].id, NthUnitId(i));

    read = ReadBack(Ask(cmd::GetMicValid()), protocol::ListKind::Presence);
    EXPECT_EQ(read.parts, (std::vector<ListPart>{ListPart::More, ListPart::More, ListPart::Last}));
    // One fewer than registered: unit 10003 was marked absent above, and the presence list names
    // only units that are there, while the registration list keeps it.
    ASSERT_EQ(read.entries.size(), static_cast<std::size_t>(kMics - 1));
    EXPECT_EQ(read.entries[0], (protocol::ListEntry{10001, kTypeChair}));
    EXPECT_EQ(read.entries[1], (protocol::ListEntry{10002, kTypeDelegate}));
    EXPECT_EQ(read.entries[2].id, 10004);  // the absent unit is left out
}

TEST_F(SimUnitTest, ShortAndEmptyListsAreOneLastPart) {
    Start(0);
    // Nothing to list: no entry at all, so the tool's readers see no unit 0.
    EXPECT_EQ(Ask(cmd::GetMicReg()), std::vector<std::string>{"sys-r-micreg-0\r\n"});
    EXPECT_EQ(Ask(cmd::GetMicValid()), std::vector<std::string>{"sys-r-micvalid-0\r\n"});
    Ask(cmd::MicAdd(10007));
    // The added unit is listed as a delegate, even though it is the first in the list.
    EXPECT_EQ(Ask(cmd::GetMicReg()), std::vector<std::string>{"sys-r-micreg-0,10007a\r\n"});
}

TEST_F(SimUnitTest, ChangesAreReportedOnlyToSubscribedTools) {
    Start();
    // The command works without a subscription, as the next query shows; only the report is
    // missing.
    EXPECT_TRUE(Ask(cmd::SetMicMax(6)).empty());
    EXPECT_EQ(Ask(cmd::GetMicMax()), std::vector<std::string>{"sys-r-micmax-6\r\n"});

    ToolPeer other(reactor);
    Subscribe();
    other.Ask(cmd::ReqSync(OnOff::On), kUnitIp);
    EXPECT_EQ(Ask(cmd::SetMicMax(3)), std::vector<std::string>{"sys-r-micmax-3\r\n"});
    // The second peer gets the report of a change that the first one made.
    EXPECT_EQ(ToolPeer::Lines(other.Collect()), std::vector<std::string>{"sys-r-micmax-3\r\n"});

    // Ends the subscription of this peer alone; the other still hears of the next change.
    Ask(cmd::ReqSync(OnOff::Off));
    EXPECT_TRUE(Ask(cmd::SetMicMax(2)).empty());
    EXPECT_EQ(ToolPeer::Lines(other.Collect()), std::vector<std::string>{"sys-r-micmax-2\r\n"});
}

// One command with the reports it causes, then a query that reads the value back from the unit, so
// a report without a stored change would be noticed.
struct SetCase {
    std::string set;
    std::vector<std::string> reports;  // empty: refused
    std::string get;                   // what the unit answers afterwards
    std::string answer;
};

// The cases run in order on one unit and nothing is reset between them. The input switch case
// shows one command with two reports, switch and volume, and the command for all units gives one
// report for each of the three microphones.
TEST_F(SimUnitTest, SetLinesChangeTheModelAndComeBackAsReports) {
    const SetCase cases[] = {
        {cmd::SetAiVol(2, 40), {"pxm-r-aivol-2,40\r\n"}, cmd::GetAiVol(2), "pxm-r-aivol-2,40\r\n"},
        {cmd::SetAoVol(4, 0), {"pxm-r-aovol-4,0\r\n"}, cmd::GetAoVol(4), "pxm-r-aovol-4,0\r\n"},
        {cmd::SetInputSwitch(3, OnOff::On, 55),
         {"pxm-r-hc595-3,1\r\n", "pxm-r-aivol-3,55\r\n"},
         cmd::GetHc595(3),
         "pxm-r-hc595-3,1\r\n"},
        {cmd::SetMicGain(10002, 7),
         {"unit-r-micgain-10002,7\r\n"},
         "unit-g-micgain-10002\r\n",
         "unit-r-micgain-10002,7\r\n"},
        {cmd::SetHpVol(cmd::kAllUnits, 3),
         {"unit-r-hpvol-10001,3\r\n", "unit-r-hpvol-10002,3\r\n", "unit-r-hpvol-10003,3\r\n"},
         "unit-g-hpvol-10003\r\n",
         "unit-r-hpvol-10003,3\r\n"},
        {cmd::SetMicType(10002, kTypeChair),
         {"unit-r-mictype-10002,7\r\n"},
         "unit-g-mictype-10002\r\n",
         "unit-r-mictype-10002,7\r\n"},
        {cmd::SetMicZone(10003, 4),
         {"pxm-r-micidps-10003,4\r\n"},
         "pxm-g-micidps-10003\r\n",
         "pxm-r-micidps-10003,4\r\n"},
        {cmd::SetZoneGains(2, 0, 3, 7, 1),
         {"pxm-r-psvol-2,65535,0,3,7,1\r\n"},
         cmd::GetZoneGains(2),
         "pxm-r-psvol-2,65535,0,3,7,1\r\n"},
        {cmd::SetZoneMode(OnOff::On),
         {"pxm-r-pstype-1\r\n"},
         "pxm-g-pstype\r\n",
         "pxm-r-pstype-1\r\n"},
        {cmd::SetMicMode(3), {"sys-r-micmode-3\r\n"}, cmd::GetMicMode(), "sys-r-micmode-3\r\n"},
        {cmd::SetDevMode(2) + cmd::GetUnitId(),
         {"sys-r-devmode-2\r\n", "sys-r-unitid-10001\r\n"},
         cmd::GetDevMode(),
         "sys-r-devmode-2\r\n"},
        {cmd::SetDevId(59254), {"sys-r-devid-59254\r\n"}, cmd::GetDevId(), "sys-r-devid-59254\r\n"},
        {cmd::SetUnitId(12100),
         {"sys-r-unitid-12100\r\n"},
         cmd::GetUnitId(),
         "sys-r-unitid-12100\r\n"},
        {cmd::ManualId(OnOff::On, "10001"),
         {"sys-r-manid-1\r\n"},
         "sys-g-manid\r\n",
         "sys-r-manid-1\r\n"},
        {cmd::SetAmip("239.1.2.3"),
         {"net-r-amip-239.1.2.3\r\n"},
         cmd::GetAmip(),
         "net-r-amip-239.1.2.3\r\n"},
        {cmd::SetNetwork("255.255.0.0", "127.0.2.1", "02.AA.BB.CC.DD.EE"),
         {"net-r-mask-255.255.0.0\r\n", "net-r-gate-127.0.2.1\r\n",
          "net-r-mac-02.AA.BB.CC.DD.EE\r\n"},
         cmd::GetMac(),
         "net-r-mac-02.AA.BB.CC.DD.EE\r\n"},
        {cmd::BindUnit(2, 5, 10003),
         {"came-r-bindid-2,5,10003\r\n"},
         cmd::GetCameraBinding(2, 5),
         "came-r-bindid-2,5,10003\r\n"},
        {cmd::SetCameraConfig(3, 12, 576, "7", 3, 2, 1),
         {},
         cmd::GetCameraConfig(3),
         "came-r-config-3,12,576,7,3,2,1\r\n"},
    };
    Start();
    Subscribe();
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.set);
        // The camera configuration also has an empty report list, yet its values are stored: the
        // query answers 3,12,576,7,3,2,1.
        EXPECT_EQ(Ask(c.set), c.reports);
        EXPECT_EQ(Ask(c.get), std::vector<std::string>{c.answer});
    }
}

// A refused line has to be silent and without effect. Many entries lie just past a limit, such as
// input channel 5 of 4, volume 100, gain 11, or microphone limits of 0 and 12; others break the
// syntax or name an unknown unit.
TEST_F(SimUnitTest, MalformedOrOutOfRangeSetsChangeNothing) {
    const std::string refused[] = {
        "pxm-s-aivol-5,2,40\r\n",
        "pxm-s-aivol-2,2,100\r\n",
        "pxm-s-aivol-2,2,4a\r\n",
        "pxm-s-aivol-2,2\r\n",
        "pxm-s-psvol-1,65535,0,0,8,0\r\n",
        "pxm-s-psvol-5,65535,0,0,0,0\r\n",
        "sys-s-devid-10001\r\n",
        "sys-s-unitid-50001\r\n",
        "sys-s-micmode-5\r\n",
        "sys-s-micmax-12\r\n",
        "sys-s-micmax-0\r\n",
        "net-s-amip-127.0.0.9\r\n",
        "net-s-mac-02:AA:BB:CC:DD:EE\r\n",
        "net-s-mask-255.255.0\r\n",
        "unit-s-micgain-10002,11\r\n",
        "unit-s-micgain-10099,5\r\n",
        "unit-s-mictype-10002,9",
        "pxm-s-micidps-10002,5\r\n",
        "sys-s-micon-1,10099\r\n",
        "sys-s-reqsync-2\r\n",
        "sys-x-ack\r\n",
        "nonsense\r\n",
        "sys-s-micadd-10255\r\n",
        "sys-s-micadd-\r\n",
    };
    Start();
    Subscribe();
    // Taken after subscribing, so both snapshots come from the same conditions and any difference
    // stems from the refused lines.
    const std::vector<std::string> before = Ask(cmd::FirstQueryBatch() + cmd::SecondQueryBatch());
    for (const std::string& line : refused) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(Ask(line).empty());
    }
    EXPECT_EQ(Ask(cmd::FirstQueryBatch() + cmd::SecondQueryBatch()), before);
    // Microphone gains are not part of the two batches and need a query of their own; 5 is the
    // default.
    EXPECT_EQ(Ask("unit-g-micgain-10002\r\n"),
              std::vector<std::string>{"unit-r-micgain-10002,5\r\n"});
}

// Compares a microphone opened by command with one opened at the device: both give a state line
// and then the channel list. In "sys-r-micon-1,10002,1" the last number counts channels from 1,
// and it is 0 when the microphone closes. The first answer holds the list twice, once as a report
// and once for the query.
TEST_F(SimUnitTest, MicrophoneButtonsAndRegistration) {
    Start();
    Subscribe();
    // Sent with the channel request in one datagram, as the unit map does.
    EXPECT_EQ(Ask(cmd::SetMicOn(OnOff::On, 10002) + cmd::GetMicChnOn()),
              (std::vector<std::string>{"sys-r-micon-1,10002,1\r\n",
                                        "sys-r-micchnon-10002,0,0,0,0,0,0,0,0,0\r\n",
                                        "sys-r-micchnon-10002,0,0,0,0,0,0,0,0,0\r\n"}));
    Unit().PressMic(10003, true);
    EXPECT_EQ(ToolPeer::Lines(tool.Collect()),
              (std::vector<std::string>{"sys-r-micon-1,10003,2\r\n",
                                        "sys-r-micchnon-10002,10003,0,0,0,0,0,0,0,0\r\n"}));
    Unit().SetPresent(10002, false);  // unplugging closes its microphone
    // Unit 10003 keeps the second channel while the first turns to 0, and the presence list
    // follows because the unit itself is gone.
    EXPECT_EQ(ToolPeer::Lines(tool.Collect()),
              (std::vector<std::string>{"sys-r-micon-0,10002,0\r\n",
                                        "sys-r-micchnon-0,10003,0,0,0,0,0,0,0,0\r\n",
                                        "sys-r-micvalid-0,10001b,10003a\r\n"}));

    // Registration is answered to whoever asked, subscribed or not.
    ToolPeer other(reactor);
    EXPECT_EQ(other.Ask(cmd::MicAdd(12034), kUnitIp),
              std::vector<std::string>{"sys-r-micadd-12034\r\n"});
    // The new unit was added by the other peer, but registration belongs to the room, so this one
    // sees it as well.
    EXPECT_EQ(Ask(cmd::GetMicReg()),
              std::vector<std::string>{"sys-r-micreg-0,10001b,10002a,10003a,12034a\r\n"});
}

TEST_F(SimUnitTest, AddressChangeRebindsAndReportsFromTheNewAddress) {
    Start(3, 2);
    Subscribe();
    const std::uint32_t moved = Ip("127.0.2.50");
    const std::vector<Datagram> got = tool.Exchange(
        cmd::SetNetwork("255.255.255.0", "127.0.2.1", "02.56.53.00.02.02", "127.0.2.50"), kUnitIp);
    ASSERT_FALSE(got.empty());
    for (const Datagram& d : got) EXPECT_EQ(d.from, moved);
    EXPECT_EQ(ToolPeer::Lines(got)[0], "net-r-ip-127.0.2.50\r\n");
    // The old address has to fall silent, which shows that the unit moved its socket instead of
    // opening a second one.
    EXPECT_TRUE(Ask(cmd::Ack(), kUnitIp).empty());
    EXPECT_EQ(Ask(cmd::Ack(), moved), std::vector<std::string>{"sys-r-ack\r\n"});
    EXPECT_EQ(sim->FindUnit(moved), &Unit());

    // Refused: outside loopback, and the address of the other unit.
    for (const char* target : {"192.168.1.20", "127.0.2.3"}) {
        SCOPED_TRACE(target);
        EXPECT_TRUE(Ask("net-s-ip-" + std::string(target) + "\r\n", moved).empty());
        // After a refused move the unit still answers on its current address and still reports it.
        EXPECT_EQ(Ask(cmd::GetIp(), moved), std::vector<std::string>{"net-r-ip-127.0.2.50\r\n"});
    }
    EXPECT_EQ(Ask(cmd::GetIp(), Ip("127.0.2.3")),
              std::vector<std::string>{"net-r-ip-127.0.2.3\r\n"});

    // The network defaults bring it home, reporting from there.
    const std::vector<Datagram> home = tool.Exchange(cmd::NetDefault(), moved);
    ASSERT_FALSE(home.empty());
    EXPECT_EQ(home[0].from, kUnitIp);
    EXPECT_EQ(ToolPeer::Lines(home)[0], "net-r-ip-127.0.2.2\r\n");
    // The reset of the network values also covers the hardware address, which ends in the same 2.2
    // as the unit's home address.
    EXPECT_EQ(Ask(cmd::GetMac()), std::vector<std::string>{"net-r-mac-02.56.53.00.02.02\r\n"});
}

TEST_F(SimUnitTest, FactoryResetAnswersAndRestoresDefaults) {
    Start();
    Subscribe();
    // Sets a volume, a gain and an open microphone, each of which is read again after the reset.
    Ask(cmd::SetAiVol(1, 11) + cmd::SetMicGain(10002, 9) + cmd::SetMicOn(OnOff::On, 10002));
    Ask(cmd::SetNetwork("255.0.0.0", "127.0.2.1", "02.00.00.00.00.01", "127.0.2.60"));
    const std::uint32_t moved = Ip("127.0.2.60");

    // The answer leaves from where the request arrived; then the unit goes home.
    const std::vector<Datagram> got = tool.Exchange(cmd::FactoryReset(), moved);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0].data, "sys-r-default\r\n");
    EXPECT_EQ(got[0].from, moved);
    // Two datagrams in a fixed order: the confirmation from the moved address, then the address
    // report from home. Going home before confirming would change the sender of the first.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].data, "net-r-ip-127.0.2.2\r\ndsp-r-default\r\nao-r-default\r\n");
    EXPECT_EQ(got[1].from, kUnitIp);
    EXPECT_EQ(ToolPeer::Lines(tool.Exchange(cmd::FactoryResetQueries(), kUnitIp))[0],
              "sys-r-ack\r\n");
    EXPECT_EQ(Ask(cmd::GetAiVol(1)), std::vector<std::string>{"pxm-r-aivol-1,60\r\n"});
    EXPECT_EQ(Ask("unit-g-micgain-10002\r\n"),
              std::vector<std::string>{"unit-r-micgain-10002,5\r\n"});
    // Ten channels, all free: the microphone opened before the reset was closed by it.
    EXPECT_EQ(Ask(cmd::GetMicChnOn()),
              std::vector<std::string>{"sys-r-micchnon-0,0,0,0,0,0,0,0,0,0\r\n"});
    EXPECT_EQ(Ask(cmd::GetMicReg()),
              std::vector<std::string>{"sys-r-micreg-0,10001b,10002a,10003a\r\n"});
}

TEST_F(SimUnitTest, ReceivedKeepsTheToolsExactLinesInOrder) {
    Start();
    Ask(cmd::Ack());
    Ask(cmd::SetMicType(10002, kTypeDelegate));
    Ask(cmd::SetMicOn(OnOff::Off, 10002) + cmd::GetMicChnOn());
    // The type command carries no line end, and it is recorded just as it came. The next datagram
    // starts a new line and is not joined to it.
    EXPECT_EQ(std::vector<std::string>(Unit().Received().begin(), Unit().Received().end()),
              (std::vector<std::string>{"sys-g-ack\r\n", "unit-s-mictype-10002,5",
                                        "sys-s-micon-0,10002\r\n", "sys-g-micchnon\r\n"}));
    Unit().ClearReceived();
    EXPECT_TRUE(Unit().Received().empty());
}

TEST_F(SimUnitTest, SilentUnitRecordsButNeverAnswersUntilItComesBack) {
    Start();
    Subscribe();
    // Silence is set after subscribing, so the missing report of the button press comes from the
    // fault and not from a missing subscription.
    Unit().Faults().silent = true;
    EXPECT_TRUE(Ask(cmd::Ack()).empty());
    EXPECT_TRUE(Ask(cmd::SetMicMax(7)).empty());
    Unit().PressMic(10002, true);
    EXPECT_TRUE(tool.Collect().empty());
    // The line is recorded although nothing was done with it; the last check below shows the limit
    // still at its default of 4, not 7.
    EXPECT_EQ(Unit().Received().back(), cmd::SetMicMax(7));

    Unit().Faults().silent = false;
    EXPECT_EQ(Ask(cmd::Ack()), std::vector<std::string>{"sys-r-ack\r\n"});
    EXPECT_EQ(Ask(cmd::GetMicMax()), std::vector<std::string>{"sys-r-micmax-4\r\n"});
}

TEST_F(SimUnitTest, DroppedShareFollowsTheSetting) {
    Start();
    Unit().Faults().dropPercent = 100;
    EXPECT_TRUE(Ask(cmd::Ack()).empty());
    Unit().Faults().dropPercent = 50;
    int answered = 0;
    constexpr int kRequests = 200;
    for (int i = 0; i < kRequests; ++i) answered += Ask(cmd::Ack()).empty() ? 0 : 1;
    // With half of the answers dropped about 100 of 200 are expected. The bounds, above 50 and
    // below 150, are wide enough that chance does not fail the test.
    EXPECT_GT(answered, kRequests / 4);
    EXPECT_LT(answered, kRequests * 3 / 4);
}

// The ack is asked at 0 ms and due at 800, the version at 400 ms and due at 1200. The steps stop
// at 799 with nothing, at 800 with the ack alone, and at 1200 with the version, so each answer
// keeps its own delay.
TEST_F(SimUnitTest, DelayedAnswersLeaveOnTheVirtualClock) {
    Start();
    Unit().Faults().delayMs = 800;
    EXPECT_TRUE(Ask(cmd::Ack()).empty());
    reactor.Advance(400);
    EXPECT_TRUE(Ask(cmd::GetVersion()).empty());
    reactor.Advance(399);
    EXPECT_TRUE(tool.Collect().empty());
    reactor.Advance(1);
    EXPECT_EQ(ToolPeer::Lines(tool.Collect()), std::vector<std::string>{"sys-r-ack\r\n"});
    reactor.Advance(400);
    EXPECT_EQ(Prefixes(ToolPeer::Lines(tool.Collect())), std::vector<std::string>{"sys-r-ver-"});
    // With no answer left to send, the unit's timer has to be stopped.
    EXPECT_FALSE(reactor.IsTimerRunning(&Unit(), 1));
}

// The unit takes the request on its real address and answers from another one, with the text
// unchanged.
TEST_F(SimUnitTest, WrongSourceAddress) {
    Start();
    Unit().Faults().wrongSource = Ip("127.0.2.77");
    const std::vector<Datagram> got = tool.Exchange(cmd::Ack(), kUnitIp);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].from, Ip("127.0.2.77"));
    EXPECT_EQ(got[0].data, "sys-r-ack\r\n");
}

TEST_F(SimUnitTest, SpoiledDatagramsFailTheToolsReaders) {
    Start();
    Unit().Faults().mangle = Mangle::Truncate;
    // The last line loses its end: the tool's splitter keeps only the lines before it.
    const std::vector<Datagram> cut = tool.Exchange(cmd::Ack() + cmd::GetAiVol(1), kUnitIp);
    ASSERT_EQ(cut.size(), 1u);
    // The full answer would have 29 bytes and 19 are left, so the cut falls inside the second line
    // while the first stays whole.
    EXPECT_EQ(cut[0].data, "sys-r-ack\r\npxm-r-ai");
    EXPECT_EQ(ToolPeer::Lines(cut), std::vector<std::string>{"sys-r-ack\r\n"});

    Unit().Faults().mangle = Mangle::Garble;
    // The first number turns into x and commas into blanks, while prefixes and line ends survive.
    // The lines are still split correctly, and the damage lies in the values.
    EXPECT_EQ(Ask(cmd::GetAiVol(3) + cmd::GetMicChnOn()),
              (std::vector<std::string>{"pxm-r-aivol-x 60\r\n",
                                        "sys-r-micchnon-x 0 0 0 0 0 0 0 0 0\r\n"}));
}

TEST_F(SimUnitTest, RefusesToStartOutsideLoopbackOrOnATakenAddress) {
    Start();
    for (std::uint32_t first : {Ip("10.0.0.2"), Ip("127.255.255.255"), kUnitIp}) {
        SimOptions options;
        options.firstIp = first;
        options.rooms = 2;
        Simulator second(reactor, options);
        std::string error;
        EXPECT_FALSE(second.Start(error)) << FormatIpv4(first);
        EXPECT_FALSE(error.empty());
        // A failed start leaves no units behind, not even those before the one that could not be
        // opened.
        EXPECT_EQ(second.UnitCount(), 0);
    }
}

}  // namespace
}  // namespace varna::sim::test
