/*
 * Converts room addresses to and from their database number byte by byte, so the result is the
 * same whatever the machine's byte order.
 */
#include "db/AddressNumber.h"

#include <cstring>

namespace varna {

std::int64_t AddressToNumber(std::uint32_t ipNetworkOrder) {
    unsigned char bytes[4];
    std::memcpy(bytes, &ipNetworkOrder, sizeof bytes);
    // Widened before shifting, since a byte of 128 or more shifted by 24 does not fit a positive
    // int.
    return static_cast<std::int64_t>(bytes[0]) | static_cast<std::int64_t>(bytes[1]) << 8 |
           static_cast<std::int64_t>(bytes[2]) << 16 | static_cast<std::int64_t>(bytes[3]) << 24;
}

std::uint32_t AddressFromNumber(std::int64_t number) {
    const auto low = static_cast<std::uint32_t>(number);
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(low & 0xFF), static_cast<unsigned char>(low >> 8 & 0xFF),
        static_cast<unsigned char>(low >> 16 & 0xFF), static_cast<unsigned char>(low >> 24)};
    std::uint32_t ip = 0;
    std::memcpy(&ip, bytes, sizeof ip);
    return ip;
}

}  // namespace varna
