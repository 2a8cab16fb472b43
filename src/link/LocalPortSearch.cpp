/*
 * Hands out local ports from a table of held ones, guarded by one mutex. Every port from
 * firstPort_ up to, but not including, lowestUnheld_ is held, so searches start there.
 */
#include "LocalPortSearch.h"

#include <cerrno>

namespace varna {

namespace {
constexpr std::uint32_t kPortCount = 65536;
}

LocalPortSearch::LocalPortSearch(std::uint16_t firstPort)
    : firstPort_(firstPort), held_(kPortCount, false), lowestUnheld_(firstPort) {}

bool LocalPortSearch::Bind(const TryBind& tryBind, std::uint16_t& boundPort) {
    std::lock_guard lock(mutex_);
    for (std::uint32_t port = lowestUnheld_;; ++port) {
        if (port >= kPortCount) port = 0;  // wrapped: the system picks one
        if (port != 0 && held_[port]) continue;
        if (tryBind(static_cast<std::uint16_t>(port))) {
            if (port != 0) {
                // With 1234 held and 1235 in use by another program, 1236 is marked here but
                // lowestUnheld_ stays 1235, so the next search tries 1235 again.
                held_[port] = true;
                while (lowestUnheld_ < kPortCount && held_[lowestUnheld_]) ++lowestUnheld_;
            }
            boundPort = static_cast<std::uint16_t>(port);
            return true;
        }
        // Port 0 must end the loop, or the search would go on from port 1.
        if (errno != EADDRINUSE || port == 0) return false;
    }
}

void LocalPortSearch::Take(std::uint16_t port) {
    std::lock_guard lock(mutex_);
    if (port < firstPort_) return;
    held_[port] = true;
    while (lowestUnheld_ < kPortCount && held_[lowestUnheld_]) ++lowestUnheld_;
}

void LocalPortSearch::Release(std::uint16_t port) {
    std::lock_guard lock(mutex_);
    if (port < firstPort_ || !held_[port]) return;
    held_[port] = false;
    // Moving the mark down makes the freed port the next one tried.
    if (port < lowestUnheld_) lowestUnheld_ = port;
}

bool LocalPortSearch::Holds(std::uint16_t port) const {
    std::lock_guard lock(mutex_);
    return held_[port];
}

}  // namespace varna
