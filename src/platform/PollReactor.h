#pragma once

#include <csignal>
#include <map>
#include <utility>
#include <vector>

#include <poll.h>

#include "platform/Reactor.h"
#include "platform/TimerQueue.h"

namespace varna {

// A real-time reactor over poll(2) for the command-line programs (the
// simulator, varna-ctl) and the load generator: no Qt, one thread. Run()
// returns once Quit() was called or the stop flag (set from a signal
// handler) is raised.
class PollReactor : public Reactor {
  public:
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

    TimerQueue timers_;
    std::map<int, Callback> watches_;
    std::vector<pollfd> pollFds_;
    bool watchesChanged_ = true;
    bool quit_ = false;
};

}  // namespace varna
