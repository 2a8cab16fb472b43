#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace varna::ctl {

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

inline constexpr std::string_view kUnitFields[] = {"type", "micGain", "hpVol", "btnGain", "zone"};
inline constexpr std::string_view kPlacedFields[] = {"name", "x", "y", "type"};
inline constexpr std::string_view kCameraFields[] = {"address", "baud",     "dataBits",
                                                     "parity",  "stopBits", "protocol"};

// A key taken apart: its kind and the numbers in it.
struct KeyParts {
    enum class Kind {
        Invalid = 0,
        Room,     // one of the fixed keys above
        Input,    // audio.inputN.volume / .switch
        Output,   // audio.outputN.volume
        Zone,     // zones.zoneZ.outputO.gain
        Unit,     // unit.ID.field
        Camera,   // camera.C.field
        Binding,  // camera.C.preset.PP.unit
        Placed,   // map.ID.field (name, x, y, type)
    };
    Kind kind = Kind::Invalid;
    int a = 0;  // input, output, zone, unit ID or camera
    int b = 0;  // zone output or preset
    std::string field;
};
// False for keys the catalogue does not know, and for any spelling of a known
// key other than the catalogue's own (leading zeros, case, signs, spaces).
bool SplitKey(std::string_view key, KeyParts& out);

ValueGroup GroupOf(std::string_view key);

// The kind and range of a key's value; false for a key not in the catalogue.
bool RuleOf(std::string_view key, ValueRule& out);
// False with the reason ("not a number", "outside 0 to 99") when the value
// does not fit its key; unknown keys are refused too.
bool CheckValue(std::string_view key, const nlohmann::json& value, std::string& reason);
// A room's or unit's name: UTF-8 on one line, no control character, every
// character kept by GBK, at most the tool's name length in GBK bytes.
bool CheckNameText(std::string_view text, std::string& reason);
bool IsUnitId(std::int64_t id);
bool IsHostId(std::int64_t id);
// Dotted IPv4 text with exactly four numbers 0 to 255 and nothing else.
bool IsAddressText(std::string_view text);

// Every key a room reports, given its registered unit IDs (unit keys exist
// only for those). Placed-unit keys come from the database and are not here.
std::vector<std::string> DeviceKeys(const std::vector<int>& registeredIds);

// The get lines that make the room report the key (several lines for keys
// that are asked for in one group, such as a unit's five values).
std::string QueryFor(std::string_view key);

}  // namespace varna::ctl
