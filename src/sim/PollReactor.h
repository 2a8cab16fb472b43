#pragma once

#include <csignal>
#include <map>
#include <utility>
#include <vector>

#include <poll.h>

#include "platform/Reactor.h"

namespace varna::sim {

// A real-time reactor over poll(2) for the command and the load generator:
// no Qt, one thread. Run() returns once Quit() was called or the stop flag
// (set from a signal handler) is raised.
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
    struct Timer {
        int intervalMs = 0;
        std::int64_t dueMs = 0;
        std::uint64_t sequence = 0;
        Callback onExpiry;
    };
    using Key = std::pair<const void*, int>;
    int MsToNextTimer() const;
    void FireDueTimers();

    std::map<Key, Timer> timers_;
    std::map<int, Callback> watches_;
    std::vector<pollfd> pollFds_;
    bool watchesChanged_ = true;
    std::uint64_t nextSequence_ = 0;
    bool quit_ = false;
};

}  // namespace varna::sim
