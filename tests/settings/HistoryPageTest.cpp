// The history page inside the main window off-screen, against simulated
// central units on loopback (private network namespace): it lists the
// room's changes and backups, takes a change back through the checked path,
// marks what the room did not take, and restores a factory-reset room from
// the backup the reset made, seat plan included.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QDir>
#include <QTemporaryDir>

#include "OffscreenPanelHost.h"
#include "ScriptedDialogHost.h"
#include "app/CVARNADlg.h"
#include "app/WindowPort.h"
#include "link/CHost.h"
#include "link/RecordingSink.h"
#include "platform/Gbk.h"
#include "platform/ManualReactor.h"
#include "protocol/Ipv4.h"
#include "settings/CHistoryPage.h"
#include "sim/Simulator.h"
#include "snapshot/BackupTaker.h"
#include "snapshot/RestorePlan.h"
#include "snapshot/Snapshot.h"

namespace varna::test {
namespace {

namespace fs = std::filesystem;
using ctl::Json;
using protocol::MakeIpv4;

// The value most tests here write and read back. SetUp does not finish until the window knows it,
// so a later write has a known old value to be recorded against and taken back to.
constexpr const char* kVolumeKey = "audio.input1.volume";

// Selection and order are judged from file names alone, since every file holds the same "{}". The
// two backups of one second come out with the plain name before "-2", which is also what
// descending byte order gives, because '.' sorts after '-'. The 2027 file leads and the 2025 file
// ends the list.
TEST(BackupsOf, ListsOnlyTheRoomsFilesNewestFirst) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path folder = fs::path(dir.path().toStdString()) / "backups";
    fs::create_directories(folder);
    for (const char* name : {
             "127.0.0.2-20261216T142005Z.json",
             "127.0.0.2-20261216T142005Z-2.json",  // a second one in the same second
             "127.0.0.2-20270101T000000Z.json", "127.0.0.2-20250101T000000Z.json",
             "127.0.0.20-20280101T000000Z.json",     // another room, same prefix
             "127.0.0.2-20280101T000000Z.json.new",  // a draft
             "127.0.0.2-notatime.json",              // not a backup's name
             "127.0.0.3-20280101T000000Z.json",      // another room
         }) {
        std::ofstream(folder / name) << "{}";
    }
    // The caller passes the database's path, not the folder: backups are looked for in "backups"
    // beside it. The database file itself is never created here, so the listing must not depend on
    // it.
    const auto found =
        BackupsOf((fs::path(dir.path().toStdString()) / "demodb.db").string(), "127.0.0.2");
    std::vector<std::string> names;
    for (const BackupFile& b : found) names.push_back(fs::path(b.path).filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{
                         "127.0.0.2-20270101T000000Z.json",
                         "127.0.0.2-20261216T142005Z.json",
                         "127.0.0.2-20261216T142005Z-2.json",
                         "127.0.0.2-20250101T000000Z.json",
                     }));
    // A folder that does not exist gives an empty list rather than an exception or an error.
    EXPECT_TRUE(BackupsOf("/nonexistent/demodb.db", "127.0.0.2").empty());
}

// Runs the whole window and a simulated central unit on one ManualReactor, so nothing moves unless
// a test calls RunUntil or Settle. SetUp leaves one synced, selected room with two placed units.
// Tests then change values with SetValue, let the answers arrive, and check the page's entries
// against Value or TakeBackup, which read the room through a separate backup instead of through
// the page.
class HistoryPage : public ::testing::Test {
  protected:
    void SetUp() override {
        EnsureQtApp();
        ASSERT_TRUE(scratch_.isValid());
        previous_ = QDir::currentPath();
        // TakeBackup names the database by the relative path "demodb.db", so the working directory
        // decides where its files go. Moving to a scratch directory keeps each test's backups
        // apart; TearDown moves back before scratch_ is destroyed.
        ASSERT_TRUE(QDir::setCurrent(scratch_.path()));
        dlg.SetDialogHost(&dialogs);
        dlg.Initialise();
        sim::SimOptions options;
        options.rooms = 1;
        options.mics = 2;
        sim = std::make_unique<sim::Simulator>(reactor, options);
        std::string error;
        ASSERT_TRUE(sim->Start(error)) << error;
        CRoomList& list = dlg.RoomList();
        list.AddRoom("hall", kAddress, 0,
                     {{"chair", 10001, 100, 100, 0}, {"guest", 10002, 220, 140, 0}});
        list.SelectRoom(list.FindRow(protocol::FormatIpv4(kAddress)));
        room = &list.HostAt(list.FindRow(protocol::FormatIpv4(kAddress)));
        // Being synced is not enough: the tests also need the volume's current value known before
        // they change it.
        ASSERT_TRUE(RunUntil([&] { return room->Synced() && Known(kVolumeKey); }));
    }
    void TearDown() override {
        // The window lets go of the room while the simulator still runs. The simulator is tested
        // for null because a failed assertion in SetUp can end it before one is made, and TearDown
        // runs all the same.
        dlg.ShowRoom(nullptr);
        if (sim) sim->Stop();
        QDir::setCurrent(previous_);
    }

