// Clicks of the operator through the main window off-screen, against a
// simulated central unit on loopback: the first click on "添 加" after typing
// adds the unit, and a level for all units is written only after a yes.
#include <gtest/gtest.h>

#include <QImage>
#include <string>

#include "OffscreenPanelHost.h"
#include "app/CVARNADlg.h"
#include "app/WindowPort.h"
#include "dialogs/CWarnDlg.h"
#include "dialogs/ScriptedDialogHost.h"
#include "link/CHost.h"
#include "link/RecordingSink.h"
#include "platform/ManualReactor.h"
#include "settings/CSettingsPanel.h"
#include "settings/CUnitParamPage.h"
#include "sim/Simulator.h"
#include "unitmap/CUnitManageWnd.h"
#include "widgets/CDropList.h"

namespace varna::test {
namespace {

using Panel = CSettingsPanel;

// Drives the main window with mouse and key events while a simulated central unit, holding one
// room with three microphones, answers on loopback. Clicks are worked out from panel and page
// rectangles, pass through the window and leave over the room's link, and the tests then read the
// simulator's own model to see what arrived. Window, link and simulator share one reactor, so
// replies are awaited by polling it until a condition holds. Questions to the operator go to a
// scripted host, which has to be installed before the first click.
class OperatorClicksTest : public ::testing::Test {
  protected:
    static constexpr std::uint32_t kSimAddress = 0x7F00002A;  // 127.0.0.42
    static constexpr int kMics = 3;
    // Declared first because the window, simulator and room are all constructed with it; members
    // are destroyed in reverse order, so it also outlives them.
    ManualReactor reactor;
    OffscreenWindow window{Size{1600, 981}};
    testing::RecordingSink sink;
    CVARNADlg dlg{reactor, window, sink};
    ScriptedDialogHost dialogs;
    sim::Simulator sim{reactor, [] {
                           sim::SimOptions o;
                           o.rooms = 1;
                           o.firstIp = kSimAddress;
                           o.mics = kMics;
                           return o;
                       }()};
    CHost room{reactor, sink, &dlg};

    void SetUp() override {
        EnsureQtApp();
        std::string error;
        ASSERT_TRUE(sim.Start(error)) << error;
        dlg.SetDialogHost(&dialogs);
        dlg.Initialise();
        room.name = "sim";
        room.ip = protocol::HostToNetwork(kSimAddress);
        ASSERT_TRUE(room.Connect());
        dlg.ShowRoom(&room);
        // The tests rely on the three units already being listed. A fatal failure here makes
        // GoogleTest skip the test body.
        ASSERT_TRUE(reactor.PollUntil(
            [&] { return room.Synced() && room.units.RegisteredUnits().size() == kMics; }));
    }
    void TearDown() override {
        // The room is declared after the window and so is destroyed before it; the window has to
        // let go of it first.
        dlg.ShowRoom(nullptr);
        sim.Stop();
    }

    void Press(Point p) { dlg.OnMouse(MouseEvent::LButtonDown, kMouseLeft, p); }
    void Release(Point p) { dlg.OnMouse(MouseEvent::LButtonUp, 0, p); }
    void Click(Point p) {
        Press(p);
        Release(p);
    }
    static Point Middle(const Rect& r) { return {r.left + r.Width() / 2, r.top + r.Height() / 2}; }
    Point Client(const Rect& panel, Point local) {
        return {panel.left + local.x, panel.top + local.y};
    }

