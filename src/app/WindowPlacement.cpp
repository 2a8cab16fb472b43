/*
 * Saves the main window's place as key=number lines and reads it back under strict checks.
 * ReadWindowPlacement takes a bounded amount of the file, collects five numbers through ReadInt
 * and touches the caller's placement only when all of them have passed, so a refused file leaves
 * the caller's default as it was. WriteWindowPlacement puts out the same keys but checks no
 * ranges: an implausible rectangle is turned down at the next read.
 */
#include "app/WindowPlacement.h"

#include <fstream>
#include <sstream>

#include "snapshot/FileAside.h"

namespace varna {
namespace {

constexpr std::size_t kMaxFileBytes = 1024;
// Six digits reach 999999 at most, so the sum in ReadInt cannot overflow an int, and a number
// above the extent limit is still caught by the range checks.
constexpr std::size_t kMaxDigits = 6;

// A decimal number with an optional minus sign, nothing else.
bool ReadInt(std::string_view text, int& value) {
    bool negative = false;
    if (!text.empty() && text[0] == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    // A lone minus sign has become empty text by now and fails here.
    if (text.empty() || text.size() > kMaxDigits ||
        text.find_first_not_of("0123456789") != std::string_view::npos) {
        return false;
    }
    int n = 0;
    for (const char c : text) n = n * 10 + (c - '0');
    value = negative ? -n : n;
    return true;
}

}  // namespace

bool ReadWindowPlacement(const std::string& path, Size minimum, WindowPlacement& placement) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // One byte more than allowed is asked for: a longer file shows itself by a count of 1025,
    // while one of exactly 1024 bytes passes.
    std::string text(kMaxFileBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxFileBytes) return false;

    enum Field { kX, kY, kWidth, kHeight, kMaximized, kFieldCount };
    constexpr std::string_view kKeys[kFieldCount] = {"x", "y", "width", "height", "maximized"};
    int values[kFieldCount] = {};
    bool seen[kFieldCount] = {};
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) return false;
        const std::string_view key = std::string_view(line).substr(0, eq);
        int field = 0;
        while (field < kFieldCount && kKeys[field] != key) ++field;
        // An unknown key, or a second line with the same key, makes the whole record invalid.
        if (field == kFieldCount || seen[field]) return false;
        if (!ReadInt(std::string_view(line).substr(eq + 1), values[field])) return false;
        seen[field] = true;
    }
    for (const bool s : seen) {
        if (!s) return false;
    }
    const int w = values[kWidth];
    const int h = values[kHeight];
    const int limit = WindowPlacement::kMaxExtentPx;
    if (w < minimum.width || h < minimum.height || w > limit || h > limit) return false;
    if (values[kX] < -limit || values[kX] > limit || values[kY] < -limit || values[kY] > limit) {
        return false;
    }
    if (values[kMaximized] != 0 && values[kMaximized] != 1) return false;
    placement.normal = Rect::FromSize(values[kX], values[kY], w, h);
    placement.maximized = values[kMaximized] == 1;
    return true;
}

bool WriteWindowPlacement(const std::string& path, const WindowPlacement& placement) {
    std::ostringstream text;
    text << "# Where the configuration tool's window was when it closed.\n"
         << "x=" << placement.normal.left << "\n"
         << "y=" << placement.normal.top << "\n"
         << "width=" << placement.normal.Width() << "\n"
         << "height=" << placement.normal.Height() << "\n"
         << "maximized=" << (placement.maximized ? 1 : 0) << "\n";
    // Renamed over the old file, so a failed write never leaves half a record.
    std::string error;
    return ctl::WriteFileAside(path, text.str(), error);
}

}  // namespace varna
