/*
 * Turns a room's snapshot into JSON text and back, and moves that text to and from a file. Reading
 * puts the cheap checks first: size, then bracket depth, then the parse with a watch for repeated
 * keys, then the header and the fields, which are collected in a local snapshot and handed over
 * once the last check has passed. The floor plan travels inside the text as base64 with its byte
 * count beside it. Whether the values suit the catalogue is a separate step that a caller has to
 * ask for after reading.
 */
#include "Snapshot.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

#include "FileAside.h"
#include "RoomText.h"
#include "ValueCatalog.h"
#include "ValueCheck.h"
#include "db/FloorPlanStore.h"

namespace varna::ctl {

namespace {
constexpr int kIndent = 2;
constexpr const char* kFloorPlanField = "floorPlan";
constexpr std::string_view kBase64 =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string ToBase64(std::string_view bytes) {
    std::string out;
    // Four characters for each started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            // Bytes past the end count as zero bits. The cast matters where char is signed: a byte
            // such as 0xFF would otherwise widen with its sign and overwrite the bytes already in
            // the group.
            group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        }
        for (std::size_t k = 0; k < 4; ++k) {
            // n bytes fill n + 1 characters and the rest is padding: the single byte 0x4D makes
            // the group 0x4D0000, whose first two six-bit parts are 19 and 16, so the result is
            // "TQ==".
            out += k <= n ? kBase64[(group >> (18 - 6 * k)) & 0x3F] : '=';
        }
    }
    return out;
}

// Strict: groups of four, padding only at the end.
bool FromBase64(std::string_view text, std::string& out) {
    if (text.size() % 4 != 0) return false;
    out.clear();
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::uint32_t group = 0;
        int pad = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            std::size_t v = 0;
            // Padding counts only in the third and fourth place of the last group. Once one is
            // seen, pad > 0 refuses any other character, so "TQ=A" fails while "TQ==" passes with
            // pad 2.
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                ++pad;
            } else if (pad > 0 || (v = kBase64.find(c)) == std::string_view::npos) {
                return false;
            }
            group = group << 6 | static_cast<std::uint32_t>(v);
        }
        // Each padding character takes one byte off the group's three: "TQ==" yields the single
        // byte 0x4D.
        for (int k = 0; k < 3 - pad; ++k) out += static_cast<char>((group >> (16 - 8 * k)) & 0xFF);
    }
    return true;
}
}  // namespace

std::string SnapshotToJson(const Snapshot& snapshot) {
    Json doc;
    doc["format"] = Snapshot::kFormatName;
    doc["version"] = Snapshot::kFormatVersion;
    doc["room"] = {{"name", snapshot.roomName}, {"address", snapshot.address}};
    doc["takenAt"] = snapshot.takenAt;
    // Set even when there are no values: the reader refuses a file without a "values" object.
    doc["values"] = Json::object();
    for (const auto& [key, value] : snapshot.values) doc["values"][key] = value;
    doc["missing"] = Json::array();
    for (const std::string& key : snapshot.missing) doc["missing"].push_back(key);
    // Absent writes no field at all, so the three states survive the way to the file and back: no
    // field, null, or an object with the picture.
    if (snapshot.floorPlanState == Snapshot::FloorPlan::None) doc[kFloorPlanField] = nullptr;
    if (snapshot.floorPlanState == Snapshot::FloorPlan::Picture) {
        // The byte count lets the reader notice data cut off at a group's end, which would still
        // be valid base64.
        doc[kFloorPlanField] = {{"encoding", "base64"},
                                {"bytes", snapshot.floorPlan.size()},
                                {"data", ToBase64(snapshot.floorPlan)}};
    }
    // Room names may hold bytes that are not UTF-8; replace rather than fail.
    return doc.dump(kIndent, ' ', false, Json::error_handler_t::replace) + "\n";
}

namespace {

// Deepest nesting of objects and lists, strings skipped; stops counting
// once past the limit so that no parser recursion ever sees such a text.
int Nesting(std::string_view text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                // The escaped character is skipped with its backslash, so an escaped quote does
                // not end the string.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
            // With a limit of 8 the ninth open bracket returns 9 at once, and the caller compares
            // that with the same limit.
            if (deepest > limit) return deepest;
        } else if (c == '}' || c == ']') {
            // Stray closing brackets can take this below zero; the parser stops at such a bracket
            // as a syntax error, so what follows it does not matter.
            --depth;
        }
    }
    return deepest;
}

