/*
 * Holds the command builders to their exact wire text, byte for byte. The builders return finished
 * strings, so single commands can be joined with + and still be whole lines, and the tests compare
 * whole results instead of searching for parts. One test covers the single builders, one the
 * refusal of text fields that would break a line apart, and one the fixed batches of queries. No
 * state is shared between the tests, and no connection is needed.
 */
#include <gtest/gtest.h>

#include <string>

#include "protocol/Commands.h"

namespace varna::protocol::cmd {
namespace {

TEST(Commands, BuildTheirLinesExactly) {
    // Each row calls its builder while the table is being set up, so the order of the rows has no
    // effect on the outcome.
    struct Case {
        std::string built;
        const char* expected;
    };
    // Most rows end in "\r\n", but GetMicRegUnterminated and SetMicType are expected without it,
    // so adding the ending there would fail the test. Rows joined with + show that the first
    // command carries its own ending: without it, both would run into one line. An empty ID keeps
    // its place in WriteIds, which is why "10002,,10004" has two commas in a row.
    const Case cases[] = {
        {Ack(), "sys-g-ack\r\n"},
        {ReqSync(OnOff::On), "sys-s-reqsync-1\r\n"},
        {ReqSync(OnOff::Off), "sys-s-reqsync-0\r\n"},
        {GetMicRegUnterminated(), "sys-g-micreg"},
        {GetMicReg(), "sys-g-micreg\r\n"},
        {SetMicOn(OnOff::On, 10001) + GetMicChnOn(), "sys-s-micon-1,10001\r\nsys-g-micchnon\r\n"},
        {SetMicOn(OnOff::Off, 10002), "sys-s-micon-0,10002\r\n"},
        {MicAdd(13254), "sys-s-micadd-13254\r\n"},
        {SetDevMode(2) + GetUnitId(), "sys-s-devmode-2\r\nsys-g-unitid\r\n"},
        {SetDevId(50001), "sys-s-devid-50001\r\n"},
        {SetMicMax(8), "sys-s-micmax-8\r\n"},
        {ManualId(OnOff::On, "10001"), "sys-s-manid-1,10001\r\n"},
        {ManualId(OnOff::Off, "10001"), "sys-s-manid-0,10001\r\n"},
        {FactoryReset(), "sys-s-default\r\n"},
        {SetAmip("224.1.1.2"), "net-s-amip-224.1.1.2\r\n"},
        {SetUnitAmip("224.1.1.3"), "net-s-unitamip-224.1.1.3\r\n"},
        {SetNetwork("255.255.255.0", "192.168.1.1", "00.11.22.33.44.55"),
         "net-s-mask-255.255.255.0\r\nnet-s-gate-192.168.1.1\r\nnet-s-mac-00.11.22.33.44.55\r\n"},
        {SetNetwork("255.0.0.0", "10.0.0.1", "00.11.22.33.44.55", "10.0.0.9"),
         "net-s-mask-255.0.0.0\r\nnet-s-gate-10.0.0.1\r\nnet-s-mac-00.11.22.33.44.55\r\n"
         "net-s-ip-10.0.0.9\r\n"},
        {LanSearch(), "net-g-lan\r\n"},
        {UnitQuery(10001),
         "unit-g-micgain-10001\r\nunit-g-hpvol-10001\r\nunit-g-mictype-10001\r\n"
         "unit-g-btngain-10001\r\npxm-g-micidps-10001\r\n"},
        {SetMicGain(kAllUnits, 5), "unit-s-micgain-65535,5\r\n"},
        {SetHpVol(10001, 3), "unit-s-hpvol-10001,3\r\n"},
        {SetMicType(10001, 7), "unit-s-mictype-10001,7"},
        {WriteIds("10001", "10002", "", "10004"), "unit-s-wrid-2,10001,10002,,10004\r\n"},
        {SetAiVol(2, 40), "pxm-s-aivol-2,2,40\r\n"},
        {SetAoVol(4, 99), "pxm-s-aovol-4,2,99\r\n"},
        {SetInputSwitch(3, OnOff::On, 20), "pxm-s-hc595-3,1\r\npxm-s-aivol-3,2,20\r\n"},
        {SetMicZone(10001, 4), "pxm-s-micidps-10001,4\r\n"},
        {GetZoneMembers(),
         "pxm-g-micpsmul-0\r\npxm-g-micpsmul-1\r\npxm-g-micpsmul-2\r\npxm-g-micpsmul-3\r\n"
         "pxm-g-micpsmul-4\r\n"},
        {GetZoneGainsAndMode(),
         "pxm-g-psvol-1,65535\r\npxm-g-psvol-2,65535\r\npxm-g-psvol-3,65535\r\n"
         "pxm-g-psvol-4,65535\r\npxm-g-pstype\r\n"},
        {SetZoneGains(2, 0, 7, 3, 1), "pxm-s-psvol-2,65535,0,7,3,1\r\n"},
        {SetZoneMode(OnOff::On), "pxm-s-pstype-1\r\n"},
        {GetDspTone(), "dsp-g-vol\r\ndsp-g-bass\r\ndsp-g-treble\r\n"},
        {GetAoTone(), "ao-g-vol\r\nao-g-bass\r\nao-g-treble\r\n"},
        {GetCameraConfig(1) + GetCameraBinding(1, 3), "came-g-config-1\r\ncame-g-bindid-1,3\r\n"},
        {SetCameraConfig(2, 1, 96, "8", 1, 1, 3), "came-s-config-2,1,96,8,1,1,3\r\n"},
        {CameraMove(1, PanTilt::Left, kPelcoSpeed), "came-s-move-1,3,30\r\n"},
        {CameraMove(1, PanTilt::Down, kViscaSpeed), "came-s-move-1,2,10\r\n"},
        {CameraMove(1, PanTilt::Home, kHomeSpeed), "came-s-move-1,5,20\r\n"},
        {CameraStop(4), "came-s-move-4,0,0\r\n"},
        {CameraZoom(1, Zoom::Out), "came-s-inout-1,2,10\r\n"},
        {CameraZoomStop(1), "came-s-inout-1,0,0\r\n"},
        {StorePreset(1, 12), "came-s-preset-1,12,1\r\n"},
        {BindUnit(1, 12, 0), "came-s-bindid-1,12,0\r\n"},
        {BindUnitText(1, 12, "10003"), "came-s-bindid-1,12,10003\r\n"},
    };
    // A std::string against a const char* compares the text, not the pointers.
    for (const Case& c : cases) EXPECT_EQ(c.built, c.expected);
}

// A refused field empties the whole result. Nothing is cut off or escaped, so a caller gets either
// the full command or an empty string.
TEST(Commands, FieldsThatWouldSplitTheLineAreRefused) {
    using namespace std::string_literals;
    for (const std::string& bad :
         {"224.1.1.1\r\nsys-s-default"s, "224.1.1.1\n"s, "224\r"s, "224.1.1.1\0sys-s-default"s}) {
        // The view takes its length from the string, so the part after a zero byte still reaches
        // the builders.
        const std::string_view field = bad;
        EXPECT_EQ(SetAmip(field), "") << bad;
        EXPECT_EQ(SetUnitAmip(field), "");
        EXPECT_EQ(ManualId(OnOff::On, field), "");
        // The bad text moves through the MAC, the optional address and the mask in turn, while the
        // other fields stay good. An empty result can then only come from the field under test.
        EXPECT_EQ(SetNetwork("255.0.0.0", "127.0.0.1", field), "");
        EXPECT_EQ(SetNetwork("255.0.0.0", "127.0.0.1", "00.11.22.33.44.55", field), "");
        EXPECT_EQ(SetNetwork(field, "127.0.0.1", "00.11.22.33.44.55"), "");
        // An empty ID is accepted in the table above, so this refusal depends on the characters in
        // the field, not on a missing ID.
        EXPECT_EQ(WriteIds("10001", "10002", field, "10004"), "");
        EXPECT_EQ(SetCameraConfig(1, 1, 96, field, 1, 1, 1), "");
        EXPECT_EQ(BindUnitText(1, 2, field), "");
    }
}

// The order of the lines counts as well as their text. Adjacent literals join into one string, so
// a forgotten "\r\n" at a seam would show up as a mismatch.
TEST(Commands, QueryBatchesByteForByte) {
    EXPECT_EQ(FirstQueryBatch(),
              "sys-g-ver\r\ndsp-g-eq-0\r\nnet-g-ip\r\nnet-g-mask\r\nnet-g-gate\r\nnet-g-mac\r\n"
              "net-g-amip\r\nnet-g-unitamip\r\n"
              "pxm-g-aivol-1\r\npxm-g-aivol-2\r\npxm-g-aivol-3\r\npxm-g-aivol-4\r\n"
              "pxm-g-aovol-1\r\npxm-g-aovol-2\r\npxm-g-aovol-3\r\npxm-g-aovol-4\r\n"
              "pxm-g-hc595-1\r\npxm-g-hc595-2\r\npxm-g-hc595-3\r\npxm-g-hc595-4\r\n"
              "sys-g-micvalid\r\n");
    // This batch starts with a set command, reqsync-1, and the queries come after it.
    EXPECT_EQ(SecondQueryBatch(),
              "sys-s-reqsync-1\r\nsys-g-micreg\r\nsys-g-mainaud\r\nsys-g-chanaud\r\n"
              "sys-g-micvalid\r\nsys-g-devid\r\nsys-g-unitid\r\nsys-g-devmode\r\nsys-g-micmax\r\n"
              "sys-g-micmode\r\nsys-g-micchnon\r\n");
    // Close to the first batch, but it opens with sys-g-ack and leaves out dsp-g-eq-0 and the
    // closing sys-g-micvalid.
    EXPECT_EQ(FactoryResetQueries(),
              "sys-g-ack\r\nsys-g-ver\r\nnet-g-ip\r\nnet-g-mask\r\nnet-g-gate\r\nnet-g-mac\r\n"
              "net-g-amip\r\nnet-g-unitamip\r\n"
              "pxm-g-aivol-1\r\npxm-g-aivol-2\r\npxm-g-aivol-3\r\npxm-g-aivol-4\r\n"
              "pxm-g-aovol-1\r\npxm-g-aovol-2\r\npxm-g-aovol-3\r\npxm-g-aovol-4\r\n"
              "pxm-g-hc595-1\r\npxm-g-hc595-2\r\npxm-g-hc595-3\r\npxm-g-hc595-4\r\n");
}

}  // namespace
}  // namespace varna::protocol::cmd
