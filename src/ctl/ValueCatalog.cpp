/*
 * Holds the rules for value keys: it builds and parses the dotted names, groups them, lists those
 * to ask a device for, picks the query that fetches a key, and checks a value against its key.
 * SplitKey is the centre: it turns a key into kind, numbers and field, and accepts just the
 * spelling the key builders write. RuleOf maps those parts to a value kind and range, and
 * CheckValue applies them to JSON, passing text to CheckText. Nothing is kept between calls. A new
 * kind of key needs a branch in the splitter, Spelling, QueryFor and RuleOf alike.
 */
#include "ValueCatalog.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <set>

#include "RoomText.h"
#include "platform/Gbk.h"
#include "protocol/Commands.h"
#include "state/CUnitIcon.h"

namespace varna::ctl {

namespace cmd = protocol::cmd;

namespace {

// The splitter and DeviceKeys share these counts, so a port, camera or preset that gets listed is
// also accepted. Zones use the port count too.
constexpr int kPortCount = 4;
constexpr int kCameraCount = 4;
constexpr int kPresetCount = 64;

// Ranges of what the set lines carry.
constexpr int kVolumeMax = 99;   // audio inputs and outputs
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
// CheckValue's message spells this list out by hand; change both together.
constexpr std::int64_t kBaudRates[] = {2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200};
constexpr std::size_t kMaxRoomTextBytes = 1300;  // what one datagram can carry
// An ID is a block times 1000 plus a serial: 12254 is block 12, serial 254.
constexpr int kIdBlock = 1000;
constexpr int kIdSerialMin = 1;
constexpr int kIdSerialMax = 254;

// The whole text must be the number: from_chars stops at the first foreign character, so the end
// test refuses "3x". A number too big for int fails through ec. "-1" and "01" both pass, which is
// why callers test the range and SplitKey the spelling.
bool Number(std::string_view text, int& value) {
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// Empty pieces are kept, so there is one piece more than there are dots: "audio..volume" gives
// "audio", "" and "volume". The size tests in the splitter count on this. The pieces point into
// the key's own characters and must not outlive them.
std::vector<std::string_view> Split(std::string_view key) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = key.find('.', start);
        parts.push_back(key.substr(start, dot == std::string_view::npos ? dot : dot - start));
        if (dot == std::string_view::npos) return parts;
        start = dot + 1;
    }
}

// "input3" -> 3 with prefix "input".
bool Numbered(std::string_view part, std::string_view prefix, int& n) {
    // A part shorter than the prefix compares unequal, as substr stops at the end. "input" alone
    // matches the prefix but fails in Number, which refuses empty text.
    return part.substr(0, prefix.size()) == prefix && Number(part.substr(prefix.size()), n);
}

// The same names stand in DeviceKeys and QueryFor. A fixed key added there but not here would be
// listed and queried, yet SplitKey would refuse it and it would have no rule.
bool IsFixedKey(std::string_view key) {
    for (std::string_view k :
         {keys::kVersion, keys::kIp, keys::kMask, keys::kGate, keys::kMac, keys::kDefaultIp,
          keys::kDevMode, keys::kLineOutput, keys::kHeadphone, keys::kAudioGroup,
          keys::kUnitAudioGroup, keys::kHostId, keys::kUnitId, keys::kMicMax, keys::kSpeakMode,
          keys::kZoneMode, keys::kRegistered}) {
        if (key == k) return true;
    }
    return false;
}

}  // namespace

namespace keys {
// These builders define the one accepted spelling of a numbered key: SplitKey rebuilds the key
// through them and compares. A change to a text here also changes which keys are accepted.
std::string InputVolume(int input) {
    return "audio.input" + std::to_string(input) + ".volume";
}
std::string InputSwitch(int input) {
    return "audio.input" + std::to_string(input) + ".switch";
}
std::string OutputVolume(int output) {
    return "audio.output" + std::to_string(output) + ".volume";
}
std::string ZoneGain(int zone, int output) {
    return "zones.zone" + std::to_string(zone) + ".output" + std::to_string(output) + ".gain";
}
std::string Unit(int id, std::string_view field) {
    return "unit." + std::to_string(id) + "." + std::string(field);
}
std::string Camera(int camera, std::string_view field) {
    return "camera." + std::to_string(camera) + "." + std::string(field);
}
std::string Binding(int camera, int preset) {
    char text[32];
    // Two digits keep presets in number order when keys are sorted as text: 02 comes before 10.
    // Within the catalogue's ranges the longest text, "camera.4.preset.63.unit", has 23 characters
    // and fits the buffer.
    std::snprintf(text, sizeof text, "camera.%d.preset.%02d.unit", camera, preset);
    return text;
}
std::string Placed(int id, std::string_view field) {
    return "map." + std::to_string(id) + "." + std::string(field);
}
}  // namespace keys

