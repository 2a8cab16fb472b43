/*
 * Cuts a datagram into lines, parses the numbers and addresses in them, and formats addresses,
 * unit IDs and type letters. The line functions return views into the caller's buffer, which must
 * outlive them. Strip a line's terminator before parsing its last field, as the number parsers
 * refuse "\r\n" like any other stray character.
 */
#include "SimText.h"

#include <cstdio>

#include "protocol/Ipv4.h"

namespace varna::sim {

std::vector<std::string_view> SplitLines(std::string_view datagram) {
    std::vector<std::string_view> lines;
    while (!datagram.empty()) {
        const std::size_t end = datagram.find(kLineEnd);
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
    constexpr std::size_t kMaxDigits = 9;  // stays inside int
    if (text.empty() || text.size() > kMaxDigits) return false;
    int result = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        result = result * 10 + (c - '0');
    }
    // Written only after the whole text has passed, so refused text leaves the caller's value as
    // it was.
    value = result;
    return true;
}

bool ParseNumbers(std::string_view text, std::vector<int>& values) {
    values.clear();
    while (true) {
        const std::size_t comma = text.find(',');
        int value = 0;
        // Without a comma, substr with npos takes the whole rest. An empty field, as in "1,,2" or
        // "1,", fails here, and the fields already read stay in values.
        if (!ParseNumber(text.substr(0, comma), value)) return false;
        values.push_back(value);
        if (comma == std::string_view::npos) return true;
        text.remove_prefix(comma + 1);
    }
}

bool ParseIpv4(std::string_view text, std::uint32_t& hostOrder) {
    protocol::Ipv4 address = 0;
    if (!protocol::ParseExactDecimalIpv4(text, address)) return false;
    hostOrder = protocol::NetworkToHost(address);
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

int NthUnitId(int n) {
    if (n < 0 || n >= kUnitIdCount) return 0;
    // 254 IDs per thousand: n = 253 gives 10254, n = 254 gives 11001, and the last, n = 1269,
    // gives 14254.
    return 10000 + (n / 254) * 1000 + n % 254 + 1;
}

char TypeLetter(int typeCode) {
    constexpr std::string_view kLetters = "cdteaubn";  // codes 1 to 8
    return typeCode >= 1 && typeCode <= 8 ? kLetters[typeCode - 1] : '\0';
}

}  // namespace varna::sim
