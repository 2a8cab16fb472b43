/*
 * Exercises ChangeHistory on real SQLite files: storing, reading back, grouping, trimming and
 * re-keying entries, then a path that cannot be opened, a writer killed at work and two writers at
 * once. The fixture gives each test an emptied folder and the history path inside it, but opens
 * nothing; the tests open their own ChangeHistory, fill it with entries from Entry and read them
 * back through ForRoom or Batch. Two tests fork, and there the child opens a connection of its own
 * and ends without returning into the test framework.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "db/SqliteConnection.h"
#include "history/ChangeHistory.h"

namespace varna {
namespace {

class ChangeHistoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The folder is named after the running test, so tests do not share a history file. It is
        // emptied first because rows left by an earlier run would upset the counts.
        folder_ = std::filesystem::current_path() /
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        path_ = ChangeHistory::PathBeside((folder_ / "demodb.db").string());
    }

    // Before and sent are always "3" and "5"; tests tell entries apart by room, what and time.
    // Origin, backup file, outcome and batch keep their defaults unless the test sets them.
    static ChangeEntry Entry(const std::string& room, const std::string& what, std::int64_t time) {
        ChangeEntry entry;
        entry.timeMs = time;
        entry.roomName = "\xBB\xE1\xD2\xE9\xCA\xD2";  // a GBK name, kept as bytes
        entry.roomAddress = room;
        entry.what = what;
        entry.before = "3";
        entry.sent = "5";
        return entry;
    }

    std::filesystem::path folder_;
    std::string path_;
};

TEST_F(ChangeHistoryTest, KeepsEntriesBesideTheRoomsFileNewestFirst) {
    EXPECT_EQ(path_, (folder_ / "history.db").string());
    // A bare file name has no folder part, and the result must have none either.
    EXPECT_EQ(ChangeHistory::PathBeside("demodb.db"), "history.db");

    ChangeHistory history;
    ASSERT_TRUE(history.Open(path_, nullptr));
    ChangeEntry guarded = Entry("10.0.0.2", "net.ip", 2000);
    guarded.origin = ChangeOrigin::Restore;
    guarded.backupFile = "/backups/10.0.0.2-1.json";
    const auto first = history.Record(Entry("10.0.0.2", "audio.master", 1000));
    ASSERT_GT(first, 0);
    // Ids grow across rooms, not per room: this entry belongs to another room and still gets a
    // higher id.
    ASSERT_GT(history.Record(Entry("10.0.0.3", "audio.master", 1500)), first);
    const auto third = history.Record(guarded);
    ASSERT_GT(third, first);

    const auto entries = history.ForRoom("10.0.0.2");
    ASSERT_EQ(entries.size(), 2U);
    EXPECT_EQ(entries[0].id, third);
    EXPECT_EQ(entries[0].what, "net.ip");
    EXPECT_EQ(entries[0].origin, ChangeOrigin::Restore);
    EXPECT_EQ(entries[0].backupFile, "/backups/10.0.0.2-1.json");
    EXPECT_EQ(entries[1].roomName, guarded.roomName);
    EXPECT_EQ(entries[1].before, "3");
    EXPECT_EQ(entries[1].sent, "5");
    EXPECT_EQ(entries[1].outcome, ChangeOutcome::Pending);

    // The two entries have times 1000 and 2000, so a start of 1001 leaves only the later one.
    EXPECT_EQ(history.ForRoom("10.0.0.2", 1001).size(), 1U);  // since
    // An entry recorded alone is a batch of one, under its own id.
    EXPECT_EQ(entries[1].batch, first);

    // Entries that leave together share the first one's id as their batch.
    std::vector<ChangeEntry> zone = {Entry("10.0.0.4", "g1", 3000), Entry("10.0.0.4", "g2", 3000)};
    // RecordBatch writes the ids and the shared batch back into the caller's vector, which the
    // next checks read.
    ASSERT_TRUE(history.RecordBatch(zone));
    EXPECT_EQ(zone[0].batch, zone[0].id);
    EXPECT_EQ(zone[1].batch, zone[0].id);
    EXPECT_EQ(history.ForRoom("10.0.0.4").front().batch, zone[0].id);
    EXPECT_EQ(history.ForRoom("10.0.0.2", 0, 1).size(), 1U);  // limit
    // One batch back, in the order recorded, and only its own entries.
    const auto batch = history.Batch(zone[0].id);
    ASSERT_EQ(batch.size(), 2U);
    EXPECT_EQ(batch[0].what, "g1");
    EXPECT_EQ(batch[1].what, "g2");
    EXPECT_EQ(history.Batch(first).size(), 1U);
    EXPECT_TRUE(history.Batch(9999).empty());

    EXPECT_TRUE(history.SetOutcome(first, ChangeOutcome::Different, "4"));
    // No entry has this id, so nothing is updated and the call says so.
    EXPECT_FALSE(history.SetOutcome(9999, ChangeOutcome::Confirmed, ""));
    // The list is newest first, so back() is the entry recorded first, the one just given an
    // outcome.
    EXPECT_EQ(history.ForRoom("10.0.0.2").back().outcome, ChangeOutcome::Different);
    EXPECT_EQ(history.ForRoom("10.0.0.2").back().reported, "4");

    // A re-keyed room keeps its past.
    EXPECT_TRUE(history.MoveRoom("10.0.0.2", "10.0.0.9"));
    EXPECT_TRUE(history.ForRoom("10.0.0.2").empty());
    EXPECT_EQ(history.ForRoom("10.0.0.9").size(), 2U);
}

TEST_F(ChangeHistoryTest, DropsTheOldestPastTheLimit) {
    ChangeHistory history;
    ASSERT_TRUE(history.Open(path_, nullptr));
    history.SetLimitForTest(5);
    // Twelve entries, "0" to "11", against a limit of 5 leave "7" to "11".
    for (int i = 0; i < 12; ++i)
        ASSERT_GT(history.Record(Entry("10.0.0.2", std::to_string(i), i)), 0);
    const auto entries = history.ForRoom("10.0.0.2");
    ASSERT_EQ(entries.size(), 5U);
    EXPECT_EQ(entries.front().what, "11");
    EXPECT_EQ(entries.back().what, "7");
}

TEST_F(ChangeHistoryTest, AnUnwritableFileIsReportedNotHidden) {
    ChangeHistory history;
    std::string reason;
    // SetUp never creates the "missing" folder, and Open does not create it either.
    EXPECT_FALSE(history.Open((folder_ / "missing" / "history.db").string(), &reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_FALSE(history.IsOpen());
    // Without an open file Record returns 0, which is never a valid id, and reads come back empty.
    EXPECT_EQ(history.Record(Entry("10.0.0.2", "x", 1)), 0);
    EXPECT_TRUE(history.ForRoom("10.0.0.2").empty());
}

// A recorded entry survives the writer being killed on the spot, and is
// readable while another writer holds the file's write lock.
TEST_F(ChangeHistoryTest, AnEntryOutlivesAKillAndReadsDuringAWrite) {
    // The fork comes before this process opens the database, since a SQLite connection must not be
    // carried across a fork.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ChangeHistory history;
        if (!history.Open(path_, nullptr) || history.Record(Entry("10.0.0.2", "killed", 1)) == 0)
            _exit(3);
        // SIGKILL cannot be caught, so no destructor runs and the connection is never closed. Exit
        // code 3 means the entry was not recorded; 4 is reached only if the signal did not end the
        // process.
        raise(SIGKILL);
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exit " << WEXITSTATUS(status);

    SqliteConnection writer;
    ASSERT_TRUE(writer.Open(path_));
    // BEGIN IMMEDIATE takes the write lock at once, and without a COMMIT the inserted row stays
    // invisible to other connections. The reader below must both open and read while that lock is
    // held.
    ASSERT_TRUE(
        writer.Exec("BEGIN IMMEDIATE; INSERT INTO Change(Time, RoomName, RoomAddress, "
                    "What, Before, Sent, Origin, BackupFile, Outcome, Reported, TakesBack, "
                    "Batch) VALUES(2, '', '10.0.0.2', 'open', '', '', 0, '', 0, '', 0, 0);"));
    ChangeHistory reader;
    ASSERT_TRUE(reader.Open(path_, nullptr));
    const auto entries = reader.ForRoom("10.0.0.2");
    ASSERT_EQ(entries.size(), 1U);  // the open transaction is not seen, the killed one is
    EXPECT_EQ(entries[0].what, "killed");
    writer.Exec("ROLLBACK;");
}

TEST_F(ChangeHistoryTest, TwoWritersAtOnceLoseNothing) {
    constexpr int kEach = 300;
    const auto writeMany = [this](const char* room) {
        ChangeHistory history;
        if (!history.Open(path_, nullptr)) return false;
        for (int i = 0; i < kEach; ++i)
            if (history.Record(Entry(room, std::to_string(i), i)) == 0) return false;
        return true;
    };
    {
        // The block closes this connection before the fork, so the child inherits none.
        ChangeHistory create;  // both writers find the schema made
        ASSERT_TRUE(create.Open(path_, nullptr));
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(writeMany("10.0.0.3") ? 0 : 1);
    // EXPECT rather than ASSERT: a failure here must not return before waitpid has collected the
    // child.
    EXPECT_TRUE(writeMany("10.0.0.2"));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    ChangeHistory reader;
    ASSERT_TRUE(reader.Open(path_, nullptr));
    for (const char* room : {"10.0.0.2", "10.0.0.3"}) {
        std::set<std::string> seen;
        // The limit of 3000 is well above the 300 entries per room, so it cannot hide any. Each
        // writer numbers its entries, so a lost one makes the set smaller.
        for (const auto& entry : reader.ForRoom(room, 0, 10 * kEach)) seen.insert(entry.what);
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(kEach)) << room;
    }
}

}  // namespace
}  // namespace varna