    CHistoryPage& Page() { return dlg.SettingsPanel().HistoryPage(); }
    bool Known(const std::string& key) { return dlg.Changes().Known(*room, key); }
    bool RunUntil(const std::function<bool()>& pred) {
        // Each round handles real socket traffic, then moves the manual clock by 100, so a wait
        // gives up after 400 x 100 = 40000 on that clock. The condition is tested once more after
        // the loop, so what the last round brought still counts.
        for (int round = 0; round < 400 && !pred(); ++round) {
            reactor.Poll(20);
            reactor.Advance(100);
        }
        return pred();
    }
    // Lets the room answer and the offline time pass, so every entry settles.
    void Settle() {
        // Has no condition to stop on and always runs 80 rounds, 8000 on the manual clock. That
        // suits a refused write, for which no confirmation will come to wait for.
        for (int round = 0; round < 80; ++round) {
            reactor.Poll(10);
            reactor.Advance(100);
        }
    }
    // The window's own checked write of one value, as a page sends it; keys
    // written with it keep the values a fresh backup reads.
    void SetValue(const std::string& key, const Json& value) {
        // A fatal assertion in this helper leaves only the helper, not the calling test, so a
        // failed write shows up as a failure here and again in the caller's later checks.
        ctl::Snapshot now;
        std::string error;
        ASSERT_TRUE(ctl::ReadSnapshotFile(TakeBackup(), now, error)) << error;
        ctl::Difference d{key, true, Json(), true, value};
        // Supplies the values a command line carries: the new value for the changed key, the
        // backup's value for its neighbours. Returning false reports a key the backup lacks; the
        // assertion on the unknown list below then stops the write, so no made-up neighbour is
        // sent.
        const auto writes = ctl::PlanWrites({d}, [&](const std::string& k, Json& out) {
            if (k == key) {
                out = value;
                return true;
            }
            if (!now.values.count(k)) return false;
            out = now.values.at(k);
            return true;
        });
        ASSERT_EQ(writes.size(), 1u);
        ASSERT_TRUE(writes[0].whyNot.empty()) << writes[0].whyNot;
        ASSERT_TRUE(writes[0].unknown.empty());
        std::string datagram;
        for (const std::string& line : writes[0].lines) datagram += line;
        // Only sends. Callers must run Settle or RunUntil before they look at the outcome.
        room->Send(datagram);
    }
    // Gives a null Json when the room's backup has no such key. The check is non-fatal because a
    // fatal one cannot be used in a function that returns a value.
    Json Value(const std::string& key) {
        ctl::Snapshot now;
        const std::string file = TakeBackup();
        std::string error;
        EXPECT_TRUE(ctl::ReadSnapshotFile(file, now, error)) << error;
        return now.values.count(key) ? now.values.at(key) : Json();
    }
    // A fresh backup of the room as the window holds it now: its file.
    std::string TakeBackup() {
        // The taker and the variables its callback writes to are locals, so the reactor has to run
        // here until the callback has fired. If it never does, the returned path is empty and the
        // caller's read fails.
        ctl::BackupTaker taker(reactor, sink);
        std::string where;
        bool done = false;
        const StoredRoom stored = dlg.Rooms().StoredRoomAt(dlg.Rooms().IndexOf(*room));
        EXPECT_TRUE(taker.Start(stored, "demodb.db", 5000, [&](bool ok, const std::string& p) {
            EXPECT_TRUE(ok) << p;
            where = p;
            done = true;
        }));
        RunUntil([&] { return done; });
        return where;
    }
    // The window with the history header at the top of the settings column.
    QImage ComposeScrolled() {
        CSettingsPanel& panel = dlg.SettingsPanel();
        // The wheel distance is the current offset minus the wanted one. From offset 0 that is
        // negative, and it scrolls down by the height of the headers above the history entry.
        panel.OnWheel(panel.ScrollOffset() -
                      CSettingsPanel::kHistoryEntry * CSettingsPanel::kHeaderHeightPx);
        return Compose();
    }
    QImage Compose() {
        const Size size = window.ClientSize();
        QImage image(size.width, size.height, QImage::Format_ARGB32_Premultiplied);
        dlg.Compose(image);
        return image;
    }
    void OpenPage() {
        CSettingsPanel& panel = dlg.SettingsPanel();
        const Rect r = dlg.PanelRectAt(4);
        // Turns the header's place in the scrolled column into a window point: 20 pixels below the
        // header's top, less what is already scrolled away. The click is skipped when the page is
        // open, so calling this twice is harmless.
        const Point header{r.left + 100,
                           r.top + CSettingsPanel::kHistoryEntry * CSettingsPanel::kHeaderHeightPx +
                               20 - panel.ScrollOffset()};
        if (panel.OpenEntry() != CSettingsPanel::kHistoryEntry) {
            dlg.OnMouse(MouseEvent::LButtonDown, kMouseLeft, header);
            dlg.OnMouse(MouseEvent::LButtonUp, 0, header);
        }
        ASSERT_EQ(panel.OpenEntry(), CSettingsPanel::kHistoryEntry);
    }
    // Returns a copy, so a list taken before a reset can still be compared after the room's own
    // units are gone.
    std::vector<StoredUnit> MapUnits() {
        return dlg.Rooms().StoredRoomAt(dlg.Rooms().IndexOf(*room)).units;
    }

