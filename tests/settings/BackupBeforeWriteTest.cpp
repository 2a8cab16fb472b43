// The main window saves a snapshot of the room before a destructive write
// from the settings pages reaches it, off-screen, with simulated central
// units or a silent peer on loopback (private network namespace): every
// confirmed write gets its own file and then happens, a backup that is not
// complete asks first, a repeated click waits for nothing, the backup link
// ends its reports, and the title band says what happened for a while.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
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
#include "db/DatabaseLock.h"
#include "db/RoomDatabase.h"
#include "link/CHost.h"
#include "link/RecordingSink.h"
#include "link/UdpPeer.h"
#include "platform/ManualReactor.h"
#include "protocol/Ipv4.h"
#include "sim/Simulator.h"
#include "snapshot/Snapshot.h"

namespace varna::test {
namespace {

namespace fs = std::filesystem;
using protocol::MakeIpv4;

constexpr const char* kResetLine = "sys-s-default\r\n";
constexpr const char* kLeaveLine = "sys-s-reqsync-0\r\n";
constexpr const char* kGoOnLine = "是否继续操作？";

// Lines (or datagrams) holding needle.
long Count(const std::vector<std::string>& lines, std::string_view needle) {
    long n = 0;
    for (const std::string& line : lines) {
        for (std::size_t at = line.find(needle); at != std::string::npos;
             at = line.find(needle, at + 1)) {
            ++n;
        }
    }
    return n;
}

std::vector<std::string> Lines(const sim::SimUnit& unit) {
    return {unit.Received().begin(), unit.Received().end()};
}

// Every backup link of the unit said goodbye before the next line that
// matters: each reset came after a leave line of its own.
bool EachResetFollowsItsOwnLeave(const std::vector<std::string>& lines) {
    long leaves = 0;
    long resets = 0;
    for (const std::string& line : lines) {
        if (line == kLeaveLine) ++leaves;
        if (line == kResetLine && ++resets > leaves) return false;
    }
    return resets > 0;
}

class BackupBeforeWrite : public ::testing::Test {
  protected:
    // The window keeps its rooms file and backups in the working folder: the
    // test works in a folder of its own, which may not be a real tool's.
    void SetUp() override {
        EnsureQtApp();
        ASSERT_TRUE(scratch_.isValid());
        previous_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(scratch_.path()));
        dlg.SetDialogHost(&dialogs);
        dlg.Initialise();
    }
    void TearDown() override {
        dlg.ShowRoom(nullptr);
        if (sim) sim->Stop();
        QDir::setCurrent(previous_);
    }

    void StartSim(int rooms) {
        sim::SimOptions options;
        options.rooms = rooms;
        options.mics = 1;
        sim = std::make_unique<sim::Simulator>(reactor, options);
        std::string error;
        ASSERT_TRUE(sim->Start(error)) << error;
    }
    CHost& AddRoom(const std::string& name, protocol::Ipv4 address) {
        CRoomList& list = dlg.RoomList();
        list.AddRoom(name, address, 0, {{"chair", 10001, 100, 100, 0}});
        return Select(address);
    }
    CHost& Select(protocol::Ipv4 address) {
        CRoomList& list = dlg.RoomList();
        const int row = list.FindRow(protocol::FormatIpv4(address));
        list.SelectRoom(row);
        return list.HostAt(row);
    }
    // Real sockets drained, then the virtual clock moved on, until pred holds
    // (bounded: far beyond a few backups' wait).
    bool RunUntil(const std::function<bool()>& pred) {
        for (int round = 0; round < 400 && !pred(); ++round) {
            reactor.Poll(20);
            reactor.Advance(100);
        }
        return pred();
    }
    static std::vector<fs::path> Backups() {
        std::vector<fs::path> files;
        if (!fs::is_directory("backups")) return files;
        for (const auto& entry : fs::directory_iterator("backups")) files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        return files;
    }
    // The factory reset as the page runs it after a press, the password accepted.
    void ResetThroughThePage() {
        dialogs.passwordAnswers.push_back(DialogResult::Ok);
        dlg.SettingsPanel().MaintenancePage().FactoryReset();
    }
    QImage Compose() {
        const Size size = window.ClientSize();
        QImage image(size.width, size.height, QImage::Format_ARGB32_Premultiplied);
        dlg.Compose(image);
        return image;
    }

