#include "Ipv4.h"

#include <bit>
#include <cstdio>

namespace varna::protocol {
namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Letters count as 10 to 15 first and the base then rules them out, so 'a' in base 10 and '8' in
// base 8 both give -1.
int DigitValue(char c, int base) {
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    return v < base ? v : -1;
}

// One part of a dotted address; false on an empty part or a value beyond 32 bits.
bool ReadPart(std::string_view text, std::size_t& pos, std::uint32_t& value) {
    int base = 10;
    if (pos < text.size() && text[pos] == '0') {
        // The zero itself is not skipped, so a lone "0" still reads as a digit; "010" is 8.
        base = 8;
        if (pos + 1 < text.size() && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
            base = 16;
            pos += 2;
        }
    }
    // 64 bits wide so that the range check sees an overflow before the value can wrap.
    std::uint64_t v = 0;
    while (pos < text.size() && DigitValue(text[pos], base) >= 0) {
        v = v * base + DigitValue(text[pos], base);
        if (v > 0xFFFFFFFFu) return false;
        ++pos;
    }
    // "0x" with no digit after it reads as zero, as it always has.
    value = static_cast<std::uint32_t>(v);
    return true;
}

constexpr int kDecimalParts = 4;
constexpr int kPartMax = 255;
constexpr std::size_t kMaxPartDigits = 3;

// One number as a "%d" conversion reads it: blanks, a sign, digits. Values
// past the part range stop growing, so long digit runs cannot overflow.
bool ReadScannedNumber(std::string_view text, std::size_t& pos, int& value) {
    while (pos < text.size() && IsSpace(text[pos])) ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    const std::size_t first = pos;
    int n = 0;
    while (pos < text.size() && DigitValue(text[pos], 10) >= 0) {
        if (n <= kPartMax) n = n * 10 + (text[pos] - '0');
        ++pos;
    }
    if (pos == first) return false;
    value = negative ? -n : n;
    return true;
}

}  // namespace

Ipv4 HostToNetwork(std::uint32_t hostOrder) {
    if constexpr (std::endian::native == std::endian::little) {
        return (hostOrder >> 24) | ((hostOrder >> 8) & 0xFF00u) | ((hostOrder << 8) & 0xFF0000u) |
               (hostOrder << 24);
    }
    return hostOrder;
}

std::uint32_t NetworkToHost(Ipv4 address) {
    // Swapping bytes is its own inverse, so one function serves both directions.
    return HostToNetwork(address);
}

Ipv4 MakeIpv4(int a, int b, int c, int d) {
    // Only the low eight bits of each argument count, so 256 becomes 0.
    const std::uint32_t host = (static_cast<std::uint32_t>(a & 0xFF) << 24) |
                               (static_cast<std::uint32_t>(b & 0xFF) << 16) |
                               (static_cast<std::uint32_t>(c & 0xFF) << 8) |
                               static_cast<std::uint32_t>(d & 0xFF);
    return HostToNetwork(host);
}

bool ParseIpv4(std::string_view text, Ipv4& address) {
    // Set first so that every failing return below leaves this value behind.
    address = kIpv4None;
    std::uint32_t parts[4] = {};
    int count = 0;
    std::size_t pos = 0;
    while (true) {
        // Each part must start with a decimal digit, which rejects empty text, leading spaces,
        // "1..2" and a trailing dot.
        if (pos >= text.size() || DigitValue(text[pos], 10) < 0) return false;
        if (!ReadPart(text, pos, parts[count])) return false;
        ++count;
        if (pos < text.size() && text[pos] == '.') {
            // Must come before the next read, which would write past parts.
            if (count == 4) return false;
            ++pos;
            continue;
        }
        break;
    }
    for (; pos < text.size(); ++pos) {
        // Also catches digits that the base refused: "09" stops at the 9 and fails.
        if (!IsSpace(text[pos])) return false;
    }
    // Every part but the last is one byte; the last fills what is left.
    std::uint32_t host = 0;
    const std::uint32_t lastMax[] = {0xFFFFFFFFu, 0xFFFFFFu, 0xFFFFu, 0xFFu};
    for (int i = 0; i + 1 < count; ++i) {
        if (parts[i] > 0xFF) return false;
        host |= parts[i] << (24 - 8 * i);
    }
    // For "10.1" count is 2, so the last part may reach 0xFFFFFF and host becomes 0x0A000001.
    if (parts[count - 1] > lastMax[count - 1]) return false;
    host |= parts[count - 1];
    address = HostToNetwork(host);
    return true;
}

