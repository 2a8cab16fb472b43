/*
 * Reads the rooms list from two-column CSV text and quotes fields for writing it back. Records are
 * taken one at a time through a shared position and line counter, so a line break inside quotes
 * still counts towards later line numbers. The first record that is not blank must be the header,
 * and each later one becomes a row. Names and addresses are not checked here; a row carries its
 * starting line so that a caller can report its own errors against it.
 */
#include "RoomCsv.h"

namespace varna::ctl {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kFieldsPerRow = 2;

// Splits one record starting at pos into fields; pos ends past its line break.
bool ReadRecord(std::string_view text, std::size_t& pos, int& line,
                std::vector<std::string>& fields, std::string& error) {
    // Starting with one empty field makes an empty line a single empty field, the form IsBlank
    // looks for.
    fields.assign(1, std::string());
    bool quoted = false;
    // Stays true from the opening quote to the next comma, so "a"b is refused instead of being
    // read as ab.
    bool wasQuoted = false;
    const int startLine = line;
    while (pos < text.size()) {
        const char c = text[pos++];
        if (quoted) {
            // The doubled quote is tested before the closing one: "a""b" reads as a"b.
            if (c == '"' && pos < text.size() && text[pos] == '"') {
                fields.back() += '"';
                ++pos;
            } else if (c == '"') {
                quoted = false;
            } else {
                if (c == '\n') ++line;
                fields.back() += c;
            }
        } else if (c == '"' && fields.back().empty() && !wasQuoted) {
            quoted = wasQuoted = true;
        } else if (c == ',') {
            fields.emplace_back();
            wasQuoted = false;
        } else if (c == '\n') {
            ++line;
            break;
        } else if (c == '\r' && pos < text.size() && text[pos] == '\n') {
            // Outside quotes a CR directly before LF is dropped, so CRLF ends a record just as LF
            // does.
            continue;
        } else if (wasQuoted) {
            error = "line " + std::to_string(line) + ": text after a closing quote";
            return false;
        } else {
            fields.back() += c;
        }
    }
    if (quoted) {
        // By now line has run on to the end of the text, so the error names the line where the
        // record began.
        error = "line " + std::to_string(startLine) + ": a quote is never closed";
        return false;
    }
    return true;
}

bool IsBlank(const std::vector<std::string>& fields) {
    return fields.size() == 1 && fields[0].find_first_not_of(" \t") == std::string::npos;
}

}  // namespace

bool ReadRoomCsv(std::string_view text, std::vector<CsvRoom>& rows, std::string& error) {
    // On failure rows keeps what was read before the bad record, so use it only after true.
    rows.clear();
    // Left in place, the mark would become part of the first field and the header comparison would
    // fail.
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    std::size_t pos = 0;
    int line = 1;
    bool header = true;
    std::vector<std::string> fields;
    while (pos < text.size()) {
        const int start = line;
        if (!ReadRecord(text, pos, line, fields, error)) return false;
        if (IsBlank(fields)) continue;
        if (header) {
            if (fields.size() != kFieldsPerRow || fields[0] != "name" || fields[1] != "address") {
                error = "line " + std::to_string(start) + ": the first line must be \"" +
                        std::string(kRoomCsvHeader) + "\"";
                return false;
            }
            header = false;
            continue;
        }
        if (fields.size() != kFieldsPerRow) {
            error = "line " + std::to_string(start) + ": " + std::to_string(fields.size()) +
                    " fields, a room has 2 (name,address)";
            return false;
        }
        rows.push_back({fields[0], fields[1], start});
    }
    // Still true when the text is empty or holds nothing but blank lines.
    if (header) {
        error = "no header line \"" + std::string(kRoomCsvHeader) + "\"";
        return false;
    }
    return true;
}

std::string CsvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

}  // namespace varna::ctl