    const protocol::Ipv4 kAddress = MakeIpv4(127, 0, 0, 2);
    ManualReactor reactor;
    OffscreenWindow window{Size{1335, 705}};
    testing::RecordingSink sink;
    ScriptedDialogHost dialogs;
    // Declared after the reactor, window, sink and dialogs it is given, so that it is destroyed
    // before them.
    CVARNADlg dlg{reactor, window, sink};
    std::unique_ptr<sim::Simulator> sim;
    // Not owned: the host belongs to the window's room list.
    CHost* room = nullptr;
    QTemporaryDir scratch_;
    QString previous_;
};

TEST_F(HistoryPage, ChangesShowNewestFirstWithWhetherTheRoomTookThem) {
    SaveTestPicture(Compose(), "history_page_closed");
    dlg.SettingsPanel().SetRoom(room);
    OpenPage();
    Page().Refresh();
    // Adding the room is the room's first entry: nothing of the room's values yet.
    for (const ChangeEntry& entry : Page().Entries()) EXPECT_EQ(entry.what.rfind("room.", 0), 0u);
    SaveTestPicture(ComposeScrolled(), "history_page_empty");
    SetValue(kVolumeKey, 55);
    // Out of the range the room takes: it keeps its value.
    room->Send("pxm-s-aivol-1,2,250\r\n");
    Settle();
    // Refresh was last called before either write, so the list has to have picked up both by
    // itself. The refused write was sent last and is therefore row 0.
    ASSERT_GE(Page().Entries().size(), 2u);
    const ChangeEntry& refused = Page().Entries()[0];
    const ChangeEntry& taken = Page().Entries()[1];
    EXPECT_EQ(taken.what, kVolumeKey);
    EXPECT_EQ(taken.outcome, ChangeOutcome::Confirmed);
    EXPECT_NE(refused.outcome, ChangeOutcome::Confirmed);
    EXPECT_NE(refused.outcome, ChangeOutcome::Pending);
    OpenPage();
    SaveTestPicture(ComposeScrolled(), "history_page_entries");
}

TEST_F(HistoryPage, ARowIsTakenBackThroughTheCheckedPathAndRecordedAsAnUndo) {
    const Json before = Value(kVolumeKey);
    // Picks a value that differs from the present one, 60 if the room holds 55 and otherwise 55,
    // so that there is a real change to take back.
    SetValue(kVolumeKey, before == Json(55) ? 60 : 55);
    Settle();
    dlg.SettingsPanel().SetRoom(room);
    Page().Refresh();
    ASSERT_FALSE(Page().Entries().empty());
    // A copy, because the undo below puts new rows into the list, and this row's id and batch are
    // still needed then.
    const ChangeEntry change = Page().Entries()[0];
    ASSERT_EQ(change.what, kVolumeKey);

    // Cancel sends nothing.
    dialogs.warningAnswers.push_back(DialogResult::Cancel);
    Page().TakeBack(0);
    Settle();
    ASSERT_EQ(dialogs.warnings.size(), 1u);
    EXPECT_EQ(dialogs.warnings[0].roomAddress, "127.0.0.2");
    EXPECT_EQ(Page().Entries()[0].id, change.id);

    // The queued Cancel is used up, so this attempt relies on the scripted host's default answer
    // to go ahead.
    Page().TakeBack(0);
    Settle();
    EXPECT_EQ(Value(kVolumeKey), before);
    const ChangeEntry undo = Page().Entries()[0];
    EXPECT_EQ(undo.origin, ChangeOrigin::Undo);
    // An undo refers to the batch it reverses, not to the id of a single row.
    EXPECT_EQ(undo.takesBack, change.batch);
    EXPECT_EQ(undo.outcome, ChangeOutcome::Confirmed);
    // The next send is the window's own again.
    SetValue(kVolumeKey, 42);
    Settle();
    EXPECT_EQ(Page().Entries()[0].origin, ChangeOrigin::Window);
}

