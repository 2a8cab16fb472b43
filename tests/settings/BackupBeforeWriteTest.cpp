// The main window saves a snapshot of the room before a factory reset from
// the maintenance page reaches it, off-screen, with a simulated central unit
// on loopback (private network namespace): the file lands under backups/,
// reads back as a snapshot, and the reset line follows it, also when the
// room does not answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "OffscreenPanelHost.h"
#include "ScriptedDialogHost.h"
#include "app/CVARNADlg.h"
#include "app/WindowPort.h"
#include "ctl/Snapshot.h"
#include "link/CHost.h"
#include "link/RecordingSink.h"
#include "link/UdpPeer.h"
#include "platform/ManualReactor.h"
#include "protocol/Ipv4.h"
#include "sim/Simulator.h"

namespace varna::test {
namespace {

namespace fs = std::filesystem;
using protocol::MakeIpv4;

constexpr const char* kResetLine = "sys-s-default\r\n";

class BackupBeforeWrite : public ::testing::Test {
  protected:
    void SetUp() override {
        EnsureQtApp();
        fs::remove_all("backups");
        dlg.SetDialogHost(&dialogs);
        dlg.Initialise();
    }
    void TearDown() override {
        dlg.ShowRoom(nullptr);
        if (sim) sim->Stop();
    }

    CHost& AddAndSelect(const std::string& name, protocol::Ipv4 address) {
        CRoomList& list = dlg.RoomList();
        list.AddRoom(name, address, 0, {{"chair", 10001, 100, 100, 0}});
        const int row = list.FindRow(protocol::FormatIpv4(address));
        list.SelectRoom(row);
        return list.HostAt(row);
    }
    // Real sockets drained, then the virtual clock moved on, until pred holds
    // (bounded: far beyond the backup's wait).
    bool RunUntil(const std::function<bool()>& pred) {
        for (int round = 0; round < 200 && !pred(); ++round) {
            reactor.Poll(20);
            reactor.Advance(100);
        }
        return pred();
    }
    std::vector<fs::path> Backups() const {
        std::vector<fs::path> files;
        if (!fs::exists("backups")) return files;
        for (const auto& entry : fs::directory_iterator("backups")) files.push_back(entry.path());
        return files;
    }
    // The factory reset as the page runs it after a press, the password accepted.
    void ResetThroughThePage() {
        dialogs.passwordAnswers.push_back(DialogResult::Ok);
        dlg.SettingsPanel().MaintenancePage().FactoryReset();
    }

    ManualReactor reactor;
    OffscreenWindow window{Size{1335, 705}};
    testing::RecordingSink sink;
    ScriptedDialogHost dialogs;
    CVARNADlg dlg{reactor, window, sink};
    std::unique_ptr<sim::Simulator> sim;
};

TEST_F(BackupBeforeWrite, FactoryResetIsSentAfterTheBackupOfAnAnsweringRoom) {
    sim::SimOptions options;
    options.rooms = 1;
    options.mics = 1;
    sim = std::make_unique<sim::Simulator>(reactor, options);
    std::string error;
    ASSERT_TRUE(sim->Start(error)) << error;
    CHost& room = AddAndSelect("hall", MakeIpv4(127, 0, 0, 2));
    ASSERT_TRUE(RunUntil([&] { return room.Synced(); }));
    const auto resets = [&] {
        const auto& got = sim->Unit(0).Received();
        return std::count(got.begin(), got.end(), std::string(kResetLine));
    };

    ResetThroughThePage();
    // Nothing destructive yet: the backup runs first.
    reactor.Poll(20);
    EXPECT_EQ(resets(), 0);
    EXPECT_TRUE(Backups().empty());

    ASSERT_TRUE(RunUntil([&] { return resets() > 0; }));
    EXPECT_EQ(resets(), 1);
    const std::vector<fs::path> files = Backups();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].filename().string().rfind("127.0.0.2-", 0), 0u) << files[0];
    EXPECT_EQ(dlg.BackupStatus(), "backup: " + files[0].string());
    ctl::Snapshot snapshot;
    ASSERT_TRUE(ctl::ReadSnapshotFile(files[0].string(), snapshot, error)) << error;
    EXPECT_EQ(snapshot.address, "127.0.0.2");
    EXPECT_FALSE(snapshot.values.empty());

    QImage image(1335, 705, QImage::Format_ARGB32_Premultiplied);
    dlg.Compose(image);
    SaveTestPicture(image, "backup_status_in_title_band");
}

TEST_F(BackupBeforeWrite, SilentRoomIsResetAfterABackupWithValuesMissing) {
    const protocol::Ipv4 address = MakeIpv4(127, 0, 0, 9);
    testing::UdpPeer silent(address, CHost::kDevicePort);
    ASSERT_TRUE(silent.Bound());
    AddAndSelect("quiet", address);
    std::vector<std::string> heard;
    const auto resetHeard = [&] {
        for (std::string& line : silent.Drain()) heard.push_back(std::move(line));
        return std::any_of(heard.begin(), heard.end(), [](const std::string& l) {
            return l.find(kResetLine) != std::string::npos;
        });
    };

    ResetThroughThePage();
    ASSERT_TRUE(RunUntil(resetHeard));
    const std::vector<fs::path> files = Backups();
    ASSERT_EQ(files.size(), 1u);
    ctl::Snapshot snapshot;
    std::string error;
    ASSERT_TRUE(ctl::ReadSnapshotFile(files[0].string(), snapshot, error)) << error;
    EXPECT_EQ(snapshot.address, "127.0.0.9");
    EXPECT_FALSE(snapshot.missing.empty());
}

}  // namespace
}  // namespace varna::test
