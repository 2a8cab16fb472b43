/*
 * Checks the conversion between an IPv4 address in network byte order and the signed 64-bit number
 * stored for it. Each row of the table runs in both directions, and a second test feeds numbers
 * outside the unsigned 32-bit range to the reading side.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "db/AddressNumber.h"

namespace varna {
namespace {

std::uint32_t Ip(const char* text) {
    in_addr address{};
    EXPECT_EQ(inet_pton(AF_INET, text, &address), 1) << text;
    return address.s_addr;
}

TEST(AddressNumber, FirstOctetIsTheLowByte) {
    const struct {
        const char* address;
        std::int64_t number;
    } cases[] = {
        {"0.0.0.0", 0},
        {"127.0.0.1", 16777343},      // 127 + 1 * 2^24
        {"192.168.1.10", 167880896},  // 192 + 168 * 2^8 + 1 * 2^16 + 10 * 2^24
        {"10.0.0.200", 3355443210},   // above 2^31 - 1, still positive
        {"255.255.255.255", 4294967295},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(AddressToNumber(Ip(c.address)), c.number);
        EXPECT_EQ(AddressFromNumber(c.number), Ip(c.address));
    }
}

TEST(AddressNumber, ReadingKeepsOnlyTheLow32Bits) {
    const std::uint32_t ip = Ip("10.0.0.200");
    // 3355443210 less 2^32 is -939524086, the same 32 bits read as a signed number.
    EXPECT_EQ(AddressFromNumber(3355443210 - (std::int64_t{1} << 32)), ip);  // written signed
    EXPECT_EQ(AddressFromNumber(3355443210 + (std::int64_t{7} << 32)), ip);
}

}  // namespace
}  // namespace varna
