#pragma once

#include <cstdint>
#include <string_view>

namespace varna::protocol {

// A device's MAC text and the unit and host ID ranges, checked the same way
// wherever they enter:
//
//   check       rule                               callers
//   IsMacText   "hh.hh.hh.hh.hh.hh": 17 characters, network page's MAC field, varna-ctl's
//               hexadecimal pairs (either case),   snapshot values, the simulator's
//               "." between them                   "net-s-mac-" line
//   IsUnitId    1Xnnn: X 0 to 4, nnn 001 to 254     mode page, snapshot values, simulator
//   IsHostId    5Xnnn: X 0 to 9, nnn 001 to 254     mode page, snapshot values, simulator
//
// The MAC a central unit reports is shown as it came; only what is sent back
// is checked.

inline constexpr std::size_t kMacTextLength = 17;
bool IsMacText(std::string_view text);

bool IsUnitId(std::int64_t id);
bool IsHostId(std::int64_t id);

}  // namespace varna::protocol
