#include "ManualReactor.h"

#include <poll.h>

#include <chrono>
#include <vector>

namespace varna {

void ManualReactor::StartTimer(const void* owner, int id, int intervalMs, Callback onExpiry) {
    Timer& t = timers_[{owner, id}];
    t.intervalMs = intervalMs > 0 ? intervalMs : 1;
    t.dueMs = nowMs_ + t.intervalMs;
    t.sequence = nextSequence_++;
    t.onExpiry = std::move(onExpiry);
}

void ManualReactor::StopTimer(const void* owner, int id) {
    timers_.erase({owner, id});
}

bool ManualReactor::IsTimerRunning(const void* owner, int id) const {
    return timers_.count({owner, id}) != 0;
}

void ManualReactor::StopTimers(const void* owner) {
    for (auto it = timers_.begin(); it != timers_.end();) {
        it = it->first.first == owner ? timers_.erase(it) : std::next(it);
    }
}

void ManualReactor::WatchReadable(int fd, Callback onReadable) {
    watches_[fd] = std::move(onReadable);
}

void ManualReactor::UnwatchReadable(int fd) {
    watches_.erase(fd);
}

bool ManualReactor::NextDue(std::int64_t limitMs, Key& key) const {
    const Timer* best = nullptr;
    for (const auto& [k, t] : timers_) {
        if (t.dueMs > limitMs) continue;
        if (!best || t.dueMs < best->dueMs ||
            (t.dueMs == best->dueMs && t.sequence < best->sequence)) {
            best = &t;
            key = k;
        }
    }
    return best != nullptr;
}

void ManualReactor::Advance(int ms) {
    const std::int64_t endMs = nowMs_ + ms;
    Poll();
    Key key;
    while (NextDue(endMs, key)) {
        Timer& t = timers_[key];
        nowMs_ = t.dueMs;
        t.dueMs += t.intervalMs;
        t.sequence = nextSequence_++;
        Callback cb = t.onExpiry;  // the callback may stop or restart its own timer
        cb();
        Poll();
    }
    nowMs_ = endMs;
}

int ManualReactor::Poll(int waitMs) {
    int delivered = 0;
    int timeout = waitMs;
    // A callback that never reads its socket would spin forever; cap the rounds.
    for (int round = 0; round < 100000; ++round) {
        std::vector<pollfd> fds;
        for (const auto& [fd, cb] : watches_) fds.push_back({fd, POLLIN, 0});
        if (fds.empty()) return delivered;
        if (::poll(fds.data(), fds.size(), timeout) <= 0) return delivered;
        timeout = 0;
        for (const pollfd& p : fds) {
            if (!(p.revents & (POLLIN | POLLERR))) continue;
            auto it = watches_.find(p.fd);  // an earlier callback may have removed it
            if (it == watches_.end()) continue;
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
