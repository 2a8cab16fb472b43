// Feeds arbitrary files to the snapshot reader, then everything restore does
// with a file before it reaches a room: the value checks, the comparison and
// the plan. Nothing here may crash, throw or run away with memory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "snapshot/RestorePlan.h"
#include "snapshot/RoomText.h"
#include "snapshot/Snapshot.h"
#include "snapshot/ValueCatalog.h"
#include "snapshot/ValueCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace varna::ctl;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Snapshot file;
    std::string error;
    if (!SnapshotFromJson(text, file, error)) return 0;
    std::string reason;
    bool valid = true;
    for (const auto& [key, value] : file.values) {
        valid = CheckValue(key, value, reason) && valid;
        if (value.is_string()) {
            std::string bytes;
            if (DecodeRoomText(value.get<std::string>(), bytes) &&
                EncodeRoomText(bytes) != value.get<std::string>()) {
                // Decoding and encoding again may only change the spelling
                // of hexadecimal digits, never the bytes.
                std::string again;
                if (!DecodeRoomText(EncodeRoomText(bytes), again) || again != bytes)
                    __builtin_trap();
            }
        }
    }
    // Restore plans only files whose every value checks.
    if (valid) {
        const Snapshot room;
        const auto differences = Compare(room, file);
        for (const Difference& d : differences) DescribeDifference(d);
        PlanWrites(differences, [&](const std::string& key, Json& out) {
            const auto it = file.values.find(key);
            if (it == file.values.end()) return false;
            out = it->second;
            return true;
        });
    }
    Snapshot back;
    if (!SnapshotFromJson(SnapshotToJson(file), back, error)) __builtin_trap();
    return 0;
}
