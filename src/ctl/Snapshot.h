#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace varna::ctl {

using Json = nlohmann::json;

// One room's readable values at one moment, as plain JSON: every value by its
// dotted key ("audio.input1.volume", "unit.10001.micGain"), and the keys the
// room did not report in time. A value is never guessed: a key is either in
// values or in missing.
struct Snapshot {
    static constexpr std::string_view kFormatName = "varna-snapshot";
    // Raised whenever a key changes meaning; readers refuse other versions.
    static constexpr int kFormatVersion = 1;

    std::string roomName;  // UTF-8
    std::string address;   // dotted IPv4
    std::string takenAt;   // UTC, ISO 8601
    std::map<std::string, Json> values;
    std::set<std::string> missing;

    bool operator==(const Snapshot&) const = default;
};

std::string SnapshotToJson(const Snapshot& snapshot);
// False with a reason for text that is not JSON, not a snapshot or of another
// format version.
bool SnapshotFromJson(std::string_view text, Snapshot& out, std::string& error);

// The file is written aside and renamed over, so a reader never sees half.
bool WriteSnapshotFile(const std::string& path, const Snapshot& snapshot, std::string& error);
bool ReadSnapshotFile(const std::string& path, Snapshot& out, std::string& error);

}  // namespace varna::ctl
