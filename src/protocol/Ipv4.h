#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace varna::protocol {

// IPv4 addresses are kept as 32-bit values in network byte order: the first
// octet of "a.b.c.d" is the first byte in memory, on any host.
using Ipv4 = std::uint32_t;

// What the classic dotted-address parser returns for text it cannot read
// (also the value of "255.255.255.255").
inline constexpr Ipv4 kIpv4None = 0xFFFFFFFFu;

Ipv4 MakeIpv4(int a, int b, int c, int d);
std::uint32_t NetworkToHost(Ipv4 address);
Ipv4 HostToNetwork(std::uint32_t hostOrder);

// The classic dotted-address parser: one to four parts, each decimal, octal
// (leading 0) or hexadecimal (0x); the last part fills the remaining bytes
// ("10.1" is 10.0.0.1). Trailing white space ends the text. False for anything
// else, with address set to kIpv4None, which is what such text has always
// stored.
bool ParseIpv4(std::string_view text, Ipv4& address);
// ParseIpv4 without the flag, as the reports store addresses.
Ipv4 InetAddr(std::string_view text);

// "%d.%d.%d.%d"
std::string FormatIpv4(Ipv4 address);

// An address a device can have: unicast, not "this network" (0/8), not
// multicast, reserved or broadcast, and, with a mask other than 0 or all
// ones, not the network or broadcast address of that mask. Loopback stays
// allowed: that is where test peers live. False with `why` in plain English.
bool IsDeviceAddress(Ipv4 address, Ipv4 mask, std::string& why);

}  // namespace varna::protocol
