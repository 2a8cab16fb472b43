// Undo and redo in the window, off-screen, against simulated central units
// on loopback: settings go back through the room's send and are recorded as
// undos, a drag of a unit and a deleted room (with its units) come back, redo
// puts them again, guarded acts only point at their backup, and an undo the
// room then reports otherwise is marked so.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "OffscreenPanelHost.h"
#include "app/CVARNADlg.h"
#include "app/WindowPort.h"
#include "dialogs/ScriptedDialogHost.h"
#include "history/EditForms.h"
#include "link/CHost.h"
#include "link/RecordingSink.h"
#include "platform/ManualReactor.h"
#include "protocol/Commands.h"
#include "protocol/Ipv4.h"
#include "sim/Simulator.h"

namespace varna::test {
namespace {

namespace cmd = protocol::cmd;

class UndoRedoTest : public ::testing::Test {
  protected:
    static constexpr std::uint32_t kHall = 0x7F00002A;   // 127.0.0.42
    static constexpr std::uint32_t kAnnex = 0x7F00002B;  // 127.0.0.43
    static constexpr int kChair = 10001;
    ManualReactor reactor;
    OffscreenWindow window{Size{1600, 981}};
    testing::RecordingSink sink;
    CVARNADlg dlg{reactor, window, sink};
    ScriptedDialogHost dialogs;
    sim::Simulator sim{reactor, [] {
                           sim::SimOptions o;
                           o.rooms = 2;
                           o.firstIp = kHall;
                           o.mics = 3;
                           return o;
                       }()};

    // The window keeps its history beside demodb.db in the working folder:
    // each test has a folder of its own.
    std::filesystem::path home_ = std::filesystem::current_path();

