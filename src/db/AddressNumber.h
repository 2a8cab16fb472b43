#pragma once

#include <cstdint>

namespace varna {

// How a room address is kept in the database: the four bytes of the address
// in network order read as an unsigned little-endian number, so a.b.c.d is
// a + b*2^8 + c*2^16 + d*2^24 (always positive, up to 2^32 - 1).
std::int64_t AddressToNumber(std::uint32_t ipNetworkOrder);
// Takes the low 32 bits, so numbers written signed by older files give the
// same address back.
std::uint32_t AddressFromNumber(std::int64_t number);

}  // namespace varna
