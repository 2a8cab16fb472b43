#pragma once

#include <string_view>

#include "Ipv4.h"

namespace varna::protocol {

// Values an operator types into the window, read by the rules varna-ctl
// applies to the same values in a snapshot, so that nothing the command line
// would refuse leaves the window either:
//
//   reader             accepts                              fields
//   ReadUnitIdText     1 to 6 decimal digits, a unit ID       ID page (start ID, ports 1 to 4)
//   ReadBindingText    1 to 6 decimal digits, 0 or a unit ID  camera window's microphone ID
//   ReadAddressText    "a.b.c.d" as ParseExactDecimalIpv4,    network page (address, mask,
//                      trailing blanks allowed                gateway)
//   ReadGroupText      ReadAddressText, 224.0.0.0/4 only      mode page's multicast groups
//   IsMacText (Ids.h)  "hh.hh.hh.hh.hh.hh"                    network page's MAC
//
// Each is false for empty text. Outputs are left alone on false.
bool ReadUnitIdText(std::string_view text, int& id);
bool ReadBindingText(std::string_view text, int& id);
bool ReadAddressText(std::string_view text, Ipv4& address);
bool ReadGroupText(std::string_view text, Ipv4& address);

bool IsMulticastGroup(Ipv4 address);

}  // namespace varna::protocol
