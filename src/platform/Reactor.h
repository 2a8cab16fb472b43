#pragma once

#include <cstdint>
#include <functional>

namespace varna {

// What the engine needs from an event loop: restartable periodic timers keyed
// by (owner, id), readability callbacks for sockets, and the current time.
// Everything runs on one thread; callbacks may start and stop timers and
// watches, including their own.
class Reactor {
  public:
    using Callback = std::function<void()>;

    virtual ~Reactor() = default;

    // Starts a periodic timer; starting a running timer restarts it with the
    // full interval and the new callback.
    virtual void StartTimer(const void* owner, int id, int intervalMs, Callback onExpiry) = 0;
    virtual void StopTimer(const void* owner, int id) = 0;
    virtual bool IsTimerRunning(const void* owner, int id) const = 0;
    // Stops every timer of an owner (call from destructors).
    virtual void StopTimers(const void* owner) = 0;

    // Calls onReadable whenever the descriptor has data; one watch per fd.
    virtual void WatchReadable(int fd, Callback onReadable) = 0;
    virtual void UnwatchReadable(int fd) = 0;

    virtual std::int64_t NowMs() const = 0;
};

}  // namespace varna
