/*
 * Covers the number and field readers for report lines: folding digits, walking comma-separated
 * fields and reading at fixed offsets.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "protocol/Numbers.h"

namespace varna::protocol {
namespace {

// Folding multiplies by 10 and adds each character minus '0', so "1 " gives 10 - 16 = -6.
TEST(FoldDigits, ReadsDecimalAndWrapsModulo32Bits) {
    struct Case {
        const char* text;
        int expected;
    };
    const Case cases[] = {
        {"", 0},
        {"0", 0},
        {"35", 35},
        {"10001", 10001},
        {"2147483647", INT_MAX},
        // Too long for an int: defined wrap-around, never undefined overflow.
        {"2147483648", INT_MIN},
        {"4294967295", -1},
        {"4294967296", 0},
        {"4294967297", 1},
        {"99999999999999999999999999", -469762049},
        // Characters are not checked: ' ' - '0' = -16.
        {"1 ", 10 - 16},
    };
    for (const Case& c : cases) EXPECT_EQ(FoldDigits(c.text), c.expected) << c.text;
}

// The returned end is the index of the stopping character, so the next field starts at end + 1:
// the comma is at 5, and 35 is read from 6.
TEST(ReadField, StopsAtCommaCarriageReturnOrEnd) {
    const std::string text = "10001,35\r\n";
    Field f = ReadField(text, 0);
    EXPECT_EQ(f.value, 10001);
    EXPECT_EQ(f.end, 5u);
    f = ReadField(text, 6);
    EXPECT_EQ(f.value, 35);
    EXPECT_EQ(f.end, 8u);
    EXPECT_EQ(ReadField("12", 0).value, 12);
    EXPECT_EQ(ReadField("12", 7).value, 0);  // past the end: empty, no read

    // After the trailing comma the cursor already stands at the line end, yet Next may still be
    // called.
    FieldCursor cursor("10001,\r\n", 0);
    EXPECT_EQ(cursor.Next(), 10001);
    EXPECT_TRUE(cursor.AtLineEnd());
    EXPECT_EQ(cursor.Next(), 0);  // an empty value field reads as 0
}

// Offsets equal the prefix length: "sys-r-micmax-" has 13 characters, "sys-r-ver-" has 10.
TEST(FixedOffsets, NeverReadPastTheLineEnd) {
    int digit = -1;
    char c = 0;
    EXPECT_TRUE(DigitAt("sys-r-micmax-4\r\n", 13, digit));
    EXPECT_EQ(digit, 4);
    EXPECT_FALSE(DigitAt("sys-r-micmax-\r\n", 13, digit));  // ends right after the prefix
    EXPECT_FALSE(DigitAt("sys-r-micmax-x\r\n", 13, digit));
    EXPECT_FALSE(CharAt("sys-r-micmax-\r\n", 14, c));
    EXPECT_FALSE(CharAt("\r\n", 0, c));
    EXPECT_EQ(TextFrom("sys-r-ver-V1.0 build 7\r\n", 10), "V1.0 build 7");
    EXPECT_EQ(TextFrom("sys-r-ver-\r\n", 10), "");
    EXPECT_EQ(TextFrom("sys-r-ver\r\n", 10), "");
}

}  // namespace
}  // namespace varna::protocol