namespace {

// Takes the key apart; the numbers are read leniently ("01" is 1), so the
// caller compares with the one spelling the catalogue writes.
bool SplitAnySpelling(std::string_view key, KeyParts& out) {
    using Kind = KeyParts::Kind;
    out = {};
    if (IsFixedKey(key)) {
        out.kind = Kind::Room;
        out.field = std::string(key);
        return true;
    }
    const std::vector<std::string_view> p = Split(key);
    int a = 0, b = 0;
    // "audio.input3.volume" becomes kind Input with a = 3, b = 0 and field "volume".
    // "audio.input5.volume" is past the port count, matches no later branch and ends in false.
    if (p.size() == 3 && p[0] == "audio" && Numbered(p[1], "input", a) && a >= 1 &&
        a <= kPortCount && (p[2] == "volume" || p[2] == "switch")) {
        out = {Kind::Input, a, 0, std::string(p[2])};
        return true;
    }
    if (p.size() == 3 && p[0] == "audio" && Numbered(p[1], "output", a) && a >= 1 &&
        a <= kPortCount && p[2] == "volume") {
        out = {Kind::Output, a, 0, std::string(p[2])};
        return true;
    }
    // Two numbers are kept here: "zones.zone2.output4.gain" gives a = 2 for the zone and b = 4 for
    // the output.
    if (p.size() == 4 && p[0] == "zones" && Numbered(p[1], "zone", a) && a >= 1 &&
        a <= kPortCount && Numbered(p[2], "output", b) && b >= 1 && b <= kPortCount &&
        p[3] == "gain") {
        out = {Kind::Zone, a, b, "gain"};
        return true;
    }
    // Any positive number splits, even one that is no unit ID. The tighter limits are in RuleOf,
    // because the two prefixes differ there: a placed unit may have a number that a registered one
    // may not.
    if (p.size() == 3 && (p[0] == "unit" || p[0] == "map") && Number(p[1], a) && a > 0) {
        if (p[0] == "unit") {
            for (std::string_view f : kUnitFields) {
                if (p[2] == f) {
                    out = {Kind::Unit, a, 0, std::string(f)};
                    return true;
                }
            }
            return false;
        }
        for (std::string_view f : kPlacedFields) {
            if (p[2] == f) {
                out = {Kind::Placed, a, 0, std::string(f)};
                return true;
            }
        }
        return false;
    }
    if (p.size() == 3 && p[0] == "camera" && Number(p[1], a) && a >= 1 && a <= kCameraCount) {
        for (std::string_view f : kCameraFields) {
            if (p[2] == f) {
                out = {Kind::Camera, a, 0, std::string(f)};
                return true;
            }
        }
        return false;
    }
    // Presets count from 0 and cameras from 1, so 00 to 63 are taken. The size test refuses "5"
    // and "005"; "-1" has two characters but falls to the lower bound.
    if (p.size() == 5 && p[0] == "camera" && Number(p[1], a) && a >= 1 && a <= kCameraCount &&
        p[2] == "preset" && p[3].size() == 2 && Number(p[3], b) && b >= 0 && b < kPresetCount &&
        p[4] == "unit") {
        out = {Kind::Binding, a, b, "unit"};
        return true;
    }
    return false;
}

// The reverse of the splitter: it writes the key for a set of parts the way the builders do. Input
// has two builders, so the field chooses between them. A kind without a case gives empty text, so
// SplitKey would refuse its keys.
std::string Spelling(const KeyParts& p) {
    using Kind = KeyParts::Kind;
    switch (p.kind) {
        case Kind::Room:
            return p.field;
        case Kind::Input:
            return p.field == "volume" ? keys::InputVolume(p.a) : keys::InputSwitch(p.a);
        case Kind::Output:
            return keys::OutputVolume(p.a);
        case Kind::Zone:
            return keys::ZoneGain(p.a, p.b);
        case Kind::Unit:
            return keys::Unit(p.a, p.field);
        case Kind::Camera:
            return keys::Camera(p.a, p.field);
        case Kind::Binding:
            return keys::Binding(p.a, p.b);
        case Kind::Placed:
            return keys::Placed(p.a, p.field);
        default:
            return {};
    }
}

}  // namespace

