/*
 * Collects line views that point into the caller's datagram, which must outlive them.
 */
#include "Lines.h"

namespace varna::protocol {

std::vector<std::string_view> SplitLines(std::string_view datagram) {
    std::vector<std::string_view> lines;
    ForEachLine(datagram, [&](std::string_view line) { lines.push_back(line); });
    return lines;
}

}  // namespace varna::protocol
