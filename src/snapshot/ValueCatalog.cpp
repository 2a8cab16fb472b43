/*
 * Keeps one table of the values a room or the tool's database can hold, and derives what is known
 * about a key from its row. A key such as "audio.input2.volume" is matched against the row
 * patterns, which yields the row and up to two numbers; these then go to the row's functions for
 * asking, reading and writing. In the other direction a report line is tested against the rows'
 * prefixes and turned into the keys it carries. Spelling and reading share the same number ranges,
 * so a key has one valid spelling.
 */
#include "ValueCatalog.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <set>

#include "ReportLog.h"
#include "RoomText.h"
#include "ValueCheck.h"
#include "db/StoredRoom.h"
#include "link/CHost.h"
#include "platform/Gbk.h"
#include "protocol/Commands.h"
#include "protocol/Ids.h"
#include "protocol/Numbers.h"
#include "protocol/ReportReaders.h"
#include "protocol/Reports.h"
#include "state/CUnitIcon.h"

namespace varna::ctl {

namespace cmd = protocol::cmd;
namespace report = protocol::report;
using Json = nlohmann::json;
using Kind = KeyParts::Kind;
using Numbers = ValueRow::Numbers;
using Found = std::vector<std::pair<int, int>>;

namespace {

// Ranges of what the set lines carry.
constexpr int kVolumeMax = 99;   // audio inputs and outputs
// Also the base of the conversion in WriteZoneGains: gain 7 is step 0 and gain 0 is step 7.
constexpr int kZoneGainMax = 7;  // attenuation steps 0 to 7
constexpr int kDigitMax = 9;     // one-digit settings
constexpr int kLevelMin = 1;     // unit gains and volumes 1 to 10
constexpr int kLevelMax = 10;
constexpr int kUnitZoneMax = 4;      // 0 none, 1 to 4
constexpr int kTypeCodeMax = 8;      // unit type codes 1 to 8
constexpr int kStoredTypeMax = 255;  // the database keeps the code - 1
constexpr int kCameraAddressMax = 255;
constexpr int kDataBitsMin = 5;
constexpr int kDataBitsMax = 8;
constexpr int kSerialChoiceMax = 3;  // parity, stop bits, protocol: list position + 1

// The numbers a key may carry; a unit's ID is read as any positive number,
// and the check of its value then refuses what is no unit ID.
struct Domain {
    // min and max are inclusive and applied while a key is read; checked is applied later, in
    // RuleOf.
    int min = 0;
    int max = 0;
    int digits = 0;  // a fixed number of digits; 0: the shortest spelling
    bool (*checked)(int n) = nullptr;
};

// Gives the range for one kind of key number, used alike to spell keys, to read them, to list them
// and to filter report lines. None falls to the default, a domain of just 0.
Domain DomainOf(Numbers n) {
    constexpr int kPorts = 4;
    constexpr int kCameras = 4;
    constexpr int kPresets = 64;
    constexpr int kPresetDigits = 2;
    switch (n) {
        case Numbers::Port:
            return {1, kPorts};
        case Numbers::Camera:
            return {1, kCameras};
        case Numbers::Preset:
            // Presets run from 0 to 63 and are spelled with two digits, so preset 7 is "07" in a
            // key.
            return {0, kPresets - 1, kPresetDigits};
        case Numbers::UnitId:
            // Reading accepts 1 up to the largest int, so a key whose ID is no unit's still splits
            // into its parts; IsUnitId then decides in RuleOf.
            return {1, INT32_MAX, 0, [](int id) { return protocol::IsUnitId(id); }};
        case Numbers::PlacedId:
            return {1, INT32_MAX, 0, [](int id) { return id <= cmd::kAllUnits; }};
        default:
            return {};
    }
}

// --- which keys a report line carries ---

void Whole(std::string_view, std::string_view, Found& out) {
    // The key of such a row holds no number, so the pair is a placeholder that spelling ignores.
    out.emplace_back(0, 0);
}

// A one-digit value right after the prefix.
void Digit(std::string_view, std::string_view payload, Found& out) {
    int digit = 0;
    // Without a digit there is no key: a malformed line then does not count as a report of the
    // value.
    if (protocol::DigitAt(payload, 0, digit)) out.emplace_back(0, 0);
}

// "n," right after the prefix, n = 1 to 4, as the audio reports carry it.
void Port(std::string_view, std::string_view payload, Found& out) {
    const Domain ports = DomainOf(Numbers::Port);
    int port = 0;
    char comma = 0;
    // A payload starting with "2," yields the pair (2, 0); "5," is out of range and "2;" lacks the
    // comma, so neither yields anything.
    if (protocol::DigitAt(payload, 0, port) && port >= ports.min && port <= ports.max &&
        protocol::CharAt(payload, 1, comma) && comma == ',') {
        out.emplace_back(port, 0);
    }
}

void ZoneLevels(std::string_view, std::string_view payload, Found& out) {
    protocol::ZoneLevels levels;
    if (!protocol::ReadZoneLevels(payload, levels)) return;
    // One line reports the zone's gain on every output, so it yields a pair per output: zone 2
    // gives (2, 1), (2, 2) and so on.
    for (int o = 1; o <= protocol::kOutputCount; ++o) out.emplace_back(levels.zone, o);
}

void CameraConfig(std::string_view line, std::string_view, Found& out) {
    const Domain cameras = DomainOf(Numbers::Camera);
    protocol::CameraConfig config;
    // This reader takes the whole line, prefix included, unlike the other readers here, which get
    // the payload.
    if (protocol::ReadCameraConfig(line, config) && config.camera >= cameras.min &&
        config.camera <= cameras.max) {
        out.emplace_back(config.camera, 0);
    }
}

void Binding(std::string_view, std::string_view payload, Found& out) {
    const Domain cameras = DomainOf(Numbers::Camera);
    const Domain presets = DomainOf(Numbers::Preset);
    const protocol::CameraBinding b = protocol::ReadCameraBinding(payload);
    // The binding reader gives no separate failure result, so the ranges are what keeps out
    // numbers that no catalogue key could carry.
    if (b.camera >= cameras.min && b.camera <= cameras.max && b.preset >= presets.min &&
        b.preset <= presets.max) {
        out.emplace_back(b.camera, b.preset);
    }
}

void UnitValue(std::string_view, std::string_view payload, Found& out) {
    const protocol::UnitValue v = protocol::ReadUnitValue(payload);
    // Only the ID is looked at. The rows using this differ in their report prefix, and the value
    // itself is fetched later through the row's read function.
    if (v.id > 0) out.emplace_back(v.id, 0);
}

// A zone outside 0 to 4 is no zone of the unit's.
void UnitZone(std::string_view, std::string_view payload, Found& out) {
    const protocol::UnitValue v = protocol::ReadUnitValue(payload);
    if (v.id > 0 && v.value >= 0 && v.value <= kUnitZoneMax) out.emplace_back(v.id, 0);
}

// --- the get lines ---

template <std::string (*Get)()>
std::string Ask(int, int) {
    // Fits a command builder without arguments to the two-number function pointer of a row. The
    // builder is a template argument, so each use is a plain function that the constant table can
    // hold.
    return Get();
}
template <std::string (*Get)(int)>
std::string AskFor(int a, int) {
    // The second number is dropped: the gains of one zone on its different outputs lead to one and
    // the same query.
    return Get(a);
}

// --- reading from the device state, the unit lists, the log and the database ---

template <auto Member>
bool State(const ValueSources& from, int, int, Json& out) {
    // The row picks the member. True means that there is a field to read, not that the room has
    // reported it.
    out = from.host.state.*Member;
    return true;
}
// Addresses leave as text, the form that WriteAddress and WriteNetwork expect when they are
// written back.
template <auto Member>
bool StateAddress(const ValueSources& from, int, int, Json& out) {
    out = protocol::FormatIpv4(from.host.state.*Member);
    return true;
}
// Encoding comes before the text enters the JSON value: the dump would replace stray bytes and so
// lose them.
template <auto Member>
bool StateText(const ValueSources& from, int, int, Json& out) {
    out = EncodeRoomText(from.host.state.*Member);
    return true;
}
// Takes the address from the host object itself, while the mask and gateway come from its device
// state.
bool LinkAddress(const ValueSources& from, int, int, Json& out) {
    out = protocol::FormatIpv4(from.host.ip);
    return true;
}
bool Registered(const ValueSources& from, int, int, Json& out) {
    std::vector<int> ids;
    for (const auto& [text, unit] : from.host.units.RegisteredUnits()) ids.push_back(unit->info.id);
    // Sorted by number so that two lists of the same units are equal as JSON, whatever order the
    // unit list hands them out in.
    std::sort(ids.begin(), ids.end());
    out = ids;
    return true;
}
// Key numbers start at 1 and the arrays at 0. A key that came through SplitKey has a in 1 to 4, so
// a - 1 runs from 0 to 3.
template <auto Member>
bool PortValue(const ValueSources& from, int a, int, Json& out) {
    out = (from.host.state.*Member)[a - 1];
    return true;
}
bool ZoneGain(const ValueSources& from, int a, int b, Json& out) {
    // Zone first, output second, both shifted from the key's numbers: zone 2, output 3 is
    // zoneGain[1][2].
    out = from.host.state.zoneGain[a - 1][b - 1];
    return true;
}
template <auto Member>
bool UnitField(const ValueSources& from, int a, int, Json& out) {
    const CUnitIcon* unit = from.host.units.FindRegistered(a);
    // A unit that is not registered has no value; out is left untouched.
    if (!unit) return false;
    out = unit->info.*Member;
    return true;
}
bool UnitType(const ValueSources& from, int a, int, Json& out) {
    const CUnitIcon* unit = from.host.units.FindRegistered(a);
    if (!unit) return false;
    // The unit list keeps the code minus one, so 4 reads as 5. The cast holds the sum to one byte,
    // which takes a kept 255 back to 0.
    out = static_cast<std::uint8_t>(unit->info.type + 1);  // back to the code
    return true;
}
// Camera settings come from the report log, not from the device state. When the log yields no
// configuration for the camera, the read fails and out stays as it was.
template <auto Member>
bool CameraField(const ValueSources& from, int a, int, Json& out) {
    protocol::CameraConfig c;
    if (!from.log.CameraConfigOf(a, c)) return false;
    out = c.*Member;
    return true;
}
bool CameraBaud(const ValueSources& from, int a, int, Json& out) {
    constexpr int kBaudStep = 100;  // the line carries the rate in hundreds
    protocol::CameraConfig c;
    if (!from.log.CameraConfigOf(a, c)) return false;
    // 96 in the line becomes 9600; WriteCameraConfig divides by the same step on the way back.
    out = c.baudDiv100 * kBaudStep;
    return true;
}
bool BoundUnit(const ValueSources& from, int a, int b, Json& out) {
    int unitId = 0;
    // a is the camera and b the preset. When the log has no answer for the pair, out stays as it
    // was.
    if (!from.log.BindingOf(a, b, unitId)) return false;
    out = unitId;
    return true;
}
// Returns a pointer into the caller's own list of placed units, null when the ID is not there. It
// must not be kept beyond that list or across a change to it.
const StoredUnit* PlacedUnit(const ValueSources& from, int id) {
    const auto it = std::find_if(from.placed.begin(), from.placed.end(),
                                 [&](const StoredUnit& u) { return u.id == id; });
    return it == from.placed.end() ? nullptr : &*it;
}
bool PlacedName(const ValueSources& from, int a, int, Json& out) {
    const StoredUnit* unit = PlacedUnit(from, a);
    // The stored name is converted from GBK because a JSON string has to be UTF-8.
    if (unit) out = gbk::ToUtf8(unit->name);
    return unit != nullptr;
}
// Copies the field as stored. The type therefore stays the code minus one, unlike in UnitType,
// which adds the one back: a delegate is 4 here and 5 there.
template <auto Member>
bool PlacedField(const ValueSources& from, int a, int, Json& out) {
    const StoredUnit* unit = PlacedUnit(from, a);
    if (unit) out = unit->*Member;
    return unit != nullptr;
}

// --- the set lines ---

// Values were checked against the catalogue; this still refuses what an int cannot hold.
bool Int(const Json& v, int& out) {
    // Refuses a floating-point number even when it is whole, and a boolean as well.
    if (!v.is_number_integer()) return false;
    const auto wide = v.get<std::int64_t>();
    // Tested apart from wide, because a large unsigned number turns negative there:
    // 18446744073709551615 becomes -1 and would pass the next line.
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > INT32_MAX) return false;
    if (wide < INT32_MIN || wide > INT32_MAX) return false;
    out = static_cast<int>(wide);
    return true;
}

bool Text(const Json& v, std::string& out) {
    if (!v.is_string()) return false;
    out = v.get<std::string>();
    return true;
}

cmd::OnOff Switch(bool on) {
    return on ? cmd::OnOff::On : cmd::OnOff::Off;
}

// Stores the reason and returns false, so a writer can give up in one return statement.
bool Refuse(std::string& whyNot, std::string why) {
    whyNot = std::move(why);
    return false;
}

// Fetches the value of another key through the target function of the input; false covers both a
// value that is unknown and one that does not fit an int. Writers use it where one line carries
// several values.
bool TargetInt(const SetInput& in, const std::string& key, int& out) {
    Json v;
    return in.target(key, v) && Int(v, out);
}
bool TargetText(const SetInput& in, std::string_view key, std::string& out) {
    Json v;
    return in.target(std::string(key), v) && Text(v, out);
}

// Serves the room's single-number rows, with Build as the command that makes the line. Whatever
// lines held before is replaced.
template <std::string (*Build)(int)>
bool WriteNumber(const SetInput& in, int, int, std::vector<std::string>& lines,
                 std::string& whyNot) {
    int n = 0;
    if (!Int(in.file, n)) return Refuse(whyNot, "not a number");
    lines = {Build(n)};
    return true;
}
// A value of one input, output or unit: the line names it first.
template <std::string (*Build)(int, int)>
bool WriteNumberOf(const SetInput& in, int a, int, std::vector<std::string>& lines,
                   std::string& whyNot) {
    // a is the port or unit number taken from the key: unit 10001 with the value 5 gives the line
    // Build(10001, 5).
    int n = 0;
    if (!Int(in.file, n)) return Refuse(whyNot, "not a number");
    lines = {Build(a, n)};
    return true;
}
template <std::string (*Build)(std::string_view)>
bool WriteAddress(const SetInput& in, int, int, std::vector<std::string>& lines,
                  std::string& whyNot) {
    std::string text;
    if (!Text(in.file, text)) return Refuse(whyNot, "not an address");
    // The text goes into the line as it stands, so the catalogue's check of its form has to come
    // before this.
    lines = {Build(text)};
    return true;
}

bool WriteDevMode(const SetInput& in, int, int, std::vector<std::string>& lines,
                  std::string& whyNot) {
    // The mode command and the ID query are joined in one string and so count as one line: mode 1
    // is followed by the host ID query, any other mode by the unit ID query.
    constexpr int kManagementMode = 1;  // device mode whose ID is the host ID
    int n = 0;
    if (!Int(in.file, n)) return Refuse(whyNot, "not a number");
    // The mode decides which ID the room has: ask for that one.
    lines = {cmd::SetDevMode(n) + (n == kManagementMode ? cmd::GetDevId() : cmd::GetUnitId())};
    return true;
}

bool WriteZoneMode(const SetInput& in, int, int, std::vector<std::string>& lines,
                   std::string& whyNot) {
    // A number such as 1 is not taken for true.
    if (!in.file.is_boolean()) return Refuse(whyNot, "not true or false");
    lines = {cmd::SetZoneMode(Switch(in.file.get<bool>()))};
    return true;
}

bool WriteNetwork(const SetInput& in, int, int, std::vector<std::string>& lines,
                  std::string& whyNot) {
    // Neither the key's numbers nor in.file are used. The mask, gateway and MAC rows share this
    // writer, and whichever of them leads here, the one line carries the target values of all
    // three.
    std::string mask, gate, mac;
    if (!TargetText(in, keys::kMask, mask) || !TargetText(in, keys::kGate, gate) ||
        !TargetText(in, keys::kMac, mac)) {
        return Refuse(whyNot, "mask, gateway and MAC are written together and one is unknown");
    }
    lines = {cmd::SetNetwork(mask, gate, mac)};
    return true;
}

// Units can be added, never removed: the lines add the file's units the room lacks.
bool WriteRegistration(const SetInput& in, int, int, std::vector<std::string>& lines,
                       std::string& whyNot) {
    if (!in.file.is_array()) return Refuse(whyNot, "not a list of unit IDs");
    std::vector<int> have;
    // Without a list from the room, have stays empty and every unit of the file is added.
    if (in.room != nullptr && in.room->is_array()) {
        for (const Json& id : *in.room) {
            if (id.is_number_integer()) have.push_back(id.get<int>());
        }
    }
    std::vector<int> adds;
    for (const Json& id : in.file) {
        if (!id.is_number_integer()) return Refuse(whyNot, "not a list of unit IDs");
        // With 10001 in the room and 10001 and 10002 in the file, only 10002 is added.
        if (std::find(have.begin(), have.end(), id.get<int>()) == have.end()) {
            adds.push_back(id.get<int>());
        }
    }
    // When the file names no unit that the room lacks, there is no line to build, so the caller
    // gets a reason and not an empty success.
    if (adds.empty()) {
        return Refuse(whyNot,
                      "the room has units the file does not; units cannot be unregistered "
                      "from here");
    }
    // One line per unit, appended to what lines already holds.
    for (int id : adds) lines.push_back(cmd::MicAdd(id));
    return true;
}

// The switch is sent with the input's volume, as the audio page does.
bool WriteInputSwitch(const SetInput& in, int a, int, std::vector<std::string>& lines,
                      std::string& whyNot) {
    int volume = 0;
    if (!in.file.is_boolean()) return Refuse(whyNot, "not true or false");
    // The line has a place for the volume, so an unknown one is a refusal: any number made up here
    // would be sent to the room as the input's level.
    if (!TargetInt(in, keys::InputVolume(a), volume)) {
        return Refuse(whyNot, "the input's volume is unknown");
    }
    lines = {cmd::SetInputSwitch(a, Switch(in.file.get<bool>()), volume)};
    return true;
}

// The wire carries attenuation steps: the highest gain minus the gain kept.
bool WriteZoneGains(const SetInput& in, int a, int, std::vector<std::string>& lines,
                    std::string& whyNot) {
    // The gains of all outputs are gathered before the line is built, so one unknown gain stops
    // the whole zone. They come from the target values, not from in.file, because the line
    // replaces the zone's gains together.
    int g[protocol::kOutputCount] = {};
    for (int o = 1; o <= protocol::kOutputCount; ++o) {
        if (!TargetInt(in, keys::ZoneGain(a, o), g[o - 1])) {
            return Refuse(whyNot, "the zone's four gains are written together and one is unknown");
        }
        // Checked here as well as in the catalogue: the step is computed from it.
        if (g[o - 1] < 0 || g[o - 1] > kZoneGainMax) {
            return Refuse(whyNot, "a zone gain runs from 0 to 7");
        }
    }
    // Gains 7, 5, 0 and 3 go out as the steps 0, 2, 7 and 4.
    lines = {cmd::SetZoneGains(a, kZoneGainMax - g[0], kZoneGainMax - g[1], kZoneGainMax - g[2],
                               kZoneGainMax - g[3])};
    return true;
}

bool WriteUnitType(const SetInput& in, int a, int, std::vector<std::string>& lines,
                   std::string& whyNot) {
    constexpr int kDelegateType = 5;
    constexpr int kChairType = 7;
    int n = 0;
    if (!Int(in.file, n)) return Refuse(whyNot, "not a number");
    // The catalogue's rule accepts 1 to 8, but writing is narrower, so a value that passes that
    // check can still be refused here.
    if (n != kDelegateType && n != kChairType) {
        return Refuse(whyNot, "only the types 5 (delegate) and 7 (chair) can be set");
    }
    lines = {cmd::SetMicType(a, n)};
    return true;
}

bool WriteCameraConfig(const SetInput& in, int a, int, std::vector<std::string>& lines,
                       std::string& whyNot) {
    // The order is fixed: v is filled by these positions, and the call at the end reads it by
    // index, address first and protocol last.
    constexpr std::string_view kFields[] = {"address", "baud",     "dataBits",
                                            "parity",  "stopBits", "protocol"};
    constexpr int kBaudStep = 100;
    int v[std::size(kFields)] = {};
    for (std::size_t f = 0; f < std::size(kFields); ++f) {
        if (!TargetInt(in, keys::Camera(a, kFields[f]), v[f])) {
            return Refuse(whyNot,
                          "a camera's serial settings are written together and one is unknown");
        }
    }
    // 9600 / 100 gives 96, the rate in hundreds. The data bits go in as text, the other settings
    // as numbers.
    lines = {
        cmd::SetCameraConfig(a, v[0], v[1] / kBaudStep, std::to_string(v[2]), v[3], v[4], v[5])};
    return true;
}

bool WriteBinding(const SetInput& in, int a, int b, std::vector<std::string>& lines,
                  std::string& whyNot) {
    int n = 0;
    if (!Int(in.file, n)) return Refuse(whyNot, "not a number");
    // Camera and preset come from the key, the unit from the file's value.
    lines = {cmd::BindUnit(a, b, n)};
    return true;
}

// --- the catalogue ---

constexpr ValueRule Number(std::int64_t min, std::int64_t max) {
    return {ValueKind::Number, min, max};
}
// For kinds that are given without a range; the two bounds are just 0.
constexpr ValueRule Is(ValueKind kind) {
    return {kind, 0, 0};
}

constexpr ValueGroup kSettings = ValueGroup::Settings;
constexpr ValueGroup kNetwork = ValueGroup::Network;
constexpr ValueGroup kIds = ValueGroup::Ids;
constexpr ValueGroup kReadOnly = ValueGroup::ReadOnly;
constexpr ValueGroup kDatabase = ValueGroup::Database;

// One row per key or family of keys. The rows are listed, and their keys
// asked for, in this order: a run of rows with the same first number is
// listed number by number (input 1's three values and four zone gains,
// then input 2's, ...). A camera's rows follow the order of its config line.
// clang-format off
constexpr ValueRow kRows[] = {
    {.key = keys::kVersion, .kind = Kind::Room, .group = kReadOnly, .rule = Is(ValueKind::RoomText),
     .report = report::kVersion, .carried = Whole, .query = Ask<cmd::GetVersion>,
     .read = StateText<&DeviceState::version>},
    {.key = keys::kIp, .kind = Kind::Room, .group = kNetwork, .rule = Is(ValueKind::Address),
     .report = report::kIp, .carried = Whole, .query = Ask<cmd::GetIp>, .read = LinkAddress,
     .ownStep = true},
    {.key = keys::kMask, .kind = Kind::Room, .group = kNetwork, .rule = Is(ValueKind::Address),
     .report = report::kMask, .carried = Whole, .query = Ask<cmd::GetMask>,
     .read = StateAddress<&DeviceState::mask>, .together = "network", .set = WriteNetwork},
    {.key = keys::kGate, .kind = Kind::Room, .group = kNetwork, .rule = Is(ValueKind::Address),
     .report = report::kGate, .carried = Whole, .query = Ask<cmd::GetGate>,
     .read = StateAddress<&DeviceState::gate>, .together = "network", .set = WriteNetwork},
    {.key = keys::kMac, .kind = Kind::Room, .group = kNetwork, .rule = Is(ValueKind::Mac),
     .report = report::kMac, .carried = Whole, .query = Ask<cmd::GetMac>,
     .read = StateText<&DeviceState::mac>, .together = "network", .set = WriteNetwork},
    {.key = keys::kDefaultIp, .kind = Kind::Room, .group = kReadOnly,
     .rule = Is(ValueKind::RoomText), .report = report::kDefIp, .carried = Whole,
     .query = Ask<cmd::GetDefIp>, .read = StateText<&DeviceState::defaultIp>},
    {.key = keys::kDevMode, .kind = Kind::Room, .group = kSettings, .rule = Number(0, kDigitMax),
     .report = report::kDevMode, .carried = Digit, .query = Ask<cmd::GetDevMode>,
     .read = State<&DeviceState::devMode>, .set = WriteDevMode},
    {.key = keys::kLineOutput, .kind = Kind::Room, .group = kSettings,
     .rule = Number(0, kDigitMax), .report = report::kMainAud, .carried = Digit,
     .query = Ask<cmd::GetMainAud>, .read = State<&DeviceState::mainAud>,
     .set = WriteNumber<cmd::SetMainAud>},
    {.key = keys::kHeadphone, .kind = Kind::Room, .group = kSettings, .rule = Number(0, kDigitMax),
     .report = report::kChanAud, .carried = Digit, .query = Ask<cmd::GetChanAud>,
     .read = State<&DeviceState::chanAud>, .set = WriteNumber<cmd::SetChanAud>},
    {.key = keys::kAudioGroup, .kind = Kind::Room, .group = kSettings,
     .rule = Is(ValueKind::Group), .report = report::kAmip, .carried = Whole,
     .query = Ask<cmd::GetAmip>, .read = StateAddress<&DeviceState::amip>,
     .set = WriteAddress<cmd::SetAmip>},
    {.key = keys::kUnitAudioGroup, .kind = Kind::Room, .group = kSettings,
     .rule = Is(ValueKind::Group), .report = report::kUnitAmip, .carried = Whole,
     .query = Ask<cmd::GetUnitAmip>, .read = StateAddress<&DeviceState::unitAmip>,
     .set = WriteAddress<cmd::SetUnitAmip>},
    {.key = keys::kHostId, .kind = Kind::Room, .group = kIds, .rule = Is(ValueKind::HostId),
     .report = report::kDevId, .carried = Whole, .query = Ask<cmd::GetDevId>,
     .read = State<&DeviceState::devId>, .set = WriteNumber<cmd::SetDevId>},
    {.key = keys::kUnitId, .kind = Kind::Room, .group = kIds, .rule = Is(ValueKind::UnitId),
     .report = report::kUnitId, .carried = Whole, .query = Ask<cmd::GetUnitId>,
     .read = State<&DeviceState::unitId>, .set = WriteNumber<cmd::SetUnitId>},
    {.key = keys::kMicMax, .kind = Kind::Room, .group = kSettings, .rule = Number(0, kDigitMax),
     .report = report::kMicMax, .carried = Digit, .query = Ask<cmd::GetMicMax>,
     .read = State<&DeviceState::micMax>, .set = WriteNumber<cmd::SetMicMax>},
    {.key = keys::kSpeakMode, .kind = Kind::Room, .group = kSettings, .rule = Number(0, kDigitMax),
     .report = report::kMicMode, .carried = Digit, .query = Ask<cmd::GetMicMode>,
     .read = State<&DeviceState::micMode>, .set = WriteNumber<cmd::SetMicMode>},
    {.key = keys::kZoneMode, .kind = Kind::Room, .group = kSettings, .rule = Is(ValueKind::Switch),
     .report = report::kZoneMode, .carried = Whole, .query = Ask<cmd::GetZoneGainsAndMode>,
     .read = State<&DeviceState::zoneMode>, .set = WriteZoneMode},
    // Counted by the log once the list's last part follows its first.
    {.key = keys::kRegistered, .kind = Kind::Room, .group = kSettings,
     .rule = Is(ValueKind::UnitIdList), .report = report::kMicReg, .query = Ask<cmd::GetMicReg>,
     .read = Registered, .set = WriteRegistration},

    {.key = "audio.input#.volume", .kind = Kind::Input, .field = "volume", .a = Numbers::Port,
     .group = kSettings, .rule = Number(0, kVolumeMax), .report = report::kAiVol, .carried = Port,
     .query = AskFor<cmd::GetAiVol>, .read = PortValue<&DeviceState::aiVol>,
     .set = WriteNumberOf<cmd::SetAiVol>},
    {.key = "audio.input#.switch", .kind = Kind::Input, .field = "switch", .a = Numbers::Port,
     .group = kSettings, .rule = Is(ValueKind::Switch), .report = report::kHc595, .carried = Port,
     .query = AskFor<cmd::GetHc595>, .read = PortValue<&DeviceState::inputSwitch>,
     .set = WriteInputSwitch},
    {.key = "audio.output#.volume", .kind = Kind::Output, .field = "volume", .a = Numbers::Port,
     .group = kSettings, .rule = Number(0, kVolumeMax), .report = report::kAoVolume,
     .carried = Port, .query = AskFor<cmd::GetAoVol>, .read = PortValue<&DeviceState::aoVol>,
     .set = WriteNumberOf<cmd::SetAoVol>},
    {.key = "zones.zone#.output#.gain", .kind = Kind::Zone, .field = "gain", .a = Numbers::Port,
     .b = Numbers::Port, .group = kSettings, .rule = Number(0, kZoneGainMax),
     .report = report::kZoneGains, .carried = ZoneLevels, .query = AskFor<cmd::GetZoneGains>,
     .read = ZoneGain, .together = "zones.zone#", .set = WriteZoneGains},

    {.key = "unit.#.type", .kind = Kind::Unit, .field = "type", .a = Numbers::UnitId,
     .group = kSettings, .rule = Number(1, kTypeCodeMax), .report = report::kMicType,
     .carried = UnitValue, .query = AskFor<cmd::UnitQuery>, .read = UnitType,
     .set = WriteUnitType},
    {.key = "unit.#.micGain", .kind = Kind::Unit, .field = "micGain", .a = Numbers::UnitId,
     .group = kSettings, .rule = Number(kLevelMin, kLevelMax), .report = report::kMicGain,
     .carried = UnitValue, .query = AskFor<cmd::UnitQuery>, .read = UnitField<&UnitInfo::micGain>,
     .set = WriteNumberOf<cmd::SetMicGain>},
    {.key = "unit.#.hpVol", .kind = Kind::Unit, .field = "hpVol", .a = Numbers::UnitId,
     .group = kSettings, .rule = Number(kLevelMin, kLevelMax), .report = report::kHpVol,
     .carried = UnitValue, .query = AskFor<cmd::UnitQuery>, .read = UnitField<&UnitInfo::hpVol>,
     .set = WriteNumberOf<cmd::SetHpVol>},
    {.key = "unit.#.btnGain", .kind = Kind::Unit, .field = "btnGain", .a = Numbers::UnitId,
     .group = kSettings, .rule = Number(kLevelMin, kLevelMax), .report = report::kBtnGain,
     .carried = UnitValue, .query = AskFor<cmd::UnitQuery>, .read = UnitField<&UnitInfo::btnGain>,
     .set = WriteNumberOf<cmd::SetBtnGain>},
    {.key = "unit.#.zone", .kind = Kind::Unit, .field = "zone", .a = Numbers::UnitId,
     .group = kSettings, .rule = Number(0, kUnitZoneMax), .report = report::kMicZone,
     .carried = UnitZone, .query = AskFor<cmd::UnitQuery>, .read = UnitField<&UnitInfo::zone>,
     .set = WriteNumberOf<cmd::SetMicZone>},

    {.key = "camera.#.address", .kind = Kind::Camera, .field = "address", .a = Numbers::Camera,
     .group = kSettings, .rule = Number(0, kCameraAddressMax), .report = report::kCameraConfig,
     .carried = CameraConfig, .query = AskFor<cmd::GetCameraConfig>,
     .read = CameraField<&protocol::CameraConfig::address>, .together = "camera.#.config",
     .set = WriteCameraConfig},
    {.key = "camera.#.baud", .kind = Kind::Camera, .field = "baud", .a = Numbers::Camera,
     .group = kSettings, .rule = Is(ValueKind::Choice), .report = report::kCameraConfig,
     .carried = CameraConfig, .query = AskFor<cmd::GetCameraConfig>, .read = CameraBaud,
     .together = "camera.#.config", .set = WriteCameraConfig},
    {.key = "camera.#.dataBits", .kind = Kind::Camera, .field = "dataBits", .a = Numbers::Camera,
     .group = kSettings, .rule = Number(kDataBitsMin, kDataBitsMax),
     .report = report::kCameraConfig, .carried = CameraConfig,
     .query = AskFor<cmd::GetCameraConfig>, .read = CameraField<&protocol::CameraConfig::dataBits>,
     .together = "camera.#.config", .set = WriteCameraConfig},
    {.key = "camera.#.parity", .kind = Kind::Camera, .field = "parity", .a = Numbers::Camera,
     .group = kSettings, .rule = Number(1, kSerialChoiceMax), .report = report::kCameraConfig,
     .carried = CameraConfig, .query = AskFor<cmd::GetCameraConfig>,
     .read = CameraField<&protocol::CameraConfig::parity>, .together = "camera.#.config",
     .set = WriteCameraConfig},
    {.key = "camera.#.stopBits", .kind = Kind::Camera, .field = "stopBits", .a = Numbers::Camera,
     .group = kSettings, .rule = Number(1, kSerialChoiceMax), .report = report::kCameraConfig,
     .carried = CameraConfig, .query = AskFor<cmd::GetCameraConfig>,
     .read = CameraField<&protocol::CameraConfig::stopBits>, .together = "camera.#.config",
     .set = WriteCameraConfig},
    {.key = "camera.#.protocol", .kind = Kind::Camera, .field = "protocol", .a = Numbers::Camera,
     .group = kSettings, .rule = Number(1, kSerialChoiceMax), .report = report::kCameraConfig,
     .carried = CameraConfig, .query = AskFor<cmd::GetCameraConfig>,
     .read = CameraField<&protocol::CameraConfig::protocol>, .together = "camera.#.config",
     .set = WriteCameraConfig},
    {.key = "camera.#.preset.#.unit", .kind = Kind::Binding, .field = "unit",
     .a = Numbers::Camera, .b = Numbers::Preset, .group = kSettings,
     .rule = Is(ValueKind::BindingId), .report = report::kCameraBind, .carried = Binding,
     .query = cmd::GetCameraBinding, .read = BoundUnit, .set = WriteBinding},

    // Placed units live in the tool's database: never asked of the room.
    {.key = "map.#.name", .kind = Kind::Placed, .field = "name", .a = Numbers::PlacedId,
     .group = kDatabase, .rule = Is(ValueKind::Name), .read = PlacedName},
    {.key = "map.#.x", .kind = Kind::Placed, .field = "x", .a = Numbers::PlacedId,
     .group = kDatabase, .rule = Number(0, CUnitIcon::kCanvasWidth),
     .read = PlacedField<&StoredUnit::x>},
    {.key = "map.#.y", .kind = Kind::Placed, .field = "y", .a = Numbers::PlacedId,
     .group = kDatabase, .rule = Number(0, CUnitIcon::kCanvasHeight),
     .read = PlacedField<&StoredUnit::y>},
    {.key = "map.#.type", .kind = Kind::Placed, .field = "type", .a = Numbers::PlacedId,
     .group = kDatabase, .rule = Number(0, kStoredTypeMax), .read = PlacedField<&StoredUnit::type>},
};
// clang-format on

// --- spelling and reading keys ---

constexpr char kNumber = '#';

// Puts the numbers into a row's pattern: the first # takes a, any later one b, each in the
// spelling of its own domain. "camera.#.preset.#.unit" with 2 and 5 becomes
// "camera.2.preset.05.unit". The numbers are not tested against their range.
std::string Spell(std::string_view pattern, Numbers aFrom, int a, Numbers bFrom, int b) {
    std::string out;
    bool first = true;
    for (char c : pattern) {
        if (c != kNumber) {
            out += c;
            continue;
        }
        const int n = first ? a : b;
        const Domain d = DomainOf(first ? aFrom : bFrom);
        std::string digits = std::to_string(n);
        // Zeros are added only up to the fixed width; a longer number is left whole, and a domain
        // with digits 0 gets none.
        if (digits.size() < static_cast<std::size_t>(d.digits)) {
            digits.insert(0, static_cast<std::size_t>(d.digits) - digits.size(), '0');
        }
        out += digits;
        first = false;
    }
    return out;
}

// Reads a number at the front of text in the one spelling the domain allows:
// digits only, no leading zero (or exactly the fixed number of digits).
bool ReadNumber(std::string_view& text, const Domain& d, int& n) {
    std::size_t length = 0;
    while (length < text.size() && text[length] >= '0' && text[length] <= '9') ++length;
    if (length == 0) return false;
    // Fixed width: for a preset "05" passes, "5" and "005" do not.
    if (d.digits > 0 && length != static_cast<std::size_t>(d.digits)) return false;
    // Shortest spelling: "1" passes, "01" does not. A lone "0" gets past this line and is left to
    // the range test.
    if (d.digits == 0 && length > 1 && text[0] == '0') return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + length, n);
    // Too many digits for an int come back as an error, not as a wrapped number. When the range
    // test fails, n has already been overwritten.
    if (ec != std::errc() || n < d.min || n > d.max) return false;
    // The text moves on only after success, so matching continues right behind the number.
    text.remove_prefix(length);
    return true;
}