    ManualReactor reactor;
    OffscreenWindow window{Size{1335, 705}};
    testing::RecordingSink sink;
    ScriptedDialogHost dialogs;
    CVARNADlg dlg{reactor, window, sink};
    std::unique_ptr<sim::Simulator> sim;
    QTemporaryDir scratch_;
    QString previous_;
};

// A room that never answers: every datagram the window sends it is kept.
struct SilentRoom {
    explicit SilentRoom(protocol::Ipv4 address) : peer(address, CHost::kDevicePort) {}
    long Heard(std::string_view needle) {
        for (std::string& datagram : peer.Drain()) heard.push_back(std::move(datagram));
        return Count(heard, needle);
    }
    testing::UdpPeer peer;
    std::vector<std::string> heard;
};

TEST_F(BackupBeforeWrite, FactoryResetIsSentAfterTheBackupOfAnAnsweringRoom) {
    StartSim(1);
    CHost& room = AddRoom("hall", MakeIpv4(127, 0, 0, 2));
    ASSERT_TRUE(RunUntil([&] { return room.Synced(); }));
    // Drafts a killed writer left: the old one goes, a fresh one may still be
    // another writer's and stays.
    fs::create_directory("backups");
    std::ofstream("backups/127.0.0.2-20200101T000000Z.json.new") << "{}";
    std::ofstream("backups/127.0.0.2-20200101T000001Z.json.new") << "{}";
    fs::last_write_time("backups/127.0.0.2-20200101T000000Z.json.new",
                        fs::file_time_type::clock::now() - std::chrono::minutes(2));
    const auto resets = [&] { return Count(Lines(sim->Unit(0)), kResetLine); };

    ResetThroughThePage();
    // Nothing destructive yet: the backup runs first, and the window says so.
    reactor.Poll(20);
    EXPECT_EQ(resets(), 0);
    EXPECT_EQ(window.CurrentActivity(), Activity::Busy);
    EXPECT_EQ(dlg.BackupStatus(), "正在备份 127.0.0.2…");

    ASSERT_TRUE(RunUntil([&] { return resets() > 0; }));
    EXPECT_EQ(resets(), 1);
    EXPECT_TRUE(EachResetFollowsItsOwnLeave(Lines(sim->Unit(0))));
    EXPECT_EQ(window.CurrentActivity(), Activity::Idle);
    // Complete: nothing asked.
    EXPECT_TRUE(dialogs.warnings.empty());
    const std::vector<fs::path> files = Backups();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].filename(), "127.0.0.2-20200101T000001Z.json.new");
    EXPECT_EQ(files[1].filename().string().rfind("127.0.0.2-", 0), 0u) << files[1];
    EXPECT_EQ(dlg.BackupStatus(), "已备份: " + files[1].filename().string());
    ctl::Snapshot snapshot;
    std::string error;
    ASSERT_TRUE(ctl::ReadSnapshotFile(files[1].string(), snapshot, error)) << error;
    EXPECT_EQ(snapshot.address, "127.0.0.2");
    EXPECT_TRUE(snapshot.missing.empty());

    SaveTestPicture(Compose(), "backup_status_in_title_band");
}

