// From differences to set lines: one line per value, shared lines for values
// written together, and differences that cannot be written say why.
#include <gtest/gtest.h>

#include <climits>

#include "snapshot/RestorePlan.h"

namespace varna::ctl {
namespace {

// Builds pairs of small snapshots in memory, one for the room and one for the file, and checks the
// exact command text planned from them or the reason for writing nothing. Plan is the usual path:
// Compare finds the differences, and PlanWrites turns them into commands with the help of a lookup
// for values that did not change. Floor plan comparison and the parsing of inclusion names are
// called directly, without the planner.
Snapshot With(std::map<std::string, Json> values) {
    Snapshot s;
    s.values = std::move(values);
    return s;
}

// The lookup asks the file first and then the room, so a command carrying several values gets the
// wanted value where the file has one and the room's present value elsewhere. A key in neither
// returns false, which tells the planner that the value is unknown.
std::vector<Write> Plan(const Snapshot& room, const Snapshot& file) {
    const TargetLookup target = [&](const std::string& key, Json& out) {
        for (const Snapshot* s : {&file, &room}) {
            if (const auto it = s->values.find(key); it != s->values.end()) {
                out = it->second;
                return true;
            }
        }
        return false;
    };
    return PlanWrites(Compare(room, file), target);
}

TEST(RestorePlan, CompareListsDifferingAndOneSidedValuesOnly) {
    const Snapshot room = With({{"a", 1}, {"b", 2}, {"c", "x"}});
    const Snapshot file = With({{"a", 1}, {"b", 3}, {"d", true}});
    // The equal "a" is dropped. The rest are expected in key order, which is why they can be
    // checked by index.
    const std::vector<Difference> d = Compare(room, file);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(DescribeDifference(d[0]), "b: room 2, file 3");
    EXPECT_EQ(DescribeDifference(d[1]), "c: room \"x\", file missing");
    EXPECT_EQ(DescribeDifference(d[2]), "d: room missing, file true");
}

// The floor plan is compared whole; a file without the field (older ones)
// says nothing about it.
TEST(RestorePlan, FloorPlanDifferenceLine) {
    using State = Snapshot::FloorPlan;
    const auto plan = [](State state, std::string bytes = {}) {
        Snapshot s;
        s.floorPlanState = state;
        s.floorPlan = std::move(bytes);
        return s;
    };
    const struct {
        Snapshot room;
        Snapshot file;
        const char* line;  // empty: no difference
    } cases[] = {
        {plan(State::Picture, "abcd"), plan(State::Absent), ""},
        {plan(State::Picture, "abcd"), plan(State::Picture, "abcd"), ""},
        {plan(State::None), plan(State::None), ""},
        {plan(State::Picture, "abcd"), plan(State::Picture, "abcdef"),
         "floorPlan: room 4 bytes, file 6 bytes"},
        {plan(State::Picture, "abcd"), plan(State::Picture, "abce"),
         "floorPlan: room 4 bytes, file 4 bytes (other bytes)"},
        {plan(State::None), plan(State::Picture, "ab"), "floorPlan: room none, file 2 bytes"},
        {plan(State::Picture, "ab"), plan(State::None), "floorPlan: room 2 bytes, file none"},
    };
    for (const auto& c : cases) {
        std::string line;
        // line is used only when the call returns true. Equal sizes need the extra words: "abcd"
        // and "abce" are both 4 bytes, so the counts alone would show no difference.
        const bool differs = DescribeFloorPlanDifference(c.room, c.file, line);
        EXPECT_EQ(differs ? line : std::string(), c.line);
    }
}

TEST(RestorePlan, OneValueOneSetLine) {
    struct Case {
        const char* key;
        Json room;
        Json file;
        const char* line;
    };
    // Numbers in the key become arguments: audio.input2.volume at 40 gives "2,2,40", whose first 2
    // comes from the key, and preset 07 is sent as 7. The mode.deviceMode rows expect a second
    // command that depends on the new value: sys-g-unitid after 2, sys-g-devid after 1.
    const Case cases[] = {
        {"audio.input2.volume", 10, 40, "pxm-s-aivol-2,2,40\r\n"},
        {"audio.output4.volume", 10, 0, "pxm-s-aovol-4,2,0\r\n"},
        {"meeting.micMax", 1, 6, "sys-s-micmax-6\r\n"},
        {"meeting.speakMode", 1, 3, "sys-s-micmode-3\r\n"},
        {"mode.lineOutput", 0, 2, "sys-s-mainaud-2\r\n"},
        {"mode.headphone", 0, 1, "sys-s-chanaud-1\r\n"},
        {"mode.deviceMode", 1, 2, "sys-s-devmode-2\r\nsys-g-unitid\r\n"},
        {"mode.deviceMode", 2, 1, "sys-s-devmode-1\r\nsys-g-devid\r\n"},
        {"mode.audioGroup", "224.1.1.1", "224.1.1.7", "net-s-amip-224.1.1.7\r\n"},
        {"mode.hostId", 50001, 50007, "sys-s-devid-50007\r\n"},
        {"zones.mode", false, true, "pxm-s-pstype-1\r\n"},
        {"unit.10002.hpVol", 1, 9, "unit-s-hpvol-10002,9\r\n"},
        {"unit.10002.zone", 0, 3, "pxm-s-micidps-10002,3\r\n"},
        {"unit.10002.type", 7, 5, "unit-s-mictype-10002,5"},  // no line end
        {"camera.2.preset.07.unit", 0, 10003, "came-s-bindid-2,7,10003\r\n"},
    };
    for (const Case& c : cases) {
        const std::vector<Write> w = Plan(With({{c.key, c.room}}), With({{c.key, c.file}}));
        ASSERT_EQ(w.size(), 1u) << c.key;
        EXPECT_EQ(w[0].whyNot, "") << c.key;
        // The braces make a list of one string, so both commands of a deviceMode row must sit in a
        // single entry.
        EXPECT_EQ(w[0].lines, std::vector<std::string>{c.line}) << c.key;
    }
}

TEST(RestorePlan, ValuesWrittenTogetherShareOneLine) {
    // The zone line carries attenuation steps: 7 minus the gains kept.
    const Snapshot room = With({{"zones.zone2.output1.gain", 7},
                                {"zones.zone2.output2.gain", 7},
                                {"zones.zone2.output3.gain", 7},
                                {"zones.zone2.output4.gain", 7},
                                {"camera.2.address", 1},
                                {"camera.2.baud", 9600},
                                {"camera.2.dataBits", 8},
                                {"camera.2.parity", 1},
                                {"camera.2.stopBits", 1},
                                {"camera.2.protocol", 1},
                                {"audio.input1.volume", 30},
                                {"audio.input1.switch", false}});
    // Starts as a copy, so just the six keys changed below differ; the others still reach the
    // commands through the lookup.
    Snapshot file = room;
    file.values["zones.zone2.output3.gain"] = 3;
    file.values["zones.zone2.output4.gain"] = 0;
    file.values["camera.2.address"] = 12;
    // Sent divided by 100: 57600 becomes the 576 in the camera line.
    file.values["camera.2.baud"] = 57600;
    file.values["camera.2.parity"] = 3;
    file.values["audio.input1.switch"] = true;
    const std::vector<Write> w = Plan(room, file);
    ASSERT_EQ(w.size(), 3u);
    // Only the switch changed, yet the volume follows it, with the unchanged 30 taken from the
    // lookup.
    EXPECT_EQ(w[0].lines, std::vector<std::string>{"pxm-s-hc595-1,1\r\npxm-s-aivol-1,2,30\r\n"});
    // keys holds only what differs (address, baud, parity), while the line also carries the three
    // unchanged camera values.
    EXPECT_EQ(w[1].keys.size(), 3u);
    EXPECT_EQ(w[1].lines, std::vector<std::string>{"came-s-config-2,12,576,8,3,1,1\r\n"});
    EXPECT_EQ(w[2].keys.size(), 2u);
    // The gains 7, 7, 3 and 0 become 7-7=0, 0, 7-3=4 and 7-0=7.
    EXPECT_EQ(w[2].lines, std::vector<std::string>{"pxm-s-psvol-2,65535,0,0,4,7\r\n"});
}

TEST(RestorePlan, RegistrationAddsTheMissingUnitsFirst) {
    const Snapshot room =
        With({{"units.registered", Json::array({10001})}, {"unit.10001.micGain", 2}});
    const Snapshot file = With({{"units.registered", Json::array({10001, 10002, 10003})},
                                {"unit.10001.micGain", 4},
                                {"unit.10003.micGain", 6}});
    // In key order "units.registered" would come last, because '.' sorts before 's', so the
    // planner has to move the registration ahead of the unit values.
    const std::vector<Write> w = Plan(room, file);
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w[0].lines,
              (std::vector<std::string>{"sys-s-micadd-10002\r\n", "sys-s-micadd-10003\r\n"}));
    EXPECT_EQ(w[2].unitId, 10003);  // waits for the unit's registration
}

TEST(RestorePlan, DifferencesThatCannotBeWrittenSayWhy) {
    struct Case {
        const char* key;
        Json room;
        Json file;
        ValueGroup group;
        const char* reasonHas;
    };
    // The new value decides: type 5 to 3 is refused here, while 7 to 5 is written in
    // OneValueOneSetLine. The mask stands alone in both snapshots, so the lookup finds no gateway
    // or MAC to send with it. A gain of 8 would give the step 7-8=-1, and 7-INT_MIN overflows an
    // int.
    const Case cases[] = {
        {"unit.10001.type", 5, 3, ValueGroup::Settings, "only the types 5"},
        {"units.registered", Json::array({10001, 10002}), Json::array({10001}),
         ValueGroup::Settings, "cannot be unregistered"},
        {"version", "V1", "V2", ValueGroup::ReadOnly, "never written"},
        {"map.10001.x", 10, 20, ValueGroup::Database, "database"},
        {"meeting.micMax", 1, "four", ValueGroup::Settings, "not a number"},
        {"network.mask", "255.0.0.0", "255.255.0.0", ValueGroup::Network, "one is unknown"},
        // The planner bounds what it computes with, whoever checked before.
        {"zones.zone1.output1.gain", 7, INT_MIN, ValueGroup::Settings, "from 0 to 7"},
        {"zones.zone1.output1.gain", 7, 8, ValueGroup::Settings, "from 0 to 7"},
    };
    for (const Case& c : cases) {
        const std::vector<Write> w = Plan(With({{c.key, c.room}}), With({{c.key, c.file}}));
        // A difference that cannot be written still yields an entry, so that it can be reported
        // instead of vanishing.
        ASSERT_EQ(w.size(), 1u) << c.key;
        EXPECT_EQ(w[0].group, c.group) << c.key;
        EXPECT_NE(w[0].whyNot.find(c.reasonHas), std::string::npos) << c.key << ": " << w[0].whyNot;
    }
}

TEST(RestorePlan, NetworkParametersGoTogetherAndTheAddressIsLeftOut) {
    const Snapshot room = With({{"network.ip", "127.0.0.2"},
                                {"network.mask", "255.0.0.0"},
                                {"network.gate", "127.0.0.1"},
                                {"network.mac", "00.11.22.33.44.55"}});
    Snapshot file = room;
    file.values["network.ip"] = "127.0.0.9";
    file.values["network.gate"] = "127.0.0.254";
    const std::vector<Write> w = Plan(room, file);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].group, ValueGroup::Network);
    // The adjacent literals join into one string, so this is a single entry with three commands.
    // Mask and MAC are unchanged but go along with the new gateway.
    EXPECT_EQ(w[0].lines,
              std::vector<std::string>{"net-s-mask-255.0.0.0\r\nnet-s-gate-127.0.0.254\r\n"
                                       "net-s-mac-00.11.22.33.44.55\r\n"});
}

