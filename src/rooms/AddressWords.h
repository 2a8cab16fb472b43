#pragma once

#include <string>
#include <string_view>

#include "protocol/Ipv4.h"

namespace varna {

// Why an address is no device's, in the windows' own words (UTF-8), a noun
// such as "组播地址".
std::string DeviceAddressFaultText(protocol::AddressFault fault);

// The main window's warning when a room's central unit reports, as its own,
// an address no device can have. Names and addresses as shown (UTF-8).
std::string UnusableReportedAddressText(std::string_view roomNameUtf8, std::string_view roomAddress,
                                        std::string_view reportedAddress,
                                        protocol::AddressFault fault);

}  // namespace varna
