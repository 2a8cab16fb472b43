#include <gtest/gtest.h>

#include "platform/Gbk.h"

namespace varna {
namespace {

TEST(Gbk, ChineseRoundTripsThroughUtf8AndUtf16) {
    const std::string utf8 = "会议室A-1 黑体";
    const std::string gbk = gbk::FromUtf8(utf8);
    // 会 is 0xBB 0xE1 in GBK; every Chinese character is two bytes.
    ASSERT_GE(gbk.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(gbk[0]), 0xBB);
    EXPECT_EQ(static_cast<unsigned char>(gbk[1]), 0xE1);
    EXPECT_EQ(gbk.size(), 3 * 2 + 4 + 2 * 2);
    EXPECT_EQ(gbk::ToUtf8(gbk), utf8);
    EXPECT_EQ(gbk::ToUtf16(gbk), u"会议室A-1 黑体");
    EXPECT_EQ(gbk::FromUtf16(u"会议室A-1 黑体"), gbk);
}

TEST(Gbk, UnconvertibleInputBecomesQuestionMarks) {
    EXPECT_EQ(gbk::ToUtf8(std::string("a\x81", 2)), "a?");  // lead byte cut off
    EXPECT_EQ(gbk::FromUtf8("x\xF0\x9F\x98\x80y"), "x?y");  // emoji has no GBK form
}

TEST(Gbk, CharacterWalkRespectsLeadBytes) {
    const std::string text = gbk::FromUtf8("A会B");  // A, 2 bytes, B
    ASSERT_EQ(text.size(), 4u);
    EXPECT_EQ(gbk::CharLength(text, 0), 1u);
    EXPECT_EQ(gbk::CharLength(text, 1), 2u);
    EXPECT_EQ(gbk::CharLength(text, 4), 0u);
    EXPECT_EQ(gbk::SnapToCharStart(text, 2), 1u);  // inside the double-byte character
    EXPECT_EQ(gbk::SnapToCharStart(text, 3), 3u);
    EXPECT_EQ(gbk::PreviousCharStart(text, 3), 1u);
    EXPECT_EQ(gbk::PreviousCharStart(text, 1), 0u);
}

}  // namespace
}  // namespace varna
