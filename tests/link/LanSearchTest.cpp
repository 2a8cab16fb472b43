// The LAN search engine against real sockets on loopback: simulated central
// units and plain peers answer the search group. Multicast, so the binary runs
// in a private network namespace.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "link/RecordingSink.h"
#include "link/UdpPeer.h"
#include "platform/ManualReactor.h"
#include "protocol/Ipv4.h"
#include "sim/Simulator.h"
#include "link/LanSearch.h"

namespace varna {
namespace {

using protocol::MakeIpv4;

const Endpoint kGroup{MakeIpv4(224, 1, 1, 1), LanSearch::kSearchPort};
const std::string kSearchLine = "net-g-lan\r\n";

std::string Answer(const std::string& ip, const std::string& mac) {
    return "net-r-ip-" + ip + "\r\nnet-r-mac-" + mac + "\r\n";
}

// Keeps every change the search reports, in order.
struct ChangeLog : LanSearchObserver {
    std::vector<std::string> changes;
    void FoundInserted(int index) override { changes.push_back("+" + std::to_string(index)); }
    void FoundRemoved(int index) override { changes.push_back("-" + std::to_string(index)); }
    void FoundChanged() override { changes.push_back("changed"); }
};

class LanSearchTest : public ::testing::Test {
  protected:
    void TearDown() override {
        search.Stop();
        if (sim) sim->Stop();
    }
    // Sends one datagram to the group from a plain socket on source.
    void SendFrom(protocol::Ipv4 source, const std::string& text) {
        testing::UdpPeer peer(source);
        ASSERT_TRUE(peer.Bound());
        ASSERT_TRUE(peer.SendTo(kGroup, text));
    }
    const LanSearch::FoundDevice* Entry(const std::string& address) const {
        for (const auto& entry : search.Found()) {
            if (entry.address == address) return &entry;
        }
        return nullptr;
    }
    bool Lists(const std::string& address) const { return Entry(address) != nullptr; }
    std::vector<std::string> Addresses() const {
        std::vector<std::string> addresses;
        for (const auto& entry : search.Found()) addresses.push_back(entry.address);
        return addresses;
    }
    // Sends text from source and then a plain answer from another address,
    // and reads until that one is listed: the first has been read by then.
    void SendAndSettle(protocol::Ipv4 source, const std::string& text) {
        SendFrom(source, text);
        SendFrom(MakeIpv4(127, 0, 9, 9), Answer("127.0.9.9", "settle"));
        ASSERT_TRUE(reactor.PollUntil([&] { return Lists("127.0.9.9"); }));
        reactor.Poll(20);
    }
    void Hear(protocol::Ipv4 source, const std::string& text, const std::string& address) {
        SendFrom(source, text);
        ASSERT_TRUE(reactor.PollUntil([&] { return Lists(address); })) << address;
    }
    // Moves the virtual clock in 100 ms steps, letting datagrams through.
    void Run(int ms) {
        for (int t = 0; t < ms; t += 100) {
            reactor.Poll(5);
            reactor.Advance(100);
            reactor.Poll(5);
        }
    }

    ManualReactor reactor;
    testing::RecordingSink messages;
    ChangeLog log;
    LanSearch search{reactor, messages, &log};
    std::unique_ptr<sim::Simulator> sim;
};

TEST_F(LanSearchTest, AsksAtOnceAndEveryThreeSecondsUntilStopped) {
    sim::SimOptions options;
    options.firstIp = protocol::NetworkToHost(MakeIpv4(127, 0, 2, 2));
    options.rooms = 3;
    options.mics = 1;
    options.multicast = true;
    sim = std::make_unique<sim::Simulator>(reactor, options);
    std::string error;
    ASSERT_TRUE(sim->Start(error)) << error;
    // The middle unit answers from another address than the one it names.
    sim->Unit(1).Faults().wrongSource = protocol::NetworkToHost(MakeIpv4(127, 0, 2, 9));

    ASSERT_TRUE(search.Start());
    EXPECT_TRUE(search.Running());
    const auto& received = sim->Unit(0).Received();
    const auto searches = [&] { return std::count(received.begin(), received.end(), kSearchLine); };
    ASSERT_TRUE(reactor.PollUntil([&] { return search.Found().size() >= 2; }));
    reactor.Poll(50);
    EXPECT_EQ(searches(), 1);
    EXPECT_EQ(Addresses(), (std::vector<std::string>{"127.0.2.2", "127.0.2.4"}));
    EXPECT_EQ(search.Found()[0].mac, sim->Unit(0).Model().mac);
    EXPECT_EQ(search.Found()[1].mac, sim->Unit(2).Model().mac);

    Run(2900);
    EXPECT_EQ(searches(), 1);
    Run(100);
    EXPECT_EQ(searches(), 2);
    Run(6000);
    EXPECT_EQ(searches(), 4);
    EXPECT_EQ(messages.shown, std::vector<std::string>{});

    search.Stop();
    EXPECT_FALSE(search.Running());
    EXPECT_FALSE(search.SocketOpen());
    EXPECT_FALSE(reactor.IsTimerRunning(&search, LanSearch::kAgeTimer));
    EXPECT_FALSE(reactor.IsTimerRunning(&search, LanSearch::kSearchTimer));
    Run(6000);
    EXPECT_EQ(searches(), 4);
    // Stopping keeps the list as it was; nothing ages any more.
    EXPECT_EQ(Addresses(), (std::vector<std::string>{"127.0.2.2", "127.0.2.4"}));
}

// What is listed from one answer datagram of 127.0.3.1.
TEST_F(LanSearchTest, AnswersAreReadLineByLine) {
    struct Case {
        const char* what;
        std::string datagram;
        std::string mac;  // empty: not listed
    };
    const Case cases[] = {
        {"address and MAC", Answer("127.0.3.1", "00-1A"), "00-1A"},
        {"MAC first, among other lines",
         "sys-r-ver-3\r\nnet-r-mac-00-1B\r\nnet-r-mask-255.0.0.0\r\nnet-r-ip-127.0.3.1\r\n",
         "00-1B"},
        {"the last address and MAC count",
         Answer("127.0.3.1", "first") + Answer("127.0.3.1", "last"), "last"},
        {"names another address", Answer("127.0.3.2", "00-1A"), ""},
        {"names its own and another address",
         Answer("127.0.3.1", "00-1A") + "net-r-ip-127.0.3.2\r\n", ""},
        {"names no address at all", Answer("unit", "00-1A"), ""},
        {"no MAC", "net-r-ip-127.0.3.1\r\n", ""},
        {"no address", "net-r-mac-00-1A\r\n", ""},
        {"MAC line without its end", "net-r-ip-127.0.3.1\r\nnet-r-mac-00-1A", ""},
        {"prefix in capitals", "NET-R-IP-127.0.3.1\r\nNET-R-MAC-00-1A\r\n", ""},
    };
    ASSERT_TRUE(search.Start());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SendAndSettle(MakeIpv4(127, 0, 3, 1), c.datagram);
        if (c.mac.empty()) {
            EXPECT_FALSE(Lists("127.0.3.1"));
        } else {
            const LanSearch::FoundDevice* entry = Entry("127.0.3.1");
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->mac, c.mac);
            EXPECT_EQ(entry->key, LanSearch::SearchKey(MakeIpv4(127, 0, 3, 1)));
        }
        // Both entries age out before the next case.
        reactor.Advance(5100);
        ASSERT_TRUE(search.Found().empty());
    }
}

