/*
 * Turns a snapshot into indented JSON text and back, and keeps that text in a file. Parsing checks
 * the format name, then the version, then the contents, so the reason names the first thing that
 * is wrong. It fills a local snapshot and hands it over at the end, so a refused text leaves the
 * caller's snapshot alone. The file functions add the path handling around these two.
 */
#include "Snapshot.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace varna::ctl {

namespace {
constexpr int kIndent = 2;
}

std::string SnapshotToJson(const Snapshot& snapshot) {
    Json doc;
    doc["format"] = Snapshot::kFormatName;
    doc["version"] = Snapshot::kFormatVersion;
    doc["room"] = {{"name", snapshot.roomName}, {"address", snapshot.address}};
    doc["takenAt"] = snapshot.takenAt;
    // Set before the loop so that a snapshot without values still writes {}; the parser refuses a
    // text that lacks this object.
    doc["values"] = Json::object();
    for (const auto& [key, value] : snapshot.values) doc["values"][key] = value;
    doc["missing"] = Json::array();
    for (const std::string& key : snapshot.missing) doc["missing"].push_back(key);
    // Room names may hold bytes that are not UTF-8; replace rather than fail.
    return doc.dump(kIndent, ' ', false, Json::error_handler_t::replace) + "\n";
}

bool SnapshotFromJson(std::string_view text, Snapshot& out, std::string& error) {
    // With exceptions off, broken JSON comes back as a discarded value, tested next, instead of a
    // throw.
    const Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "not a JSON object";
        return false;
    }
    const auto format = doc.find("format");
    if (format == doc.end() || !format->is_string() || *format != Snapshot::kFormatName) {
        error =
            "not a room snapshot (no \"format\": \"" + std::string(Snapshot::kFormatName) + "\")";
        return false;
    }
    const auto version = doc.find("version");
    // A version written as 1.0 is a float to the parser and is refused here.
    if (version == doc.end() || !version->is_number_integer()) {
        error = "no format version";
        return false;
    }
    if (*version != Snapshot::kFormatVersion) {
        error = "format version " + version->dump() + ", this tool reads version " +
                std::to_string(Snapshot::kFormatVersion);
        return false;
    }
    const auto values = doc.find("values");
    if (values == doc.end() || !values->is_object()) {
        error = "no \"values\" object";
        return false;
    }
    Snapshot s;
    if (const auto room = doc.find("room"); room != doc.end() && room->is_object()) {
        s.roomName = room->value("name", "");
        s.address = room->value("address", "");
    }
    s.takenAt = doc.value("takenAt", "");
    for (const auto& [key, value] : values->items()) {
        // Lists pass, because the registered units are one value holding a list. Whether a value
        // suits its key is not checked here.
        if (value.is_object() || value.is_null()) {
            error = "value of \"" + key + "\" is not a plain value";
            return false;
        }
        s.values[key] = value;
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
            s.missing.insert(key.get<std::string>());
        }
    }
    out = std::move(s);
    return true;
}

bool WriteSnapshotFile(const std::string& path, const Snapshot& snapshot, std::string& error) {
    const std::string temp = path + ".new";
    {
        // The inner block closes the stream before the rename below.
        std::ofstream file(temp, std::ios::trunc | std::ios::binary);
        if (!file) {
            error = "cannot write " + temp;
            return false;
        }
        file << SnapshotToJson(snapshot);
        // Buffered bytes may reach the disk no earlier than this, so a full disk shows in the test
        // after the flush.
        file.flush();
        if (!file) {
            std::remove(temp.c_str());
            error = "cannot write " + temp;
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        // A failed rename leaves the earlier file at path as it was; the side file alone is
        // removed.
        std::remove(temp.c_str());
        error = "cannot replace " + path;
        return false;
    }
    return true;
}

bool ReadSnapshotFile(const std::string& path, Snapshot& out, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read " + path;
        return false;
    }
    std::ostringstream text;
    // An empty file puts nothing in the buffer, and the parser then refuses the empty text as no
    // JSON object.
    text << file.rdbuf();
    if (!SnapshotFromJson(text.str(), out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace varna::ctl
