// The snapshot file: what is written reads back the same, and every kind of
// file the tool must refuse is refused with a reason.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "snapshot/BackupTaker.h"
#include "snapshot/RoomText.h"
#include "snapshot/Snapshot.h"

namespace varna::ctl {
namespace {

// Sends snapshots out as JSON text or a file and back, expecting an equal one, then feeds altered
// or hand-written text to the reader and expects false with a fitting reason. SnapshotFromJson
// judges the form of the text, while CheckSnapshotValues is a separate call that judges the keys
// of a snapshot already in memory. Room text is encoded before it enters a snapshot and decoded
// after it leaves. Sample builds a new object at each call, so a test can alter its copy without
// touching the others.
Snapshot Sample() {
    Snapshot s;
    s.roomName = "一号会议室";
    s.address = "127.0.0.2";
    s.takenAt = "2026-12-16T14:00:00Z";
    s.values["audio.input1.volume"] = 40;
    s.values["audio.input1.switch"] = true;
    s.values["network.mac"] = "00.11.22.33.44.55";
    s.values["units.registered"] = Json::array({10001, 10002});
    // Neither key is in values, since the reader refuses a key that stands in both.
    s.missing = {"camera.3.address", "unit.10002.zone"};
    return s;
}

TEST(SnapshotFile, WrittenFileReadsBackEqual) {
    const std::string path = "roundtrip.json";
    std::string error;
    ASSERT_TRUE(WriteSnapshotFile(path, Sample(), error)) << error;
    Snapshot back;
    ASSERT_TRUE(ReadSnapshotFile(path, back, error)) << error;
    EXPECT_EQ(back, Sample());
    // Nothing is left beside it from the write-aside-and-rename.
    EXPECT_FALSE(std::ifstream(path + ".new").good());
}

TEST(SnapshotFile, FloorPlanRoundTripsEveryByteAndRefusesAMismatch) {
    // Every byte value, and lengths that need each amount of padding.
    std::string picture;
    for (int i = 0; i < 256; ++i) picture += static_cast<char>(i);
    // Base64 works on groups of three bytes: 1 byte needs two padding characters, 2 bytes need
    // one, and 256 = 3*85+1 needs two again.
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{1}, std::size_t{2}, picture.size()}) {
        Snapshot s = Sample();
        // No bytes means the state None here, not a picture of length 0.
        s.floorPlanState = size == 0 ? Snapshot::FloorPlan::None : Snapshot::FloorPlan::Picture;
        s.floorPlan = picture.substr(0, size);
        Snapshot back;
        std::string error;
        ASSERT_TRUE(SnapshotFromJson(SnapshotToJson(s), back, error)) << size << ": " << error;
        EXPECT_EQ(back, s) << size;
    }
    // A file without the field, as older ones are, says nothing of a picture.
    Snapshot back;
    std::string error;
    ASSERT_TRUE(SnapshotFromJson(SnapshotToJson(Sample()), back, error)) << error;
    EXPECT_EQ(back.floorPlanState, Snapshot::FloorPlan::Absent);
    // One fault per field: "AAA=" decodes to 2 bytes where 4 are declared, "A=AA" has padding in
    // the middle, "hex" is not the expected encoding although the data would give 3 bytes, and the
    // last is bare text instead of an object.
    for (const char* field : {R"({"encoding":"base64","bytes":4,"data":"AAA="})",
                              R"({"encoding":"base64","bytes":3,"data":"A=AA"})",
                              R"({"encoding":"hex","bytes":3,"data":"AAAA"})", R"("AAAA")"}) {
        std::string text = SnapshotToJson(Sample());
        // The last '}' closes the outermost object, so the field lands at the top level, after the
        // existing ones. Sample writes no floorPlan of its own, so this is not refused as a
        // duplicate.
        text.insert(text.rfind('}'), std::string(R"(,"floorPlan":)") + field);
        EXPECT_FALSE(SnapshotFromJson(text, back, error)) << field;
    }
}

