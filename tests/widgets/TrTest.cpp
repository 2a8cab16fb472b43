// The translation layer: Chinese is the source byte for byte, English comes
// from the embedded table, kept texts follow a switch, the choice is a file.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/Gbk.h"
#include "widgets/Tr.h"

namespace varna {
namespace {

class TrTest : public ::testing::Test {
  protected:
    void TearDown() override { tr::Use(tr::Language::Chinese); }
    int argc = 1;
    char arg0[8] = "tr-test";
    char* argv[2] = {arg0, nullptr};
    QCoreApplication app{argc, argv};
};

TEST_F(TrTest, ChineseIsTheSourceAndEnglishTheTable) {
    ASSERT_TRUE(tr::Use(tr::Language::Chinese));
    EXPECT_EQ(VARNA_TR("FrameComposer", "房间列表"), gbk::FromUtf8("房间列表"));
    EXPECT_EQ(VARNA_TR_UTF8("FrameComposer", "房间列表"), "房间列表");
    ASSERT_TRUE(tr::Use(tr::Language::English));
    EXPECT_EQ(VARNA_TR("FrameComposer", "房间列表"), "Rooms");
    EXPECT_EQ(VARNA_TR_UTF8("CCameraWnd", "正在连接预览…"), "Connecting the preview…");
    // The canvas takes GBK: the ellipsis is GBK's own two bytes.
    EXPECT_EQ(VARNA_TR("CCameraWnd", "正在连接预览…"), gbk::FromUtf8("Connecting the preview…"));
}

TEST_F(TrTest, KeptTextFollowsEachSwitch) {
    const tr::TrText caption("FrameComposer", "房间列表");
    const tr::TrText name(gbk::FromUtf8("会议室"));  // no translation: stays as it is
    EXPECT_EQ(caption.Gbk(), gbk::FromUtf8("房间列表"));
    ASSERT_TRUE(tr::Use(tr::Language::English));
    EXPECT_EQ(caption.Gbk(), "Rooms");
    EXPECT_EQ(name.Gbk(), gbk::FromUtf8("会议室"));
    ASSERT_TRUE(tr::Use(tr::Language::Chinese));
    EXPECT_EQ(caption.Gbk(), gbk::FromUtf8("房间列表"));
}

TEST_F(TrTest, ChoiceIsKeptInItsFile) {
    const std::string path = "language-test.conf";
    std::remove(path.c_str());
    EXPECT_EQ(tr::ReadLanguage(path), tr::Language::Chinese);  // fresh installation
    ASSERT_TRUE(tr::WriteLanguage(path, tr::Language::English));
    EXPECT_EQ(tr::ReadLanguage(path), tr::Language::English);
    ASSERT_TRUE(tr::WriteLanguage(path, tr::Language::Chinese));
    EXPECT_EQ(tr::ReadLanguage(path), tr::Language::Chinese);
    std::ofstream(path) << "klingon\n";
    EXPECT_EQ(tr::ReadLanguage(path), tr::Language::Chinese);
    EXPECT_FALSE(tr::WriteLanguage("no-such-folder/x.conf", tr::Language::English));
}

}  // namespace
}  // namespace varna
