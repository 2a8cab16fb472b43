/*
 * An event loop that waits in poll() for readable descriptors and runs repeating timers between
 * waits. Callbacks run inside Run, one after another, and may change the timers and watches while
 * it works through them. A timer is identified by its owner and id together.
 */
#include "PollReactor.h"

#include <algorithm>
#include <chrono>

namespace varna::sim {

namespace {
constexpr int kMaxWaitMs = 200;  // bounds the reaction to the stop flag
}

void PollReactor::StartTimer(const void* owner, int id, int intervalMs, Callback onExpiry) {
    // Starting a timer that already runs replaces its interval, due time and callback.
    Timer& t = timers_[{owner, id}];
    t.intervalMs = std::max(intervalMs, 1);
    t.dueMs = NowMs() + t.intervalMs;
    t.sequence = nextSequence_++;
    t.onExpiry = std::move(onExpiry);
}

void PollReactor::StopTimer(const void* owner, int id) {
    timers_.erase({owner, id});
}

bool PollReactor::IsTimerRunning(const void* owner, int id) const {
    return timers_.count({owner, id}) != 0;
}

void PollReactor::StopTimers(const void* owner) {
    std::erase_if(timers_, [owner](const auto& entry) { return entry.first.first == owner; });
}

void PollReactor::WatchReadable(int fd, Callback onReadable) {
    watches_[fd] = std::move(onReadable);
    watchesChanged_ = true;
}

void PollReactor::UnwatchReadable(int fd) {
    watches_.erase(fd);
    watchesChanged_ = true;
}

std::int64_t PollReactor::NowMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int PollReactor::MsToNextTimer() const {
    // Without timers the wait is the full 200 ms; an overdue timer makes it 0, so poll() returns
    // at once.
    std::int64_t wait = kMaxWaitMs;
    const std::int64_t now = NowMs();
    for (const auto& [key, t] : timers_) wait = std::min(wait, t.dueMs - now);
    return static_cast<int>(std::max<std::int64_t>(wait, 0));
}

void PollReactor::FireDueTimers() {
    // Time is read once, and a fired or restarted timer falls due after it, so a short interval
    // cannot keep this loop going forever.
    const std::int64_t now = NowMs();
    while (true) {
        // Earliest due timer first; a callback may change the table.
        auto due = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it) {
            if (it->second.dueMs > now) continue;
            if (due == timers_.end() || it->second.dueMs < due->second.dueMs ||
                (it->second.dueMs == due->second.dueMs &&
                 it->second.sequence < due->second.sequence)) {
                due = it;
            }
        }
        if (due == timers_.end()) return;
        Timer& t = due->second;
        // Keeps the rhythm when on time, but drops missed expiries: due 100, interval 10 and now
        // 135 gives 136, not 110.
        t.dueMs = std::max(t.dueMs + t.intervalMs, now + 1);
        // Among timers due at the same millisecond, the one armed earliest fires first.
        t.sequence = nextSequence_++;
        Callback cb = t.onExpiry;  // may stop or restart its own timer
        cb();
    }
}

void PollReactor::Run(const volatile std::sig_atomic_t* stopFlag) {
    quit_ = false;
    while (!quit_ && !(stopFlag && *stopFlag)) {
        if (watchesChanged_) {
            pollFds_.clear();
            for (const auto& [fd, cb] : watches_) pollFds_.push_back({fd, POLLIN, 0});
            watchesChanged_ = false;
        }
        const int ready = ::poll(pollFds_.data(), pollFds_.size(), MsToNextTimer());
        // An interrupted poll() returns -1; the round then goes straight to the timers and the
        // stop flag is tested again.
        if (ready > 0) {
            // Copy: callbacks may add or remove watches.
            const std::vector<pollfd> fds = pollFds_;
            for (const pollfd& p : fds) {
                if (!(p.revents & (POLLIN | POLLERR))) continue;
                const auto it = watches_.find(p.fd);
                // An earlier callback in this round may have removed this watch.
                if (it == watches_.end()) continue;
                // The copy keeps the callback alive if it removes its own watch.
                Callback cb = it->second;
                cb();
            }
        }
        FireDueTimers();
    }
}

}  // namespace varna::sim
