// The value catalogue: which report line carries which key, and how the keys
// are asked for.
#include <gtest/gtest.h>

#include <set>

#include "db/StoredRoom.h"
#include "link/CHost.h"
#include "platform/ManualReactor.h"
#include "protocol/Ipv4.h"
#include "protocol/Reports.h"
#include "sim/SimHandler.h"
#include "snapshot/ReportLog.h"
#include "snapshot/RestorePlan.h"
#include "snapshot/ValueCatalog.h"
#include "snapshot/ValueCheck.h"

namespace varna::ctl {
namespace {

using Keys = std::vector<std::string>;
using Json = nlohmann::json;

// KeysOf() names the values a report line carries without needing a log. A line is taken whole or
// not at all: one gain of 8 drops all four outputs of the zone, and 57x as the baud rate drops all
// six camera values.
TEST(Catalog, ReportLinesCarryTheirKeys) {
    struct Case {
        const char* line;
        Keys keys;
    };
    // Numbers in a line become parts of the key. Preset 5 is written with two digits, as
    // preset.05, and 64 is refused because presets run from 0 to 63. Zones run from 0 to 4, so
    // zone 5 carries nothing.
    const Case cases[] = {
        {"sys-r-ver-V1.2\r\n", {"version"}},
        {"net-r-mask-255.255.255.0\r\n", {"network.mask"}},
        {"net-r-unitamip-224.1.1.9\r\n", {"mode.unitAudioGroup"}},
        {"sys-r-devid-50001\r\n", {"mode.hostId"}},
        {"sys-r-micmax-4\r\n", {"meeting.micMax"}},
        {"sys-r-micmode-\r\n", {}},  // no digit: carries nothing
        {"pxm-r-aivol-2,40\r\n", {"audio.input2.volume"}},
        {"pxm-r-aivol-5,40\r\n", {}},  // input 5 does not exist
        {"pxm-r-aovol-2 40\r\n", {}},  // no comma at its place
        {"pxm-r-hc595-4,1\r\n", {"audio.input4.switch"}},
        {"pxm-r-pstype-1\r\n", {"zones.mode"}},
        {"pxm-r-psvol-3,65535,0,1,2,3\r\n",
         {"zones.zone3.output1.gain", "zones.zone3.output2.gain", "zones.zone3.output3.gain",
          "zones.zone3.output4.gain"}},
        {"pxm-r-psvol-3,65535,0,1,2,8\r\n", {}},  // a level of 8 is dropped
        {"unit-r-micgain-10001,35\r\n", {"unit.10001.micGain"}},
        {"unit-r-mictype-10002,5\r\n", {"unit.10002.type"}},
        {"pxm-r-micidps-10003,4\r\n", {"unit.10003.zone"}},
        {"pxm-r-micidps-10003,5\r\n", {}},
        {"came-r-config-2,12,576,8,3,1,2\r\n",
         {"camera.2.address", "camera.2.baud", "camera.2.dataBits", "camera.2.parity",
          "camera.2.stopBits", "camera.2.protocol"}},
        {"came-r-config-2,12,57x,8,3,1,2\r\n", {}},
        {"came-r-bindid-1,5,10001\r\n", {"camera.1.preset.05.unit"}},
        {"came-r-bindid-1,64,10001\r\n", {}},
        {"sys-r-ack\r\n", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ReportLog::KeysOf(c.line), c.keys) << c.line;
}

// A long list of units arrives in several lines. The number after micreg- is 1 while more parts
// follow and 0 in the last one. The key counts as seen only when a first part and its closing part
// have both come: the lone continuation leaves it unseen, the opening part with 1 does too, and
// the next continuation completes it.
TEST(Catalog, RegistrationCountsOnlyWhenItsFirstPartCame) {
    ReportLog log;
    log.Record("-continuesys-r-micreg-0,10003\r\n");  // the first part was lost
    EXPECT_FALSE(log.Seen("units.registered"));
    log.Record("sys-r-micreg-1,10001,10002\r\n");
    EXPECT_FALSE(log.Seen("units.registered"));
    log.Record("-continuesys-r-micreg-0,10003\r\n");
    EXPECT_TRUE(log.Seen("units.registered"));
}

// Both lines of the first Record() belong to one datagram and share its number. After the mark
// only micMax is reported again, so it is new, while speakMode is known but old. The round-trip
// test below relies on this to tell a fresh answer from an earlier one.
TEST(Catalog, SeenSinceFollowsTheDatagramNumbers) {
    ReportLog log;
    log.Record("sys-r-micmax-4\r\nsys-r-micmode-3\r\n");
    const std::uint64_t mark = log.Sequence();
    log.Record("sys-r-micmax-5\r\n");
    EXPECT_TRUE(log.SeenSince("meeting.micMax", mark));
    EXPECT_FALSE(log.SeenSince("meeting.speakMode", mark));
    EXPECT_TRUE(log.Seen("meeting.speakMode"));
}

TEST(Catalog, CameraValuesAreKeptFromTheirLines) {
    ReportLog log;
    log.Record("came-r-config-3,7,1152,8,1,2,3\r\ncame-r-bindid-3,0,10004\r\n");
    protocol::CameraConfig config;
    ASSERT_TRUE(log.CameraConfigOf(3, config));
    EXPECT_EQ(config.address, 7);
    // The line gives the baud rate in hundreds, so 1152 stands for 115200.
    EXPECT_EQ(config.baudDiv100, 1152);
    EXPECT_FALSE(log.CameraConfigOf(1, config));
    // Starts at -1, which is no unit, to show that the call really filled it in.
    int unit = -1;
    // Preset 0 is a real preset and must not be taken for a missing one.
    ASSERT_TRUE(log.BindingOf(3, 0, unit));
    EXPECT_EQ(unit, 10004);
    // Camera 3 has reported a binding for preset 0 only, so preset 1 is unknown, not unbound.
    EXPECT_FALSE(log.BindingOf(3, 1, unit));
}

// Holds three functions to the list that DeviceKeys() makes: SplitKey() must parse each key,
// GroupOf() must place it and QueryFor() must know how to ask for it. A key added to the list
// alone fails here.
TEST(Catalog, EveryDeviceKeyParsesHasAGroupAndIsAskedFor) {
    const Keys all = DeviceKeys({10001, 10255});
    // 17 room keys, 4 x (3 audio + 4 zone) keys, 5 per unit, 4 x (6 + 64) camera keys.
    EXPECT_EQ(all.size(), 17u + 28u + 10u + 280u);
    for (const std::string& key : all) {
        KeyParts parts;
        EXPECT_TRUE(SplitKey(key, parts)) << key;
        EXPECT_NE(GroupOf(key), ValueGroup::Invalid) << key;
        const std::string query = QueryFor(key);
        EXPECT_NE(query.find("-g-"), std::string::npos) << key;
        // The line end belongs to the query, since queries are sent as they are and split into
        // lines at this mark.
        EXPECT_EQ(query.substr(query.size() - 2), "\r\n") << key;
    }
    // One number out of range for inputs and one for cameras, a preset without its leading zero, a
    // unit that is no number, a gain key without its last word, and a word that is no key.
    for (const char* bad : {"audio.input5.volume", "camera.5.address", "camera.1.preset.5.unit",
                            "unit.abc.micGain", "zones.zone1.output1", "nonsense"}) {
        KeyParts parts;
        EXPECT_FALSE(SplitKey(bad, parts)) << bad;
    }
}

TEST(Catalog, OnlyTheCatalogueSpellingIsAKey) {
    // Each of these reads as a known key's numbers and words, spelled otherwise;
    // taken, it would be a second value for that key.
    for (const char* other : {"audio.input01.volume",
                              "audio.input+1.volume",
                              "audio.input 1.volume",
                              "audio.output02.volume",
                              "zones.zone01.output1.gain",
                              "zones.zone1.output01.gain",
                              "unit.010001.micGain",
                              "unit.+10001.micGain",
                              "unit. 10001.micGain",
                              "camera.01.address",
                              "camera.1.preset.005.unit",
                              "camera.01.preset.05.unit",
                              "map.010001.name",
                              "map.010001.x",
                              "Audio.input1.volume",
                              "audio.Input1.volume",
                              "audio.input1.Volume",
                              "unit.10001.micgain",
                              "MODE.hostId",
                              "mode.hostid",
                              " network.ip",
                              "network.ip ",
                              "network..ip",
                              "audio.input1.volume.",
                              ".audio.input1.volume"}) {
        KeyParts parts;
        EXPECT_FALSE(SplitKey(other, parts)) << other;
        std::string reason;
        // The value 1 would be fine for many of these keys if they were spelled properly, so the
        // refusal has to come from the spelling. CheckValue() and GroupOf() are asked as well, so
        // that a snapshot key cannot pass one of them and fail another.
        EXPECT_FALSE(CheckValue(other, 1, reason)) << other;
        EXPECT_EQ(GroupOf(other), ValueGroup::Invalid) << other;
    }
    // The proper spellings still parse, so the refusals above are not the work of a parser that
    // turns everything down. In preset.00 the leading zero is required, while in input01 it is
    // wrong.
    for (const char* own :
         {"audio.input1.volume", "zones.zone4.output4.gain", "unit.10001.micGain",
          "camera.4.address", "camera.1.preset.00.unit", "map.10001.name", "mode.hostId"}) {
        KeyParts parts;
        EXPECT_TRUE(SplitKey(own, parts)) << own;
    }
}

// The group does not follow from the first word of the key. network.defaultIp is read-only
// although network.ip is not, and mode.hostId is in another group than mode.audioGroup.
TEST(Catalog, GuardedAndReadOnlyGroups) {
    struct Case {
        const char* key;
        ValueGroup group;
    };
    for (const Case& c :
         {Case{"network.ip", ValueGroup::Network}, Case{"network.mac", ValueGroup::Network},
          Case{"mode.hostId", ValueGroup::Ids}, Case{"mode.unitId", ValueGroup::Ids},
          Case{"version", ValueGroup::ReadOnly}, Case{"network.defaultIp", ValueGroup::ReadOnly},
          Case{"map.10001.name", ValueGroup::Database},
          Case{"mode.audioGroup", ValueGroup::Settings},
          Case{"unit.10001.type", ValueGroup::Settings}}) {
        EXPECT_EQ(GroupOf(c.key), c.group) << c.key;
    }
}

TEST(Catalog, EveryKindOfBadValueIsRefusedWithItsReason) {
    struct Case {
        const char* key;
        Json value;
        // Only a part of the message is compared, so its wording can change around these words.
        const char* reasonHas;  // nullptr: the value is good
    };
    // Large numbers must be checked before they are narrowed: 2^63 would turn negative as a signed
    // 64-bit number, and 256 would become 0 in a byte. Text is checked for line breaks because
    // these values travel in lines, and a break would split one line into two. The wrong MAC
    // ending in a newline has the right length of 17 characters, so length alone does not decide.
    // The Chinese name has only eleven characters and is still longer than 20, so that limit does
    // not count characters.
    const Case cases[] = {
        {"audio.input1.volume", 99, nullptr},
        {"audio.input1.volume", -5, "outside 0 to 99"},
        {"audio.input1.volume", 100, "outside 0 to 99"},
        {"audio.input1.volume", 9223372036854775808ull, "not a whole number"},  // 2^63
        {"audio.input1.volume", 40.5, "not a whole number"},
        {"audio.input1.volume", "40", "not a whole number"},
        {"audio.input1.switch", 1, "not true or false"},
        {"zones.zone2.output3.gain", -93, "outside 0 to 7"},
        {"zones.zone2.output3.gain", 7, nullptr},
        {"meeting.speakMode", -1, "outside 0 to 9"},
        {"meeting.micMax", 10, "outside 0 to 9"},
        {"unit.10001.micGain", 0, "outside 1 to 10"},
        {"unit.10001.zone", 5, "outside 0 to 4"},
        {"unit.10001.type", 9, "outside 1 to 8"},
        {"unit.15001.micGain", 5, "not a value this tool knows"},  // not a unit ID
        {"camera.1.baud", 9600, nullptr},
        {"camera.1.baud", 9601, "not one of"},
        {"camera.1.dataBits", 9, "outside 5 to 8"},
        {"camera.1.address", 4294967295ll, "outside 0 to 255"},
        {"camera.1.preset.05.unit", 0, nullptr},
        {"camera.1.preset.05.unit", 10255, "not 0 or a unit ID"},
        {"mode.hostId", 50001, nullptr},
        {"mode.hostId", 50255, "not a host ID"},
        {"mode.hostId", 60001, "not a host ID"},
        {"mode.unitId", 14254, nullptr},
        {"mode.unitId", 15001, "not a unit ID"},
        {"units.registered", Json::array({10001, 10002}), nullptr},
        {"units.registered", Json::array({10001, 10001}), "twice"},
        {"units.registered", Json::array({10001, "x"}), "not a unit ID"},
        {"units.registered", 10001, "not a list"},
        {"network.ip", "127.0.0.2", nullptr},
        {"network.ip", "127.0.0.2\r\nsys-s-default", "not an address"},
        {"network.ip", "256.0.0.1", "not an address"},
        {"network.ip", "1.2.3", "not an address"},
        {"network.ip", "1.2.3.4 ", "not an address"},
        {"mode.audioGroup", "224.1.1.1\n", "not an address"},
        {"mode.audioGroup", "239.255.255.255", nullptr},
        {"mode.unitAudioGroup", "10.1.1.1", "not a multicast group"},
        {"network.mac", "00.11.22.33.44.55", nullptr},
        {"network.mac", "00:11:22:33:44:55", "not a MAC"},
        {"network.mac", "00.11.22.33.44.5\n", "not a MAC"},
        {"version", "V1.2 \\xb0\\xe6", nullptr},
        {"version", "V1.2\r\nsys-s-default", "line break"},
        {"version", "V1.2 \\x0d", "line break"},  // an escaped CR is still a CR
        {"version", "V1.2 \\q", "backslash"},
        {"map.10001.name", "席位1", nullptr},
        {"map.10001.name", "a\nb", "not UTF-8 text on one line"},
        {"map.10001.name", "一二三四五六七八九十一", "longer than 20"},
        {"map.10001.x", 3840, nullptr},
        {"map.10001.x", 2147483647, "outside 0 to 3840"},
        {"map.10001.type", 256, "outside 0 to 255"},
        {"nonsense.key", 1, "not a value this tool knows"},
        {"audio.input5.volume", 1, "not a value this tool knows"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so a reason left by the case before cannot satisfy the comparison.
        std::string reason;
        const bool ok = CheckValue(c.key, c.value, reason);
        if (c.reasonHas == nullptr) {
            EXPECT_TRUE(ok) << c.key << " " << c.value.dump() << ": " << reason;
        } else {
            EXPECT_FALSE(ok) << c.key << " " << c.value.dump();
            EXPECT_NE(reason.find(c.reasonHas), std::string::npos)
                << c.key << " " << c.value.dump() << ": " << reason;
        }
    }
}

TEST(Catalog, EveryKeyASnapshotHoldsHasACheck) {
    for (const std::string& key : DeviceKeys({10001})) {
        ValueRule rule;
        EXPECT_TRUE(RuleOf(key, rule)) << key;
    }
    // The map keys are listed by hand because they come from the database and DeviceKeys() does
    // not include them.
    for (const char* key : {"map.10001.name", "map.10001.x", "map.10001.y", "map.10001.type"}) {
        ValueRule rule;
        EXPECT_TRUE(RuleOf(key, rule)) << key;
    }
}

// Guards the table itself: each row must spell a key that leads back to that row, and its report,
// query and set entries must fit its group. This catches a new row that is only half filled in.
TEST(Catalog, EveryRowSpellsItsKeysOnceAndNamesAProtocolReport) {
    // Compared by content, so a row whose report name has a typing error is not found here.
    const std::set<std::string_view> protocolReports = {
        protocol::report::kVersion,   protocol::report::kIp,       protocol::report::kMask,
        protocol::report::kGate,      protocol::report::kMac,      protocol::report::kDefIp,
        protocol::report::kDevMode,   protocol::report::kMainAud,  protocol::report::kChanAud,
        protocol::report::kAmip,      protocol::report::kUnitAmip, protocol::report::kDevId,
        protocol::report::kUnitId,    protocol::report::kMicMax,   protocol::report::kMicMode,
        protocol::report::kZoneMode,  protocol::report::kMicReg,   protocol::report::kAiVol,
        protocol::report::kHc595,     protocol::report::kAoVolume, protocol::report::kZoneGains,
        protocol::report::kMicType,   protocol::report::kMicGain,  protocol::report::kHpVol,
        protocol::report::kBtnGain,   protocol::report::kMicZone,  protocol::report::kCameraConfig,
        protocol::report::kCameraBind};
    std::set<std::string> spelled;
    for (const ValueRow& row : CatalogueRows()) {
        // Picks a number that is valid for the row's kind of numbering: 10001 for units, 0 where
        // the row takes no number, otherwise 3, which is valid for inputs, outputs, zones, cameras
        // and presets alike.
        const auto number = [](ValueRow::Numbers n) {
            using N = ValueRow::Numbers;
            return n == N::UnitId || n == N::PlacedId ? 10001 : n == N::None ? 0 : 3;
        };
        const std::string key = SpellKey(row, number(row.a), number(row.b));
        KeyParts parts;
        ASSERT_TRUE(SplitKey(key, parts)) << row.key;
        // Compares addresses, so the parser must return this very row and not one that looks the
        // same. The loop has to take rows by reference for that.
        EXPECT_EQ(parts.row, &row) << key;
        EXPECT_TRUE(spelled.insert(key).second) << key << " spelled by two rows";
        EXPECT_NE(row.group, ValueGroup::Invalid) << row.key;
        EXPECT_NE(row.rule.kind, ValueKind::Invalid) << row.key;
        EXPECT_NE(row.read, nullptr) << row.key;
        // Database rows have nothing to do with the device, so they must have neither a report nor
        // a query, and the checks below do not apply to them.
        if (row.group == ValueGroup::Database) {
            EXPECT_TRUE(row.report.empty() && row.query == nullptr) << row.key;
            continue;
        }
        EXPECT_TRUE(protocolReports.count(row.report)) << row.key << ": " << row.report;
        EXPECT_NE(row.query, nullptr) << row.key;
        // A row is written by a set line unless it is read-only or is changed in a step of its
        // own. Both directions are checked: a set entry on a read-only row fails just as a missing
        // one does.
        const bool written = row.group != ValueGroup::ReadOnly && !row.ownStep;
        EXPECT_EQ(row.set != nullptr, written) << row.key;
    }
}

// A room on the simulator's own line handler, read the way a session reads:
// the host's dispatcher and a report log see every answer.
class HandledRoom : public MessageSink {
  public:
    // The host gets the model's address, and unit 10001 is registered before anything is asked, so
    // the per-unit keys have a unit to report on.
    HandledRoom() {
        model_.Register(10001, 5);
        host_.ip = model_.ip;
    }
    // The host needs a sink for its messages; they play no part in these tests.
    void ShowMessage(std::string_view, std::string_view) override {}

    // Takes the place of the network: each line goes to the simulator's handler by itself, and the
    // answers come back as one datagram. For "a\r\nb\r\n" the first turn passes characters 0 to 2
    // and the second starts at 3. Text without a closing "\r\n" is passed on as the last line.
    void Send(const std::string& lines) {
        sim::SimReply reply;
        std::size_t start = 0;
        while (start < lines.size()) {
            std::size_t end = lines.find("\r\n", start);
            end = end == std::string::npos ? lines.size() : end + 2;
            handler_.Handle(std::string_view(lines).substr(start, end - start), reply);
            start = end;
        }
        std::string datagram;
        for (const sim::SimLine& line : reply.lines) datagram += line.text;
        // Both have to see the same datagram, because reading a value draws on the host's state
        // and on the log.
        host_.ParseReports(datagram);
        log_.Record(datagram);
    }
    // False when the key does not parse or no value can be read for it. SplitKey() comes first
    // because it fills the parts that ReadValue() needs.
    bool Read(const std::string& key, Json& out) const {
        KeyParts parts;
        return SplitKey(key, parts) && ReadValue(parts, {host_, log_, placed_}, out);
    }
    const ReportLog& Log() const { return log_; }

  private:
    // Declared ahead of host_, which is constructed with it.
    ManualReactor reactor_;
    CHost host_{reactor_, *this, nullptr};
    ReportLog log_;
    // Stays empty: this room has no units placed on a map, so only device keys can be read from
    // it.
    std::vector<StoredUnit> placed_;
    // Must stay above handler_, which is constructed from it and works on it.
    sim::SimModel model_{protocol::MakeIpv4(127, 0, 0, 2), "00.11.22.33.44.55"};
    sim::SimHandler handler_{model_};
};

// A value of the key's rule other than the room's.
Json OtherValue(const std::string& key, const ValueRule& rule, const Json& now) {
    switch (rule.kind) {
        case ValueKind::Number: {
            if (key == "unit.10001.type") return now == 5 ? 7 : 5;  // the types that can be set
            const std::int64_t n = now.get<std::int64_t>();
            // Steps down only at the top of the range: a volume of 40 becomes 41, and 99 becomes
            // 98.
            return n < rule.max ? n + 1 : n - 1;
        }
        case ValueKind::Choice:
            return now == 19200 ? 9600 : 19200;
        case ValueKind::Switch:
            return !now.get<bool>();
        case ValueKind::Address:
        case ValueKind::Group:
            // The mask gets a pair of values of its own that have the shape of a mask. The pair
            // below lies in the multicast range, so it suits a group as well as a plain address.
            if (key == keys::kMask) return now == "255.255.0.0" ? "255.0.0.0" : "255.255.0.0";
            return now == "224.1.1.7" ? "224.1.1.8" : "224.1.1.7";
        case ValueKind::Mac:
            return now == "00.11.22.33.44.66" ? "00.11.22.33.44.77" : "00.11.22.33.44.66";
        case ValueKind::HostId:
            return now == 50002 ? 50003 : 50002;
        case ValueKind::UnitId:
            return now == 10003 ? 10004 : 10003;
        case ValueKind::BindingId:
            return now == 10001 ? 0 : 10001;
        case ValueKind::UnitIdList: {
            Json more = now;
            // 10002 must not be in the list yet, as a unit named twice is refused. The room starts
            // with 10001 alone.
            more.push_back(10002);
            return more;
        }
        default:
            // Kinds without a set line end up here. If a written kind did, nothing would have
            // changed, and the test would stop where it expects one write.
            return now;
    }
}

// Takes each writable value through the whole chain: change it in a snapshot, plan the write, send
// the set line, ask again and read the result. Changes are not undone, so each key starts from the
// room as the keys before it left it.
TEST(Catalog, EveryWrittenKeyRoundTripsThroughItsSetLineReportAndReading) {
    HandledRoom room;
    // Asked ahead of the rest, so the host has the list of units before reports about unit 10001
    // arrive.
    room.Send(QueryFor(keys::kRegistered));
    const std::vector<std::string> all = DeviceKeys({10001});
    for (const std::string& key : all) room.Send(QueryFor(key));
    int roundTrips = 0;
    for (const std::string& key : all) {
        KeyParts parts;
        ASSERT_TRUE(SplitKey(key, parts));
        Json now;
        // Comes before the skip below, so keys that cannot be written must still be readable.
        ASSERT_TRUE(room.Read(key, now)) << key;
        if (parts.row->set == nullptr) continue;
        // The room as read, the file with this one value changed.
        Snapshot read, file;
        // Read anew for each key, because the turn before has changed the room.
        for (const std::string& k : all) {
            Json v;
            if (room.Read(k, v)) read.values[k] = v;
        }
        file = read;
        file.values[key] = OtherValue(key, parts.row->rule, now);
        std::string reason;
        ASSERT_TRUE(CheckValue(key, file.values[key], reason)) << key << ": " << reason;
        // The planner asks here for values besides the changed one. One device line can hold
        // several, as the camera report holds six, and the unchanged ones have to be filled in
        // from the same file.
        const TargetLookup target = [&](const std::string& k, Json& out) {
            const auto it = file.values.find(k);
            if (it == file.values.end()) return false;
            out = it->second;
            return true;
        };
        const std::vector<Write> writes = PlanWrites(Compare(read, file), target);
        // One changed value must give one write. It is fatal because the lines below use
        // writes[0].
        ASSERT_EQ(writes.size(), 1u) << key;
        ASSERT_EQ(writes[0].whyNot, "") << key;
        // Taken before the set lines go out, so a report from the first reading cannot pass as the
        // answer to this write.
        const std::uint64_t before = room.Log().Sequence();
        for (const std::string& line : writes[0].lines) room.Send(line);
        room.Send(QueryFor(key));
        EXPECT_TRUE(room.Log().SeenSince(key, before)) << key;
        Json after;
        ASSERT_TRUE(room.Read(key, after)) << key;
        EXPECT_EQ(after, file.values[key]) << key << " read back as " << after.dump();
        ++roundTrips;
    }
    // Every key a room reports but the version, the default address and the address.
    EXPECT_EQ(roundTrips, static_cast<int>(all.size()) - 3);
}

}  // namespace
}  // namespace varna::ctl
