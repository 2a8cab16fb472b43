// The tracker over a real room record: reports are handed to the room's own
// dispatcher as its link would hand them, and the history is a real file.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "history/ChangeTracker.h"
#include "link/CHost.h"
#include "platform/ManualReactor.h"
#include "platform/MessageSink.h"
#include "protocol/Commands.h"

namespace varna {
namespace {

namespace cmd = protocol::cmd;

// Swallows the messages of the host under test, so no test depends on a message box.
struct QuietSink : MessageSink {
    void ShowMessage(std::string_view, std::string_view) override {}
};

// Ties a CHost, a ChangeHistory file and a ChangeTracker to a reactor that moves only when a test
// advances it. A test announces a command with Sending, plays the room's answer through Report,
// lets the change settle by Advance or SettleAll, and reads the outcome from the history.
class ChangeTrackerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto path =
            std::filesystem::current_path() /
            (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".db");
        std::filesystem::remove(path);
        ASSERT_TRUE(history.Open(path.string(), nullptr));
        host.name = "room";
        host.ip = protocol::HostToNetwork(0x0A000002);  // 10.0.0.2
        // Gives input 1 a known volume of 30 and its switch a known 0, so the first changes have a
        // value before. Input 2 and the outputs stay unreported.
        Report("pxm-r-aivol-1,30\r\npxm-r-hc595-1,0\r\n");
    }

    // The order matters: the tracker sees the datagram before the host parses it and is called
    // again once the host's state is up to date.
    void Report(std::string_view datagram) {
        tracker.Received(host, datagram);
        host.ParseReports(datagram);
        tracker.ReportsHandled(host);
    }
    // Needs at least one recorded entry, as front() on an empty list is undefined.
    ChangeEntry Newest() { return history.ForRoom("10.0.0.2", 0, 1).front(); }
    // Filters ForRoom, so the entries come newest first, unlike ChangeHistory::Batch, which gives
    // them in the order recorded.
    std::vector<ChangeEntry> Batch(std::int64_t batch) {
        std::vector<ChangeEntry> out;
        for (const ChangeEntry& e : history.ForRoom("10.0.0.2"))
            if (e.batch == batch) out.push_back(e);
        return out;
    }

    ManualReactor reactor;
    QuietSink sink;
    CHost host{reactor, sink, nullptr};
    ChangeHistory history;
    // Declared last because members are built in order and the tracker needs the history and the
    // reactor. The callback returns the same number at every call, so nothing hangs on the wall
    // clock.
    ChangeTracker tracker{history, reactor, [] { return std::int64_t{1767520800000}; }};
};

TEST_F(ChangeTrackerTest, SettlesEachChangeFromWhatTheRoomReportsAfterIt) {
    struct Case {
        const char* name;
        int sent;
        std::vector<std::string> reports;  // datagrams after the change
        ChangeOutcome outcome;
        std::string reported;
    };
    const Case cases[] = {
        {"the value comes back", 40, {"pxm-r-aivol-1,40\r\n"}, ChangeOutcome::Confirmed, ""},
        {"another value comes back", 45, {"pxm-r-aivol-1,44\r\n"}, ChangeOutcome::Different, "44"},
        {"nothing comes back", 50, {"pxm-r-aovol-1,9\r\n"}, ChangeOutcome::NotConfirmed, ""},
        {"a stale report, then the value",
         55,
         {"pxm-r-aivol-1,54\r\n", "pxm-r-aivol-1,55\r\n"},
         ChangeOutcome::Confirmed,
         ""},
    };
    int before = 30;
    // The cases share one host and build on each other: the first expects 30 before, the second
    // 40, and the third 44, the value reported and not the 45 sent.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t batch = tracker.Sending(host, cmd::SetAiVol(1, c.sent));
        ASSERT_GT(batch, 0);
        const ChangeEntry sent = Newest();
        EXPECT_EQ(sent.what, "audio.input1.volume");
        EXPECT_EQ(sent.before, std::to_string(before));
        EXPECT_EQ(sent.sent, std::to_string(c.sent));
        EXPECT_EQ(sent.outcome, ChangeOutcome::Pending);
        for (const std::string& d : c.reports) Report(d);
        // One check interval beyond the settling time makes sure a periodic check falls after it.
        // An early mismatch is not final: in the last case 54 arrives first and 55 still confirms
        // the change.
        reactor.Advance(ChangeTracker::kSettleAfterMs + ChangeTracker::kCheckEveryMs);
        EXPECT_EQ(Newest().outcome, c.outcome);
        EXPECT_EQ(Newest().reported, c.reported);
        before = host.state.aiVol[0];
    }
}

