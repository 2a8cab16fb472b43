// A central unit reporting an address no device can have as its own: the
// report is ignored and the main window told once per address.
#include <algorithm>
#include <string>

#include "DispatcherFixture.h"

namespace varna::testing {
namespace {

using protocol::MakeIpv4;

const protocol::Ipv4 kHome = MakeIpv4(127, 0, 1, 10);

TEST_F(Dispatcher, UnusableOwnAddressIsIgnoredAndToldOncePerAddress) {
    struct Case {
        const char* mask;  // reported first; empty: none reported
        const char* address;
    };
    const Case cases[] = {
        {"", "0.0.0.0"},
        {"", "0.1.2.3"},
        {"", "255.255.255.255"},
        {"", "224.1.1.1"},
        {"", "240.0.0.1"},
        {"255.255.255.0", "192.168.1.255"},
        {"255.255.255.0", "192.168.1.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        if (*c.mask != '\0') Feed("net-r-mask-" + std::string(c.mask) + "\r\n");
        views.Take();
        const std::string report = "net-r-ip-" + std::string(c.address) + "\r\n";
        // Reports repeat every poll: told after the first only.
        for (int poll = 0; poll < 3; ++poll)
            Feed(report + "sys-r-devid-5000" + std::to_string(poll) + "\r\n");
        const Calls calls = views.Take();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "Unusable " + std::string(c.address)), 1);
        EXPECT_FALSE(views.lastWhy.empty());
        // The room keeps its address and its link, and the rest of the
        // datagram is still read.
        EXPECT_EQ(host.ip, kHome);
        EXPECT_TRUE(host.link.IsOpen());
        EXPECT_EQ(host.state.devId, 50002);
        ASSERT_TRUE(host.Send("sys-g-ver\r\n"));
        EXPECT_EQ(Sent(), Datagrams{"sys-g-ver\r\n"});
    }
}

}  // namespace
}  // namespace varna::testing
