/*
 * Runs a single-threaded loop that waits for readable sockets, no longer than until the next
 * timer, and then fires the timers that are due. Callbacks run inside Run, so a slow one holds up
 * the others.
 */
#include "platform/PollReactor.h"

#include <poll.h>

#include <algorithm>
#include <chrono>

namespace varna {

namespace {
constexpr int kMaxWaitMs = 200;  // bounds the reaction to the stop flag
}  // namespace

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
    watches_.Watch(fd, std::move(onReadable));
}

void PollReactor::UnwatchReadable(int fd) {
    watches_.Unwatch(fd);
}

std::int64_t PollReactor::NowMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int PollReactor::MsToNextTimer() const {
    std::int64_t wait = kMaxWaitMs;
    std::int64_t dueMs = 0;
    // A timer due in 50 ms gives 50, one due in 900 gives 200, and one 5 ms late gives 0, since a
    // negative timeout would mean waiting without end.
    if (timers_.EarliestDue(dueMs)) wait = std::min(wait, dueMs - NowMs());
    return static_cast<int>(std::max<std::int64_t>(wait, 0));
}

void PollReactor::FireDueTimers() {
    // Read once, so timers falling due while callbacks run wait for the next pass.
    const std::int64_t now = NowMs();
    // A timer that fell behind fires once now, not once per missed interval.
    TimerQueue::Due due;
    while (timers_.TakeDue(now, now + 1, due)) due.onExpiry();
}

void PollReactor::DeliverReadable(int timeoutMs) {
    if (!watches_.Valid()) {
        ::poll(nullptr, 0, timeoutMs);  // timers still run
        return;
    }
    watches_.Deliver(timeoutMs);
}

void PollReactor::Run(const volatile std::sig_atomic_t* stopFlag) {
    // A Quit() made before Run() is forgotten here; one made in a callback ends the loop after the
    // current pass.
    quit_ = false;
    while (!quit_ && !(stopFlag && *stopFlag)) {
        DeliverReadable(MsToNextTimer());
        FireDueTimers();
    }
}

}  // namespace varna