bool SplitKey(std::string_view key, KeyParts& out) {
    // Another spelling of a known key ("audio.input01.volume") would be a
    // second value for it, compared and written apart from the first.
    if (SplitAnySpelling(key, out) && Spelling(out) == key) return true;
    // Another spelling has already filled the parts by now, so they are cleared:
    // "audio.input01.volume" splits to input 1, is rebuilt as "audio.input1.volume" and does not
    // match.
    out = {};
    return false;
}

// Network, ID and read-only keys are compared by name first, because they split to the same kind,
// Room, as ordinary settings do. A room key not named here counts as a setting. The group says
// nothing about ranges: a unit key with an impossible ID is still grouped as a setting and is
// refused later, in RuleOf.
ValueGroup GroupOf(std::string_view key) {
    if (key == keys::kIp || key == keys::kMask || key == keys::kGate || key == keys::kMac) {
        return ValueGroup::Network;
    }
    if (key == keys::kHostId || key == keys::kUnitId) return ValueGroup::Ids;
    if (key == keys::kVersion || key == keys::kDefaultIp) return ValueGroup::ReadOnly;
    KeyParts parts;
    if (!SplitKey(key, parts)) return ValueGroup::Invalid;
    if (parts.kind == KeyParts::Kind::Placed) return ValueGroup::Database;
    return ValueGroup::Settings;
}

// Lists what can be asked of a device: 17 fixed keys, 28 for ports and zones, the unit fields for
// the given IDs, then the camera fields and 256 bindings. Map keys are left out, since they belong
// to the database and have no query. The IDs are taken as given, so a repeated ID repeats its
// keys.
std::vector<std::string> DeviceKeys(const std::vector<int>& registeredIds) {
    std::vector<std::string> all = {
        std::string(keys::kVersion),
        std::string(keys::kIp),
        std::string(keys::kMask),
        std::string(keys::kGate),
        std::string(keys::kMac),
        std::string(keys::kDefaultIp),
        std::string(keys::kDevMode),
        std::string(keys::kLineOutput),
        std::string(keys::kHeadphone),
        std::string(keys::kAudioGroup),
        std::string(keys::kUnitAudioGroup),
        std::string(keys::kHostId),
        std::string(keys::kUnitId),
        std::string(keys::kMicMax),
        std::string(keys::kSpeakMode),
        std::string(keys::kZoneMode),
        std::string(keys::kRegistered),
    };
    // One counter serves as input, output and zone number, which works because the three share one
    // count.
    for (int n = 1; n <= kPortCount; ++n) {
        all.push_back(keys::InputVolume(n));
        all.push_back(keys::InputSwitch(n));
        all.push_back(keys::OutputVolume(n));
        for (int o = 1; o <= kPortCount; ++o) all.push_back(keys::ZoneGain(n, o));
    }
    for (int id : registeredIds) {
        for (std::string_view f : kUnitFields) all.push_back(keys::Unit(id, f));
    }
    for (int c = 1; c <= kCameraCount; ++c) {
        for (std::string_view f : kCameraFields) all.push_back(keys::Camera(c, f));
        for (int p = 0; p < kPresetCount; ++p) all.push_back(keys::Binding(c, p));
    }
    return all;
}