TEST_F(HistoryPage, AFactoryResetRoomComesBackFromItsBackupSeatPlanIncluded) {
    SetValue(kVolumeKey, 61);
    SetValue("audio.output2.volume", 37);
    // The window never read the cameras: the page asks before it compares.
    SetValue("camera.2.baud", 19200);
    Settle();
    ASSERT_EQ(Value("camera.2.baud"), Json(19200));
    // Value reads through a backup, which does not teach the window the key. The room holding
    // 19200 while the window does not know it is the state the comparison below has to cope with.
    ASSERT_FALSE(Known("camera.2.baud"));
    const std::vector<StoredUnit> unitsBefore = MapUnits();
    ASSERT_EQ(unitsBefore.size(), 2u);

    dialogs.passwordAnswers.push_back(DialogResult::Ok);
    dlg.SettingsPanel().MaintenancePage().FactoryReset();
    ASSERT_TRUE(RunUntil([&] { return MapUnits().empty(); }));
    Settle();

    dlg.SettingsPanel().SetRoom(room);
    OpenPage();
    Page().Refresh();
    ASSERT_FALSE(Page().Backups().empty());
    // The reset row cannot be taken back by a line: it names its backup, selected.
    std::size_t resetRow = Page().Entries().size();
    for (std::size_t i = 0; i < Page().Entries().size(); ++i) {
        if (!Page().Entries()[i].backupFile.empty()) resetRow = i;
    }
    ASSERT_LT(resetRow, Page().Entries().size());
    const std::string backup = Page().Entries()[resetRow].backupFile;
    const std::size_t warningsBefore = dialogs.warnings.size();
    Page().TakeBack(resetRow);
    ASSERT_EQ(dialogs.warnings.size(), warningsBefore + 1);
    EXPECT_EQ(dialogs.warnings.back().secondLine, fs::path(backup).filename().string());
    ASSERT_GE(Page().SelectedBackup(), 0);
    // Compares file names only, so the entry and the list may write the folder part differently.
    EXPECT_EQ(fs::path(Page().Backups()[Page().SelectedBackup()].path).filename(),
              fs::path(backup).filename());
    EXPECT_FALSE(Page().DifferenceLines().empty());
    // The first comparison is made before the camera value is known. Once the room has answered,
    // the lines are read again and must include that key.
    ASSERT_TRUE(RunUntil([&] { return Known("camera.2.baud"); }));
    Settle();
    const auto& lines = Page().DifferenceLines();
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.rfind("camera.2.baud", 0) == 0; }),
              lines.end());
    dlg.SettingsPanel().Redraw();
    SaveTestPicture(ComposeScrolled(), "history_page_backup_differences");

    dialogs.passwordAnswers.push_back(DialogResult::Ok);
    const std::size_t messagesBefore = dialogs.messages.size();
    Page().ApplyBackup();
    // Applying goes on while the reactor runs; the closing message marks its end, so the summary
    // is read only after it.
    ASSERT_TRUE(RunUntil([&] { return dialogs.messages.size() > messagesBefore; }));
    EXPECT_EQ(dialogs.messages.back().caption, "从备份恢复");
    EXPECT_NE(Page().LastSummary().find("未生效：无"), std::string::npos) << Page().LastSummary();

    // As `varna-ctl diff` against the backup: nothing differs.
    ctl::Snapshot file, now;
    std::string error;
    ASSERT_TRUE(ctl::ReadSnapshotFile(backup, file, error)) << error;
    // Reads the room afresh, so the restore is not judged by the page's own summary alone.
    ASSERT_TRUE(ctl::ReadSnapshotFile(TakeBackup(), now, error)) << error;
    std::string differences;
    for (const ctl::Difference& d : ctl::Compare(now, file)) {
        differences += ctl::DescribeDifference(d) + "\n";
    }
    EXPECT_EQ(differences, "");
    EXPECT_EQ(MapUnits(), unitsBefore);
    for (const auto& unit : room->units.MapUnits()) {
        // Drawn at the size every placed unit has.
        CUnitIcon drawn;
        // Binds a fresh icon with the same record to get the expected rectangle. The width check
        // rules out two empty rectangles passing as equal.
        drawn.info = unit->info;
        dlg.UnitMap().Painter().Bind(drawn);
        EXPECT_EQ(unit->rect, drawn.rect);
        EXPECT_GT(unit->rect.Width(), 0);
    }
    // The page now finds the room as the file has it.
    EXPECT_EQ(Page().DifferenceLines(), std::vector<std::string>{gbk::FromUtf8("与当前相同")});
    dlg.SettingsPanel().Redraw();
    SaveTestPicture(ComposeScrolled(), "history_page_after_restore");
}

}  // namespace
}  // namespace varna::test
