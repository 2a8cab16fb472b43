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

// Address text is read in one of three ways; each is kept where it is because
// what that caller has always accepted fixes it.
//
//   reader                   rule                          callers and why
//   ParseIpv4 / InetAddr     classic dotted parser         reports ("net-r-ip-", mask, gateway,
//                            (octal, hex, short forms,     audio groups) and LAN-search answers:
//                            trailing blanks)              what a report held has always been
//                                                          stored this way; restore re-reads
//                                                          snapshot text already checked exactly
//   ParseLeadingDecimalIpv4  four "%d" numbers 0-255 at    the window's typed fields (add window,
//                            the start; blanks and a sign  network page) and the network page's
//                            before each, the rest of the  reported default address: these fields
//                            text not looked at            have always read "%d.%d.%d.%d", and
//                                                          "010" there is ten, never octal
//   ParseExactDecimalIpv4    exactly four decimals of one  varna-ctl (rooms add, snapshot values)
//                            to three digits, 0-255, "."   and the simulator: a command line or a
//                            between, nothing else         file is checked whole, so a typing slip
//                                                          is refused rather than read
//
// The two decimal readers agree on every text made of digits and dots alone
// that the exact one accepts, so the window and varna-ctl store the same
// address for it.

// The classic dotted-address parser: one to four parts, each decimal, octal
// (leading 0) or hexadecimal (0x); the last part fills the remaining bytes
// ("10.1" is 10.0.0.1). Trailing white space ends the text. False for anything
// else, with address set to kIpv4None, which is what such text has always
// stored.
bool ParseIpv4(std::string_view text, Ipv4& address);
// ParseIpv4 without the flag, as the reports store addresses.
Ipv4 InetAddr(std::string_view text);

// Four decimal numbers 0 to 255 separated by ".", each read as "%d" reads it
// (leading blanks, an optional sign, digits; "-0" is zero); whatever follows
// the fourth is not looked at. address is left alone on false.
bool ParseLeadingDecimalIpv4(std::string_view text, Ipv4& address);

// Exactly "a.b.c.d": four runs of one to three decimal digits, each 0 to 255,
// and nothing before, between or after them. address is left alone on false.
bool ParseExactDecimalIpv4(std::string_view text, Ipv4& address);

// "%d.%d.%d.%d"
std::string FormatIpv4(Ipv4 address);

// What keeps an address from being a device's: "this network" (0/8),
// multicast, reserved or broadcast (240 and up), and, with a mask other than 0
// or all ones, the network or broadcast address of that mask. Loopback stays
// allowed: that is where test peers live.
enum class AddressFault { Invalid = 0, None, ThisNetwork, Multicast, Reserved, MaskEdge };
AddressFault DeviceAddressFault(Ipv4 address, Ipv4 mask);
// The fault in plain English, as the command line says it.
std::string_view AddressFaultText(AddressFault fault);
// No fault; else false with `why` in plain English.
bool IsDeviceAddress(Ipv4 address, Ipv4 mask, std::string& why);

}  // namespace varna::protocol