TEST_F(LanSearchTest, EntriesAreKeptInSearchKeyOrderWithoutDuplicates) {
    EXPECT_EQ(LanSearch::SearchKey(MakeIpv4(192, 168, 1, 10)), "167880896");
    EXPECT_EQ(LanSearch::SearchKey(MakeIpv4(192, 168, 1, 200)), "-939415360");
    ASSERT_TRUE(search.Start());
    for (int i : {1, 6, 2}) {
        const std::string ip = "127.0.3." + std::to_string(i);
        Hear(MakeIpv4(127, 0, 3, i), Answer(ip, "mac" + std::to_string(i)), ip);
    }
    // Keys sort as text: 127.0.3.6 is 100860031, before 127.0.3.1, 16973951.
    EXPECT_EQ(Addresses(), (std::vector<std::string>{"127.0.3.6", "127.0.3.1", "127.0.3.2"}));
    // A second answer from a listed source, even with another MAC, adds
    // nothing; 127.0.9.9 (151585919) goes between.
    SendAndSettle(MakeIpv4(127, 0, 3, 1), Answer("127.0.3.1", "other"));
    EXPECT_EQ(Addresses(),
              (std::vector<std::string>{"127.0.3.6", "127.0.9.9", "127.0.3.1", "127.0.3.2"}));
    EXPECT_EQ(search.Found()[2].mac, "mac1");
    EXPECT_EQ(log.changes, (std::vector<std::string>{"+0", "changed", "+0", "changed", "+2",
                                                     "changed", "+1", "changed"}));
}

TEST_F(LanSearchTest, EntriesAgeOutFiveSecondsAfterTheirLastAnswer) {
    ASSERT_TRUE(search.Start());
    Hear(MakeIpv4(127, 0, 3, 1), Answer("127.0.3.1", "a"), "127.0.3.1");
    Hear(MakeIpv4(127, 0, 3, 2), Answer("127.0.3.2", "b"), "127.0.3.2");
    reactor.Advance(3000);
    // Any answer from a listed source refreshes it, an incomplete one too; a
    // forged one does not.
    SendFrom(MakeIpv4(127, 0, 3, 1), "net-r-ip-127.0.3.1\r\n");
    SendAndSettle(MakeIpv4(127, 0, 3, 2), Answer("127.0.3.7", "b"));
    log.changes.clear();
    reactor.Advance(2000);
    EXPECT_EQ(Addresses(), (std::vector<std::string>{"127.0.9.9", "127.0.3.1", "127.0.3.2"}));
    reactor.Advance(100);
    EXPECT_EQ(Addresses(), (std::vector<std::string>{"127.0.9.9", "127.0.3.1"}));
    EXPECT_EQ(log.changes, (std::vector<std::string>{"-2", "changed"}));
    // The other two were last heard at 3000 ms.
    reactor.Advance(2900);
    EXPECT_EQ(search.Found().size(), 2u);
    reactor.Advance(100);
    EXPECT_EQ(search.Found().size(), 0u);
    EXPECT_EQ(log.changes, (std::vector<std::string>{"-2", "changed", "-0", "-0", "changed"}));
}

TEST_F(LanSearchTest, TheListIsBounded) {
    for (int i = 0; i < LanSearch::kMaxFound + 20; ++i) {
        const protocol::Ipv4 source = MakeIpv4(127, 1, i / 256, i % 256);
        search.TakeAnswer(Answer(protocol::FormatIpv4(source), "m"), source);
    }
    EXPECT_EQ(search.Found().size(), static_cast<std::size_t>(LanSearch::kMaxFound));
    ASSERT_TRUE(search.Start());
    reactor.Advance(5100);
    EXPECT_TRUE(search.Found().empty());
    Hear(MakeIpv4(127, 0, 3, 1), Answer("127.0.3.1", "m"), "127.0.3.1");
    EXPECT_EQ(search.Found().size(), 1u);
}

}  // namespace
}  // namespace varna
