#pragma once

#include <cstdint>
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
    // Raised whenever a key changes meaning; readers refuse newer versions.
    // 2: the room's text byte for byte (RoomText.h), placed units' types.
    static constexpr int kFormatVersion = 2;
    static constexpr int kOldestReadableVersion = 1;
    // Larger files are refused before they are parsed: a snapshot of a full
    // room is some 100 KB, and its floor plan (at most 32 MiB) takes a third
    // more in base64.
    static constexpr std::size_t kMaxFileBytes = std::size_t{48} * 1024 * 1024;
    // Objects and lists nest three deep in a snapshot.
    static constexpr int kMaxNesting = 8;

    std::string roomName;  // UTF-8
    std::string address;   // dotted IPv4
    std::string takenAt;   // UTC, ISO 8601
    std::map<std::string, Json> values;
    std::set<std::string> missing;
    // The room's floor plan from the tool's database: a field files before
    // it lack (Absent: restore leaves the picture alone), null for none.
    enum class FloorPlan { Absent = 0, None, Picture };
    FloorPlan floorPlanState = FloorPlan::Absent;
    std::string floorPlan;  // the picture file's bytes

    bool operator==(const Snapshot&) const = default;
};

std::string SnapshotToJson(const Snapshot& snapshot);
// False with a reason for text that is not JSON, not a snapshot, of a newer
// format version, too large or nested too deep, with a key given twice in one
// object, a key both in values and in missing, or a field of the wrong type.
// Values are not checked against the catalogue here (CheckSnapshotValues).
bool SnapshotFromJson(std::string_view text, Snapshot& out, std::string& error);
// Every value against the catalogue (its key spelled as the catalogue spells
// it, its kind and range) and every missing key known; false with
// "key: reason".
bool CheckSnapshotValues(const Snapshot& snapshot, std::string& error);

// The stored floor plan of the room at `ip` into the snapshot; false with a
// reason when the database cannot be read (the field then stays Absent).
bool AddStoredFloorPlan(const std::string& databasePath, std::uint32_t ip, Snapshot& snapshot,
                        std::string& error);

// The file is written aside and renamed over, so a reader never sees half.
bool WriteSnapshotFile(const std::string& path, const Snapshot& snapshot, std::string& error);
bool ReadSnapshotFile(const std::string& path, Snapshot& out, std::string& error);

}  // namespace varna::ctl