TEST_F(BackupBeforeWrite, ResetsOnTwoRoomsInARowBothHappenEachAfterItsOwnBackup) {
    StartSim(2);
    CHost& first = AddRoom("hall", MakeIpv4(127, 0, 0, 2));
    CHost& second = AddRoom("annex", MakeIpv4(127, 0, 0, 3));
    ASSERT_TRUE(RunUntil([&] { return first.Synced() && second.Synced(); }));

    Select(first.ip);
    ResetThroughThePage();
    // Confirmed while the first room's backup runs.
    Select(second.ip);
    ResetThroughThePage();
    EXPECT_EQ(dialogs.passwordPrompts.size(), 2u);

    ASSERT_TRUE(RunUntil([&] {
        return Count(Lines(sim->Unit(0)), kResetLine) > 0 &&
               Count(Lines(sim->Unit(1)), kResetLine) > 0;
    }));
    for (int unit : {0, 1}) {
        SCOPED_TRACE(unit);
        EXPECT_EQ(Count(Lines(sim->Unit(unit)), kResetLine), 1);
        EXPECT_TRUE(EachResetFollowsItsOwnLeave(Lines(sim->Unit(unit))));
    }
    const std::vector<fs::path> files = Backups();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].filename().string().rfind("127.0.0.2-", 0), 0u) << files[0];
    EXPECT_EQ(files[1].filename().string().rfind("127.0.0.3-", 0), 0u) << files[1];
    EXPECT_EQ(window.CurrentActivity(), Activity::Idle);

    // The last word stays a while, then the band is clear again.
    EXPECT_EQ(dlg.BackupStatus(), "已备份: " + files[1].filename().string());
    reactor.Advance(CVARNADlg::kBackupStatusMs);
    EXPECT_EQ(dlg.BackupStatus(), "");
}

// One silent room, the operator's answers in turn: nothing destructive leaves
// unless the operator chose to go on.
TEST_F(BackupBeforeWrite, BackupThatIsNotCompleteAsksBeforeTheReset) {
    const protocol::Ipv4 address = MakeIpv4(127, 0, 0, 9);
    SilentRoom silent(address);
    ASSERT_TRUE(silent.peer.Bound());
    AddRoom("quiet", address);
    struct Case {
        const char* what;
        bool folderBlocked;  // a plain file named backups: nothing can be written
        DialogResult answer;
        const char* firstLine;
        const char* status;
    };
    const Case cases[] = {
        {"not written, cancel", true, DialogResult::Cancel, "房间 127.0.0.9 备份失败",
         "备份失败: 127.0.0.9"},
        {"values missing, cancel", false, DialogResult::Cancel, "房间 127.0.0.9 备份不完整",
         "备份不完整: "},
        {"values missing, go on", false, DialogResult::Ok, "房间 127.0.0.9 备份不完整",
         "备份不完整: "},
    };
    long backups = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all("backups");
        if (c.folderBlocked) std::ofstream("backups") << "not a folder";
        const std::size_t asked = dialogs.warnings.size();
        dialogs.warningAnswers.push_back(c.answer);

        ResetThroughThePage();
        ++backups;
        ASSERT_TRUE(RunUntil([&] { return dialogs.warnings.size() > asked; }));
        EXPECT_EQ(dialogs.warnings.back().firstLine, c.firstLine);
        EXPECT_EQ(dialogs.warnings.back().secondLine, kGoOnLine);
        EXPECT_EQ(dlg.BackupStatus().rfind(c.status, 0), 0u) << dlg.BackupStatus();
        if (c.answer == DialogResult::Ok) {
            EXPECT_TRUE(RunUntil([&] { return silent.Heard(kResetLine) > 0; }));
        } else {
            reactor.Poll(50);
            EXPECT_EQ(silent.Heard(kResetLine), 0);
        }
        // Each backup link ended the reports it had asked for.
        EXPECT_EQ(silent.Heard(kLeaveLine), backups);
        if (!c.folderBlocked) {
            const std::vector<fs::path> files = Backups();
            ASSERT_EQ(files.size(), 1u);
            ctl::Snapshot snapshot;
            std::string error;
            ASSERT_TRUE(ctl::ReadSnapshotFile(files[0].string(), snapshot, error)) << error;
            EXPECT_EQ(snapshot.address, "127.0.0.9");
            EXPECT_FALSE(snapshot.missing.empty());
        }
    }
}

