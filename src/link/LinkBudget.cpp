/*
 * Turns the soft limit on open files into a number of room links; raising that limit first lets
 * the budget read afterwards be larger.
 */
#include "link/LinkBudget.h"

#include <sys/resource.h>

#include <algorithm>

namespace varna {

int LinkBudget::ForOpenFileLimit(std::uint64_t limit) {
    // Checked before the unsigned subtraction, which would otherwise wrap to a huge budget; a
    // limit of 1024 leaves 768.
    if (limit <= static_cast<std::uint64_t>(kReservedDescriptors)) return 0;
    const std::uint64_t left = limit - static_cast<std::uint64_t>(kReservedDescriptors);
    return static_cast<int>(std::min<std::uint64_t>(left, kMaxRoomLinks));
}

int LinkBudget::ForThisProcess() {
    rlimit limit{};
    // Unknown: only what any process may count on.
    constexpr std::uint64_t kUsualSoftLimit = 1024;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return ForOpenFileLimit(kUsualSoftLimit);
    if (limit.rlim_cur == RLIM_INFINITY) return kMaxRoomLinks;
    return ForOpenFileLimit(static_cast<std::uint64_t>(limit.rlim_cur));
}

bool LinkBudget::RaiseOpenFileLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
    // RLIM_INFINITY compares as the largest value, so an unlimited soft limit also ends here.
    if (limit.rlim_cur >= limit.rlim_max) return true;
    limit.rlim_cur = limit.rlim_max;
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

}  // namespace varna