// Several keys can share one query: the four gains of a zone give the same text, and so do the
// fields of a unit or of a camera. Empty text means there is nothing to ask, either because the
// key is unknown or because its value lives in the database.
std::string QueryFor(std::string_view key) {
    using Kind = KeyParts::Kind;
    if (key == keys::kVersion) return cmd::GetVersion();
    if (key == keys::kIp) return cmd::GetIp();
    if (key == keys::kMask) return cmd::GetMask();
    if (key == keys::kGate) return cmd::GetGate();
    if (key == keys::kMac) return cmd::GetMac();
    if (key == keys::kDefaultIp) return cmd::GetDefIp();
    if (key == keys::kDevMode) return cmd::GetDevMode();
    if (key == keys::kLineOutput) return cmd::GetMainAud();
    if (key == keys::kHeadphone) return cmd::GetChanAud();
    if (key == keys::kAudioGroup) return cmd::GetAmip();
    if (key == keys::kUnitAudioGroup) return cmd::GetUnitAmip();
    if (key == keys::kHostId) return cmd::GetDevId();
    if (key == keys::kUnitId) return cmd::GetUnitId();
    if (key == keys::kMicMax) return cmd::GetMicMax();
    if (key == keys::kSpeakMode) return cmd::GetMicMode();
    if (key == keys::kZoneMode) return cmd::GetZoneGainsAndMode();
    if (key == keys::kRegistered) return cmd::GetMicReg();
    KeyParts p;
    if (!SplitKey(key, p)) return {};
    switch (p.kind) {
        case Kind::Input:
            return p.field == "volume" ? cmd::GetAiVol(p.a) : cmd::GetHc595(p.a);
        case Kind::Output:
            return cmd::GetAoVol(p.a);
        case Kind::Zone:
            // The output number is not used: the query names the zone alone.
            return cmd::GetZoneGains(p.a);
        case Kind::Unit:
            return cmd::UnitQuery(p.a);
        case Kind::Camera:
            return cmd::GetCameraConfig(p.a);
        case Kind::Binding:
            return cmd::GetCameraBinding(p.a, p.b);
        default:
            return {};
    }
}

}  // namespace varna::ctl

namespace varna::ctl {

namespace {

using Json = nlohmann::json;

// Takes whole numbers that fit a signed 64-bit integer. The JSON library stores parsed
// non-negative numbers as unsigned, so those are handled first; one above INT64_MAX would turn
// negative in the cast and is refused. 5.0 is a float and fails, as do booleans and text.
bool Integer(const Json& value, std::int64_t& out) {
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(INT64_MAX)) return false;
        out = static_cast<std::int64_t>(u);
        return true;
    }
    if (!value.is_number_integer()) return false;
    out = value.get<std::int64_t>();
    return true;
}

std::string Range(std::int64_t min, std::int64_t max) {
    return "outside " + std::to_string(min) + " to " + std::to_string(max);
}