    Panel& panel() { return dlg.SettingsPanel(); }
    CUnitParamPage& unitPage() { return panel().UnitPage(); }
    // Adds two offsets: the page's area within the panel, then the panel within the window.
    Point UnitPagePoint(Point p) {
        const Rect& area = panel().PageAt(Panel::kUnitEntry)->Area();
        return Client(panel().PanelRect(), {area.left + p.x, area.top + p.y});
    }
    void OpenUnitEntry() {
        // Headers are stacked at equal heights, and the click lands 20 pixels below the top of the
        // wanted one. This holds only while no entry above it is open.
        const int y = Panel::kUnitEntry * Panel::kHeaderHeightPx + 20 - panel().ScrollOffset();
        Click(Client(panel().PanelRect(), {100, y}));
        ASSERT_EQ(panel().OpenEntry(), Panel::kUnitEntry);
    }
    // Picks an item of the open drop-down list as the pointer would.
    void PickItem(int item) {
        const CDropList& list = panel().DropList();
        ASSERT_TRUE(list.IsVisible());
        const Rect& r = list.ListRect();
        // With the first visible item 0, item 2 is hit at two row heights plus 15 pixels below the
        // list's top. The item must not be scrolled out of view.
        const Point p{r.left + r.Width() / 2,
                      r.top + (item - list.FirstVisible()) * CDropList::kRowHeight + 15};
        dlg.OnMouse(MouseEvent::Move, 0, p);
        Click(p);
        ASSERT_FALSE(list.IsVisible());
    }
    bool AllMicGains(int value) {
        // Looks at the simulator's units, not at the page, so it turns true only once the writes
        // have arrived. An empty unit map would also give true.
        for (const auto& [id, unit] : sim.Unit(0).Model().units) {
            if (unit.micGain != value) return false;
        }
        return true;
    }
    QImage Picture() {
        QImage image(1600, 981, QImage::Format_ARGB32_Premultiplied);
        dlg.Compose(image);
        return image;
    }
};

TEST_F(OperatorClicksTest, TheFirstClickOnAddAfterTypingAddsTheUnit) {
    dlg.SetCaptureOwner(6);
    CUnitManageWnd& units = dlg.UnitsWindow();
    units.Open({0, 0}, room);
    const Rect& at = units.PanelRect();
    // Puts the focus into the edit, so that the characters below reach it.
    Click(Client(at, Middle(units.RegionRect(CUnitManageWnd::kIdEdit))));
    for (char c : std::string("10061")) dlg.OnChar(static_cast<unsigned char>(c));
    ASSERT_EQ(units.Edit().Text(), "10061");
    // One click: it ends the editing and presses "添 加".
    Click(Client(at, Middle(units.RegionRect(CUnitManageWnd::kAdd))));
    EXPECT_FALSE(units.Edit().Focused());
    EXPECT_TRUE(dialogs.warnings.empty());
    // The simulator keys its units by number and the room by text. This wait shows that the
    // request arrived, the next one that the answer came back.
    ASSERT_TRUE(reactor.PollUntil([&] { return sim.Unit(0).Model().units.contains(10061); }));
    // The central unit's new list reaches the window's left list.
    ASSERT_TRUE(reactor.PollUntil([&] { return room.units.RegisteredUnits().contains("10061"); }));
    SaveTestPicture(Picture(), "units_window_added");
}

TEST_F(OperatorClicksTest, ALevelForAllUnitsIsWrittenOnlyAfterTheOperatorSaysYes) {
    OpenUnitEntry();
    constexpr Point kCheckBox{225, 22};
    Click(UnitPagePoint(kCheckBox));
    ASSERT_TRUE(unitPage().AllUnits());
    EXPECT_EQ(unitPage().ShownUnitText(), "\xcb\xf9\xd3\xd0\xb5\xa5\xd4\xaa");  // 所有单元 (GBK)
    SaveTestPicture(Picture(), "unit_page_all_units");
    // Computed once and used for both rounds, so the page must not move in between.
    const Point micGain = UnitPagePoint(Middle(unitPage().RowRect(CUnitParamPage::kMicGainRow)));

    // Cancel (also what Esc gives): nothing reaches the units.
    const int before = unitPage().Index(CUnitParamPage::kMicGainRow);
    // Queued before the click, because the question is answered while PickItem is still running.
    dialogs.warningAnswers.push_back(DialogResult::Cancel);
    Click(micGain);
    PickItem(2);
    ASSERT_EQ(dialogs.warnings.size(), 1u);
    EXPECT_EQ(dialogs.warnings[0].firstLine, "将设置所有3个单元的麦克风灵敏度");
    EXPECT_EQ(dialogs.warnings[0].secondLine, "是否继续操作？");
    // The scripted host records only the text, so a real dialog is built here to get a picture of
    // the question.
    CWarnDlg question(nullptr, dlg.Skin());
    question.SetLines(dialogs.warnings[0].firstLine, dialogs.warnings[0].secondLine);
    SaveTestPicture(question.Compose(), "all_units_question");
    EXPECT_EQ(unitPage().Index(CUnitParamPage::kMicGainRow), before);
    // Gives a write sent by mistake time to arrive; without it the next check could pass merely
    // because nothing had been delivered yet.
    reactor.Poll(100);
    EXPECT_FALSE(AllMicGains(3));

    // OK: every unit takes the level.
    dialogs.warningAnswers.push_back(DialogResult::Ok);
    Click(micGain);
    PickItem(2);
    // The second pick asks again, which makes two warnings in all.
    EXPECT_EQ(dialogs.warnings.size(), 2u);
    ASSERT_TRUE(reactor.PollUntil([&] { return AllMicGains(3); }));
}

}  // namespace
}  // namespace varna::test