    void SetUp() override {
        EnsureQtApp();
        const auto folder =
            home_ / (std::string("undo_") +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
        std::string error;
        ASSERT_TRUE(sim.Start(error)) << error;
        dlg.SetDialogHost(&dialogs);
        dlg.Initialise();
        ASSERT_TRUE(dlg.History().IsOpen());
        // As the rooms file lists them: not recorded as added.
        const Size icon{80, 60};
        dlg.Rooms().Add("Hall", protocol::HostToNetwork(kHall), 0, {{"Chair", kChair, 100, 100, 0}},
                        icon);
        dlg.Rooms().Add("Annex", protocol::HostToNetwork(kAnnex), 0,
                        {{"Left", 10002, 300, 120, 1}, {"Right", 10003, 500, 120, 1}}, icon);
        ShowRow(0);
        ASSERT_TRUE(reactor.PollUntil([&] { return hall().Synced(); }));
        // The values before must be known for them to be taken back.
        hall().Send(cmd::GetAiVol(1) + cmd::GetAoVol(2));
        ASSERT_TRUE(reactor.PollUntil([&] {
            return dlg.Changes().Known(hall(), "audio.input1.volume") &&
                   dlg.Changes().Known(hall(), "audio.output2.volume");
        }));
    }
    void TearDown() override {
        sim.Stop();
        std::filesystem::current_path(home_);
    }

    CHost& hall() { return dlg.Rooms().HostAt(dlg.Rooms().Find("127.0.0.42")); }
    void ShowRow(int row) { dlg.RoomList().SelectRoom(row); }
    sim::SimModel& hallModel() { return sim.Unit(0).Model(); }
    bool Settled(std::int64_t batch) {
        for (const ChangeEntry& e : dlg.History().Batch(batch))
            if (e.outcome == ChangeOutcome::Pending) return false;
        return true;
    }
    ChangeEntry Newest(const std::string& address) {
        return dlg.History().ForRoom(address, 0, 1).front();
    }
    // A layout-mode drag of the unit by (dx, dy), as the pointer makes it.
    void Drag(int id, int dx, int dy) {
        CUnitMap& map = dlg.UnitMap();
        map.SetLayoutMode(MapMode::Layout);
        const CUnitIcon* unit = hall().units.FindMapUnit(id);
        ASSERT_NE(unit, nullptr);
        const Rect panel = dlg.PanelRectAt(CVARNADlg::kUnitMapSlot);
        const Point at{panel.left + unit->rect.left - map.ViewOffset().x + 10,
                       panel.top + unit->rect.top - map.ViewOffset().y + 10};
        const Point to{at.x + dx, at.y + dy};
        dlg.OnMouse(MouseEvent::LButtonDown, kMouseLeft, at);
        dlg.OnMouse(MouseEvent::Move, kMouseLeft, to);
        dlg.OnMouse(MouseEvent::LButtonUp, 0, to);
        map.SetLayoutMode(MapMode::Normal);
    }
    Point Spot(int id) {
        const CUnitIcon* unit = hall().units.FindMapUnit(id);
        return unit == nullptr ? Point{-1, -1} : Point{unit->info.x, unit->info.y};
    }
};

TEST_F(UndoRedoTest, TakesBackSettingsMovesAndADeletedRoomNewestFirstAndPutsThemAgain) {
    const int input = hallModel().aiVol[0];
    const int output = hallModel().aoVol[1];
    hall().Send(cmd::SetAiVol(1, input == 40 ? 41 : 40));
    const int newInput = input == 40 ? 41 : 40;
    ASSERT_TRUE(reactor.PollUntil([&] { return hallModel().aiVol[0] == newInput; }));
    hall().Send(cmd::SetAoVol(2, output == 20 ? 21 : 20));
    const int newOutput = output == 20 ? 21 : 20;
    ASSERT_TRUE(reactor.PollUntil([&] { return hallModel().aoVol[1] == newOutput; }));
    const Point chair = Spot(kChair);
    Drag(kChair, 40, 30);
    const Point moved = Spot(kChair);
    ASSERT_NE(moved.x, chair.x);
    EXPECT_EQ(Newest("127.0.0.42").what, "map.10001.move");

    // The annex is deleted from the list, its two units with it.
    ShowRow(1);
    const std::string annexBefore = RoomForm(dlg.Rooms().StoredRoomAt(1));
    ASSERT_NE(annexBefore.find("Right"), std::string::npos);
    dlg.RoomList().DeleteSelectedRoom();
    ASSERT_EQ(dlg.Rooms().Find("127.0.0.43"), -1);
    ASSERT_EQ(dlg.CurrentHost(), nullptr);
    EXPECT_EQ(dlg.UndoSteps().UndoCount(), 4U);

    // With no current room only the room list's step is there to take.
    ASSERT_EQ(dlg.OnUndoKey(false), InputResult::Delivered);
    const int annex = dlg.Rooms().Find("127.0.0.43");
    ASSERT_GE(annex, 0);
    EXPECT_EQ(RoomForm(dlg.Rooms().StoredRoomAt(annex)), annexBefore);
    EXPECT_FALSE(dlg.Undo());

    ShowRow(0);
    ASSERT_TRUE(dlg.Undo());
    EXPECT_EQ(Spot(kChair).x, chair.x);
    EXPECT_EQ(Spot(kChair).y, chair.y);
    ASSERT_TRUE(dlg.Undo());
    ASSERT_TRUE(reactor.PollUntil([&] { return hallModel().aoVol[1] == output; }));
    ASSERT_TRUE(dlg.Undo());
    ASSERT_TRUE(reactor.PollUntil([&] { return hallModel().aiVol[0] == input; }));
    const ChangeEntry undone = Newest("127.0.0.42");
    EXPECT_EQ(undone.what, "audio.input1.volume");
    EXPECT_EQ(undone.origin, ChangeOrigin::Undo);
    EXPECT_NE(undone.takesBack, 0);
    EXPECT_FALSE(dlg.Undo());

    // Redo, oldest undone last: the values, the move, then the deletion.
    ASSERT_EQ(dlg.OnUndoKey(true), InputResult::Delivered);
    ASSERT_TRUE(reactor.PollUntil([&] { return hallModel().aiVol[0] == newInput; }));
    ASSERT_TRUE(dlg.Redo());
    ASSERT_TRUE(reactor.PollUntil([&] { return hallModel().aoVol[1] == newOutput; }));
    ASSERT_TRUE(dlg.Redo());
    EXPECT_EQ(Spot(kChair).x, moved.x);
    ASSERT_TRUE(dlg.Redo());
    EXPECT_EQ(dlg.Rooms().Find("127.0.0.43"), -1);
    EXPECT_EQ(Newest("127.0.0.43").origin, ChangeOrigin::Redo);
    EXPECT_FALSE(dlg.Redo());

    // A change made anew leaves nothing to redo.
    ASSERT_TRUE(dlg.Undo());
    EXPECT_EQ(dlg.UndoSteps().RedoCount(), 1U);
    ShowRow(0);
    hall().Send(cmd::SetAiVol(1, input));
    EXPECT_EQ(dlg.UndoSteps().RedoCount(), 0U);
    EXPECT_FALSE(dlg.Redo());

    // A text edit holding the keys keeps them: nothing is taken back.
    const std::size_t steps = dlg.UndoSteps().UndoCount();
    dlg.SetCaptureOwner(CVARNADlg::kAddBarSlot);
    EXPECT_EQ(dlg.OnUndoKey(false), InputResult::Ignored);
    EXPECT_EQ(dlg.UndoSteps().UndoCount(), steps);
    dlg.SetCaptureOwner(PanelHost::kNoOwner);
}

TEST_F(UndoRedoTest, AGuardedActOnlyPointsAtItsBackup) {
    const std::string backup = "backups/127.0.0.42-20270104T100000Z.json";
    dlg.Changes().BackupMade(hall(), backup);
    hall().Send(cmd::FactoryReset());
    ASSERT_EQ(Newest("127.0.0.42").what, "room.factoryReset");
    const std::size_t steps = dlg.UndoSteps().UndoCount();

    EXPECT_FALSE(dlg.Undo());
    ASSERT_EQ(dialogs.warnings.size(), 1U);
    EXPECT_NE(dialogs.warnings[0].secondLine.find(backup), std::string::npos);
    EXPECT_NE(dialogs.warnings[0].secondLine.find("历史记录页"), std::string::npos);
    EXPECT_EQ(dialogs.warnings[0].roomAddress, "127.0.0.42");
    // Nothing was taken back and the step stays where it was.
    for (const ChangeEntry& e : dlg.History().ForRoom("127.0.0.42"))
        EXPECT_NE(e.origin, ChangeOrigin::Undo) << e.what;
    EXPECT_EQ(dlg.UndoSteps().UndoCount(), steps);
}

TEST_F(UndoRedoTest, AnUndoTheRoomReportsOtherwiseIsMarkedDifferent) {
    const int input = hallModel().aiVol[0];
    const int changed = input == 40 ? 41 : 40;
    hall().Send(cmd::SetAiVol(1, changed));
    ASSERT_TRUE(reactor.PollUntil([&] { return hallModel().aiVol[0] == changed; }));
    // The room does not take the undo; asked afterwards, it still holds the change.
    sim.Unit(0).Faults().silent = true;
    ASSERT_TRUE(dlg.Undo());
    const std::int64_t undo = Newest("127.0.0.42").batch;
    reactor.PollUntil([] { return false; }, 300);
    sim.Unit(0).Faults().silent = false;
    sim.Unit(0).ClearReceived();
    hall().Send(cmd::GetAiVol(1));
    ASSERT_TRUE(reactor.PollUntil([&] { return !sim.Unit(0).Received().empty(); }));
    reactor.PollUntil([] { return false; }, 300);
    EXPECT_EQ(hallModel().aiVol[0], changed);
    reactor.Advance(ChangeTracker::kSettleAfterMs + ChangeTracker::kCheckEveryMs);
    ASSERT_TRUE(Settled(undo));
    const ChangeEntry entry = dlg.History().Batch(undo).front();
    EXPECT_EQ(entry.origin, ChangeOrigin::Undo);
    EXPECT_EQ(entry.sent, std::to_string(input));
    EXPECT_EQ(entry.outcome, ChangeOutcome::Different);
    EXPECT_EQ(entry.reported, std::to_string(changed));
}

}  // namespace
}  // namespace varna::test