TEST(RestorePlan, InclusionsNameOnlyTheGuardedGroups) {
    Inclusions in;
    std::string unknown;
    EXPECT_TRUE(ParseInclusions("network,ids", in, unknown));
    EXPECT_TRUE(in.Allows(ValueGroup::Network) && in.Allows(ValueGroup::Ids));
    Inclusions none;
    // An empty list is valid and names nothing: Settings are allowed without a name, the other
    // groups stay closed.
    EXPECT_TRUE(ParseInclusions("", none, unknown));
    EXPECT_FALSE(none.Allows(ValueGroup::Network) || none.Allows(ValueGroup::Ids));
    EXPECT_TRUE(none.Allows(ValueGroup::Settings));
    EXPECT_FALSE(none.Allows(ValueGroup::ReadOnly));
    EXPECT_FALSE(none.Allows(ValueGroup::Database));
    Inclusions seats;
    EXPECT_TRUE(ParseInclusions("seatplan", seats, unknown));
    EXPECT_TRUE(seats.Allows(ValueGroup::Database) && !seats.Allows(ValueGroup::Network));
    Inclusions bad;
    // One unknown name fails the whole list, even after a known one, and only that name is handed
    // back.
    EXPECT_FALSE(ParseInclusions("ids,reset", bad, unknown));
    EXPECT_EQ(unknown, "reset");
}

}  // namespace
}  // namespace varna::ctl
