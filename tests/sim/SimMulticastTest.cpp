// Runs inside a private network namespace: the LAN search and the level stream
// use multicast.
#include <gtest/gtest.h>

#include <algorithm>

#include "ToolPeer.h"
#include "protocol/Commands.h"
#include "protocol/ReportReaders.h"
#include "sim/Simulator.h"

namespace varna::sim::test {
namespace {

namespace cmd = protocol::cmd;

class SimMulticastTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SimOptions options;
        options.firstIp = Ip("127.0.2.2");
        options.rooms = 3;
        options.multicast = true;
        sim = std::make_unique<Simulator>(reactor, options);
        std::string error;
        ASSERT_TRUE(sim->Start(error)) << error;
    }

    // A member of the group on the given port. Bound to the group address so
    // that it sees only that group's datagrams.
    std::unique_ptr<ToolPeer> Member(std::uint16_t port, std::uint32_t group = kLanSearchGroup) {
        auto peer = std::make_unique<ToolPeer>(reactor, group, port, AddressReuse::Shared);
        EXPECT_TRUE(peer->Socket().IsOpen());
        EXPECT_TRUE(peer->Socket().JoinGroup(group));
        return peer;
    }

    ManualReactor reactor;
    std::unique_ptr<Simulator> sim;
};

TEST_F(SimMulticastTest, LanSearchIsAnsweredByEveryUnitFromItsOwnAddress) {
    // Shares port 10013 with the simulator's listener, as the tool does.
    ToolPeer search(reactor);
    std::string error;
    ASSERT_TRUE(search.Socket().Bind(0, kLanSearchPort, AddressReuse::Shared, error)) << error;
    ASSERT_TRUE(search.Socket().JoinGroup(kLanSearchGroup));
    search.Socket().SendTo(cmd::LanSearch(), kLanSearchGroup, kLanSearchPort);

    std::vector<Datagram> answers;
    // Ends at three answers or when the reactor gives up waiting; the size check below tells the
    // two apart. The search line can come back to this socket too, hence the filter on the prefix.
    reactor.PollUntil([&] {
        for (Datagram& d : search.Collect()) {
            if (d.data.starts_with("net-r-")) answers.push_back(d);
        }
        return answers.size() >= 3;
    });
    ASSERT_EQ(answers.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const std::string ip = "127.0.2." + std::to_string(2 + i);
        EXPECT_EQ(FormatIpv4(answers[i].from), ip);
        EXPECT_EQ(answers[i].data,
                  "net-r-ip-" + ip + "\r\nnet-r-mac-" + sim->Unit(i).Model().mac + "\r\n");
        EXPECT_EQ(sim->Unit(i).Received().back(), "net-g-lan\r\n");
    }
}

TEST_F(SimMulticastTest, SilentUnitsStayOutOfTheSearch) {
    sim->Unit(1).Faults().silent = true;
    ToolPeer search(reactor);
    std::string error;
    ASSERT_TRUE(search.Socket().Bind(0, kLanSearchPort, AddressReuse::Shared, error)) << error;
    search.Socket().JoinGroup(kLanSearchGroup);
    search.Socket().SendTo(cmd::LanSearch(), kLanSearchGroup, kLanSearchPort);
    std::vector<std::uint32_t> from;
    reactor.PollUntil([&] {
        for (Datagram& d : search.Collect()) {
            if (d.data.starts_with("net-r-")) from.push_back(d.from);
        }
        return from.size() >= 2;
    });
    // Two answers already ended the wait above. This extra time lets a third one arrive, so a unit
    // that wrongly answered would show up in the list.
    reactor.Poll(100);
    for (Datagram& d : search.Collect()) {
        if (d.data.starts_with("net-r-")) from.push_back(d.from);
    }
    EXPECT_EQ(from, (std::vector<std::uint32_t>{Ip("127.0.2.2"), Ip("127.0.2.4")}));
}

TEST_F(SimMulticastTest, LevelsGoToEachUnitsAudioGroup) {
    auto levels = Member(kLevelPort);
    std::unique_ptr<ToolPeer> moved = Member(kLevelPort, Ip("239.9.9.9"));
    // Opens a microphone on the first unit only, which makes its first channel loud and leaves the
    // second quiet for the threshold checks below.
    sim->Unit(0).PressMic(10002, true);
    ToolPeer tool(reactor);
    // Subscribes and moves the second unit's audio group in one datagram. It has to be handled
    // before the clock advances, or that unit's levels would still go to the old group.
    tool.Ask(cmd::ReqSync(cmd::OnOff::On) + cmd::SetAmip("239.9.9.9"), Ip("127.0.2.3"));

    reactor.Advance(250);
    std::vector<Datagram> got;
    reactor.PollUntil([&] {
        for (Datagram& d : levels->Collect()) got.push_back(d);
        return got.size() >= 2;
    });
    ASSERT_EQ(got.size(), 2u);  // units 1 and 3; unit 2 now sends to its new group
    EXPECT_EQ(got[0].from, Ip("127.0.2.2"));
    EXPECT_EQ(got[1].from, Ip("127.0.2.4"));
    protocol::Levels values{};
    ASSERT_EQ(got[0].data.size(), 22u);
    ASSERT_TRUE(protocol::DecodeLevels(got[0].data, values));
    EXPECT_GE(values[1], 12000);  // the open microphone's channel
    EXPECT_LT(values[2], 12000);
    // Entry 0 is the loudest of the channel entries that follow it.
    EXPECT_EQ(values[0], *std::max_element(values.begin() + 1, values.end()));

    std::vector<Datagram> other;
    reactor.PollUntil([&] {
        for (Datagram& d : moved->Collect()) {
            // Keeps only the datagrams of the unit that was moved, so the count shows that it sent
            // its levels once.
            if (d.from == Ip("127.0.2.3")) other.push_back(d);
        }
        return !other.empty();
    });
    EXPECT_EQ(other.size(), 1u);
}

}  // namespace
}  // namespace varna::sim::test