TEST(SnapshotFile, RefusesWhatIsNotACurrentSnapshot) {
    const std::string good = SnapshotToJson(Sample());
    struct Case {
        const char* what;
        std::string text;
        const char* reasonHas;
    };
    std::string otherVersion = good;
    // The 12 characters are "version": 2 exactly as the writer spaces it. Sample has no value
    // named version, so the first match is the format version.
    otherVersion.replace(otherVersion.find("\"version\": 2"), 12, "\"version\": 3");
    // The brackets match, so this is valid JSON, and the expected reason is the depth, not the
    // value that is not plain. Code that recurses once per level could run out of stack on 100000
    // levels.
    const std::string deep = R"({"format": "varna-snapshot", "version": 2, "values": {"a": )" +
                             std::string(100000, '[') + std::string(100000, ']') + "}}";
    // The value alone fills the limit, and the text around it takes the whole over.
    std::string huge = R"({"format": "varna-snapshot", "version": 2, "values": {"version": ")";
    huge += std::string(Snapshot::kMaxFileBytes, 'x') + "\"}}";
    // In the row with a field given twice, the versions 2 and 1 are both readable, so only the
    // duplicate check can refuse it. Duplicates have to be caught during parsing, because the
    // parsed object holds one value per key.
    const Case cases[] = {
        {"not JSON", "{\"format\": ", "not a JSON object"},
        {"a list", "[1, 2]", "not a JSON object"},
        {"another format", R"({"format": "other", "version": 1, "values": {}})",
         "not a room snapshot"},
        {"no version", R"({"format": "varna-snapshot", "values": {}})", "no format version"},
        {"a newer version", otherVersion, "format version 3"},
        {"an older version", R"({"format": "varna-snapshot", "version": 0, "values": {}})",
         "format version 0"},
        {"deep nesting", deep, "nested deeper"},
        {"too large", huge, "larger than"},
        {"a room name that is a number",
         R"({"format": "varna-snapshot", "version": 2, "values": {}, "room": {"name": 5}})",
         "\"name\" is not text"},
        {"a room that is a list",
         R"({"format": "varna-snapshot", "version": 2, "values": {}, "room": []})",
         "\"room\" is not an object"},
        {"a time that is an object",
         R"({"format": "varna-snapshot", "version": 2, "values": {}, "takenAt": {}})",
         "\"takenAt\" is not text"},
        {"no values", R"({"format": "varna-snapshot", "version": 1})", "no \"values\""},
        {"a nested value",
         R"({"format": "varna-snapshot", "version": 1, "values": {"a": {"b": 1}}})",
         "not a plain value"},
        {"missing not a list",
         R"({"format": "varna-snapshot", "version": 1, "values": {}, "missing": 3})", "not a list"},
        // The parser keeps the last of two values for one key: which one the
        // writer meant is not known.
        {"a value given twice",
         R"({"format": "varna-snapshot", "version": 2,
             "values": {"audio.input1.volume": 60, "meeting.micMax": 4, "audio.input1.volume": 50}})",
         "the key \"audio.input1.volume\" is given twice"},
        {"a field given twice",
         R"({"format": "varna-snapshot", "version": 2, "values": {}, "version": 1})",
         "the key \"version\" is given twice"},
        {"a room name given twice",
         R"({"format": "varna-snapshot", "version": 2, "values": {},
             "room": {"name": "a", "address": "127.0.0.2", "name": "b"}})",
         "the key \"name\" is given twice"},
        {"a key both read and missing",
         R"({"format": "varna-snapshot", "version": 2, "values": {"meeting.micMax": 4},
             "missing": ["camera.1.address", "meeting.micMax"]})",
         "\"meeting.micMax\" is both in \"values\" and in \"missing\""},
    };
    for (const Case& c : cases) {
        Snapshot out;
        std::string error;
        EXPECT_FALSE(SnapshotFromJson(c.text, out, error)) << c.what;
        EXPECT_NE(error.find(c.reasonHas), std::string::npos) << c.what << ": " << error;
    }
}

// "version" is the format number 2 at the top level and the text "V1" inside values, so the search
// for duplicates has to keep the keys of each object apart.
TEST(SnapshotFile, EqualKeysInDifferentObjectsAreNoDuplicates) {
    const std::string text = R"({"format": "varna-snapshot", "version": 2,
        "room": {"name": "a", "address": "127.0.0.2"},
        "values": {"version": "V1", "network.ip": "127.0.0.2"}, "missing": ["unit.10001.zone"]})";
    Snapshot s;
    std::string error;
    ASSERT_TRUE(SnapshotFromJson(text, s, error)) << error;
    EXPECT_EQ(s.values.at("version"), "V1");
    EXPECT_EQ(s.roomName, "a");
}

