/*
 * Checks how a datagram is cut into lines that keep their "\r\n", and that an unfinished rest is
 * dropped.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/Lines.h"

namespace varna::protocol {
namespace {

using Lines = std::vector<std::string_view>;

TEST(SplitLines, KeepsTerminatorsAndDropsAnUnterminatedTail) {
    struct Case {
        std::string datagram;
        Lines expected;
    };
    const Case cases[] = {
        {"sys-r-ack\r\nsys-r-ver-V1.2\r\n", {"sys-r-ack\r\n", "sys-r-ver-V1.2\r\n"}},
        {"sys-r-ack\r\nsys-r-ver-V1", {"sys-r-ack\r\n"}},
        {"sys-r-ack", {}},
        {"", {}},
        {"\r\n\r\n", {"\r\n", "\r\n"}},
        // A lone "\r" or "\n" does not end a line.
        {"a\rb\nc\r\nd", {"a\rb\nc\r\n"}},
        {"x\r", {}},
        {"x\r\r\n", {"x\r\r\n"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitLines(c.datagram), c.expected) << c.datagram;
    }
}

TEST(SplitLines, DatagramTextEndsAtTheFirstZeroByte) {
    // The length is given because a plain literal would end at the zero byte: 11 bytes, the zero,
    // then 13 more make 25.
    const std::string datagram("sys-r-ack\r\n\0sys-r-ver-x\r\n", 25);
    EXPECT_EQ(SplitLines(AsText(datagram)), Lines{"sys-r-ack\r\n"});
}

}  // namespace
}  // namespace varna::protocol
