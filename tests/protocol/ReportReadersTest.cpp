/*
 * Feeds the report readers with well-formed, damaged and short payloads and checks both the
 * verdict and the values they hand back. Some readers take only the text after the report's
 * prefix, while the camera configuration and the LAN answer are read with their prefixes in place.
 * Readers that can refuse return a bool or a ListPart and fill an output argument; the others
 * return their values directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/ReportReaders.h"

namespace varna::protocol {
namespace {

// The number before the first comma tells whether more parts follow: 0 gives Last, 1 gives More.
// Each entry then needs a comma or a line end behind it to count, so the unfinished 10002 in
// "0,10001,10002" is dropped.
TEST(ReadListPart, EntriesWithTypeLettersAnywhere) {
    struct Case {
        const char* payload;
        ListKind kind;
        ListPart part;
        std::vector<ListEntry> entries;
    };
    // In presence lists the letter sets the code: a gives 5, b gives 7, c gives 1 and d gives 2.
    const Case cases[] = {
        {"0,10001,10002\r\n", ListKind::Registration, ListPart::Last, {{10001, 0}, {10002, 0}}},
        {"1,10001\r\n", ListKind::Registration, ListPart::More, {{10001, 0}}},
        // Letter before, between or after the digits: the same unit.
        {"0,a10001,100b02,10003c\r\n",
         ListKind::Presence,
         ListPart::Last,
         {{10001, 5}, {10002, 7}, {10003, 1}}},
        // A presence entry without a letter has code 0; the letter is reset per entry.
        {"0,d10001,10002\r\n", ListKind::Presence, ListPart::Last, {{10001, 2}, {10002, 0}}},
        // A lone "\n" ends a presence part, not a registration part.
        {"0,10001\n", ListKind::Presence, ListPart::Last, {{10001, 0}}},
        {"0,10001\n", ListKind::Registration, ListPart::Broken, {}},
        // Broken by another character or by the missing end: entries so far stay.
        {"0,10001,10x02\r\n", ListKind::Registration, ListPart::Broken, {{10001, 0}}},
        {"0,10001,10002", ListKind::Presence, ListPart::Broken, {{10001, 0}}},
        {"0", ListKind::Presence, ListPart::Broken, {}},
        {"", ListKind::Registration, ListPart::Broken, {}},
        {"0,\r\n", ListKind::Registration, ListPart::Last, {{0, 0}}},
        // An over-long ID wraps instead of overflowing.
        {"0,4294967297\r\n", ListKind::Registration, ListPart::Last, {{1, 0}}},
    };
    for (const Case& c : cases) {
        // A new list for each row, so entries from an earlier row cannot hide a missing one.
        std::vector<ListEntry> pending;
        EXPECT_EQ(ReadListPart(c.payload, c.kind, pending), c.part) << c.payload;
        EXPECT_EQ(pending, c.entries) << c.payload;
    }
}

// A zone outside 1 to 4 or one level above 7 refuses the whole report.
TEST(ReadZoneLevels, AcceptsOnlyZonesOneToFourAndLevelsBelowEight) {
    struct Case {
        const char* payload;
        bool ok;
    };
    const Case cases[] = {
        {"2,65535,0,7,3,1\r\n", true},
        {"1,0,0,0,0,0\r\n", true},
        {"2,65535,0,8,3,1\r\n", false},
        {"5,65535,0,1,3,1\r\n", false},
        {"0,65535,0,1,3,1\r\n", false},
        {"2,65535,0,1,3,9999999999\r\n", false},
        // The fourth level runs to the line end: fields after it spoil it.
        {"2,65535,0,1,3,1,5\r\n", false},
    };
    for (const Case& c : cases) {
        ZoneLevels z;
        EXPECT_EQ(ReadZoneLevels(c.payload, z), c.ok) << c.payload;
    }
    ZoneLevels z;
    ASSERT_TRUE(ReadZoneLevels("2,65535,0,7,3,1\r\n", z));
    EXPECT_EQ(z.zone, 2);
    // The second number, 65535, is skipped and does not show up among the levels.
    EXPECT_EQ(z.levels, (std::array<int, 4>{0, 7, 3, 1}));
}

// Zone 0 is accepted here, unlike in ReadZoneLevels, while 5 is refused by both.
TEST(ReadZoneMembers, ReadsIdsAfterTheSkippedNumber) {
    int zone = -1;
    std::vector<int> ids;
    ASSERT_TRUE(ReadZoneMembers("3,9,10001,10002\r\n", zone, ids));
    EXPECT_EQ(zone, 3);
    EXPECT_EQ(ids, (std::vector<int>{10001, 10002}));
    // Emptied first, so that the check after the refused report proves it added no IDs.
    ids.clear();
    EXPECT_FALSE(ReadZoneMembers("5,9,10001\r\n", zone, ids));
    EXPECT_TRUE(ids.empty());
    EXPECT_TRUE(ReadZoneMembers("0,0\r\n", zone, ids));
    EXPECT_TRUE(ids.empty());
}

TEST(ReadCameraConfig, DropsAReportWithANonDigit) {
    CameraConfig c;
    ASSERT_TRUE(ReadCameraConfig("came-r-config-2,1,96,8,1,1,3\r\n", c));
    EXPECT_EQ(c.camera, 2);
    EXPECT_EQ(c.address, 1);
    EXPECT_EQ(c.baudDiv100, 96);
    EXPECT_EQ(c.dataBits, 8);
    EXPECT_EQ(c.protocol, 3);
    EXPECT_FALSE(ReadCameraConfig("came-r-config-2,1,96,8,x,1,3\r\n", c));
    EXPECT_FALSE(ReadCameraConfig("came-r-config-\r\n", c));
    EXPECT_FALSE(ReadCameraConfig("came-r-config-x,1,96,8,1,1,3\r\n", c));
    // A number an int cannot hold is no number at all, not its low bits.
    EXPECT_FALSE(ReadCameraConfig("came-r-config-2,2147483648,96,8,1,1,3\r\n", c));
    // The largest int is still accepted, which puts the limit exactly between this value and the
    // one before.
    ASSERT_TRUE(ReadCameraConfig("came-r-config-2,2147483647,96,8,1,1,3\r\n", c));
    EXPECT_EQ(c.address, 2147483647);
    // Missing numbers read as 0; nothing beyond the line is touched.
    ASSERT_TRUE(ReadCameraConfig("came-r-config-1,5\r\n", c));
    EXPECT_EQ(c.address, 5);
    EXPECT_EQ(c.protocol, 0);
}

// An empty value field reads as 0, but a microphone event with no fields at all is refused.
TEST(SmallReaders, UnitValueMicEventBinding) {
    const UnitValue v = ReadUnitValue("10001,35\r\n");
    EXPECT_EQ(v.id, 10001);
    EXPECT_EQ(v.value, 35);
    EXPECT_EQ(ReadUnitValue("10001,\r\n").value, 0);

    MicEvent e;
    ASSERT_TRUE(ReadMicEvent("1,10002,3\r\n", e));
    EXPECT_TRUE(e.opened);
    EXPECT_EQ(e.id, 10002);
    EXPECT_FALSE(ReadMicEvent("\r\n", e));

    const CameraBinding b = ReadCameraBinding("1,12,10003\r\n");
    EXPECT_EQ(b.camera, 1);
    EXPECT_EQ(b.preset, 12);
    EXPECT_EQ(b.unitId, 10003);
}

// The address in the text is compared with the address the datagram came from, so a unit can only
// report itself.
TEST(ReadLanAnswer, DropsAnAnswerWhoseAddressIsNotTheSender) {
    const Ipv4 sender = MakeIpv4(192, 168, 1, 20);
    LanAnswer a;
    ASSERT_TRUE(
        ReadLanAnswer("net-r-ip-192.168.1.20\r\nnet-r-mac-00.1A.2B.3C.4D.5E\r\n", sender, a));
    EXPECT_TRUE(a.hasIp && a.hasMac);
    EXPECT_EQ(a.ip, sender);
    EXPECT_EQ(a.mac, "00.1A.2B.3C.4D.5E");
    EXPECT_FALSE(ReadLanAnswer("net-r-ip-192.168.1.21\r\nnet-r-mac-00.1A\r\n", sender, a));
    // Without an address line there is nothing to compare, so the answer is accepted. The same
    // object held an address before, so hasIp also shows that old flags do not survive.
    ASSERT_TRUE(ReadLanAnswer("net-r-mac-00.1A.2B.3C.4D.5E\r\n", sender, a));
    EXPECT_FALSE(a.hasIp);
    EXPECT_TRUE(a.hasMac);
}

TEST(DecodeLevels, BigEndianTwentyTwoBytesShorterPaddedLongerIgnored) {
    std::string bytes;
    // Level i gets the high byte i and the low byte 0x80 + i, so level 10 is 0x0A8A. Low bytes
    // from 0x80 up catch sign extension, which would turn level 0 from 0x0080 into 0xFF80.
    for (int i = 0; i < kLevelCount; ++i) {
        bytes += static_cast<char>(i);
        bytes += static_cast<char>(0x80 + i);
    }
    Levels levels{};
    ASSERT_TRUE(DecodeLevels(bytes, levels));
    EXPECT_EQ(levels[0], 0x0080);
    EXPECT_EQ(levels[10], 0x0A8A);

    // Three bytes fill level 0 and the high half of level 1; the missing low half counts as zero,
    // giving 0x0300. Level 2 held 0x0282 from the call before, so its 0 shows that the rest is
    // cleared.
    ASSERT_TRUE(DecodeLevels(std::string("\x01\x02\x03", 3), levels));
    EXPECT_EQ(levels[0], 0x0102);
    EXPECT_EQ(levels[1], 0x0300);
    EXPECT_EQ(levels[2], 0);

    // The fill value makes any write visible: data one byte too long must leave the old levels
    // alone.
    levels.fill(7);
    EXPECT_FALSE(DecodeLevels(bytes + "x", levels));
    EXPECT_EQ(levels[0], 7);
}

}  // namespace
}  // namespace varna::protocol
