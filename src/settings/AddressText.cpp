/*
 * Checks typed addresses by walking the text from left to right. ReadDottedDecimal passes one
 * shared index through four ReadNumber calls and the dots between them, and writes the address
 * only once the last part has passed. IsMacText tests nothing but the length and the places of the
 * dots.
 */
#include "AddressText.h"

#include <cctype>

namespace varna::address_text {

namespace {

constexpr int kPartCount = 4;
constexpr int kPartMax = 255;
constexpr std::size_t kMacLength = 17;
constexpr std::size_t kMacGroupStride = 3;

// One number as a "%d" conversion reads it: blanks, a sign, digits. Values
// past the part range stop growing, so long digit runs cannot overflow.
bool ReadNumber(std::string_view text, std::size_t& at, int& value) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    const std::size_t first = at;
    long long n = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
        // 255 still takes one more digit and 256 takes none, so n never exceeds 2559. The
        // remaining digits are consumed all the same: "99999" ends as 999 and fails the caller's
        // range check.
        if (n <= kPartMax) n = n * 10 + (text[at] - '0');
        ++at;
    }
    if (at == first) return false;
    value = static_cast<int>(negative ? -n : n);
    return true;
}

}  // namespace

bool ReadDottedDecimal(std::string_view text, protocol::Ipv4& address) {
    int parts[kPartCount] = {};
    std::size_t at = 0;
    for (int i = 0; i < kPartCount; ++i) {
        if (i > 0) {
            if (at >= text.size() || text[at] != '.') return false;
            ++at;
        }
        if (!ReadNumber(text, at, parts[i])) return false;
        if (parts[i] < 0 || parts[i] > kPartMax) return false;
    }
    address = protocol::MakeIpv4(parts[0], parts[1], parts[2], parts[3]);
    return true;
}

bool IsMacText(std::string_view text) {
    if (text.size() != kMacLength) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Indexes 2, 5, 8, 11 and 14 leave remainder 2; a missing dot there and a dot elsewhere
        // both fail.
        const bool separator = i % kMacGroupStride == kMacGroupStride - 1;
        if ((text[i] == '.') != separator) return false;
    }
    return true;
}

}  // namespace varna::address_text
