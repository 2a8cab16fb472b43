/*
 * Checks the timing and state changes of a room's link against a real UDP socket on a loopback
 * address, with a reactor whose timers are moved by Advance instead of by waiting. The fixture
 * opens the link and takes the first presence query. From there a test answers as the unit, lets
 * the reactor deliver the answer and compares the datagrams that come back byte for byte. Time
 * limits are checked on both sides, one millisecond before and exactly at the limit.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RecordingSink.h"
#include "UdpPeer.h"
#include "link/CHost.h"
#include "platform/ManualReactor.h"
#include "protocol/Commands.h"
#include "state/ViewsRecorder.h"

namespace varna {
namespace {

namespace cmd = protocol::cmd;
using protocol::MakeIpv4;
using testing::Loopback;
using testing::UdpPeer;
using Datagrams = std::vector<std::string>;
using State = CHost::LinkState;

// A room whose central unit is a plain socket on 127.0.1.1:6000.
class HostLink : public ::testing::Test {
  protected:
    const protocol::Ipv4 unitAddress = MakeIpv4(127, 0, 1, 1);
    ManualReactor reactor;
    testing::RecordingSink sink;
    testing::ViewsRecorder views;
    UdpPeer unit{unitAddress, CHost::kDevicePort};
    // Declared last because it is built from the reactor, the sink and the recorder, and is so
    // destroyed before them.
    CHost host{reactor, sink, &views};

    void SetUp() override {
        // If the address or port cannot be bound, no test here can work, so it stops at once.
        ASSERT_TRUE(unit.Bound());
        host.name = "room";
        host.ip = unitAddress;
        ASSERT_TRUE(host.Connect());
        // Takes the query sent by Connect, so that each test starts with nothing waiting in the
        // socket.
        ASSERT_EQ(unit.Drain(1000), Datagrams{cmd::Ack()});
    }

    Endpoint HostEndpoint() const { return Loopback(host.link.LocalPort()); }

    // The unit answers; the host reads it through the reactor.
    void Answer(std::string_view text, const UdpPeer* from = nullptr) {
        // Another sender can be given to show what the source address and port change. The default
        // is the unit itself.
        ASSERT_TRUE((from ? *from : unit).SendTo(HostEndpoint(), text));
        reactor.Poll(1000);
    }

    // Also takes the query batches and the recorded view changes, so that what a test sees
    // afterwards comes from its own steps.
    void GoOnline() {
        Answer("sys-r-ack\r\n");
        Answer("sys-r-ver-V2.1\r\n");
        unit.Drain();
        views.Take();
    }
};

TEST_F(HostLink, HandshakeSendsBothBatchesByteForByteAndGoesOnline) {
    EXPECT_EQ(host.State(), State::Connecting);
    Answer("sys-r-ack\r\n");
    EXPECT_EQ(unit.Drain(), Datagrams{cmd::FirstQueryBatch()});
    EXPECT_EQ(host.State(), State::Handshaking);
    EXPECT_FALSE(host.Synced());

    // The version report completes the handshake: it brings the second batch and turns the link
    // from Handshaking to Online.
    Answer("sys-r-ver-V2.1\r\n");
    EXPECT_EQ(unit.Drain(), Datagrams{cmd::SecondQueryBatch()});
    EXPECT_TRUE(host.Synced());
    EXPECT_EQ(host.State(), State::Online);
    EXPECT_EQ(host.state.version, "V2.1");
    EXPECT_EQ(views.Take(), std::vector<std::string>{"RoomList"});

    // Once synced, further presence answers ask for nothing.
    Answer("sys-r-ack\r\n");
    EXPECT_TRUE(unit.Drain().empty());
}

// The presence answer is not required: a version report that comes first syncs the link, and the
// first batch is never sent.
TEST_F(HostLink, VersionWithoutAckStillSyncs) {
    Answer("sys-r-ver-V1\r\n");
    EXPECT_EQ(unit.Drain(), Datagrams{cmd::SecondQueryBatch()});
    EXPECT_EQ(host.State(), State::Online);
}

TEST_F(HostLink, ConnectPollsEvery5000MsUntilAnswered) {
    reactor.Advance(4999);
    EXPECT_TRUE(unit.Drain().empty());
    reactor.Advance(1);
    EXPECT_EQ(unit.Drain(), Datagrams{cmd::Ack()});
    reactor.Advance(5000);
    EXPECT_EQ(unit.Drain(), Datagrams{cmd::Ack()});
}

TEST_F(HostLink, AckWithoutVersionRepeatsTheFirstBatchAndStaysOffline) {
    Answer("sys-r-ack\r\n");
    EXPECT_EQ(unit.Drain(), Datagrams{cmd::FirstQueryBatch()});
    // The first answer has already shortened the poll from 5000 to 3000 ms, although the link is
    // not synced yet.
    reactor.Advance(3000);  // poll timer: silence since the answer
    EXPECT_EQ(unit.Drain(), Datagrams{cmd::Ack()});
    Answer("sys-r-ack\r\n");
    EXPECT_EQ(unit.Drain(), Datagrams{cmd::FirstQueryBatch()});
    EXPECT_FALSE(host.Synced());
}

TEST_F(HostLink, Polls3000MsOnlineOfflineAfter6500MsThenPolls5000Ms) {
    GoOnline();
    reactor.Advance(2999);
    EXPECT_TRUE(unit.Drain().empty());
    reactor.Advance(1);
    EXPECT_EQ(unit.Drain(), Datagrams{cmd::Ack()});
    // Any datagram from the unit restarts both the poll and the offline timer.
    reactor.Advance(1000);
    Answer("sys-r-load-0\r\n");
    // The offline limit is 6500 ms after the last datagram, so at 6499 the link still holds. Had
    // the answer not restarted the timer, the old limit would have passed 2500 ms into this step.
    reactor.Advance(6499);
    EXPECT_TRUE(host.Synced());
    EXPECT_EQ(unit.Drain(), (Datagrams{cmd::Ack(), cmd::Ack()}));  // at +3000 and +6000
    EXPECT_TRUE(views.Take().empty());
    reactor.Advance(1);
    EXPECT_FALSE(host.Synced());
    EXPECT_EQ(host.State(), State::Offline);
    EXPECT_EQ(views.Take(), std::vector<std::string>{"RoomList"});
    EXPECT_EQ(host.state.version, "V2.1");  // the state keeps its last values

    reactor.Advance(4999);
    EXPECT_TRUE(unit.Drain().empty());  // the 3000 ms poll stopped
    reactor.Advance(1);
    EXPECT_EQ(unit.Drain(), Datagrams{cmd::Ack()});
    // The first answer starts the handshake again.
    Answer("sys-r-ack\r\n");
    EXPECT_EQ(unit.Drain(), Datagrams{cmd::FirstQueryBatch()});
}

TEST_F(HostLink, AcceptsOnlyTheRoomsAddressOnAnyPort) {
    UdpPeer stranger(MakeIpv4(127, 0, 1, 2));
    // A version report from the unit would sync the link, so the lack of any reaction shows that
    // this one was dropped for its address.
    Answer("sys-r-ver-fake\r\n", &stranger);
    EXPECT_FALSE(host.Synced());
    EXPECT_TRUE(unit.Drain().empty());

    UdpPeer otherPort(unitAddress, 0);  // the unit's address, another port
    Answer("sys-r-ver-V3\r\n", &otherPort);
    EXPECT_TRUE(host.Synced());
    EXPECT_EQ(host.state.version, "V3");
}

TEST_F(HostLink, DisconnectTellsTheAddressTheLinkWasOpenedFor) {
    GoOnline();
    const protocol::Ipv4 newAddress = MakeIpv4(127, 0, 1, 3);
    UdpPeer moved(newAddress, CHost::kDevicePort);
    ASSERT_TRUE(moved.Bound());
    host.ip = newAddress;  // as the network page does before reconnecting
    host.Disconnect();
    EXPECT_EQ(unit.Drain(), Datagrams{"sys-s-reqsync-0\r\n"});
    EXPECT_FALSE(host.link.IsOpen());
    EXPECT_FALSE(host.Synced());
    EXPECT_EQ(host.State(), State::Closed);
    reactor.Advance(20000);
    EXPECT_TRUE(unit.Drain().empty());  // no timer survives

    ASSERT_TRUE(host.Connect());
    // The list must hold the query alone: a goodbye sent to the new address would have been
    // waiting in this socket since Disconnect.
    EXPECT_EQ(moved.Drain(1000), Datagrams{cmd::Ack()});
}

TEST_F(HostLink, AddressReportWithANewAddressClosesTheLink) {
    GoOnline();
    // Both lines come in one datagram, so the link closes while the rest of that datagram is still
    // to be handled. The version must keep the value from GoOnline.
    Answer("net-r-ip-127.0.1.3\r\nsys-r-ver-ignored\r\n");
    EXPECT_EQ(host.ip, MakeIpv4(127, 0, 1, 3));
    EXPECT_EQ(unit.Drain(), Datagrams{"sys-s-reqsync-0\r\n"});
    EXPECT_EQ(host.State(), State::Closed);
    EXPECT_FALSE(host.Synced());  // the line after the move does not count for a closed link
    EXPECT_EQ(host.state.version, "V2.1");
    EXPECT_EQ(views.Take(), (std::vector<std::string>{"RoomList", "RedrawSettings"}));
    reactor.Advance(20000);
    EXPECT_TRUE(unit.Drain().empty());
}

}  // namespace
}  // namespace varna