// Follows the parser through the text and notes the first key that one
// object holds twice; the nesting was bounded before parsing.
struct DuplicateKeys {
    std::vector<std::set<std::string>> open;  // keys of each object being read
    std::string first;

    bool See(Json::parse_event_t event, const Json& parsed) {
        using Event = Json::parse_event_t;
        if (event == Event::object_start) {
            // One set per open object, innermost last. Lists push nothing, so the same key in two
            // objects of one list is no repeat.
            open.emplace_back();
        } else if (event == Event::object_end && !open.empty()) {
            open.pop_back();
        } else if (event == Event::key && !open.empty() && parsed.is_string()) {
            const std::string& key = parsed.get_ref<const std::string&>();
            // insert reports false for a key the innermost object already has; later repeats leave
            // the first one standing for the message.
            if (!open.back().insert(key).second && first.empty()) first = key;
        }
        return true;  // keep everything: the whole document is refused later
    }
};

// Reads an optional text field: a missing one is a success that leaves out as it was, one of
// another type fails with a reason.
bool Field(const Json& object, const char* name, std::string& out, std::string& error) {
    const auto it = object.find(name);
    if (it == object.end()) return true;
    if (!it->is_string()) {
        error = std::string("\"") + name + "\" is not text";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

bool ParseSnapshot(std::string_view text, Snapshot& out, std::string& error) {
    if (text.size() > Snapshot::kMaxFileBytes) {
        error = "larger than " +
                std::to_string(Snapshot::kMaxFileBytes / (std::size_t{1024} * 1024)) + " MB";
        return false;
    }
    if (Nesting(text, Snapshot::kMaxNesting) > Snapshot::kMaxNesting) {
        error = "nested deeper than " + std::to_string(Snapshot::kMaxNesting) + " levels";
        return false;
    }
    DuplicateKeys duplicates;
    // The last argument turns parse exceptions off: broken text comes back as a discarded value,
    // which is tested before the repeated keys.
    const Json doc = Json::parse(
        text,
        [&](int, Json::parse_event_t event, Json& parsed) { return duplicates.See(event, parsed); },
        false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "not a JSON object";
        return false;
    }
    if (!duplicates.first.empty()) {
        // The parser keeps the last of them, which the writer of the file may
        // not have meant: refuse rather than pick one.
        error = "the key \"" + duplicates.first + "\" is given twice in one object";
        return false;
    }
    const auto format = doc.find("format");
    if (format == doc.end() || !format->is_string() || *format != Snapshot::kFormatName) {
        error =
            "not a room snapshot (no \"format\": \"" + std::string(Snapshot::kFormatName) + "\")";
        return false;
    }
    const auto version = doc.find("version");
    // A whole number is required: 2 passes, while 2.0 is a floating-point value and does not.
    if (version == doc.end() || !version->is_number_integer()) {
        error = "no format version";
        return false;
    }
    if (*version < Snapshot::kOldestReadableVersion || *version > Snapshot::kFormatVersion) {
        error = "format version " + version->dump() + ", this tool reads versions " +
                std::to_string(Snapshot::kOldestReadableVersion) + " to " +
                std::to_string(Snapshot::kFormatVersion);
        return false;
    }
    const bool rawText = *version == 1;  // version 1 kept the room's text as it stood
    const auto values = doc.find("values");
    if (values == doc.end() || !values->is_object()) {
        error = "no \"values\" object";
        return false;
    }
    // Filled in place of out, so a refusal further down leaves the caller's snapshot as it was.
    Snapshot s;
    if (const auto room = doc.find("room"); room != doc.end()) {
        if (!room->is_object()) {
            error = "\"room\" is not an object";
            return false;
        }
        if (!Field(*room, "name", s.roomName, error) ||
            !Field(*room, "address", s.address, error)) {
            error = "room: " + error;
            return false;
        }
    }
    if (!Field(doc, "takenAt", s.takenAt, error)) return false;
    for (const auto& [key, value] : values->items()) {
        // Lists pass because the registered units are one; null is refused because a key without a
        // value belongs in "missing".
        if (value.is_object() || value.is_null()) {
            error = "value of \"" + key + "\" is not a plain value";
            return false;
        }
        ValueRule rule;
        // Text of version 1 is brought into the present form, so one backslash becomes two. RuleOf
        // has to come before rule.kind, since it fills the rule; a key it does not know keeps its
        // value here.
        if (rawText && value.is_string() && RuleOf(key, rule) && rule.kind == ValueKind::RoomText) {
            s.values[key] = EncodeRoomText(value.get<std::string>());
        } else {
            s.values[key] = value;
        }
    }
    if (const auto missing = doc.find("missing"); missing != doc.end()) {
        if (!missing->is_array()) {
            error = "\"missing\" is not a list";
            return false;
        }
        for (const Json& key : *missing) {
            if (!key.is_string()) {
                error = "\"missing\" holds something other than keys";
                return false;
            }
            const std::string& name = key.get_ref<const std::string&>();
            // Works because "values" was read before this list. A key listed twice in "missing"
            // ends up once in the set.
            if (s.values.count(name)) {
                error = "\"" + name + "\" is both in \"values\" and in \"missing\"";
                return false;
            }
            s.missing.insert(name);
        }
    }
    if (const auto plan = doc.find(kFloorPlanField); plan != doc.end()) {
        if (plan->is_null()) {
            s.floorPlanState = Snapshot::FloorPlan::None;
        } else {
            const auto data = plan->is_object() ? plan->find("data") : plan->end();
            const auto bytes = plan->is_object() ? plan->find("bytes") : plan->end();
            // The order of the tests matters: value() throws on anything but an object, and data
            // and bytes may be looked into only once they are known to exist with the right type.
            // A missing "encoding" compares as null and fails.
            if (!plan->is_object() || plan->value("encoding", Json()) != "base64" ||
                data == plan->end() || !data->is_string() || bytes == plan->end() ||
                !bytes->is_number_unsigned() ||
                !FromBase64(data->get_ref<const std::string&>(), s.floorPlan) ||
                s.floorPlan.size() != bytes->get<std::size_t>()) {
                error = "\"floorPlan\" is not a base64 picture of the bytes it names";
                return false;
            }
            s.floorPlanState = Snapshot::FloorPlan::Picture;
        }
    }
    out = std::move(s);
    return true;
}

}  // namespace

bool AddStoredFloorPlan(const std::string& databasePath, std::uint32_t ip, Snapshot& snapshot,
                        std::string& error) {
    bool found = false;
    if (!FloorPlanStore(databasePath).Read(ip, snapshot.floorPlan, found, error)) return false;
    // Set after the read has succeeded. No picture found becomes None, which is written as null,
    // and not Absent, which writes no field.
    snapshot.floorPlanState = found ? Snapshot::FloorPlan::Picture : Snapshot::FloorPlan::None;
    return true;
}

bool SnapshotFromJson(std::string_view text, Snapshot& out, std::string& error) {
    // The checks above leave nothing to throw; this guard keeps a JSON
    // library surprise from ending the program.
    try {
        return ParseSnapshot(text, out, error);
    } catch (const Json::exception& e) {
        error = std::string("unreadable: ") + e.what();
        return false;
    }
}

bool CheckSnapshotValues(const Snapshot& snapshot, std::string& error) {
    // Stops at the first refusal; the map is sorted, so that is the first bad key in key order.
    for (const auto& [key, value] : snapshot.values) {
        std::string reason;
        if (!CheckValue(key, value, reason)) {
            error = key + ": " + reason;
            return false;
        }
    }
    for (const std::string& key : snapshot.missing) {
        ValueRule rule;
        // RuleOf also tests unit and placed IDs, so a well-spelled key with an impossible ID is
        // refused too.
        if (!RuleOf(key, rule)) {
            error = "missing lists " + key + ", not a value this tool knows";
            return false;
        }
    }
    return true;
}

bool WriteSnapshotFile(const std::string& path, const Snapshot& snapshot, std::string& error) {
    return WriteFileAside(path, SnapshotToJson(snapshot), error);
}

bool ReadSnapshotFile(const std::string& path, Snapshot& out, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read " + path;
        return false;
    }
    // One byte past the limit is enough to refuse the file, however large.
    std::string text(Snapshot::kMaxFileBytes + 1, '\0');
    // A file shorter than the buffer sets the end and fail flags here, which is the normal case;
    // gcount tells how much arrived, and bad() alone marks a read error.
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(file.gcount()));
    if (file.bad()) {
        error = "cannot read " + path;
        return false;
    }
    if (!SnapshotFromJson(text, out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace varna::ctl