// While an action's backup runs, clicking it again asks for no password and
// queues nothing; other actions on the same room are taken, each with its
// own backup file (several within one second).
TEST_F(BackupBeforeWrite, RepeatedClickWhileItsBackupIsPendingOpensNoPasswordWindow) {
    const protocol::Ipv4 address = MakeIpv4(127, 0, 0, 9);
    SilentRoom silent(address);
    ASSERT_TRUE(silent.peer.Bound());
    CHost& room = AddRoom("quiet", address);
    room.state.defaultIp = "127.0.0.9";
    CSettingsPanel& panel = dlg.SettingsPanel();
    const std::function<void()> actions[] = {
        [&] { panel.MaintenancePage().FactoryReset(); },
        [&] { panel.NetworkPage().Restore(); },
        [&] { panel.IdPage().ForceWrite(); },
    };
    for (const auto& action : actions) {
        dialogs.passwordAnswers.push_back(DialogResult::Ok);
        dialogs.warningAnswers.push_back(DialogResult::Cancel);
        action();
        action();
    }
    EXPECT_EQ(dialogs.passwordPrompts.size(), 3u);
    EXPECT_EQ(window.CurrentActivity(), Activity::Busy);

    ASSERT_TRUE(RunUntil([&] { return dialogs.warnings.size() == 3; }));
    EXPECT_EQ(Backups().size(), 3u);
    EXPECT_EQ(silent.Heard(kLeaveLine), 3);
    EXPECT_EQ(silent.Heard(kResetLine), 0);
    EXPECT_EQ(silent.Heard("net-s-default"), 0);
    EXPECT_EQ(window.CurrentActivity(), Activity::Idle);

    // Done with: the next click asks again.
    actions[0]();
    EXPECT_EQ(dialogs.passwordPrompts.size(), 4u);
}

TEST_F(BackupBeforeWrite, RoomThatLeftTheListDuringItsBackupGetsNothing) {
    const protocol::Ipv4 address = MakeIpv4(127, 0, 0, 9);
    SilentRoom silent(address);
    ASSERT_TRUE(silent.peer.Bound());
    AddRoom("quiet", address);
    ResetThroughThePage();
    // Still selected: deleted from the list while its backup runs.
    dlg.RoomList().DeleteSelectedRoom();
    ASSERT_EQ(dlg.RoomList().RoomCount(), 0);

    ASSERT_TRUE(RunUntil([&] { return window.CurrentActivity() == Activity::Idle; }));
    EXPECT_TRUE(dialogs.warnings.empty());
    EXPECT_EQ(silent.Heard(kResetLine), 0);
}

TEST_F(BackupBeforeWrite, WindowHoldsTheRoomsDatabase) {
    DatabaseLock other(RoomDatabase::kDefaultPath);
    EXPECT_FALSE(other.TryHold());
}

// The status line is drawn right of the logo, in full, shortened or not at
// all: the caption and the logo look the same with it and without it.
TEST_F(BackupBeforeWrite, StatusLineLeavesCaptionAndLogoAlone) {
    StartSim(1);
    CHost& room = AddRoom("hall", MakeIpv4(127, 0, 0, 2));
    ASSERT_TRUE(RunUntil([&] { return room.Synced(); }));
    for (const int width : {950, 1100, 1335}) {
        SCOPED_TRACE(width);
        window.Resize(Size{width, 705});
        dlg.OnSize();
        reactor.Advance(500);  // the frame is smooth again
        const std::size_t files = Backups().size();
        ResetThroughThePage();
        ASSERT_TRUE(RunUntil([&] {
            return Backups().size() > files && window.CurrentActivity() == Activity::Idle;
        }));
        const QImage shown = Compose();
        ASSERT_FALSE(dlg.BackupStatus().empty());
        reactor.Advance(CVARNADlg::kBackupStatusMs);
        ASSERT_TRUE(dlg.BackupStatus().empty());
        const QImage cleared = Compose();

        const int logoRight = width / 2 + 100;
        const int bandHeight = dlg.TitleBandRect().Height();
        EXPECT_EQ(shown.copy(0, 0, logoRight, bandHeight),
                  cleared.copy(0, 0, logoRight, bandHeight));
        EXPECT_NE(shown.copy(logoRight, 0, width - logoRight, bandHeight),
                  cleared.copy(logoRight, 0, width - logoRight, bandHeight));
        if (width == 950) SaveTestPicture(shown, "backup_status_at_minimum_width");
    }
}

}  // namespace
}  // namespace varna::test
