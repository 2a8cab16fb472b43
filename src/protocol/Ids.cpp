#include "Ids.h"

namespace varna::protocol {
namespace {

constexpr std::size_t kMacGroupStride = 3;  // two hexadecimal digits and a "."
constexpr std::int64_t kIdBlock = 1000;
constexpr std::int64_t kIdSerialMin = 1;
constexpr std::int64_t kIdSerialMax = 254;
constexpr std::int64_t kFirstUnitBlock = 10;
constexpr std::int64_t kLastUnitBlock = 14;
constexpr std::int64_t kFirstHostBlock = 50;
constexpr std::int64_t kLastHostBlock = 59;

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsIdIn(std::int64_t id, std::int64_t firstBlock, std::int64_t lastBlock) {
    const std::int64_t block = id / kIdBlock;
    const std::int64_t serial = id % kIdBlock;
    return block >= firstBlock && block <= lastBlock && serial >= kIdSerialMin &&
           serial <= kIdSerialMax;
}

}  // namespace

bool IsMacText(std::string_view text) {
    if (text.size() != kMacTextLength) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool separator = i % kMacGroupStride == kMacGroupStride - 1;
        if (separator ? text[i] != '.' : !IsHexDigit(text[i])) return false;
    }
    return true;
}

bool IsUnitId(std::int64_t id) {
    return IsIdIn(id, kFirstUnitBlock, kLastUnitBlock);
}

bool IsHostId(std::int64_t id) {
    return IsIdIn(id, kFirstHostBlock, kLastHostBlock);
}

}  // namespace varna::protocol