// Walks pattern and key side by side: a # in the pattern takes a whole number from the key, any
// other character must be equal. a and b are written only where the pattern has a #, so the caller
// sets them beforehand.
bool Match(const ValueRow& row, std::string_view key, int& a, int& b) {
    std::string_view pattern = row.key;
    bool first = true;
    while (!pattern.empty()) {
        if (pattern.front() == kNumber) {
            // The digits are taken as one number: "audio.input12.volume" gives 12, which the port
            // range refuses, and not 1 followed by a stray 2.
            if (!ReadNumber(key, DomainOf(first ? row.a : row.b), first ? a : b)) return false;
            first = false;
        } else if (key.empty() || key.front() != pattern.front()) {
            return false;
        } else {
            key.remove_prefix(1);
        }
        pattern.remove_prefix(1);
    }
    // Text left over means a longer key than the pattern describes, which is no match.
    return key.empty();
}

// Meant for the numbered families, where kind and field together name one row. The room's single
// values share one kind and have no field, so they cannot be told apart here.
const ValueRow* RowOf(Kind kind, std::string_view field) {
    for (const ValueRow& row : kRows) {
        if (row.kind == kind && row.field == field) return &row;
    }
    return nullptr;
}

std::string SpellField(Kind kind, std::string_view field, int a, int b = 0) {
    const ValueRow* row = RowOf(kind, field);
    // A field the table lacks gives an empty string, which no row matches.
    return row ? SpellKey(*row, a, b) : std::string();
}

