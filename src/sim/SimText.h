#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/Commands.h"
#include "protocol/Ids.h"
#include "protocol/Lines.h"

// Text helpers of the simulated central unit: it reads the tool's g/s lines
// strictly (a real unit ignores what it cannot parse) and writes r lines.
namespace varna::sim {

using protocol::kLineEnd;
// The tool reads at most this many bytes of one datagram.
inline constexpr std::size_t kMaxDatagramBytes = protocol::kMaxDatagramBytes;

// Lines of one datagram, each with its "\r\n" when it had one. A non-empty
// rest without terminator is a line too: the tool sends a few lines alone in a
// datagram whose end closes them ("sys-g-micreg", "unit-s-mictype-…").
std::vector<std::string_view> SplitLines(std::string_view datagram);

// The line without its terminator.
std::string_view StripLineEnd(std::string_view line);

// Unsigned decimal without sign; at most 9 digits; empty is refused.
bool ParseNumber(std::string_view text, int& value);
// Comma-separated unsigned decimals; every field must be a number.
bool ParseNumbers(std::string_view text, std::vector<int>& values);

// Dotted IPv4 "a.b.c.d" as protocol::ParseExactDecimalIpv4 reads it; host
// byte order, as the simulator keeps its addresses.
bool ParseIpv4(std::string_view text, std::uint32_t& hostOrder);
std::string FormatIpv4(std::uint32_t hostOrder);
bool IsLoopback(std::uint32_t hostOrder);
bool IsMulticast(std::uint32_t hostOrder);

// "hh.hh.hh.hh.hh.hh"; unit IDs 1Xnnn (X 0 to 4), host IDs 5Xnnn (X 0 to 9),
// nnn 001 to 254: the checks the tool and varna-ctl make.
using protocol::IsHostId;
using protocol::IsMacText;
using protocol::IsUnitId;
// The n-th valid unit ID (0-based): 10001 … 10254, 11001 … ; 0 past the end.
int NthUnitId(int n);
inline constexpr int kUnitIdCount = 5 * 254;
// Stands for every unit in unit and zone commands.
using protocol::cmd::kAllUnits;

// Type codes 1 to 8 and their letters in the registration and presence lists.
char TypeLetter(int typeCode);
inline constexpr int kTypeDelegate = 5;
inline constexpr int kTypeChair = 7;

}  // namespace varna::sim
