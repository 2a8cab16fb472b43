#include <gtest/gtest.h>

#include "protocol/Ipv4.h"

namespace varna::protocol {
namespace {

TEST(Ipv4, ParsesLikeTheClassicDottedParser) {
    struct Case {
        const char* text;
        bool ok;
        Ipv4 expected;
    };
    const Case cases[] = {
        {"192.168.1.100", true, MakeIpv4(192, 168, 1, 100)},
        {"224.1.1.1", true, MakeIpv4(224, 1, 1, 1)},
        {"0.0.0.0", true, 0},
        {"10.1", true, MakeIpv4(10, 0, 0, 1)},
        {"10.1.258", true, MakeIpv4(10, 1, 1, 2)},
        {"0x7f.1", true, MakeIpv4(127, 0, 0, 1)},
        {"010.0.0.1", true, MakeIpv4(8, 0, 0, 1)},
        {"192.168.1.1 ", true, MakeIpv4(192, 168, 1, 1)},
        {"255.255.255.255", true, kIpv4None},
        {"", false, kIpv4None},
        {"1.2.3.4.5", false, kIpv4None},
        {"256.1.1.1", false, kIpv4None},
        {"1.2.3.256", false, kIpv4None},
        {"1..2", false, kIpv4None},
        {"1.2.3.", false, kIpv4None},
        {"09.1.1.1", false, kIpv4None},
        {"1.2.3.4x", false, kIpv4None},
        {"99999999999", false, kIpv4None},
    };
    for (const Case& c : cases) {
        Ipv4 a = 12345;
        EXPECT_EQ(ParseIpv4(c.text, a), c.ok) << c.text;
        EXPECT_EQ(a, c.expected) << c.text;
        EXPECT_EQ(InetAddr(c.text), c.expected) << c.text;
    }
}

TEST(Ipv4, NetworkByteOrderAndFormatting) {
    const Ipv4 a = MakeIpv4(192, 168, 1, 100);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&a);
    EXPECT_EQ(bytes[0], 192);
    EXPECT_EQ(bytes[3], 100);
    EXPECT_EQ(NetworkToHost(a), 0xC0A80164u);
    EXPECT_EQ(FormatIpv4(a), "192.168.1.100");
    EXPECT_EQ(FormatIpv4(kIpv4None), "255.255.255.255");
    EXPECT_EQ(FormatIpv4(0), "0.0.0.0");
}

TEST(Ipv4, DeviceAddressesAreUnicastAndNotTheEdgesOfTheirMask) {
    const Ipv4 mask24 = MakeIpv4(255, 255, 255, 0);
    struct Case {
        Ipv4 address;
        Ipv4 mask;
        bool device;
    };
    const Case cases[] = {
        {MakeIpv4(192, 168, 1, 20), mask24, true},
        {MakeIpv4(127, 0, 0, 2), 0, true},
        {MakeIpv4(127, 0, 0, 255), mask24, true},  // loopback ignores the mask
        {MakeIpv4(192, 168, 1, 255), 0, true},     // no mask: no edge to check
        {0, 0, false},
        {MakeIpv4(0, 1, 2, 3), 0, false},
        {MakeIpv4(224, 1, 1, 1), 0, false},
        {MakeIpv4(239, 255, 255, 250), 0, false},
        {MakeIpv4(240, 0, 0, 1), 0, false},
        {kIpv4None, 0, false},
        {MakeIpv4(192, 168, 1, 0), mask24, false},
        {MakeIpv4(192, 168, 1, 255), mask24, false},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(IsDeviceAddress(c.address, c.mask, why), c.device) << FormatIpv4(c.address);
        EXPECT_EQ(why.empty(), c.device) << FormatIpv4(c.address);
    }
}

}  // namespace
}  // namespace varna::protocol
