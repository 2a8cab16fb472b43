#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace varna::ctl {

// One row of a rooms CSV file, as written; line is where it starts (1-based).
struct CsvRoom {
    std::string name;
    std::string address;
    int line = 0;
};

// The rooms CSV file: UTF-8 (a byte order mark is skipped), a header line
// "name,address", then one room a line. Fields holding a comma, a quote or a
// line break are quoted, quotes doubled. Blank lines are skipped. False with
// the line and reason for anything else.
bool ReadRoomCsv(std::string_view text, std::vector<CsvRoom>& rows, std::string& error);

inline constexpr std::string_view kRoomCsvHeader = "name,address";
// One field as the reader above takes it back.
std::string CsvField(std::string_view text);

}  // namespace varna::ctl