TEST_F(ChangeTrackerTest, RecordsGuardedActsWithTheirBackupAndIgnoresWhatChangesNothing) {
    // A result of 0 in place of a batch id means nothing was recorded.
    EXPECT_EQ(tracker.Sending(host, cmd::GetMicMax() + cmd::SetMicOn(cmd::OnOff::On, 10001)), 0);
    EXPECT_TRUE(history.ForRoom("10.0.0.2").empty());

    // Must come before Sending: the backup file is attached to the entry recorded next.
    tracker.BackupMade(host, "backups/10.0.0.2-20270104T100000Z.json");
    ASSERT_GT(tracker.Sending(host, cmd::FactoryReset()), 0);
    const ChangeEntry reset = Newest();
    EXPECT_EQ(reset.what, "room.factoryReset");
    // A reset has no value that a report could confirm, so its entry reads Sent and not Pending.
    EXPECT_EQ(reset.outcome, ChangeOutcome::Sent);
    EXPECT_EQ(reset.backupFile, "backups/10.0.0.2-20270104T100000Z.json");
    EXPECT_EQ(reset.roomName, "room");

    std::string lines, whyNot;
    // The flag true asks for the lines that take the entries back, false for those that send them
    // again. A reset cannot be taken back by lines, and the reason has to mention the backup.
    EXPECT_FALSE(tracker.LinesFor(host, {reset}, true, lines, whyNot));
    EXPECT_NE(whyNot.find("backup"), std::string::npos) << whyNot;

    // A value never reported has no value before: nothing to go back to.
    ASSERT_GT(tracker.Sending(host, cmd::SetAoVol(2, 10)), 0);
    EXPECT_EQ(Newest().before, "");
    EXPECT_FALSE(tracker.LinesFor(host, {Newest()}, true, lines, whyNot));
    // Sending again needs only the sent value, so the missing value before does not matter here.
    EXPECT_TRUE(tracker.LinesFor(host, {Newest()}, false, lines, whyNot)) << whyNot;
    EXPECT_EQ(lines, cmd::SetAoVol(2, 10));
}

TEST_F(ChangeTrackerTest, BuildsTheLinesThatTakeABatchBackOrPutItAgain) {
    // The switch leaves with the input's volume: one batch of two values.
    const std::int64_t batch = tracker.Sending(host, cmd::SetInputSwitch(1, cmd::OnOff::On, 35));
    Report("pxm-r-hc595-1,1\r\npxm-r-aivol-1,35\r\n");
    const auto entries = Batch(batch);
    ASSERT_EQ(entries.size(), 2U);

    std::string lines, whyNot;
    ASSERT_TRUE(tracker.LinesFor(host, entries, true, lines, whyNot)) << whyNot;
    // Taking back uses the values before, switch 0 and volume 30 from SetUp, although the room now
    // reports 1 and 35.
    EXPECT_EQ(lines, cmd::SetInputSwitch(1, cmd::OnOff::Off, 30) + cmd::SetAiVol(1, 30));
    ASSERT_TRUE(tracker.LinesFor(host, entries, false, lines, whyNot)) << whyNot;
    EXPECT_EQ(lines, cmd::SetInputSwitch(1, cmd::OnOff::On, 35) + cmd::SetAiVol(1, 35));

    // Values out of the catalogue's range are refused as varna-ctl refuses them.
    ChangeEntry wild = entries.front();
    wild.what = "audio.input1.volume";
    // The bad value goes into before because taking back reads that field.
    wild.before = "150";
    EXPECT_FALSE(tracker.LinesFor(host, {wild}, true, lines, whyNot));
    EXPECT_FALSE(whyNot.empty());
}

// A command ends long before the offline time: what it leaves unsettled is
// settled at its end, from what the room reported until then.
TEST_F(ChangeTrackerTest, SettlesEverythingStillPendingWhenTheCommandEnds) {
    tracker.Sending(host, cmd::SetAiVol(1, 40));
    // The id is kept right after each Sending, since Newest moves on with the next change.
    const std::int64_t confirmed = Newest().id;
    tracker.Sending(host, cmd::SetAiVol(2, 41));
    const std::int64_t other = Newest().id;
    tracker.Sending(host, cmd::SetAoVol(1, 42));
    const std::int64_t silent = Newest().id;
    // Input 1 answers as sent, input 2 says 7 instead of 41, and output 1 is not mentioned: one
    // change for each outcome.
    Report("pxm-r-aivol-1,40\r\npxm-r-aivol-2,7\r\n");

    // The reactor is never advanced in this test, so the outcomes come from this call and not from
    // a timer.
    tracker.SettleAll();
    std::map<std::int64_t, ChangeEntry> byId;
    // Entries are read afresh because copies taken earlier would still show the old outcome.
    for (const ChangeEntry& e : history.ForRoom("10.0.0.2")) byId[e.id] = e;
    EXPECT_EQ(byId[confirmed].outcome, ChangeOutcome::Confirmed);
    EXPECT_EQ(byId[other].outcome, ChangeOutcome::Different);
    EXPECT_EQ(byId[other].reported, "7");
    EXPECT_EQ(byId[silent].outcome, ChangeOutcome::NotConfirmed);
}

}  // namespace
}  // namespace varna