bool IsMacText(std::string_view text) {
    if (text.size() != 17) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // In 17 characters the dots belong at places 2, 5, 8, 11 and 14, as in
        // "00.1a.2B.3c.4d.5e".
        const bool dotPlace = i % 3 == 2;
        const char c = text[i];
        // One comparison catches both faults: a dot among the digits and another character where a
        // dot belongs.
        if (dotPlace != (c == '.')) return false;
        if (!dotPlace && !std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

bool HasLineBreak(std::string_view bytes) {
    // The length 3 is needed: without it the set would end before the NUL, and a NUL in the text
    // would pass.
    return bytes.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Handles the kinds whose value is a JSON string. CheckValue sends it whatever its own switch does
// not name, so a kind known to neither ends as "no such value", or as "not text" when the value is
// no string.
bool CheckText(const ValueRule& rule, const Json& value, std::string& reason) {
    if (!value.is_string()) {
        reason = "not text";
        return false;
    }
    const std::string& text = value.get_ref<const std::string&>();
    switch (rule.kind) {
        case ValueKind::Address:
            if (IsAddressText(text)) return true;
            reason = "not an address of four numbers 0 to 255";
            return false;
        case ValueKind::Mac:
            if (IsMacText(text)) return true;
            reason = "not a MAC of the form xx.xx.xx.xx.xx.xx";
            return false;
        case ValueKind::RoomText: {
            std::string bytes;
            if (!DecodeRoomText(text, bytes)) {
                reason = "a backslash that is not \\\\ or \\xHH";
                return false;
            }
            // Both tests look at the decoded bytes. A line break written as an escape is therefore
            // caught, and an escape counts as the byte it stands for, not as its four characters.
            if (HasLineBreak(bytes) || bytes.size() > kMaxRoomTextBytes) {
                reason = "holds a line break or NUL, or is too long";
                return false;
            }
            return true;
        }
        case ValueKind::Name:
            return CheckNameText(text, reason);
        default:
            reason = "no such value";
            return false;
    }
}

}  // namespace

// Accepts 10001 to 14254 with gaps: 10254 is a unit ID, while 10255, 11000 and 15001 are not. Zero
// and negative numbers fail on the block.
bool IsUnitId(std::int64_t id) {
    const std::int64_t block = id / kIdBlock;
    const std::int64_t serial = id % kIdBlock;
    return block >= 10 && block <= 14 && serial >= kIdSerialMin && serial <= kIdSerialMax;
}

// The same split as for units with blocks 50 to 59, so no number is both a host ID and a unit ID.
bool IsHostId(std::int64_t id) {
    const std::int64_t block = id / kIdBlock;
    const std::int64_t serial = id % kIdBlock;
    return block >= 50 && block <= 59 && serial >= kIdSerialMin && serial <= kIdSerialMax;
}

bool IsAddressText(std::string_view text) {
    int parts = 0;
    std::size_t i = 0;
    while (true) {
        std::size_t digits = 0;
        int value = 0;
        // At most three digits are read for a number, so the value stays below 1000 and cannot
        // overflow. A fourth digit is left standing and fails the dot test or, in the last number,
        // the end test. Leading zeros are decimal: "010" is ten.
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 3) {
            value = value * 10 + (text[i] - '0');
            ++i;
            ++digits;
        }
        if (digits == 0 || value > 255) return false;
        if (++parts == 4) return i == text.size();
        if (i >= text.size() || text[i] != '.') return false;
        ++i;
    }
}

// The name arrives as UTF-8 but its length limit is in GBK bytes, and the two differ: a common
// Chinese character takes three bytes in UTF-8 and two in GBK. The size of the text itself
// therefore says nothing about the limit.
bool CheckNameText(std::string_view text, std::string& reason) {
    if (!IsValidUtf8(text) || HasLineBreak(text)) {
        reason = "not UTF-8 text on one line";
        return false;
    }
    switch (gbk::CheckName(text)) {
        case gbk::NameFault::None:
            return true;
        case gbk::NameFault::NotInGbk:
            reason = "holds characters the tool cannot keep";
            return false;
        case gbk::NameFault::TooLong:
            reason = "longer than " + std::to_string(gbk::kMaxNameBytes) + " bytes in GBK";
            return false;
        // A fault kind added later would be reported as a control character unless it gets a case
        // of its own.
        default:
            reason = "holds a control character";
            return false;
    }
}

// Gives the kind and range for a key. The two helpers fill the rule and return true, so a case can
// finish in one line; min and max count for Number alone and are zero for the other kinds. On
// false the rule is left as it was.
bool RuleOf(std::string_view key, ValueRule& out) {
    using Kind = KeyParts::Kind;
    const auto number = [&](std::int64_t min, std::int64_t max) {
        out = {ValueKind::Number, min, max};
        return true;
    };
    const auto kind = [&](ValueKind k) {
        out = {k, 0, 0};
        return true;
    };
    KeyParts p;
    if (!SplitKey(key, p)) return false;
    switch (p.kind) {
        case Kind::Room:
            if (key == keys::kVersion || key == keys::kDefaultIp) return kind(ValueKind::RoomText);
            if (key == keys::kIp || key == keys::kMask || key == keys::kGate ||
                key == keys::kAudioGroup || key == keys::kUnitAudioGroup) {
                return kind(ValueKind::Address);
            }
            if (key == keys::kMac) return kind(ValueKind::Mac);
            if (key == keys::kHostId) return kind(ValueKind::HostId);
            if (key == keys::kUnitId) return kind(ValueKind::UnitId);
            if (key == keys::kZoneMode) return kind(ValueKind::Switch);
            if (key == keys::kRegistered) return kind(ValueKind::UnitIdList);
            // The fallback for room keys: one without a line above is held to a single digit, 0 to
            // 9.
            return number(0, kDigitMax);  // device mode, outputs, microphones, speak mode
        case Kind::Input:
            return p.field == "switch" ? kind(ValueKind::Switch) : number(0, kVolumeMax);
        case Kind::Output:
            return number(0, kVolumeMax);
        case Kind::Zone:
            return number(0, kZoneGainMax);
        case Kind::Unit:
            // Here a unit key's number must be a real unit ID. For unit 5 the key splits, but it
            // has no rule and CheckValue calls it unknown.
            if (!IsUnitId(p.a)) return false;
            if (p.field == "type") return number(1, kTypeCodeMax);
            if (p.field == "zone") return number(0, kUnitZoneMax);
            // Unit fields other than type and zone share the range 1 to 10.
            return number(kLevelMin, kLevelMax);
        case Kind::Camera:
            if (p.field == "address") return number(0, kCameraAddressMax);
            if (p.field == "baud") return kind(ValueKind::Choice);
            if (p.field == "dataBits") return number(kDataBitsMin, kDataBitsMax);
            return number(1, kSerialChoiceMax);
        case Kind::Binding:
            return kind(ValueKind::BindingId);
        case Kind::Placed:
            // Placed units need no real unit ID; their number just has an upper limit.
            if (p.a > protocol::cmd::kAllUnits) return false;
            if (p.field == "name") return kind(ValueKind::Name);
            // Both ends count as inside, so a position equal to the canvas width or height is
            // accepted.
            if (p.field == "x") return number(0, CUnitIcon::kCanvasWidth);
            if (p.field == "y") return number(0, CUnitIcon::kCanvasHeight);
            return number(0, kStoredTypeMax);
        default:
            return false;
    }
}

// Checks one value against its key, with the reason for a refusal. It looks at the value alone:
// whether a unit is registered, or the value may be written at all, is not asked here.
bool CheckValue(std::string_view key, const Json& value, std::string& reason) {
    ValueRule rule;
    if (!RuleOf(key, rule)) {
        reason = "not a value this tool knows";
        return false;
    }
    std::int64_t n = 0;
    switch (rule.kind) {
        case ValueKind::Number:
            if (!Integer(value, n)) {
                reason = "not a whole number";
                return false;
            }
            if (n < rule.min || n > rule.max) {
                reason = Range(rule.min, rule.max);
                return false;
            }
            return true;
        case ValueKind::Choice:
            if (!Integer(value, n)) {
                reason = "not a whole number";
                return false;
            }
            if (std::find(std::begin(kBaudRates), std::end(kBaudRates), n) ==
                std::end(kBaudRates)) {
                reason = "not one of 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200";
                return false;
            }
            return true;
        case ValueKind::Switch:
            // Numbers are not converted: 0 and 1 are refused, just true and false pass.
            if (value.is_boolean()) return true;
            reason = "not true or false";
            return false;
        case ValueKind::HostId:
            if (Integer(value, n) && IsHostId(n)) return true;
            reason = "not a host ID 5X001 to 5X254 (X 0 to 9)";
            return false;
        case ValueKind::UnitId:
            if (Integer(value, n) && IsUnitId(n)) return true;
            reason = "not a unit ID 1X001 to 1X254 (X 0 to 4)";
            return false;
        case ValueKind::BindingId:
            // Zero passes for a binding and for no other ID kind.
            if (Integer(value, n) && (n == 0 || IsUnitId(n))) return true;
            reason = "not 0 or a unit ID 1X001 to 1X254 (X 0 to 4)";
            return false;
        case ValueKind::UnitIdList: {
            if (!value.is_array()) {
                reason = "not a list of unit IDs";
                return false;
            }
            // Finds repeats: [10001, 10002, 10001] is refused at its third entry. The order of the
            // IDs does not matter, and an empty list passes.
            std::set<std::int64_t> seen;
            for (const Json& id : value) {
                if (!Integer(id, n) || !IsUnitId(n)) {
                    // The refused entry can be any JSON, even text with broken UTF-8; replacing
                    // such bytes keeps dump from throwing while the reason is built.
                    reason = "holds " + id.dump(-1, ' ', false, Json::error_handler_t::replace) +
                             ", not a unit ID 1X001 to 1X254 (X 0 to 4)";
                    return false;
                }
                if (!seen.insert(n).second) {
                    reason = "names unit " + std::to_string(n) + " twice";
                    return false;
                }
            }
            return true;
        }
        default:
            return CheckText(rule, value, reason);
    }
}

}  // namespace varna::ctl