// The numbers a row's keys take in a room: its ports, cameras or presets,
// the registered units' IDs, the placed units' IDs.
std::vector<int> NumbersOf(Numbers from, const std::vector<int>& ids) {
    // A single 0 and not an empty list: the loops in KeysOf must run once for a row without
    // numbers.
    if (from == Numbers::None) return {0};
    // With an empty list of IDs these rows yield no keys at all.
    if (from == Numbers::UnitId || from == Numbers::PlacedId) return ids;
    std::vector<int> all;
    const Domain d = DomainOf(from);
    for (int n = d.min; n <= d.max; ++n) all.push_back(n);
    return all;
}

// The keys of the rows that pass the filter, in the catalogue's order.
template <typename Filter>
std::vector<std::string> KeysOf(Filter take, const std::vector<int>& ids) {
    std::vector<std::string> all;
    const std::size_t count = std::size(kRows);
    for (std::size_t run = 0; run < count;) {
        // A run is a stretch of neighbouring rows with the same kind of first number. Input,
        // output and zone rows form one run because each starts with a port; a row of another kind
        // put between them would split it and change the order of the keys.
        std::size_t end = run;
        while (end < count && kRows[end].a == kRows[run].a) ++end;
        for (int a : NumbersOf(kRows[run].a, ids)) {
            for (std::size_t r = run; r < end; ++r) {
                // The filter decides row by row, so a run may drop out completely. ids therefore
                // has to suit the rows the caller lets through: registered units for the unit
                // rows, placed ones for the map rows.
                if (!take(kRows[r])) continue;
                // No row has a unit's ID as its second number, so the list of IDs is empty here.
                // For zone 1 this loop adds the gains of outputs 1 to 4.
                for (int b : NumbersOf(kRows[r].b, {})) all.push_back(SpellKey(kRows[r], a, b));
            }
        }
        run = end;
    }
    return all;
}

}  // namespace