Ipv4 InetAddr(std::string_view text) {
    Ipv4 address = kIpv4None;
    ParseIpv4(text, address);
    return address;
}

bool ParseLeadingDecimalIpv4(std::string_view text, Ipv4& address) {
    int parts[kDecimalParts] = {};
    std::size_t pos = 0;
    for (int i = 0; i < kDecimalParts; ++i) {
        if (i > 0) {
            if (pos >= text.size() || text[pos] != '.') return false;
            ++pos;
        }
        if (!ReadScannedNumber(text, pos, parts[i])) return false;
        if (parts[i] < 0 || parts[i] > kPartMax) return false;
    }
    address = MakeIpv4(parts[0], parts[1], parts[2], parts[3]);
    return true;
}

bool ParseExactDecimalIpv4(std::string_view text, Ipv4& address) {
    int parts[kDecimalParts] = {};
    std::size_t pos = 0;
    for (int i = 0; i < kDecimalParts; ++i) {
        if (i > 0) {
            if (pos >= text.size() || text[pos] != '.') return false;
            ++pos;
        }
        std::size_t digits = 0;
        while (pos < text.size() && DigitValue(text[pos], 10) >= 0 && digits < kMaxPartDigits) {
            parts[i] = parts[i] * 10 + (text[pos] - '0');
            ++pos;
            ++digits;
        }
        if (digits == 0 || parts[i] > kPartMax) return false;
    }
    if (pos != text.size()) return false;
    address = MakeIpv4(parts[0], parts[1], parts[2], parts[3]);
    return true;
}

std::string FormatIpv4(Ipv4 address) {
    const std::uint32_t h = NetworkToHost(address);
    // Fits the longest result, 15 characters and the closing NUL.
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", (h >> 24) & 0xFF, (h >> 16) & 0xFF,
                  (h >> 8) & 0xFF, h & 0xFF);
    return text;
}

AddressFault DeviceAddressFault(Ipv4 address, Ipv4 mask) {
    constexpr unsigned kLoopbackNet = 127;
    constexpr unsigned kFirstMulticast = 224;
    constexpr unsigned kFirstReserved = 240;
    const unsigned first = NetworkToHost(address) >> 24;
    if (first == 0) return AddressFault::ThisNetwork;
    if (first >= kFirstReserved) return AddressFault::Reserved;
    if (first >= kFirstMulticast) return AddressFault::Multicast;
    if (mask != 0 && mask != kIpv4None && first != kLoopbackNet) {
        const Ipv4 host = address & ~mask;
        if (host == 0 || host == ~mask) return AddressFault::MaskEdge;
    }
    return AddressFault::None;
}

std::string_view AddressFaultText(AddressFault fault) {
    switch (fault) {
        case AddressFault::ThisNetwork:
            return "an address of 0.x.x.x is not a device's";
        case AddressFault::Multicast:
            return "a multicast address is not a device's";
        case AddressFault::Reserved:
            return "a reserved or broadcast address is not a device's";
        case AddressFault::MaskEdge:
            return "the network or broadcast address of its mask is not a device's";
        default:
            return {};
    }
}

bool IsDeviceAddress(Ipv4 address, Ipv4 mask, std::string& why) {
    const AddressFault fault = DeviceAddressFault(address, mask);
    if (fault == AddressFault::None) return true;
    why = AddressFaultText(fault);
    return false;
}

}  // namespace varna::protocol
