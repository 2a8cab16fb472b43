#include "ValueCatalog.h"

#include <charconv>
#include <cstdio>

#include "protocol/Commands.h"

namespace varna::ctl {

namespace cmd = protocol::cmd;

namespace {

constexpr int kPortCount = 4;
constexpr int kCameraCount = 4;
constexpr int kPresetCount = 64;

bool Number(std::string_view text, int& value) {
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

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
    return part.substr(0, prefix.size()) == prefix && Number(part.substr(prefix.size()), n);
}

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
    std::snprintf(text, sizeof text, "camera.%d.preset.%02d.unit", camera, preset);
    return text;
}
std::string Placed(int id, std::string_view field) {
    return "map." + std::to_string(id) + "." + std::string(field);
}
}  // namespace keys

bool SplitKey(std::string_view key, KeyParts& out) {
    using Kind = KeyParts::Kind;
    out = {};
    if (IsFixedKey(key)) {
        out.kind = Kind::Room;
        out.field = std::string(key);
        return true;
    }
    const std::vector<std::string_view> p = Split(key);
    int a = 0, b = 0;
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
    if (p.size() == 4 && p[0] == "zones" && Numbered(p[1], "zone", a) && a >= 1 &&
        a <= kPortCount && Numbered(p[2], "output", b) && b >= 1 && b <= kPortCount &&
        p[3] == "gain") {
        out = {Kind::Zone, a, b, "gain"};
        return true;
    }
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
        if (p[2] == "name" || p[2] == "x" || p[2] == "y") {
            out = {Kind::Placed, a, 0, std::string(p[2])};
            return true;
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
    if (p.size() == 5 && p[0] == "camera" && Number(p[1], a) && a >= 1 && a <= kCameraCount &&
        p[2] == "preset" && p[3].size() == 2 && Number(p[3], b) && b >= 0 && b < kPresetCount &&
        p[4] == "unit") {
        out = {Kind::Binding, a, b, "unit"};
        return true;
    }
    return false;
}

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