// The span refers to the constant table, so it and pointers to its rows stay valid for as long as
// the program runs.
std::span<const ValueRow> CatalogueRows() {
    return kRows;
}

// The reverse of SplitKey for numbers in range. Others are spelled all the same: the input volume
// row with 9 gives "audio.input9.volume", which SplitKey refuses.
std::string SpellKey(const ValueRow& row, int a, int b) {
    return Spell(row.key, row.a, a, row.b, b);
}

namespace keys {
// The helpers in this namespace spell through the table, so a pattern is changed in one place. The
// kind and field named here have to match those of the row, or the result is empty.
std::string InputVolume(int input) {
    return SpellField(Kind::Input, "volume", input);
}
std::string InputSwitch(int input) {
    return SpellField(Kind::Input, "switch", input);
}
std::string OutputVolume(int output) {
    return SpellField(Kind::Output, "volume", output);
}
// ZoneGain(2, 3) gives "zones.zone2.output3.gain".
std::string ZoneGain(int zone, int output) {
    return SpellField(Kind::Zone, "gain", zone, output);
}
std::string Unit(int id, std::string_view field) {
    return SpellField(Kind::Unit, field, id);
}
std::string Camera(int camera, std::string_view field) {
    return SpellField(Kind::Camera, field, camera);
}
// The preset is padded to two digits: camera 1 and preset 7 give "camera.1.preset.07.unit".
std::string Binding(int camera, int preset) {
    return SpellField(Kind::Binding, "unit", camera, preset);
}
// Placed(7, "x") gives "map.7.x". It names a value in the database, apart from the "unit" keys
// with the same number, which are read from the room's registered units.
std::string Placed(int id, std::string_view field) {
    return SpellField(Kind::Placed, field, id);
}
}  // namespace keys

