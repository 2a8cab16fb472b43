// Registration, presence, open channels and per-unit reports.
#include "DispatcherFixture.h"
#include "protocol/Commands.h"

namespace varna::testing {
namespace {

namespace cmd = protocol::cmd;
using Ids = std::vector<std::string>;

TEST_F(Dispatcher, RegistrationInTwoPartsMergesOnceAfterTheLast) {
    CUnitIcon* placed = PlaceFromDatabase(10001);
    Feed("sys-r-micreg-1,10001,c10002\r\n");
    EXPECT_TRUE(RegisteredIds().empty());
    // A part broken by a stray character keeps its entries pending too.
    Feed("-continuesys-r-micreg-1,10003,10?04\r\n");
    EXPECT_TRUE(RegisteredIds().empty());
    Feed("-continuesys-r-micreg-0,2001t1\r\n");
    EXPECT_EQ(RegisteredIds(), (Ids{"10001", "10002", "10003", "20011"}));  // ordered as text
    EXPECT_EQ(Registered(10001), placed);                                   // the map's own record
    EXPECT_EQ(Registered(10002)->info.type, 1);  // letters of a registration list are not used
    EXPECT_TRUE(host.units.pendingRegistration.empty());
    EXPECT_TRUE(views.Take().empty());
}

TEST_F(Dispatcher, ListPartsThatNeverEndDoNotGrowWithoutBound) {
    for (int part = 0; part < 700; ++part) {
        std::string datagram = "sys-r-micreg-1";
        for (int i = 0; i < 10; ++i) datagram += "," + std::to_string(part * 10 + i + 1);
        Feed(datagram + "\r\n");
    }
    EXPECT_LE(host.units.pendingRegistration.size(), 4096u);
    Feed("sys-r-micreg-0,1\r\n");  // an ID already pending still merges
    EXPECT_EQ(host.units.RegisteredUnits().size(), 4096u);
    EXPECT_NE(Registered(1), nullptr);
    EXPECT_TRUE(host.units.pendingRegistration.empty());
}

TEST_F(Dispatcher, MergeKeepsMapRecordsAndDestroysItsOwn) {
    CUnitIcon* placed = PlaceFromDatabase(10001);
    Feed("sys-r-micreg-0,10001,10002,10003\r\n");
    CUnitIcon* created = Registered(10002);
    ASSERT_NE(created, nullptr);
    // Both hold microphone channels and the created one is the page's unit.
    Feed("sys-r-micchnon-10001,10002\r\n");
    ASSERT_EQ(host.state.openChannels[1], created);
    views.shown = created;
    views.window = FloatingWindow::Units;
    views.Take();

    Feed("sys-r-micreg-0,10003\r\n");
    EXPECT_EQ(RegisteredIds(), Ids{"10003"});
    EXPECT_EQ(host.units.MapUnits().size(), 1u);
    EXPECT_EQ(host.units.FindMapUnit(10001), placed);  // the map still owns it
    EXPECT_EQ(host.state.openChannels[0], placed);
    EXPECT_EQ(host.state.openChannels[1], nullptr);  // no slot points at the destroyed record
    EXPECT_EQ(views.shown, nullptr);
    EXPECT_EQ(views.Take(), (Calls{"Destroyed 10002", "UnitsWindow"}));

    // The unit is gone: a later channel list must not touch it.
    Feed("sys-r-micchnon-0,0\r\n");
    EXPECT_FALSE(placed->info.micOn);
}

TEST_F(Dispatcher, UnitsWindowMovesRecordsBetweenTheLists) {
    Feed("sys-r-micreg-0,10005,10006\r\n");
    CUnitIcon* record = Registered(10005);
    EXPECT_EQ(host.units.PlaceOnMap(10005), record);
    EXPECT_EQ(host.units.FindMapUnit(10005), record);
    EXPECT_EQ(host.units.PlaceOnMap(10009), nullptr);  // not registered
    host.units.RemoveFromMap(10005);                   // still registered: the record survives
    EXPECT_EQ(Registered(10005), record);
    host.units.PlaceOnMap(10005);
    Feed("sys-r-micreg-0,10006\r\n");  // no longer registered, but on the map
    EXPECT_EQ(host.units.FindMapUnit(10005), record);
    views.Take();
    host.units.RemoveFromMap(10005);  // neither list holds it now
    EXPECT_EQ(views.Take(), Calls{"Destroyed 10005"});
    host.units.Clear();
    EXPECT_EQ(views.Take(), Calls{"Destroyed 10006"});
    EXPECT_TRUE(RegisteredIds().empty());
}

TEST_F(Dispatcher, PresenceTouchesMapUnitsOnly) {
    CUnitIcon* a = PlaceFromDatabase(10001);
    CUnitIcon* b = PlaceFromDatabase(10002);
    CUnitIcon* c = PlaceFromDatabase(10003);
    b->info.valid = true;
    Feed("sys-r-micreg-0,10001,10002,10003,10004\r\n");
    CUnitIcon* registeredOnly = Registered(10004);
    views.Take();

    Feed("sys-r-micvalid-1,a10001,10004b\r\n");  // not the last part: nothing applied yet
    EXPECT_FALSE(a->info.valid);
    EXPECT_TRUE(views.Take().empty());
    Feed("sys-r-micvalid-0,10003\n\r\n");  // a lone "\n" ends a presence part
    EXPECT_TRUE(a->info.valid);
    EXPECT_EQ(a->info.type, 4);   // letter "a" is code 5
    EXPECT_FALSE(b->info.valid);  // not named: no longer present
    EXPECT_TRUE(c->info.valid);
    EXPECT_EQ(c->info.type, 255);  // present without a letter
    EXPECT_FALSE(registeredOnly->info.valid);
    EXPECT_EQ(registeredOnly->info.type, 1);
    EXPECT_TRUE(host.units.pendingValid.empty());
    EXPECT_EQ(Sent(), Datagrams{cmd::GetZoneMembers()});  // current room asks for zone members
    EXPECT_EQ(views.Take(), (Calls{"UnitMap", "RedrawSettings"}));

    views.current = nullptr;
    Feed("sys-r-micvalid-0,10001\r\n");
    EXPECT_TRUE(Sent().empty());
}

TEST_F(Dispatcher, ChannelSlotsFollowTheChannelList) {
    PlaceFromDatabase(10001);
    Feed("sys-r-micreg-0,10001,10002,10003\r\n");
    auto& slots = host.state.openChannels;
    CUnitIcon* u1 = Registered(10001);
    CUnitIcon* u2 = Registered(10002);
    CUnitIcon* u3 = Registered(10003);

    Feed("sys-r-micchnon-10001,0,10002\r\n");
    EXPECT_EQ(slots[0], u1);
    EXPECT_EQ(slots[1], nullptr);
    EXPECT_EQ(slots[2], u2);
    EXPECT_TRUE(u1->info.micOn && u2->info.micOn);
    EXPECT_EQ(views.Take(), (Calls{"UnitMap", "RedrawSettings"}));

    Feed("sys-r-micchnon-0,0,0\r\n");
    EXPECT_EQ(slots, (std::array<CUnitIcon*, 10>{}));
    EXPECT_FALSE(u1->info.micOn || u2->info.micOn);

    // Unregistered IDs leave a slot empty; entries past the tenth pile into the last.
    Feed("sys-r-micchnon-99,0,0,0,0,0,0,0,0,10001,10002,10003\r\n");
    EXPECT_EQ(slots[0], nullptr);
    EXPECT_EQ(slots[9], u3);
    EXPECT_FALSE(u1->info.micOn);
    EXPECT_FALSE(u2->info.micOn);
    EXPECT_TRUE(u3->info.micOn);
}

struct LevelRow {
    const char* datagram;
    int micGain;
    int hpVol;
    int btnGain;
    int zone;
    Calls calls;
    unsigned read = kMicGainRead | kHpVolRead | kBtnGainRead;  // levels reported so far
};

TEST_F(Dispatcher, UnitLevelAndZoneReportsTable) {
    CUnitIcon* shown = PlaceFromDatabase(10001);
    Feed("sys-r-micreg-0,10001,10002\r\n");
    CUnitIcon* other = Registered(10002);
    views.shown = shown;
    const Calls kShownSettings = {"ShowUnit 10001", "ReloadSettings", "RedrawSettings"};
    const LevelRow rows[] = {
        {"unit-r-micgain-10001,35\r\n", 35, 0, 0, 0, kShownSettings, kMicGainRead},
        {"unit-r-micgain-10001,\r\n", 0, 0, 0, 0, kShownSettings, kMicGainRead},
        {"unit-r-hpvol-10001,7\r\n", 0, 7, 0, 0, kShownSettings, kMicGainRead | kHpVolRead},
        {"unit-r-btngain-10001,4\r\n", 0, 7, 4, 0, kShownSettings},
        {"unit-r-micgain-10009,35\r\n", 0, 7, 4, 0, {}},  // not registered
        {"unit-r-micgain-10002,9\r\n", 0, 7, 4, 0, {}},   // registered, not shown: silent
        {"pxm-r-micidps-10001,3\r\n",
         0,
         7,
         4,
         3,
         {"ShowUnit 10001", "ReloadSettings", "UnitMap", "RedrawSettings"}},
        {"pxm-r-micidps-10001,5\r\n", 0, 7, 4, 3, {}},
        {"pxm-r-micpsmul-2,0,10002,10001\r\n",
         0,
         7,
         4,
         2,
         {"ShowUnit 10001", "ReloadSettings", "UnitMap", "RedrawSettings"}},
        {"sys-r-micpsmul-5,0,10001\r\n", 0, 7, 4, 2, {}},
        {"sys-r-micpsmul-4,0,10009\r\n",
         0,
         7,
         4,
         2,
         {"ReloadSettings", "UnitMap", "RedrawSettings"}},
    };
    for (const LevelRow& row : rows) {
        Feed(row.datagram);
        EXPECT_EQ(shown->info.micGain, row.micGain) << row.datagram;
        EXPECT_EQ(shown->info.hpVol, row.hpVol) << row.datagram;
        EXPECT_EQ(shown->info.btnGain, row.btnGain) << row.datagram;
        EXPECT_EQ(shown->info.zone, row.zone) << row.datagram;
        EXPECT_EQ(shown->info.levelsRead, row.read) << row.datagram;
        EXPECT_EQ(views.Take(), row.calls) << row.datagram;
    }
    EXPECT_EQ(other->info.micGain, 9);
    EXPECT_EQ(other->info.levelsRead, kMicGainRead);
    EXPECT_EQ(other->info.zone, 2);
}

TEST_F(Dispatcher, TypeReportsAndRegistrationFollowUp) {
    CUnitIcon* shown = PlaceFromDatabase(10001);
    Feed("sys-r-micreg-0,10001\r\n");
    views.shown = shown;
    Feed("unit-r-mictype-10001,5\r\n");
    EXPECT_EQ(shown->info.type, 4);
    EXPECT_EQ(views.Take(), (Calls{"ShownType 5", "UnitMap", "RedrawSettings"}));
    Feed("unit-r-mictype-10009,5\r\n");
    EXPECT_TRUE(views.Take().empty());

    Feed("sys-r-micadd-10002\r\n");
    EXPECT_EQ(Sent(), Datagrams{"sys-g-micreg"});  // unterminated, alone
}

}  // namespace
}  // namespace varna::testing
