// The floor plan table on a real SQLite file beside the rooms' two tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "db/FloorPlanStore.h"
#include "db/RoomDatabase.h"
#include "platform/MessageSink.h"

namespace varna {
namespace {

// Stands in wherever a RoomDatabase needs a sink. ADD_FAILURE marks the test failed without
// stopping it, so the checks after the message still run.
class NoMessages : public MessageSink {
  public:
    void ShowMessage(std::string_view text, std::string_view) override {
        ADD_FAILURE() << "unexpected message: " << text;
    }
};

// Binary mode keeps every byte, so two results compare equal only if the contents are identical. A
// file that cannot be opened gives an empty string.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Addresses are in network byte order as a little-endian machine reads them: bytes 7F 00 00 02
// become 0x0200007F.
constexpr std::uint32_t kRoomA = 0x0200007F;  // 127.0.0.2
constexpr std::uint32_t kRoomB = 0xC800000A;  // 10.0.0.200: stored above 2^31 - 1

// Each test starts from a file holding rooms A (one unit) and B (none) and no picture.
class FloorPlanStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ =
            (std::filesystem::path(::testing::TempDir()) /
             (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".db"))
                .string();
        // A file left by an earlier run would bring its pictures along; removing a missing file is
        // no error.
        std::filesystem::remove(path_);
        NoMessages messages;
        RoomDatabase rooms(messages, path_);
        ASSERT_TRUE(rooms.Save({{"A", kRoomA, {{"U", 10001, 5, 6, 1}}}, {"B", kRoomB, {}}}));
    }

    std::string path_;
};

// Bytes a text reader would cut or change: NUL, invalid UTF-8, CR LF.
const std::string kPicture("\x89PNG\r\n\x1a\n\0\xff\xfe tail", 17);

TEST_F(FloorPlanStoreTest, FileWithoutPicturesStaysAsItWasAndReadsAsNone) {
    const std::string before = FileBytes(path_);
    FloorPlanStore store(path_);
    FloorPlanStore::Pictures pictures;
    std::string reason;
    ASSERT_TRUE(store.ReadAll(pictures, reason)) << reason;
    EXPECT_TRUE(pictures.empty());
    // Neither call may write, not even an empty table: SQLite's header counts changes, so the byte
    // comparison below would notice a needless write.
    ASSERT_TRUE(store.Replace({}, reason)) << reason;
    ASSERT_TRUE(store.Put(kRoomA, "", reason)) << reason;  // clearing none
    EXPECT_EQ(FileBytes(path_), before);
}

TEST_F(FloorPlanStoreTest, PicturesComeBackByteForByteAndReplaceKeepsExactlyTheGivenOnes) {
    FloorPlanStore store(path_);
    std::string reason;
    ASSERT_TRUE(store.Put(kRoomA, kPicture, reason)) << reason;
    ASSERT_TRUE(store.Put(kRoomB, "old", reason)) << reason;
    std::string read;
    bool found = false;
    ASSERT_TRUE(store.Read(kRoomB, read, found, reason)) << reason;
    EXPECT_TRUE(found);
    EXPECT_EQ(read, "old");

    // A's picture moved to a new address, B's changed.
    const std::string replaced = "new picture";
    ASSERT_TRUE(store.Replace({{0x0300007F, &kPicture}, {kRoomB, &replaced}}, reason)) << reason;
    FloorPlanStore::Pictures pictures;
    ASSERT_TRUE(store.ReadAll(pictures, reason)) << reason;
    EXPECT_EQ(pictures, (FloorPlanStore::Pictures{{0x0300007F, kPicture}, {kRoomB, replaced}}));
    // No picture for an address is a successful read with found set to false, unlike a failure,
    // which returns false.
    ASSERT_TRUE(store.Read(kRoomA, read, found, reason)) << reason;
    EXPECT_FALSE(found);

    // The rooms file reads as before, its two tables untouched.
    NoMessages messages;
    RoomDatabase rooms(messages, path_);
    int count = 0;
    ASSERT_TRUE(rooms.Load([&count](StoredRoom&& room) {
        ++count;
        if (room.ip == kRoomA) {
            EXPECT_EQ(room.units.size(), 1u);
        }
    }));
    EXPECT_EQ(count, 2);
    // An empty picture deletes the stored one, leaving only that of 127.0.0.3.
    ASSERT_TRUE(store.Put(kRoomB, "", reason)) << reason;
    pictures.clear();
    ASSERT_TRUE(store.ReadAll(pictures, reason)) << reason;
    EXPECT_EQ(pictures, (FloorPlanStore::Pictures{{0x0300007F, kPicture}}));
}

TEST_F(FloorPlanStoreTest, MissingFileIsAReasonNotAnEmptyAnswer) {
    FloorPlanStore store(path_ + ".missing");
    FloorPlanStore::Pictures pictures;
    std::string reason;
    EXPECT_FALSE(store.ReadAll(pictures, reason));
    EXPECT_NE(reason.find(".missing"), std::string::npos) << reason;
    // SQLite creates a missing file on a default open, so a read must not leave one behind.
    EXPECT_FALSE(std::filesystem::exists(path_ + ".missing"));
}

}  // namespace
}  // namespace varna
