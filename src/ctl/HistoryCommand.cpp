// varna-ctl history: what the window and varna-ctl changed in a room, read
// from the history file beside the rooms database (it is only read here).
#include <cctype>
#include <charconv>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "CommandSupport.h"
#include "Commands.h"
#include "CtlExit.h"
#include "history/ChangeHistory.h"
#include "platform/Gbk.h"
#include "protocol/Ipv4.h"

namespace varna::ctl {

namespace {

// history --json; docs/json-formats.md describes every field.
constexpr const char* kHistoryFormatName = "varna-history";
constexpr int kHistoryFormatVersion = 1;
// More than the file keeps: every entry of the room is printed.
constexpr std::size_t kAllEntries = static_cast<std::size_t>(ChangeHistory::kMaxEntries);
constexpr std::int64_t kMsPerSecond = 1000;

std::string UtcText(std::int64_t ms) {
    const std::time_t seconds = static_cast<std::time_t>(ms / kMsPerSecond);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// "2027-01-04T10:00:00Z", "2027-01-04" (both UTC, as the history prints
// times), or a span back from now: "90m", "12h", "7d".
bool ReadSince(const std::string& text, std::int64_t nowMs, std::int64_t& sinceMs) {
    if (text.size() >= 2 && std::isdigit(static_cast<unsigned char>(text.front())) &&
        std::string("mhd").find(text.back()) != std::string::npos) {
        std::int64_t count = 0;
        const char* end = text.data() + text.size() - 1;
        const auto [at, ec] = std::from_chars(text.data(), end, count);
        if (ec != std::errc() || at != end || count > 100'000) return false;
        const std::int64_t unitSeconds = text.back() == 'm'   ? 60
                                         : text.back() == 'h' ? 3600
                                                              : 86400;
        sinceMs = nowMs - count * unitSeconds * kMsPerSecond;
        return true;
    }
    std::tm utc{};
    const char* rest = strptime(text.c_str(), "%Y-%m-%d", &utc);
    if (rest == nullptr) return false;
    if (*rest != '\0') {
        rest = strptime(rest, "T%H:%M:%SZ", &utc);
        if (rest == nullptr || *rest != '\0') return false;
    }
    sinceMs = static_cast<std::int64_t>(timegm(&utc)) * kMsPerSecond;
    return true;
}

// The file keeps values as JSON text, empty when unknown. Text that does not
// read as JSON (a file written by hand) is shown as the string it is.
nlohmann::json ValueOf(const std::string& text) {
    if (text.empty()) return nullptr;
    nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded()) return text;
    return value;
}

// A value as an operator reads it: text without its quotes, "?" when unknown.
std::string PlainValue(const std::string& text) {
    const nlohmann::json value = ValueOf(text);
    if (value.is_null()) return "?";
    if (value.is_string()) return value.get<std::string>();
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

nlohmann::json EntryJson(const ChangeEntry& entry) {
    nlohmann::json json = {{"id", entry.id},
                           {"time", UtcText(entry.timeMs)},
                           {"what", entry.what},
                           {"before", ValueOf(entry.before)},
                           {"sent", ValueOf(entry.sent)},
                           {"origin", OriginWord(entry.origin)},
                           {"outcome", OutcomeWord(entry.outcome)}};
    if (entry.outcome == ChangeOutcome::Different) json["reported"] = ValueOf(entry.reported);
    if (!entry.backupFile.empty()) json["backup"] = entry.backupFile;
    if (entry.takesBack != 0) json["takesBack"] = entry.takesBack;
    return json;
}

void PrintEntry(const ChangeEntry& entry) {
    std::cout << UtcText(entry.timeMs) << "  " << entry.what << "  " << PlainValue(entry.before)
              << " -> " << PlainValue(entry.sent) << "  " << OriginWord(entry.origin) << "  "
              << OutcomeWord(entry.outcome);
    if (entry.outcome == ChangeOutcome::Different)
        std::cout << " (room: " << PlainValue(entry.reported) << ")";
    if (!entry.backupFile.empty()) std::cout << "  backup " << entry.backupFile;
    std::cout << "\n";
}

}  // namespace

int RunHistory(const CtlOptions& o) {
    std::int64_t sinceMs = 0;
    const std::int64_t nowMs = static_cast<std::int64_t>(std::time(nullptr)) * kMsPerSecond;
    if (!o.since.empty() && !ReadSince(o.since, nowMs, sinceMs))
        return Fail(kExitUsage, "--since \"" + o.since +
                                    "\": give a UTC time like 2027-01-04T10:00:00Z, a date like "
                                    "2027-01-04, or a span back from now like 90m, 12h or 7d");
    // A room deleted from the list keeps its history: its address still finds it.
    std::string address;
    std::string name;
    protocol::Ipv4 ip = 0;
    if (protocol::ParseExactDecimalIpv4(o.room, ip)) {
        address = protocol::FormatIpv4(ip);
        std::vector<StoredRoom> rooms;
        int code = kExitOk;
        if (std::filesystem::exists(o.databasePath) && LoadRooms(o, rooms, code)) {
            for (const StoredRoom& room : rooms)
                if (room.ip == ip) name = gbk::ToUtf8(room.name);
        }
    } else {
        StoredRoom room;
        int code = kExitOk;
        if (!FindRoom(o, room, code)) return code;
        address = protocol::FormatIpv4(room.ip);
        name = gbk::ToUtf8(room.name);
    }

    const std::string path = ChangeHistory::PathBeside(o.databasePath);
    std::vector<ChangeEntry> entries;
    if (std::filesystem::exists(path)) {
        ChangeHistory history;
        std::string reason;
        if (!history.Open(path, &reason))
            return Fail(kExitNoDatabase, "cannot read the history " + path + ": " + reason);
        entries = history.ForRoom(address, sinceMs, kAllEntries);
    }
    if (o.json) {
        nlohmann::json list = nlohmann::json::array();
        for (const ChangeEntry& entry : entries) list.push_back(EntryJson(entry));
        const nlohmann::json document = {{"format", kHistoryFormatName},
                                         {"version", kHistoryFormatVersion},
                                         {"room", {{"name", name}, {"address", address}}},
                                         {"entries", list}};
        std::cout << document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
        return kExitOk;
    }
    if (entries.empty()) std::cout << "no change recorded for " << address << "\n";
    for (const ChangeEntry& entry : entries) PrintEntry(entry);
    return kExitOk;
}

}  // namespace varna::ctl