bool SplitKey(std::string_view key, KeyParts& out) {
    // Only the catalogue's own spelling is read: another ("audio.input01.volume")
    // would be a second value for the key, compared and written apart from the first.
    for (const ValueRow& row : kRows) {
        // Fresh for each row, since a failed match can leave a number behind.
        int a = 0, b = 0;
        if (!Match(row, key, a, b)) continue;
        // The row pointer leads into the constant table. The room's single values have no field,
        // so their whole key serves as the name.
        out = {&row, row.kind, a, b, std::string(row.field.empty() ? row.key : row.field)};
        return true;
    }
    // Clears the parts that an earlier call may have left, so they cannot be taken for this key's.
    out = {};
    return false;
}

ValueGroup GroupOf(std::string_view key) {
    KeyParts parts;
    // Goes by spelling and range alone: a key whose ID RuleOf would refuse still has a group.
    return SplitKey(key, parts) ? parts.row->group : ValueGroup::Invalid;
}

bool RuleOf(std::string_view key, ValueRule& out) {
    KeyParts p;
    if (!SplitKey(key, p)) return false;
    const Domain d = DomainOf(p.row->a);
    // Only the first number has such a test; the second numbers in the table are ports and
    // presets, for which the range is enough.
    if (d.checked != nullptr && !d.checked(p.a)) return false;
    out = p.row->rule;
    return true;
}

