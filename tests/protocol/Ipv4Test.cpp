/*
 * Checks how dotted text becomes an Ipv4 value in network byte order and back, and which addresses
 * a device may have. Three readers of different strictness are run over tables of texts. Their
 * output starts at 12345, so a row also shows what a refusal leaves behind: ParseIpv4 stores
 * kIpv4None, while the two decimal readers leave the variable untouched.
 */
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
    // The last number fills all the bytes still open: in "10.1.258", 258 is 1 * 256 + 2, giving
    // 10.1.1.2. A leading 0 means octal, so "010" is 8 and "09" is refused; 0x means hexadecimal.
    // A trailing blank passes, a trailing letter doesn't.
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

// The window's fields and varna-ctl read typed addresses with the two decimal
// readers; one table shows where they agree and where the window's is looser.
TEST(Ipv4, DecimalReadersOfTypedAddresses) {
    struct Case {
        const char* text;
        const char* leading;  // what the window's fields read; null: refused
        bool exact;           // varna-ctl and the simulator take it
    };
    // The leading reader skips blanks and a plus sign before a number and ignores what follows the
    // fourth, but a blank before a dot stops it. The exact reader allows padding only up to three
    // digits: "001" passes, "0004" doesn't.
    const Case cases[] = {
        {"192.168.001.010", "192.168.1.10", true},
        {"0.0.0.0", "0.0.0.0", true},
        {"255.255.255.255", "255.255.255.255", true},
        {"010.1.1.1", "10.1.1.1", true},  // decimal, never octal
        {" 1. +2.3.4", "1.2.3.4", false},
        {"1.2.3.-0", "1.2.3.0", false},
        {"1.2.3.4.5", "1.2.3.4", false},
        {"1.2.3.4xyz", "1.2.3.4", false},
        {"1.2.3.4 ", "1.2.3.4", false},
        {"1.2.3.0004", "1.2.3.4", false},
        {"-1.2.3.4", nullptr, false},
        {"1.2.3.256", nullptr, false},
        {"256.1.1.1", nullptr, false},
        {"1.2.3", nullptr, false},
        {"1..2.3", nullptr, false},
        {"1 .2.3.4", nullptr, false},
        {"0x7f.0.0.1", nullptr, false},
        {"99999999999999999999.1.1.1", nullptr, false},
        {"", nullptr, false},
    };
    for (const Case& c : cases) {
        Ipv4 leading = 12345;
        const bool leadingOk = ParseLeadingDecimalIpv4(c.text, leading);
        EXPECT_EQ(leadingOk, c.leading != nullptr) << c.text;
        // EXPECT_EQ doesn't end the test on a mismatch, so c.leading is tested as well: comparing
        // a std::string with a null pointer is undefined.
        if (leadingOk && c.leading) {
            EXPECT_EQ(FormatIpv4(leading), c.leading) << c.text;
        } else {
            EXPECT_EQ(leading, 12345u) << c.text;
        }
        Ipv4 exact = 12345;
        EXPECT_EQ(ParseExactDecimalIpv4(c.text, exact), c.exact) << c.text;
        // Where both take a text they store the same address.
        EXPECT_EQ(exact, c.exact ? leading : 12345u) << c.text;
    }
}

TEST(Ipv4, NetworkByteOrderAndFormatting) {
    const Ipv4 a = MakeIpv4(192, 168, 1, 100);
    // Looks at the bytes as they lie in memory, so the first octet must come first whatever the
    // machine's own byte order.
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
    // With mask24 the host part is the last octet, so .0 and .255 are the edges. First octets of 0
    // or from 224 up are refused even with no mask.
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
        // Fresh for each row, so a reason left by an earlier refusal can't pass for this row's; it
        // must be filled exactly when the address is refused.
        std::string why;
        EXPECT_EQ(IsDeviceAddress(c.address, c.mask, why), c.device) << FormatIpv4(c.address);
        EXPECT_EQ(why.empty(), c.device) << FormatIpv4(c.address);
    }
}

}  // namespace
}  // namespace varna::protocol
