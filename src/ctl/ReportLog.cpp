/*
 * Records which values a room has reported and when, counted in datagrams and not in time. Record
 * numbers each datagram and splits it into lines; RecordLine keeps camera contents and uses KeysOf
 * to translate the line into value keys, each stamped with the current number. SeenSince then
 * tells whether a key arrived after a given point, which lets a caller ask again for just what is
 * missing. Registration lists come in several parts and are followed separately.
 */
#include "ReportLog.h"

#include "ValueCatalog.h"
#include "protocol/Lines.h"
#include "protocol/Numbers.h"

namespace varna::ctl {

namespace {

bool StartsWith(std::string_view line, std::string_view prefix) {
    // substr stops at the end of the line, so a line shorter than the prefix compares unequal
    // without an out-of-range read.
    return line.substr(0, prefix.size()) == prefix;
}

// "n," right after a prefix, n = 1 to 4, as the audio reports carry it.
bool PortAt(std::string_view line, std::size_t offset, int& port) {
    char comma = 0;
    // In "pxm-r-aivol-2,..." offset 12 holds the 2 and offset 13 the comma. "12," is refused
    // because the character after the 1 is not a comma.
    return protocol::DigitAt(line, offset, port) && port >= 1 && port <= 4 &&
           protocol::CharAt(line, offset + 1, comma) && comma == ',';
}

struct DigitReport {
    std::string_view prefix;
    std::string_view key;
};
// These count as reported only when a digit follows the prefix.
constexpr DigitReport kDigitReports[] = {
    {"sys-r-mainaud-", keys::kLineOutput}, {"sys-r-chanaud-", keys::kHeadphone},
    {"sys-r-devmode-", keys::kDevMode},    {"sys-r-micmax-", keys::kMicMax},
    {"sys-r-micmode-", keys::kSpeakMode},
};

struct TextReport {
    std::string_view prefix;
    std::string_view key;
};
// Here the prefix alone is enough; whatever text follows, even none, counts as a report.
constexpr TextReport kTextReports[] = {
    {"sys-r-ver-", keys::kVersion},
    {"net-r-ip-", keys::kIp},
    {"net-r-mask-", keys::kMask},
    {"net-r-gate-", keys::kGate},
    {"net-r-mac-", keys::kMac},
    {"net-r-amip-", keys::kAudioGroup},
    {"net-r-unitamip-", keys::kUnitAudioGroup},
    {"net-r-defip-", keys::kDefaultIp},
    {"sys-r-devid-", keys::kHostId},
    {"sys-r-unitid-", keys::kUnitId},
};

struct UnitReport {
    std::string_view prefix;
    std::string_view field;
};
constexpr UnitReport kUnitReports[] = {
    {"unit-r-micgain-", "micGain"}, {"unit-r-hpvol-", "hpVol"}, {"unit-r-btngain-", "btnGain"},
    {"unit-r-mictype-", "type"},    {"pxm-r-micidps-", "zone"},
};

constexpr std::string_view kRegFirst = "sys-r-micreg-";
// Contains the first prefix, but not at its start, so the two cannot be confused by StartsWith.
constexpr std::string_view kRegFurther = "-continuesys-r-micreg-";

}  // namespace

// Gives the keys a line reports. An empty result means the line is unknown or its value did not
// pass the checks, and then nothing is marked as seen. Registration lines are not handled here,
// because one line cannot tell whether the list is complete.
std::vector<std::string> ReportLog::KeysOf(std::string_view line) {
    std::vector<std::string> out;
    for (const TextReport& r : kTextReports) {
        if (StartsWith(line, r.prefix)) {
            out.emplace_back(r.key);
            return out;
        }
    }
    for (const DigitReport& r : kDigitReports) {
        int digit = 0;
        if (StartsWith(line, r.prefix) && protocol::DigitAt(line, r.prefix.size(), digit)) {
            out.emplace_back(r.key);
            return out;
        }
    }
    int port = 0;
    if (StartsWith(line, "pxm-r-aivol-") && PortAt(line, 12, port)) {
        out.push_back(keys::InputVolume(port));
    } else if (StartsWith(line, "pxm-r-aovol-") && PortAt(line, 12, port)) {
        out.push_back(keys::OutputVolume(port));
    } else if (StartsWith(line, "pxm-r-hc595-") && PortAt(line, 12, port)) {
        out.push_back(keys::InputSwitch(port));
    } else if (StartsWith(line, "pxm-r-pstype-")) {
        out.emplace_back(keys::kZoneMode);
    } else if (StartsWith(line, "pxm-r-psvol-")) {
        protocol::ZoneLevels levels;
        if (protocol::ReadZoneLevels(line.substr(12), levels)) {
            // One line carries the levels of a zone for all outputs, so it marks one key per
            // output.
            for (int o = 1; o <= protocol::kOutputCount; ++o) {
                out.push_back(keys::ZoneGain(levels.zone, o));
            }
        }
    } else if (StartsWith(line, "came-r-config-")) {
        protocol::CameraConfig config;
        if (protocol::ReadCameraConfig(line, config) && config.camera >= 1 &&
            config.camera <= kCameraCount) {
            for (std::string_view f : kCameraFields) out.push_back(keys::Camera(config.camera, f));
        }
    } else if (StartsWith(line, "came-r-bindid-")) {
        const protocol::CameraBinding b = protocol::ReadCameraBinding(line.substr(14));
        // Cameras count from 1 and presets from 0, hence the different bounds.
        if (b.camera >= 1 && b.camera <= kCameraCount && b.preset >= 0 && b.preset < kPresetCount) {
            out.push_back(keys::Binding(b.camera, b.preset));
        }
    } else {
        for (const UnitReport& r : kUnitReports) {
            if (!StartsWith(line, r.prefix)) continue;
            const protocol::UnitValue v = protocol::ReadUnitValue(line.substr(r.prefix.size()));
            // A zone outside 0 to 4 is not taken as a report; the other fields need only a
            // positive unit id.
            if (v.id > 0 && (r.field != "zone" || (v.value >= 0 && v.value <= 4))) {
                out.push_back(keys::Unit(v.id, r.field));
            }
            break;
        }
    }
    return out;
}

void ReportLog::Record(std::string_view datagram) {
    // Raised once per datagram, so all lines of one datagram share a number.
    ++sequence_;
    protocol::ForEachLine(protocol::AsText(datagram),
                          [this](std::string_view line) { RecordLine(line); });
}

void ReportLog::RecordLine(std::string_view line) {
    // The registration list counts as reported only when its last part
    // follows a first part; a list whose start was lost is asked for again.
    const bool first = StartsWith(line, kRegFirst);
    if (first || StartsWith(line, kRegFurther)) {
        // The character right after the prefix tells whether more parts follow: '0' marks the last
        // one. A first part with '1' and then a further part with '0' completes the list, and a
        // single first part with '0' does so at once.
        const std::size_t flagAt = first ? kRegFirst.size() : kRegFurther.size();
        if (first) registrationStarted_ = true;
        char flag = 0;
        if (!protocol::CharAt(line, flagAt, flag)) {
            // A part without its flag breaks the list, so a later last part does not complete it.
            registrationStarted_ = false;
        } else if (flag == '0') {
            if (registrationStarted_) lastSeen_[std::string(keys::kRegistered)] = sequence_;
            registrationStarted_ = false;
        }
        return;
    }
    if (StartsWith(line, "came-r-config-")) {
        protocol::CameraConfig config;
        // The same checks as in KeysOf, so a camera key marked as seen has its contents stored as
        // well.
        if (protocol::ReadCameraConfig(line, config) && config.camera >= 1 &&
            config.camera <= kCameraCount) {
            configs_[config.camera - 1] = config;
            haveConfig_[config.camera - 1] = true;
        }
    } else if (StartsWith(line, "came-r-bindid-")) {
        const protocol::CameraBinding b = protocol::ReadCameraBinding(line.substr(14));
        if (b.camera >= 1 && b.camera <= kCameraCount && b.preset >= 0 && b.preset < kPresetCount) {
            bindings_[{b.camera, b.preset}] = b.unitId;
        }
    }
    // A repeated report overwrites the older number, so only the latest arrival counts.
    for (std::string& key : KeysOf(line)) lastSeen_[std::move(key)] = sequence_;
}

bool ReportLog::SeenSince(const std::string& key, std::uint64_t since) const {
    const auto it = lastSeen_.find(key);
    // Strictly greater: with since at 7, a report in datagram 8 counts and one in datagram 7 does
    // not.
    return it != lastSeen_.end() && it->second > since;
}

bool ReportLog::CameraConfigOf(int camera, protocol::CameraConfig& out) const {
    // The range is checked before the index is used; on false, out is left untouched.
    if (camera < 1 || camera > kCameraCount || !haveConfig_[camera - 1]) return false;
    out = configs_[camera - 1];
    return true;
}

bool ReportLog::BindingOf(int camera, int preset, int& unitId) const {
    const auto it = bindings_.find({camera, preset});
    // No entry means the binding was not reported, which is different from a reported unit id of
    // 0.
    if (it == bindings_.end()) return false;
    unitId = it->second;
    return true;
}

}  // namespace varna::ctl