std::vector<std::string> DeviceKeys(const std::vector<int>& registeredIds) {
    // The IDs are meant for the unit rows. The placed rows would take them as well, which the
    // filter prevents.
    return KeysOf([](const ValueRow& row) { return row.group != ValueGroup::Database; },
                  registeredIds);
}

std::vector<std::string> PlacedKeys(int unitId) {
    // Gives the four keys of one placed unit in table order: for 7, "map.7.name", then x, y and
    // type. The ID is not checked against its range here.
    return KeysOf([](const ValueRow& row) { return row.group == ValueGroup::Database; }, {unitId});
}

std::string QueryFor(std::string_view key) {
    KeyParts p;
    // Empty for an unknown key and for the placed rows, which have no query.
    if (!SplitKey(key, p) || p.row->query == nullptr) return {};
    // Keys that are answered together give the same text: the five fields of a unit share one
    // query, and so do the six settings of a camera. A caller going key by key can drop the
    // repeats.
    return p.row->query(p.a, p.b);
}

std::vector<std::string> ReportedKeys(std::string_view line) {
    std::vector<std::string> out;
    Found found;
    for (const ValueRow& row : kRows) {
        // The test of carried comes first: the placed rows set no report prefix, and an empty one
        // would match any line. The registered units have a prefix but no function, so they are
        // not found here. A line shorter than a prefix yields a shorter piece and so no match.
        if (row.carried == nullptr || line.substr(0, row.report.size()) != row.report) continue;
        found.clear();
        row.carried(line, line.substr(row.report.size()), found);
        // One line can serve several rows: a camera's configuration line gives the keys of all six
        // settings, because each of those rows has the same prefix.
        for (const auto& [a, b] : found) out.push_back(SpellKey(row, a, b));
    }
    return out;
}

bool ReadValue(const KeyParts& key, const ValueSources& from, Json& out) {
    // Evaluated left to right, so parts without a row, or a row without a read function, give
    // false before anything is called.
    return key.row != nullptr && key.row->read != nullptr && key.row->read(from, key.a, key.b, out);
}

std::string WriteNameOf(const KeyParts& key) {
    if (key.row == nullptr) return {};
    // A value written by a line of its own is named by its key.
    if (key.row->together.empty()) return SpellKey(*key.row, key.a, key.b);
    // Keys that one line writes get the same name, which shows that they need writing once: the
    // gains of zone 2 on outputs 1 and 3 both give "zones.zone2", and the settings of camera 2
    // give "camera.2.config". These names hold at most one number, hence None and 0 for the
    // second.
    return Spell(key.row->together, key.row->a, key.a, Numbers::None, 0);
}

}  // namespace varna::ctl
