/*
 * Turns typed text into unit IDs, bindings and addresses, refusing what does not fit. ReadDigits
 * does the shared digit work for the two ID readers, and ReadGroupText builds on ReadAddressText.
 * The ID and group readers fill a local value first and assign the caller's output only after the
 * last check.
 */
#include "TypedValues.h"

#include "Ids.h"

namespace varna::protocol {
namespace {

constexpr std::size_t kIdDigitsMax = 6;  // what the ID fields let through
constexpr int kNoUnit = 0;
constexpr std::uint32_t kMulticastMask = 0xF0000000u;
constexpr std::uint32_t kMulticastNet = 0xE0000000u;  // 224.0.0.0/4

bool ReadDigits(std::string_view text, int& n) {
    // Six digits give at most 999999, so the sum below cannot overflow an int.
    if (text.empty() || text.size() > kIdDigitsMax) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    n = value;
    return true;
}

}  // namespace

bool ReadUnitIdText(std::string_view text, int& id) {
    int n = 0;
    if (!ReadDigits(text, n) || !IsUnitId(n)) return false;
    id = n;
    return true;
}

bool ReadBindingText(std::string_view text, int& id) {
    int n = 0;
    if (!ReadDigits(text, n) || (n != kNoUnit && !IsUnitId(n))) return false;
    id = n;
    return true;
}

bool ReadAddressText(std::string_view text, Ipv4& address) {
    // The fields have always taken an address followed by blanks.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return ParseExactDecimalIpv4(text, address);
}

bool IsMulticastGroup(Ipv4 address) {
    return (NetworkToHost(address) & kMulticastMask) == kMulticastNet;
}

bool ReadGroupText(std::string_view text, Ipv4& address) {
    Ipv4 read = 0;
    if (!ReadAddressText(text, read) || !IsMulticastGroup(read)) return false;
    address = read;
    return true;
}

}  // namespace varna::protocol
