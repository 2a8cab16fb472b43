/*
 * Checks the room model and its text helpers as plain function calls, without sockets, reactor or
 * clock. The microphone tests start from MakeModel, which gives one chair and five delegates, then
 * open and close microphones and read the channel slots back. A slot holds a unit id, or 0 when it
 * is free, and its position matters as much as its content. The text tests pin down which ids and
 * strings are accepted, mainly at the edges of their ranges.
 */
#include <gtest/gtest.h>

#include "sim/SimModel.h"
#include "sim/SimText.h"

namespace varna::sim {
namespace {

// Chair 10001, delegates 10002 … 10006.
SimModel MakeModel(SpeakMode mode, int micMax) {
    SimModel model(0x7F000202, "02.56.53.00.02.02");
    model.Register(10001, kTypeChair);
    for (int id = 10002; id <= 10006; ++id) model.Register(id, kTypeDelegate);
    // The constructor and Register know nothing of the case at hand, so the mode and limit are set
    // on the finished model before any microphone opens.
    model.micMode = static_cast<int>(mode);
    model.micMax = micMax;
    return model;
}

struct MicCase {
    const char* name;
    SpeakMode mode;
    int micMax;
    std::vector<int> opens;         // in this order
    std::vector<int> expectedOpen;  // channel contents afterwards, in slot order
    std::vector<int> expectedBumped;
};

// In the first case 10002 and 10003 fill slots 0 and 1. Opening 10004 exceeds the limit of 2, so
// the oldest, 10002, is closed and 10004 takes its slot 0, which gives 10004, 10003.
TEST(SimModelTest, SpeakingModesLimitOpenDelegates) {
    const MicCase cases[] = {
        {"fifo bumps the oldest delegate",
         SpeakMode::FirstInFirstOut,
         2,
         {10002, 10003, 10004},
         {10004, 10003},
         {10002}},
        {"normal refuses beyond the maximum",
         SpeakMode::Normal,
         2,
         {10002, 10003, 10004},
         {10002, 10003},
         {}},
        {"request behaves like normal", SpeakMode::Request, 1, {10002, 10003}, {10002}, {}},
        {"free ignores the maximum",
         SpeakMode::Free,
         1,
         {10002, 10003, 10004},
         {10002, 10003, 10004},
         {}},
        {"chair does not count and is never bumped",
         SpeakMode::FirstInFirstOut,
         1,
         {10001, 10002, 10003},
         {10001, 10003},
         {10002}},
        {"chair opens in normal mode at the maximum",
         SpeakMode::Normal,
         1,
         {10002, 10001},
         {10002, 10001},
         {}},
        {"maximum 0 still lets one delegate speak",
         SpeakMode::Normal,
         0,
         {10002, 10003},
         {10002},
         {}},
    };
    for (const MicCase& c : cases) {
        SCOPED_TRACE(c.name);
        SimModel model = MakeModel(c.mode, c.micMax);
        std::vector<int> bumped;
        for (int id : c.opens) model.OpenMic(id, bumped);
        std::vector<int> open;
        for (int id : model.Channels()) {
            // Free slots are skipped, so the comparison covers the order of the open units but not
            // gaps between them.
            if (id != 0) open.push_back(id);
        }
        EXPECT_EQ(open, c.expectedOpen);
        EXPECT_EQ(bumped, c.expectedBumped);
    }
}

TEST(SimModelTest, UnknownOrAbsentUnitsCannotOpen) {
    SimModel model = MakeModel(SpeakMode::Free, 4);
    // Still registered, but unplugged: a unit must be both known and present before its microphone
    // can open.
    model.FindUnit(10003)->present = false;
    std::vector<int> bumped;
    EXPECT_EQ(model.OpenMic(10099, bumped), MicChange::Refused);
    EXPECT_EQ(model.OpenMic(10003, bumped), MicChange::Refused);
    EXPECT_EQ(model.OpenMic(10002, bumped), MicChange::Opened);
    EXPECT_EQ(model.OpenMic(10002, bumped), MicChange::AlreadyOpen);
    EXPECT_EQ(model.CloseMic(10002), MicChange::Closed);
    EXPECT_EQ(model.CloseMic(10002), MicChange::AlreadyClosed);
}

TEST(SimModelTest, ClosedChannelLeavesAGapThatTheNextOpenFills) {
    SimModel model = MakeModel(SpeakMode::Free, 4);
    std::vector<int> bumped;
    for (int id : {10002, 10003, 10004}) model.OpenMic(id, bumped);
    model.CloseMic(10003);
    // Closing does not move later units forward: 10004 stays in slot 2 while slot 1 turns to 0.
    EXPECT_EQ(model.Channels()[1], 0);
    EXPECT_EQ(model.Channels()[2], 10004);
    model.OpenMic(10005, bumped);
    // ChannelOf counts from 0, so this is the slot that 10003 left and not a new one at the end.
    EXPECT_EQ(model.ChannelOf(10005), 1);
}

TEST(SimModelTest, FactoryResetKeepsRegistrationsAndRestoresTheRest) {
    SimModel model = MakeModel(SpeakMode::Normal, 6);
    SimMicUnit& unit = *model.FindUnit(10002);
    unit.micGain = 9;
    unit.zone = 3;
    model.aiVol[1] = 12;
    model.zoneMode = true;
    model.ip = 0x7F000263;
    std::vector<int> bumped;
    model.OpenMic(10002, bumped);

    model.FactoryReset();

    EXPECT_EQ(model.units.size(), 6u);
    EXPECT_EQ(model.FindUnit(10002)->micGain, 5);
    EXPECT_EQ(model.FindUnit(10002)->zone, 0);
    EXPECT_EQ(model.FindUnit(10001)->typeCode, kTypeChair);
    EXPECT_EQ(model.aiVol[1], 60);
    EXPECT_FALSE(model.zoneMode);
    // The reset goes back to the address given to the constructor, not to the one assigned above.
    EXPECT_EQ(model.ip, 0x7F000202u);
    EXPECT_EQ(model.micMode, static_cast<int>(SpeakMode::FirstInFirstOut));
    // -1 means that the unit has no channel, so the reset has also closed its open microphone.
    EXPECT_EQ(model.ChannelOf(10002), -1);
}

TEST(SimTextTest, UnitAndHostIds) {
    struct Case {
        int id;
        bool unit;
        bool host;
    } cases[] = {{10001, true, false},  {14254, true, false},  {10000, false, false},
                 {10255, false, false}, {15001, false, false}, {50001, false, true},
                 {59254, false, true},  {59255, false, false}, {65535, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(IsUnitId(c.id), c.unit);
        EXPECT_EQ(IsHostId(c.id), c.host);
    }
    EXPECT_EQ(NthUnitId(0), 10001);
    // Ids run from 10001, and index 254 already gives 11001, so one thousand holds 254 ids and
    // 10255 is not a unit. An index past the last id gives 0.
    EXPECT_EQ(NthUnitId(254), 11001);
    EXPECT_EQ(NthUnitId(kUnitIdCount - 1), 14254);
    EXPECT_EQ(NthUnitId(kUnitIdCount), 0);
}

TEST(SimTextTest, StrictReaders) {
    std::uint32_t a = 0;
    EXPECT_TRUE(ParseIpv4("127.0.2.9", a));
    EXPECT_EQ(a, 0x7F000209u);
    // Missing, extra, empty and too large parts, trailing blanks and hexadecimal are refused;
    // nothing is repaired or cut off.
    for (const char* bad :
         {"127.0.2", "127.0.2.9.1", "127.0.2.256", "127.0..9", "127.0.2.9 ", "0x7f.0.0.1", ""}) {
        EXPECT_FALSE(ParseIpv4(bad, a)) << bad;
    }
    // Upper and lower case digits may be mixed, but the separator has to be a dot.
    EXPECT_TRUE(IsMacText("02.56.aB.00.ff.09"));
    EXPECT_FALSE(IsMacText("02:56:ab:00:ff:09"));
    EXPECT_FALSE(IsMacText("02.56.ab.00.ff.0g"));
    std::vector<int> v;
    EXPECT_TRUE(ParseNumbers("1,2,30", v));
    EXPECT_EQ(v, (std::vector<int>{1, 2, 30}));
    EXPECT_FALSE(ParseNumbers("1,,3", v));
    EXPECT_FALSE(ParseNumbers("1, 2", v));
    // The datagram's end closes a line sent without terminator.
    EXPECT_EQ(SplitLines("sys-g-ack\r\nunit-s-mictype-10005,5"),
              (std::vector<std::string_view>{"sys-g-ack\r\n", "unit-s-mictype-10005,5"}));
}

}  // namespace
}  // namespace varna::sim
