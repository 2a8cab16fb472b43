/*
 * Numbers the room's datagrams and stamps each key with the number of the latest one that carried
 * it. Record splits a datagram into lines, and RecordLine keeps the camera values and stamps the
 * keys. A caller that remembers Sequence() can later ask SeenSince which keys have been reported
 * after that point.
 */
#include "ReportLog.h"

#include "ValueCatalog.h"
#include "protocol/Lines.h"
#include "protocol/Numbers.h"
#include "protocol/Reports.h"

namespace varna::ctl {

namespace report = protocol::report;

namespace {

bool StartsWith(std::string_view line, std::string_view prefix) {
    return line.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::vector<std::string> ReportLog::KeysOf(std::string_view line) {
    return ReportedKeys(line);
}

void ReportLog::Record(std::string_view datagram) {
    // Counting before the lines are read makes the first datagram number 1, so a since of 0
    // matches every key reported so far.
    ++sequence_;
    protocol::ForEachLine(protocol::AsText(datagram),
                          [this](std::string_view line) { RecordLine(line); });
}

void ReportLog::RecordLine(std::string_view line) {
    // The registration list counts as reported only when its last part
    // follows a first part; a list whose start was lost is asked for again.
    const bool first = StartsWith(line, report::kMicReg);
    if (first || StartsWith(line, report::kMicRegContinue)) {
        const std::size_t flagAt = first ? report::kMicReg.size() : report::kMicRegContinue.size();
        if (first) registrationStarted_ = true;
        char flag = 0;
        // A '0' flag ends the list; another character leaves it open for the next part. A line cut
        // off before its flag also discards the start already seen.
        if (!protocol::CharAt(line, flagAt, flag)) {
            registrationStarted_ = false;
        } else if (flag == '0') {
            if (registrationStarted_) lastSeen_[std::string(keys::kRegistered)] = sequence_;
            registrationStarted_ = false;
        }
        return;
    }
    if (StartsWith(line, report::kCameraConfig)) {
        protocol::CameraConfig config;
        // Cameras count from 1 but the arrays from 0, so the range is checked before camera - 1
        // becomes an index.
        if (protocol::ReadCameraConfig(line, config) && config.camera >= 1 &&
            config.camera <= kCameraCount) {
            configs_[config.camera - 1] = config;
            haveConfig_[config.camera - 1] = true;
        }
    } else if (StartsWith(line, report::kCameraBind)) {
        const protocol::CameraBinding b =
            protocol::ReadCameraBinding(line.substr(report::kCameraBind.size()));
        if (b.camera >= 1 && b.camera <= kCameraCount && b.preset >= 0 && b.preset < kPresetCount) {
            bindings_[{b.camera, b.preset}] = b.unitId;
        }
    }
    for (std::string& key : KeysOf(line)) lastSeen_[std::move(key)] = sequence_;
}

bool ReportLog::SeenSince(const std::string& key, std::uint64_t since) const {
    const auto it = lastSeen_.find(key);
    // The comparison is strict: a key last stamped 7 is seen since 6 but not since 7.
    return it != lastSeen_.end() && it->second > since;
}

bool ReportLog::CameraConfigOf(int camera, protocol::CameraConfig& out) const {
    if (camera < 1 || camera > kCameraCount || !haveConfig_[camera - 1]) return false;
    out = configs_[camera - 1];
    return true;
}

bool ReportLog::BindingOf(int camera, int preset, int& unitId) const {
    const auto it = bindings_.find({camera, preset});
    if (it == bindings_.end()) return false;
    unitId = it->second;
    return true;
}

}  // namespace varna::ctl
