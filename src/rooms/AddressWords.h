#pragma once

#include <string>
#include <string_view>

namespace varna {

// Why protocol::IsDeviceAddress refused an address, in the windows' own words
// (UTF-8), a noun such as "组播地址". A reason it does not know is kept as given.
std::string DeviceAddressFaultText(std::string_view why);

// The main window's warning when a room's central unit reports, as its own,
// an address no device can have. Names and addresses as shown (UTF-8).
std::string UnusableReportedAddressText(std::string_view roomNameUtf8, std::string_view roomAddress,
                                        std::string_view reportedAddress, std::string_view why);

}  // namespace varna
