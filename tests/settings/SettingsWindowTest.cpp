// The settings panel inside the main window, off-screen: the room chosen in
// the list, the dispatcher's refreshes and the map's unit choice reach the
// pages, and a unit record that goes away is forgotten by the unit page.
#include <gtest/gtest.h>

#include <QImage>
#include <memory>

#include "OffscreenPanelHost.h"
#include "app/CVARNADlg.h"
#include "app/WindowPort.h"
#include "link/CHost.h"
#include "link/RecordingSink.h"
#include "link/UdpPeer.h"
#include "platform/ManualReactor.h"
#include "state/CUnitIcon.h"

namespace varna::test {
namespace {

using Panel = CSettingsPanel;
using Entry = UnitSelectionTarget::Entry;

class SettingsInWindow : public ::testing::Test {
  protected:
    const protocol::Ipv4 unitAddress = protocol::MakeIpv4(127, 0, 1, 1);
    ManualReactor reactor;
    OffscreenWindow window{Size{1335, 705}};
    testing::RecordingSink sink;
    CVARNADlg dlg{reactor, window, sink};
    testing::UdpPeer unit{unitAddress, CHost::kDevicePort};
    CHost room{reactor, sink, &dlg};
    CUnitIcon* seat = nullptr;

    Panel& panel() { return dlg.SettingsPanel(); }

    void SetUp() override {
        EnsureQtApp();
        dlg.Initialise();
        room.ip = unitAddress;
        ASSERT_TRUE(room.Connect());
        auto record = std::make_unique<CUnitIcon>();
        record->info.id = 10001;
        seat = record.get();
        ASSERT_TRUE(room.units.AddMapUnit(std::move(record)));
        room.ParseReports("sys-r-micreg-0,10001b\r\n");
        dlg.ShowRoom(&room);
    }
    void TearDown() override { dlg.ShowRoom(nullptr); }
};

TEST_F(SettingsInWindow, ReportsOfTheCurrentRoomRebindThePages) {
    ASSERT_EQ(panel().Room(), &room);
    room.ParseReports("pxm-r-aivol-2,60\r\nsys-r-micmode-3\r\n");
    EXPECT_EQ(panel().AudioPage().Position(1), 75);
    EXPECT_EQ(panel().MeetingPage().SpeakModeIndexShown(), 1);
    dlg.ShowRoom(nullptr);
    EXPECT_EQ(panel().AudioPage().Position(1), 0);
}

TEST_F(SettingsInWindow, MapChoiceShowsTheUnitUntilItsRecordGoes) {
    dlg.ShowUnit(seat, &room, Entry::Open);
    EXPECT_EQ(panel().OpenEntry(), Panel::kUnitEntry);
    EXPECT_EQ(dlg.ShownUnit(), seat);

    room.ParseReports("unit-r-micgain-10001,7\r\nunit-r-mictype-10001,5\r\n");
    EXPECT_EQ(panel().UnitPage().Index(CUnitParamPage::kMicGainRow), 6);
    EXPECT_EQ(panel().UnitPage().ShownTypeCode(), 5);

    QImage image(1335, 705, QImage::Format_ARGB32_Premultiplied);
    dlg.Compose(image);
    SaveTestPicture(image, "settings_in_window");

    // Off the map and no longer registered: the record is destroyed.
    room.ParseReports("sys-r-micreg-0,\r\n");
    room.units.RemoveFromMap(10001);
    EXPECT_EQ(dlg.ShownUnit(), nullptr);
    dlg.Compose(image);

    // Another room starts with no unit chosen.
    dlg.ShowRoom(nullptr);
    EXPECT_EQ(panel().UnitPage().Room(), nullptr);
}

}  // namespace
}  // namespace varna::test
