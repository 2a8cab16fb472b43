/*
 * Runs timers against a counter in nowMs_ and real sockets through poll. Advance alternates
 * between the two, delivering waiting data before each expiry, while Poll and PollUntil wait in
 * real time and leave the counter alone.
 */
#include "ManualReactor.h"

#include <poll.h>

#include <chrono>
#include <vector>

namespace varna {

void ManualReactor::StartTimer(const void* owner, int id, int intervalMs, Callback onExpiry) {
    timers_.Start(owner, id, intervalMs, std::move(onExpiry), nowMs_);
}

void ManualReactor::StopTimer(const void* owner, int id) {
    timers_.Stop(owner, id);
}

bool ManualReactor::IsTimerRunning(const void* owner, int id) const {
    return timers_.IsRunning(owner, id);
}

void ManualReactor::StopTimers(const void* owner) {
    timers_.StopOwner(owner);
}

void ManualReactor::WatchReadable(int fd, Callback onReadable) {
    watches_[fd] = std::move(onReadable);
}

void ManualReactor::UnwatchReadable(int fd) {
    watches_.erase(fd);
}

void ManualReactor::Advance(int ms) {
    const std::int64_t endMs = nowMs_ + ms;
    Poll();
    TimerQueue::Due due;
    while (timers_.TakeDue(endMs, 0, due)) {
        // The clock stands at the due time while the callback runs: in Advance(100) from 0, a
        // timer due at 30 sees 30, and one it starts counts from there.
        nowMs_ = due.dueMs;
        due.onExpiry();
        Poll();
    }
    nowMs_ = endMs;
}

int ManualReactor::Poll(int waitMs) {
    int delivered = 0;
    int timeout = waitMs;
    // A callback that never reads its socket would spin forever; cap the rounds.
    for (int round = 0; round < 100000; ++round) {
        // Rebuilt each round, since callbacks may watch or unwatch descriptors.
        std::vector<pollfd> fds;
        for (const auto& [fd, cb] : watches_) fds.push_back({fd, POLLIN, 0});
        if (fds.empty()) return delivered;
        if (::poll(fds.data(), fds.size(), timeout) <= 0) return delivered;
        // The wait applies to the first round; later ones just collect what is ready.
        timeout = 0;
        for (const pollfd& p : fds) {
            if (!(p.revents & (POLLIN | POLLERR))) continue;
            auto it = watches_.find(p.fd);  // an earlier callback may have removed it
            if (it == watches_.end()) continue;
            // Copied, because the callback may unwatch its own descriptor and so destroy the
            // stored one while it runs.
            Callback cb = it->second;
            cb();
            ++delivered;
        }
    }
    return delivered;
}

bool ManualReactor::PollUntil(const std::function<bool()>& pred, int realTimeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(realTimeoutMs);
    while (!pred()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        Poll(static_cast<int>(left < 20 ? left : 20));
    }
    return true;
}

}  // namespace varna
