/*
 * Checks how an administrator password is matched, changed and kept in a file. Each test works on
 * a path of its own and builds a new AdminPassword on that path wherever it needs a program start,
 * so what the second object knows can only come from the file. The factory default is expected
 * whenever the file is absent or unusable, and no longer once a change has been stored.
 */
#include "auth/AdminPassword.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace varna {
namespace {

constexpr char kFactoryDefault[] = "90817263";

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The file is named after the running test, so tests sharing a folder do not meet. It is removed
// beforehand too, in case an earlier run was cut off before TearDown.
class AdminPasswordTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = std::string("admin-") +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".conf";
        std::filesystem::remove(path_);
    }
    void TearDown() override { std::filesystem::remove(path_); }
    std::string path_;
};

TEST_F(AdminPasswordTest, FactoryDefaultAppliesWithoutFileAndComparesExactly) {
    AdminPassword password(path_);
    password.Load();
    EXPECT_TRUE(password.Matches(kFactoryDefault));
    // One space, one digit too few or too many, and a changed last digit catch trimming and prefix
    // matches.
    for (const char* wrong : {"", "90817263 ", " 90817263", "9081726", "908172630", "90817264"})
        EXPECT_FALSE(password.Matches(wrong)) << "'" << wrong << "'";
    EXPECT_FALSE(std::filesystem::exists(path_));  // nothing written just by reading
}

TEST_F(AdminPasswordTest, ChangeStoresOnlyASaltedHashThatSurvivesARestart) {
    AdminPassword password(path_);
    ASSERT_TRUE(password.Change("Secret 7"));
    EXPECT_TRUE(password.Matches("Secret 7"));
    EXPECT_FALSE(password.Matches(kFactoryDefault));

    const std::string first = ReadAll(path_);
    EXPECT_EQ(first.find("Secret"), std::string::npos);
    EXPECT_NE(first.find("algorithm=pbkdf2-sha256"), std::string::npos);
    EXPECT_NE(first.find("iterations=200000"), std::string::npos);
    const auto perms = std::filesystem::status(path_).permissions();
    // The mask keeps just the group and other bits: mode 0600 gives none, while 0644 would leave
    // 0044 and fail.
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);

    AdminPassword restarted(path_);
    restarted.Load();
    EXPECT_TRUE(restarted.Matches("Secret 7"));
    EXPECT_FALSE(restarted.Matches("secret 7"));
    EXPECT_FALSE(restarted.Matches(kFactoryDefault));
    // The program reads the file only when a password is first checked.
    const AdminPassword unread(path_);
    EXPECT_TRUE(unread.Matches("Secret 7"));
    EXPECT_FALSE(unread.Matches(kFactoryDefault));

    // The same password again gets a fresh salt, so the file differs.
    ASSERT_TRUE(restarted.Change("Secret 7"));
    EXPECT_NE(ReadAll(path_), first);
}

TEST_F(AdminPasswordTest, UnusableFileFallsBackToTheDefault) {
    AdminPassword good(path_);
    ASSERT_TRUE(good.Change("x1"));
    const std::string valid = ReadAll(path_);
    // Spoils one field of an otherwise valid file. The text in from must occur there: find would
    // otherwise give npos, and replace would throw.
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string text = valid;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const std::string cases[] = {
        "",
        "garbage\n",
        replace("iterations=200000", "iterations=1000"),  // too weak to trust
        replace("iterations=200000", "iterations=-5"),
        replace("algorithm=pbkdf2-sha256", "algorithm=md5"),
        replace("salt=", "salt=zz"),
        valid.substr(0, valid.find("hash=")),  // hash missing
    };
    for (const std::string& text : cases) {
        std::ofstream(path_, std::ios::trunc) << text;
        AdminPassword password(path_);
        password.Load();
        EXPECT_TRUE(password.Matches(kFactoryDefault)) << text;
        // The old password must fail as well, which shows that nothing of the damaged record is
        // still used.
        EXPECT_FALSE(password.Matches("x1")) << text;
    }
}

TEST_F(AdminPasswordTest, FailedWriteKeepsThePassword) {
    const std::string dir = path_ + ".d";
    std::filesystem::create_directory(dir);
    AdminPassword password(dir);  // a directory cannot be replaced by the file
    EXPECT_FALSE(password.Change("new"));
    EXPECT_TRUE(password.Matches(kFactoryDefault));
    EXPECT_FALSE(password.Matches("new"));
    std::filesystem::remove_all(dir);
    // The leftover would lie beside the directory, so remove_all above cannot have hidden it.
    EXPECT_FALSE(std::filesystem::exists(dir + ".new"));
}

}  // namespace
}  // namespace varna