TEST(SnapshotFile, ValuesAreCheckedByTheirCatalogueSpelling) {
    Snapshot s = Sample();
    std::string error;
    // Sample passes as it is, so the failures below come from the one key each case adds.
    EXPECT_TRUE(CheckSnapshotValues(s, error)) << error;
    struct Case {
        const char* key;
        bool missing;  // listed under missing rather than holding a value
        const char* errorHas;
    };
    // Leading zeros would give one value a second name: audio.input01.volume and
    // audio.input1.volume are different strings, so a comparison of keys would not see them as
    // duplicates.
    const Case cases[] = {
        {"audio.input01.volume", false, "audio.input01.volume: not a value this tool knows"},
        {"camera.01.address", false, "camera.01.address: not a value this tool knows"},
        {"map.010001.x", false, "map.010001.x: not a value this tool knows"},
        {"unit.010002.zone", true, "missing lists unit.010002.zone"},
    };
    for (const Case& c : cases) {
        Snapshot bad = Sample();
        if (c.missing) {
            bad.missing.insert(c.key);
        } else {
            bad.values[c.key] = 50;
        }
        EXPECT_FALSE(CheckSnapshotValues(bad, error)) << c.key;
        EXPECT_NE(error.find(c.errorHas), std::string::npos) << c.key << ": " << error;
    }
}

TEST(SnapshotFile, RoomTextKeepsEveryByte) {
    // GBK, a backslash, a lone continuation byte and a truncated sequence.
    const std::string gbkVersion = "V1.0 \xB0\xE6\xB1\xBE\\x\x80 \xE4\xB8";
    Snapshot s = Sample();
    s.values["version"] = EncodeRoomText(gbkVersion);
    s.values["network.defaultIp"] = EncodeRoomText("192.168.1.100");
    const std::string text = SnapshotToJson(s);
    Snapshot back;
    std::string error;
    ASSERT_TRUE(SnapshotFromJson(text, back, error)) << error;
    std::string bytes;
    ASSERT_TRUE(DecodeRoomText(back.values.at("version").get<std::string>(), bytes));
    EXPECT_EQ(bytes, gbkVersion);
    EXPECT_EQ(back.values.at("network.defaultIp"), "192.168.1.100");  // plain text stays plain
    EXPECT_EQ(EncodeRoomText("\\"), "\\\\");
    EXPECT_EQ(EncodeRoomText("\xB0"), "\\xb0");
    EXPECT_EQ(EncodeRoomText("会议"), "会议");
    // In turn: nothing after the backslash, one hex digit instead of two, digits that are not hex,
    // and an escape the encoding does not have.
    for (const char* bad : {"\\", "\\x4", "\\xZZ", "\\n"}) {
        EXPECT_FALSE(DecodeRoomText(bad, bytes)) << bad;
    }
}

TEST(SnapshotFile, FirstFormatFilesStillRead) {
    // Version 1 kept the room's text as it stood: a backslash meant itself.
    const std::string v1 =
        R"({"format": "varna-snapshot", "version": 1, "values": {"version": "A\\B", "meeting.micMax": 4}})";
    Snapshot s;
    std::string error;
    ASSERT_TRUE(SnapshotFromJson(v1, s, error)) << error;
    // The JSON text holds A\B, and reading brings it into the escaped form A\\B that
    // DecodeRoomText expects. Left alone, the single backslash would be taken for the start of an
    // escape.
    EXPECT_EQ(s.values.at("version"), EncodeRoomText("A\\B"));
    EXPECT_EQ(s.values.at("meeting.micMax"), 4);
}

TEST(SnapshotFile, UnreadableFileNamesThePath) {
    Snapshot out;
    std::string error;
    EXPECT_FALSE(ReadSnapshotFile("no/such/file.json", out, error));
    EXPECT_NE(error.find("no/such/file.json"), std::string::npos);
}

TEST(SnapshotFile, BackupPathLiesBesideTheDatabase) {
    struct Case {
        const char* database;
        const char* prefix;
    };
    for (const Case& c : {Case{"demodb.db", "backups/127.0.0.9-"},
                          Case{"/data/rooms/demodb.db", "/data/rooms/backups/127.0.0.9-"}}) {
        // The name contains the current time, so only its start, length and ending can be checked.
        // A database path without a directory gives a relative backups/ path.
        const std::string path = BackupPath(c.database, "127.0.0.9");
        EXPECT_EQ(path.rfind(c.prefix, 0), 0u) << path;
        // <address>-YYYYMMDDTHHMMSSZ.json
        const std::string stamp = path.substr(std::string(c.prefix).size());
        // Eight date digits, T, six time digits, Z and .json make 21 characters.
        EXPECT_EQ(stamp.size(), std::string("20261216T142005Z.json").size()) << path;
        EXPECT_EQ(stamp.substr(stamp.size() - 6), "Z.json");
    }
}

}  // namespace
}  // namespace varna::ctl
