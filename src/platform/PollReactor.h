#pragma once

#include <csignal>

#include "platform/EpollWatches.h"
#include "platform/Reactor.h"
#include "platform/TimerQueue.h"

namespace varna {

// A real-time reactor over epoll(7) for the command-line programs (the
// simulator, varna-ctl) and the load generator: no Qt, one thread. A wake-up
// costs the same for 10 watched sockets as for 10,000. Run() returns once
// Quit() was called or the stop flag (set from a signal handler) is raised.
class PollReactor : public Reactor {
  public:
    PollReactor() = default;
    PollReactor(const PollReactor&) = delete;
    PollReactor& operator=(const PollReactor&) = delete;

    void StartTimer(const void* owner, int id, int intervalMs, Callback onExpiry) override;
    void StopTimer(const void* owner, int id) override;
    bool IsTimerRunning(const void* owner, int id) const override;
    void StopTimers(const void* owner) override;
    void WatchReadable(int fd, Callback onReadable) override;
    void UnwatchReadable(int fd) override;
    std::int64_t NowMs() const override;

    void Run(const volatile std::sig_atomic_t* stopFlag = nullptr);
    void Quit() { quit_ = true; }

  private:
    int MsToNextTimer() const;
    void FireDueTimers();
    void DeliverReadable(int timeoutMs);

    TimerQueue timers_;
    EpollWatches watches_;
    bool quit_ = false;
};

}  // namespace varna
