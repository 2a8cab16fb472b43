#pragma once

#include <map>
#include <utility>

#include "Reactor.h"
#include "TimerQueue.h"

namespace varna {

// Reactor for tests: a virtual clock that moves only when the test says so.
// Advance() fires due timers in due order (ties in start order); sockets are
// polled for real, so tests can use real loopback UDP.
class ManualReactor : public Reactor {
  public:
    void StartTimer(const void* owner, int id, int intervalMs, Callback onExpiry) override;
    void StopTimer(const void* owner, int id) override;
    bool IsTimerRunning(const void* owner, int id) const override;
    void StopTimers(const void* owner) override;
    void WatchReadable(int fd, Callback onReadable) override;
    void UnwatchReadable(int fd) override;
    std::int64_t NowMs() const override { return nowMs_; }

    // Moves the virtual clock forward, firing every timer that falls due.
    // Sockets are drained before each expiry so data that arrived "earlier"
    // is seen first.
    void Advance(int ms);
    // Delivers every readable socket until none is readable; waits up to
    // waitMs of real time for the first datagram. Returns callbacks run.
    int Poll(int waitMs = 0);
    // Polls until pred() holds or realTimeoutMs of real time passed.
    bool PollUntil(const std::function<bool()>& pred, int realTimeoutMs = 2000);

  private:
    std::int64_t nowMs_ = 0;
    TimerQueue timers_;
    std::map<int, Callback> watches_;
};

}  // namespace varna
