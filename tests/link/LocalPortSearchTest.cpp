/*
 * Checks LocalPortSearch against a simple model: PortSpace answers its bind attempts and also
 * computes the port that a plain upward scan would pick. The search gets TryBind as a callback and
 * learns of closed ports through Release, so model and search have to be updated together. The
 * last test repeats the reuse of a freed port with real CLinkSocket objects.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <set>
#include <vector>

#include "RecordingSink.h"
#include "UdpPeer.h"
#include "link/CLinkSocket.h"
#include "link/LocalPortSearch.h"
#include "platform/ManualReactor.h"

namespace varna {
namespace {

// A scripted port space: ports in `busy` belong to other programs; a port
// this search bound stays bound until released. Counts bind attempts.
struct PortSpace {
    std::set<std::uint16_t> busy;
    std::set<std::uint16_t> bound;
    int attempts = 0;
    int failWithErrno = 0;  // another error than "in use" for every attempt

    // Mimics bind: false with errno set on failure, true with the port recorded on success. Port 0
    // is never reported as in use, because it asks the system to choose.
    bool TryBind(std::uint16_t port) {
        ++attempts;
        if (failWithErrno != 0) {
            errno = failWithErrno;
            return false;
        }
        if (port != 0 && (busy.count(port) || bound.count(port))) {
            errno = EADDRINUSE;
            return false;
        }
        bound.insert(port);
        return true;
    }
    // What a plain upward search from `first` would bind next.
    std::uint16_t PlainSearch(std::uint16_t first) const {
        // Scans without counting attempts or binding. With 1234, 1236 and 1237 busy it gives 1235
        // first, then 1238 once 1235 is bound. Past 65535 the 16-bit value wraps to 0.
        std::uint16_t p = first;
        while (busy.count(p) || bound.count(p)) ++p;
        return p;
    }
};

struct Step {
    enum Kind { Open, Close } kind;
    std::uint16_t port = 0;  // Close: the port to release
};

struct SearchCase {
    const char* name;
    std::set<std::uint16_t> busy;
    std::vector<Step> steps;
};

TEST(LocalPortSearch, BindsWhatAPlainUpwardSearchBinds) {
    // Expected ports, in order: 1234, 1235, 1236 in the empty space; 1235, 1238, 1239 around the
    // busy ones. In the third case 1234 to 1236 are opened, 1235 is closed, and the next opens
    // give 1235 and 1237. In the last, 1234 and 1236 are opened, 1234 is closed, then 1234 and
    // 1237 follow.
    const std::vector<SearchCase> cases = {
        {"empty space", {}, {{Step::Open}, {Step::Open}, {Step::Open}}},
        {"others hold ports in between",
         {1234, 1236, 1237},
         {{Step::Open}, {Step::Open}, {Step::Open}}},
        {"a closed link's port is taken again first",
         {},
         {{Step::Open},
          {Step::Open},
          {Step::Open},
          {Step::Close, 1235},
          {Step::Open},
          {Step::Open}}},
        {"lowest port freed below a busy one",
         {1235},
         {{Step::Open}, {Step::Open}, {Step::Close, 1234}, {Step::Open}, {Step::Open}}},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        PortSpace space;
        space.busy = c.busy;
        LocalPortSearch search(1234);
        for (const Step& step : c.steps) {
            if (step.kind == Step::Close) {
                // The model and the search keep separate records, so a close is told to both;
                // otherwise their next answers could differ.
                space.bound.erase(step.port);
                search.Release(step.port);
                continue;
            }
            // Taken before Bind, because a successful bind adds the port to the model and the
            // plain scan would then give the one after it.
            const std::uint16_t expected = space.PlainSearch(1234);
            std::uint16_t port = 0;
            ASSERT_TRUE(search.Bind([&](std::uint16_t p) { return space.TryBind(p); }, port));
            EXPECT_EQ(port, expected);
            EXPECT_TRUE(search.Holds(port));
        }
    }
}

TEST(LocalPortSearch, OpeningManyLinksCostsOneBindEachPlusThePortsOthersHold) {
    PortSpace space;
    space.busy = {1300, 6000};
    LocalPortSearch search(1234);
    // A scan restarting at 1234 for each link would need 1 + 2 + ... + 10000 attempts, about 50
    // million; the limit below is 30000.
    constexpr int kLinks = 10000;
    for (int i = 0; i < kLinks; ++i) {
        std::uint16_t port = 0;
        ASSERT_TRUE(search.Bind([&](std::uint16_t p) { return space.TryBind(p); }, port));
    }
    // Each busy port is tried once per link opened after the search reached it.
    EXPECT_LE(space.attempts, kLinks + 2 * kLinks);
    EXPECT_EQ(space.bound.size(), static_cast<std::size_t>(kLinks));
    // 10000 ports from 1234 with 1300 and 6000 left out end at 11235.
    EXPECT_EQ(*space.bound.rbegin(), 1234 + kLinks + 1);
}

TEST(LocalPortSearch, StopsAtAnErrorOtherThanAddressInUse) {
    PortSpace space;
    space.failWithErrno = EACCES;
    LocalPortSearch search(1234);
    std::uint16_t port = 0;
    EXPECT_FALSE(search.Bind([&](std::uint16_t p) { return space.TryBind(p); }, port));
    // The caller can still read the reason from errno after Bind returns, and the single attempt
    // shows that no further port was tried.
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(space.attempts, 1);
}

TEST(LocalPortSearch, WrapsToASystemChosenPortAfter65535) {
    PortSpace space;
    // The counter is an int because a 16-bit one could never exceed 65535 and the loop would not
    // end.
    for (int p = 65530; p <= 65535; ++p) space.busy.insert(static_cast<std::uint16_t>(p));
    LocalPortSearch search(65530);
    // Starts at a value other than 0, so the 0 expected below must have been written by Bind.
    std::uint16_t port = 1;
    ASSERT_TRUE(search.Bind([&](std::uint16_t p) { return space.TryBind(p); }, port));
    EXPECT_EQ(port, 0);
}

// Real sockets: closing a link in the middle frees its port for the next
// link, as the plain search from 1234 would find it.
TEST(CLinkSocket, AClosedLinksPortGoesToTheNextLink) {
    // Declared before the links, so reactor and sink are destroyed after them.
    ManualReactor reactor;
    testing::RecordingSink sink;
    std::vector<std::unique_ptr<CLinkSocket>> links;
    for (int i = 0; i < 5; ++i) {
        links.push_back(std::make_unique<CLinkSocket>(reactor, sink));
        ASSERT_TRUE(links.back()->Open(
            testing::Loopback(6000), [] {}, LinkKind::Datagram));
    }
    // Read before Close, since a link without a socket reports port 0.
    const std::uint16_t freed = links[2]->LocalPort();
    links[2]->Close();
    CLinkSocket next(reactor, sink);
    ASSERT_TRUE(next.Open(
        testing::Loopback(6000), [] {}, LinkKind::Datagram));
    EXPECT_EQ(next.LocalPort(), freed);
    CLinkSocket after(reactor, sink);
    ASSERT_TRUE(after.Open(
        testing::Loopback(6000), [] {}, LinkKind::Datagram));
    // The gap is filled by `next` and the other four links are still open, so this one has to go
    // beyond the highest port.
    EXPECT_GT(after.LocalPort(), links[4]->LocalPort());
}

}  // namespace
}  // namespace varna
