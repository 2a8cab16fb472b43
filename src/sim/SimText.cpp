/*
 * Converts between protocol text and numbers, addresses and unit IDs, without any shared state.
 * The parsers accept only the exact form and report failure by returning false; the single-value
 * ones write their output only on success.
 */
#include "SimText.h"

#include <cstdio>

namespace varna::sim {

std::vector<std::string_view> SplitLines(std::string_view datagram) {
    std::vector<std::string_view> lines;
    while (!datagram.empty()) {
        const std::size_t end = datagram.find(kLineEnd);
        // "a\r\nb" gives "a\r\n" and "b". The pieces are views into the caller's buffer and last
        // no longer than it does.
        const std::size_t length =
            end == std::string_view::npos ? datagram.size() : end + kLineEnd.size();
        lines.push_back(datagram.substr(0, length));
        datagram.remove_prefix(length);
    }
    return lines;
}

std::string_view StripLineEnd(std::string_view line) {
    if (line.ends_with(kLineEnd)) line.remove_suffix(kLineEnd.size());
    return line;
}

bool ParseNumber(std::string_view text, int& value) {
    // The largest accepted value is 999999999, below the 32-bit limit of 2147483647, so the sum
    // cannot overflow. Leading zeros count as digits.
    constexpr std::size_t kMaxDigits = 9;  // stays inside int
    if (text.empty() || text.size() > kMaxDigits) return false;
    int result = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        result = result * 10 + (c - '0');
    }
    value = result;
    return true;
}

bool ParseNumbers(std::string_view text, std::vector<int>& values) {
    values.clear();
    while (true) {
        const std::size_t comma = text.find(',');
        int value = 0;
        // Without a comma, substr takes the whole rest. "1,,2" and "1," fail on their empty field,
        // and the values read before it stay in the vector.
        if (!ParseNumber(text.substr(0, comma), value)) return false;
        values.push_back(value);
        if (comma == std::string_view::npos) return true;
        text.remove_prefix(comma + 1);
    }
}

bool ParseIpv4(std::string_view text, std::uint32_t& hostOrder) {
    constexpr std::size_t kMaxPartDigits = 3;
    std::uint32_t result = 0;
    for (int part = 0; part < 4; ++part) {
        const std::size_t dot = text.find('.');
        // The first three parts need a dot after them and the last must have none, which refuses
        // both "1.2.3" and "1.2.3.4.5".
        if ((part < 3) == (dot == std::string_view::npos)) return false;
        const std::string_view digits = text.substr(0, dot);
        int value = 0;
        if (digits.size() > kMaxPartDigits || !ParseNumber(digits, value) || value > 255) {
            return false;
        }
        result = (result << 8) | static_cast<std::uint32_t>(value);
        if (part < 3) text.remove_prefix(dot + 1);
    }
    hostOrder = result;
    return true;
}

std::string FormatIpv4(std::uint32_t a) {
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", a >> 24, (a >> 16) & 255, (a >> 8) & 255,
                  a & 255);
    return text;
}

bool IsLoopback(std::uint32_t hostOrder) {
    return (hostOrder >> 24) == 127;
}

bool IsMulticast(std::uint32_t hostOrder) {
    return (hostOrder >> 28) == 0xE;
}

bool IsMacText(std::string_view text) {
    constexpr std::size_t kMacLength = 17;
    if (text.size() != kMacLength) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i % 3 == 2) {
            if (c != '.') return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

namespace {
bool IsIdInRange(int id, int first, int groups) {
    // With first 10000 and 5 groups, 12254 is group 2, serial 254 and passes; 12255 and 15001
    // fail. Division rounds toward zero, so 9001 would also count as group 0, and the id >= first
    // test is what refuses it.
    const int group = (id - first) / 1000;
    const int serial = id % 1000;
    return id >= first && group < groups && serial >= 1 && serial <= 254;
}
}  // namespace

bool IsUnitId(int id) {
    return IsIdInRange(id, 10000, 5);
}

bool IsHostId(int id) {
    return IsIdInRange(id, 50000, 10);
}

int NthUnitId(int n) {
    if (n < 0 || n >= kUnitIdCount) return 0;
    // Each group holds 254 IDs: n 253 gives 10254 and n 254 gives 11001.
    return 10000 + (n / 254) * 1000 + n % 254 + 1;
}

char TypeLetter(int typeCode) {
    constexpr std::string_view kLetters = "cdteaubn";  // codes 1 to 8
    return typeCode >= 1 && typeCode <= 8 ? kLetters[typeCode - 1] : '\0';
}

}  // namespace varna::sim
