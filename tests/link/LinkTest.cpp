/*
 * Runs CLinkSocket over real UDP sockets on loopback and multicast, with a UdpPeer as the far end.
 * The ManualReactor and RecordingSink are handed to each link, so received data is seen through
 * the callback given to Open, and failure messages through the sink. A test opens the link, sends
 * from the peer, then waits in PollUntil for the callbacks to leave the expected counts or texts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingSink.h"
#include "UdpPeer.h"
#include "link/CHost.h"
#include "link/CLinkSocket.h"
#include "platform/ManualReactor.h"
#include "protocol/Commands.h"

namespace varna {
namespace {

using protocol::MakeIpv4;
using testing::Loopback;
using testing::RecordingSink;
using testing::UdpPeer;
using Datagrams = std::vector<std::string>;

// Probes by binding the wildcard address without SO_REUSEADDR, which fails while another socket
// holds the port on any local address. The probe closes on return, so asking does not keep the
// port.
bool PortBusy(std::uint16_t port) {
    UdpPeer probe(MakeIpv4(0, 0, 0, 0), port);
    return !probe.Bound();
}

TEST(CLinkSocket, DatagramLinksSearchUpwardFrom1234) {
    ManualReactor reactor;
    RecordingSink sink;
    CLinkSocket first(reactor, sink), second(reactor, sink);
    ASSERT_TRUE(first.Open(
        Loopback(6000), [] {}, LinkKind::Datagram));
    ASSERT_TRUE(second.Open(
        Loopback(6000), [] {}, LinkKind::Datagram));
    // Both links stay open, so the second has to pass over the first one's port: 1234 and 1235
    // when nothing else is bound there.
    const std::uint16_t a = first.LocalPort(), b = second.LocalPort();
    // Robust against other programs holding ports: every port skipped was busy.
    ASSERT_GE(a, 1234);
    // When a is 1234 the loop has nothing to check.
    for (std::uint16_t p = 1234; p < a; ++p) EXPECT_TRUE(PortBusy(p)) << p;
    ASSERT_GT(b, a);
    for (std::uint16_t p = a + 1; p < b; ++p) EXPECT_TRUE(PortBusy(p)) << p;
    EXPECT_TRUE(sink.shown.empty());
}

TEST(CLinkSocket, ClosedLinkNeitherSendsNorReceives) {
    ManualReactor reactor;
    RecordingSink sink;
    CLinkSocket link(reactor, sink);
    char buffer[16];
    Endpoint from;
    EXPECT_FALSE(link.Send("sys-g-ack\r\n"));
    EXPECT_EQ(link.ReceiveFrom(buffer, sizeof buffer, from), 0);
    // Closing a link that was never opened counts as success, and its local port reads as 0.
    EXPECT_TRUE(link.Close());
    EXPECT_EQ(link.LocalPort(), 0);
}

TEST(CLinkSocket, ReopeningClosesTheOldSocketAndItsNotifications) {
    ManualReactor reactor;
    RecordingSink sink;
    // The peer holds the exact address and port the link is opened to, so what the link sends
    // arrives here.
    UdpPeer peer(MakeIpv4(127, 0, 1, 4), 6000);
    ASSERT_TRUE(peer.Bound());
    CLinkSocket link(reactor, sink);
    int oldNotified = 0, newNotified = 0;
    ASSERT_TRUE(link.Open(
        {MakeIpv4(127, 0, 1, 4), 6000}, [&] { ++oldNotified; }, LinkKind::Datagram));
    const std::uint16_t oldPort = link.LocalPort();
    ASSERT_TRUE(link.Open(
        {MakeIpv4(127, 0, 1, 4), 6000},
        [&] {
            ++newNotified;
            // The datagram has to be read here: left in the socket, it would keep the descriptor
            // readable after the callback returned.
            char buffer[64];
            Endpoint from;
            link.ReceiveFrom(buffer, sizeof buffer, from);
        },
        LinkKind::Datagram));
    // The old socket is closed before the new one binds, so its port is free again
    // (this binary runs in its own network namespace).
    EXPECT_EQ(link.LocalPort(), oldPort);
    peer.SendTo(Loopback(link.LocalPort()), "x\r\n");
    EXPECT_TRUE(reactor.PollUntil([&] { return newNotified == 1; }));
    // The new socket has the old port number, so a zero here shows that the first callback went
    // away with its socket.
    EXPECT_EQ(oldNotified, 0);
    EXPECT_TRUE(link.Send("hello"));
    EXPECT_EQ(peer.Drain(1000), Datagrams{"hello"});
}

TEST(CLinkSocket, MulticastReceivesGroupAndDirectDatagrams) {
    ManualReactor reactor;
    RecordingSink sink;
    CLinkSocket search(reactor, sink);
    std::vector<std::string> got;
    const Endpoint group{MakeIpv4(224, 1, 1, 1), 10013};
    ASSERT_TRUE(search.Open(
        group,
        [&] {
            // One byte larger than the 1300 passed to ReceiveFrom. The string is built from the
            // returned length, so no terminator is needed.
            char buffer[1301];
            Endpoint from;
            const int n = search.ReceiveFrom(buffer, 1300, from);
            got.emplace_back(buffer, n);
        },
        LinkKind::Multicast));
    UdpPeer sender(MakeIpv4(127, 0, 1, 5));
    // Both datagrams end up in the queue of one socket, so they are expected in the order they
    // were sent.
    ASSERT_TRUE(sender.SendTo(group, "to-group"));
    ASSERT_TRUE(sender.SendTo(Loopback(10013), "direct"));
    EXPECT_TRUE(reactor.PollUntil([&] { return got.size() >= 2; }));
    EXPECT_EQ(got, (Datagrams{"to-group", "direct"}));

    // Another member of the same group and port on this machine (the simulator
    // next to the tool): both bind, both hear the group.
    RecordingSink otherSink;
    CLinkSocket other(reactor, otherSink);
    int otherGot = 0;
    ASSERT_TRUE(other.Open(
        group,
        [&] {
            char buffer[64];
            Endpoint from;
            if (other.ReceiveFrom(buffer, sizeof buffer, from) > 0) ++otherGot;
        },
        LinkKind::Multicast));
    // Emptied so that a size of 1 below means exactly one new datagram, not one left from the
    // first part.
    got.clear();
    ASSERT_TRUE(sender.SendTo(group, "again"));
    // The single datagram must be delivered to both members, one copy each.
    EXPECT_TRUE(reactor.PollUntil([&] { return got.size() == 1 && otherGot == 1; }));
    EXPECT_EQ(search.Destination(), group);
    EXPECT_TRUE(sink.shown.empty());
}

TEST(CLinkSocket, MulticastBindFailureShowsTheBindMessage) {
    ManualReactor reactor;
    RecordingSink sink;
    UdpPeer holder(MakeIpv4(0, 0, 0, 0), 10300);  // no SO_REUSEADDR: the port is taken
    ASSERT_TRUE(holder.Bound());
    CLinkSocket level(reactor, sink);
    EXPECT_FALSE(level.Open(
        {MakeIpv4(224, 1, 1, 1), 10300}, [] {}, LinkKind::Multicast));
    // A failed Open leaves the link closed and reports once. The 98 in the text is EADDRINUSE on
    // Linux.
    EXPECT_FALSE(level.IsOpen());
    EXPECT_EQ(sink.shown, std::vector<std::string>{"网络错误|绑定失败:98"});
}

}  // namespace
}  // namespace varna
