/*
 * Puts a save failure into English in three tries: an exact match in a fixed table, a known prefix
 * whose remainder is kept, then the text itself when it is plain ASCII. What passes none of them
 * becomes one general phrase. The result is therefore never empty and holds ASCII alone.
 */
#include "SaveReason.h"

#include <algorithm>
#include <array>
#include <utility>

namespace varna::ctl {

namespace {

// RoomDatabase::Save's reasons, one a failure kind.
constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kReasons = {{
    {"文件正被另一个程序使用（已锁定）", "another program is using the file (it is locked)"},
    {"文件或它所在的文件夹是只读的", "the file or its folder is read-only"},
    {"无法打开文件（文件夹不存在或没有访问权限）",
     "the file cannot be opened (its folder is missing or not accessible)"},
    {"没有写入这个文件的权限", "no permission to write the file"},
    {"磁盘已满", "the disk is full"},
    {"读写文件时出错", "an error while reading or writing the file"},
    {"文件已损坏，或不是数据库文件", "the file is damaged or is not a database"},
}};
// Followed by SQLite's own text, which is English.
constexpr std::string_view kDatabaseErrorPrefix = "数据库错误：";
constexpr std::string_view kUnknownReason = "the database refused the write";

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::string EnglishSaveReason(std::string_view windowReason) {
    for (const auto& [chinese, english] : kReasons) {
        if (windowReason == chinese) return std::string(english);
    }
    if (windowReason.starts_with(kDatabaseErrorPrefix)) {
        const std::string_view detail = windowReason.substr(kDatabaseErrorPrefix.size());
        // A prefix with nothing after it passes too and gives "database error: ". A detail with
        // other bytes falls to the general phrase, since the prefix itself is not ASCII.
        if (IsAscii(detail)) return "database error: " + std::string(detail);
    }
    // IsAscii is true for empty text, so without the first test an empty reason would come back
    // empty.
    if (!windowReason.empty() && IsAscii(windowReason)) return std::string(windowReason);
    return std::string(kUnknownReason);
}

}  // namespace varna::ctl
