#include "platform/PollReactor.h"

#include <algorithm>
#include <chrono>

namespace varna {

namespace {
constexpr int kMaxWaitMs = 200;  // bounds the reaction to the stop flag
}

void PollReactor::StartTimer(const void* owner, int id, int intervalMs, Callback onExpiry) {
    timers_.Start(owner, id, intervalMs, std::move(onExpiry), NowMs());
}

void PollReactor::StopTimer(const void* owner, int id) {
    timers_.Stop(owner, id);
}

bool PollReactor::IsTimerRunning(const void* owner, int id) const {
    return timers_.IsRunning(owner, id);
}

void PollReactor::StopTimers(const void* owner) {
    timers_.StopOwner(owner);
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
    std::int64_t wait = kMaxWaitMs;
    std::int64_t dueMs = 0;
    if (timers_.EarliestDue(dueMs)) wait = std::min(wait, dueMs - NowMs());
    return static_cast<int>(std::max<std::int64_t>(wait, 0));
}

void PollReactor::FireDueTimers() {
    const std::int64_t now = NowMs();
    // A timer that fell behind fires once now, not once per missed interval.
    TimerQueue::Due due;
    while (timers_.TakeDue(now, now + 1, due)) due.onExpiry();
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
        if (ready > 0) {
            // Copy: callbacks may add or remove watches.
            const std::vector<pollfd> fds = pollFds_;
            for (const pollfd& p : fds) {
                if (!(p.revents & (POLLIN | POLLERR))) continue;
                const auto it = watches_.find(p.fd);
                if (it == watches_.end()) continue;
                Callback cb = it->second;
                cb();
            }
        }
        FireDueTimers();
    }
}

}  // namespace varna
