#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace varna {
class CHost;
struct StoredUnit;
}  // namespace varna

// The value catalogue: one row for every value a snapshot holds (see
// ValueRow below and "How to add a value" in docs/architecture.md).
namespace varna::ctl {

class ReportLog;

// Who may write a value back to the room.
enum class ValueGroup {
    Invalid = 0,
    Settings,  // written by restore
    Network,   // address, mask, gateway, MAC: only with --include network
    Ids,       // host ID and unit ID: only with --include ids
    ReadOnly,  // reported, never written (version, default address)
    Database,  // placed units: kept in the tool's database, not in the room
};

// What a value must be before anything built from it may be sent.
enum class ValueKind {
    Invalid = 0,
    Number,      // a JSON integer within [min, max]
    Choice,      // a JSON integer, one of a short list (baud rates)
    Switch,      // true or false
    Address,     // dotted IPv4 text, four numbers 0 to 255
    Group,       // an Address in 224.0.0.0/4: the central unit takes no other
    Mac,         // 17 characters: hexadecimal pairs separated by "."
    HostId,      // 5Xnnn: X 0 to 9, nnn 001 to 254
    UnitId,      // 1Xnnn: X 0 to 4, nnn 001 to 254
    UnitIdList,  // a list of distinct unit IDs
    BindingId,   // 0 (no unit) or a unit ID
    RoomText,    // text as the room reported it (see RoomText.h), no line break
    Name,        // a unit's name: UTF-8 that fits the tool's name length in GBK
};
struct ValueRule {
    ValueKind kind = ValueKind::Invalid;
    std::int64_t min = 0;
    std::int64_t max = 0;
};

// The names of everything a snapshot holds. Keys are dotted paths; unit and
// camera keys carry the unit ID, camera number and a two-digit preset.
namespace keys {
inline constexpr std::string_view kVersion = "version";
inline constexpr std::string_view kIp = "network.ip";
inline constexpr std::string_view kMask = "network.mask";
inline constexpr std::string_view kGate = "network.gate";
inline constexpr std::string_view kMac = "network.mac";
inline constexpr std::string_view kDefaultIp = "network.defaultIp";
inline constexpr std::string_view kDevMode = "mode.deviceMode";
inline constexpr std::string_view kLineOutput = "mode.lineOutput";
inline constexpr std::string_view kHeadphone = "mode.headphone";
inline constexpr std::string_view kAudioGroup = "mode.audioGroup";
inline constexpr std::string_view kUnitAudioGroup = "mode.unitAudioGroup";
inline constexpr std::string_view kHostId = "mode.hostId";
inline constexpr std::string_view kUnitId = "mode.unitId";
inline constexpr std::string_view kMicMax = "meeting.micMax";
inline constexpr std::string_view kSpeakMode = "meeting.speakMode";
inline constexpr std::string_view kZoneMode = "zones.mode";
inline constexpr std::string_view kRegistered = "units.registered";

std::string InputVolume(int input);    // 1 to 4
std::string InputSwitch(int input);    // 1 to 4
std::string OutputVolume(int output);  // 1 to 4
std::string ZoneGain(int zone, int output);
std::string Unit(int id, std::string_view field);        // micGain, hpVol, btnGain, zone, type
std::string Camera(int camera, std::string_view field);  // address, baud, dataBits, ...
std::string Binding(int camera, int preset);
std::string Placed(int id, std::string_view field);  // name, x, y, type
}  // namespace keys

// A key taken apart: its row of the catalogue and the numbers in it.
struct ValueRow;
struct KeyParts {
    // The families of keys; a family's rows share the numbers of their keys.
    enum class Kind {
        Invalid = 0,
        Room,     // a key without numbers: one row each
        Input,    // audio.inputN.volume / .switch
        Output,   // audio.outputN.volume
        Zone,     // zones.zoneZ.outputO.gain
        Unit,     // unit.ID.field
        Camera,   // camera.C.field
        Binding,  // camera.C.preset.PP.unit
        Placed,   // map.ID.field (name, x, y, type)
    };
    const ValueRow* row = nullptr;
    Kind kind = Kind::Invalid;
    int a = 0;          // input, output, zone, unit ID or camera
    int b = 0;          // zone output or preset
    std::string field;  // the key's last word; the whole key for a key without numbers
};
// False for keys the catalogue does not know, and for any spelling of a known
// key other than the catalogue's own (leading zeros, case, signs, spaces).
bool SplitKey(std::string_view key, KeyParts& out);

ValueGroup GroupOf(std::string_view key);

// The kind and range of a key's value; false for a key not in the catalogue.
bool RuleOf(std::string_view key, ValueRule& out);

// Every key a room reports, given its registered unit IDs (unit keys exist
// only for those). Placed-unit keys come from the database and are not here.
std::vector<std::string> DeviceKeys(const std::vector<int>& registeredIds);
// The keys of one unit placed on the map (kept in the tool's database).
std::vector<std::string> PlacedKeys(int unitId);

// The get lines that make the room report the key (several lines for keys
// that are asked for in one group, such as a unit's five values).
std::string QueryFor(std::string_view key);

// The keys one report line carries (none for lines that hold no value).
std::vector<std::string> ReportedKeys(std::string_view line);

// Where values are read: the room's host (device state, registered units),
// what the log kept of the lines the state does not (cameras), and the
// units the database places on the map.
struct ValueSources {
    const CHost& host;
    const ReportLog& log;
    const std::vector<StoredUnit>& placed;
};
// The key's value as the window would show it; false when the source does
// not hold it. Whether the room reported it is the caller's question.
bool ReadValue(const KeyParts& key, const ValueSources& from, nlohmann::json& out);

// What a key's set line is built from.
struct SetInput {
    const nlohmann::json& file;  // the value to write
    const nlohmann::json* room;  // the room's present value, null without one
    // The value another key should have (the file's, else the room's);
    // false when neither is known, which the caller notes as unknown.
    const std::function<bool(const std::string& key, nlohmann::json& out)>& target;
};
// Keys one set line writes together share a write; this names it (the key
// itself for a key written alone).
std::string WriteNameOf(const KeyParts& key);

// One row of the catalogue: a key, or a family of keys told apart by the
// numbers in them. Rows are kept in ValueCatalog.cpp; the order of the rows
// is the order in which keys are listed and asked for.
struct ValueRow {
    // Which numbers a key carries, and where they come from.
    enum class Numbers {
        None = 0,
        Port,      // 1 to 4: inputs, outputs, zones
        Camera,    // 1 to 4
        Preset,    // 0 to 63, always two digits
        UnitId,    // a registered unit's ID
        PlacedId,  // a placed unit's ID
    };
    using Query = std::string (*)(int a, int b);
    // Appends the numbers (a, b) of the row's keys that a line beginning with
    // the row's report prefix carries; payload is the rest of the line.
    using Carried = void (*)(std::string_view line, std::string_view payload,
                             std::vector<std::pair<int, int>>& out);
    using Read = bool (*)(const ValueSources& from, int a, int b, nlohmann::json& out);
    // Fills the lines that write the key, or the reason it cannot be written.
    using Set = bool (*)(const SetInput& in, int a, int b, std::vector<std::string>& lines,
                         std::string& whyNot);

    std::string_view key = {};  // its spelling: "#" stands for a, then b
    KeyParts::Kind kind = KeyParts::Kind::Invalid;
    std::string_view field = {};  // the last word; empty for a key without numbers
    Numbers a = Numbers::None;
    Numbers b = Numbers::None;
    ValueGroup group = ValueGroup::Invalid;
    ValueRule rule = {};
    std::string_view report = {};  // a prefix of protocol::report; empty for database values
    Carried carried = nullptr;     // null: no single line carries it (the registration list)
    Query query = nullptr;         // null: never asked of the room
    Read read = nullptr;
    std::string_view together = {};  // keys written by one line: the write's name ("#" is a)
    Set set = nullptr;               // null: never written by a set line of its own
    bool ownStep = false;            // written apart from the others (the address: a move)
};
std::span<const ValueRow> CatalogueRows();
// The key of a row with its numbers.
std::string SpellKey(const ValueRow& row, int a = 0, int b = 0);

}  // namespace varna::ctl
