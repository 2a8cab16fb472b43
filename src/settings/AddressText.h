#pragma once

#include <string>
#include <string_view>

#include "protocol/Ipv4.h"

namespace varna {

// Checks of what the operator types into the network page's fields.
namespace address_text {

// The text must start with four decimal numbers 0 to 255 separated by ".";
// whatever follows them is not looked at. Each number is read as decimal
// even with leading zeros ("010" is ten), unlike the classic dotted parser,
// which would read it as octal: the address is therefore handed on as
// normalised text, so the central unit, the room list and the link all get
// the same address.
bool ReadDottedDecimal(std::string_view text, protocol::Ipv4& address);

// Exactly 17 characters with "." at positions 3, 6, 9, 12 and 15 (from 1)
// and nowhere else.
bool IsMacText(std::string_view text);

}  // namespace address_text
}  // namespace varna
