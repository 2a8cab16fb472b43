#pragma once

#include <memory>

#include "EpollWatches.h"
#include "Reactor.h"
#include "TimerQueue.h"

class QSocketNotifier;

namespace varna {

// The program's reactor on the Qt event loop. Whatever the number of rooms,
// Qt sees one socket notifier, on an epoll descriptor that watches every
// socket and one timer descriptor armed for the nearest deadline of the
// timer queue: a wake-up costs the same for 10 rooms as for 10,000, and a
// deadline wakes the loop without Qt's timer and event machinery.
class QtReactor : public Reactor {
  public:
    QtReactor();
    ~QtReactor() override;
    QtReactor(const QtReactor&) = delete;
    QtReactor& operator=(const QtReactor&) = delete;

    void StartTimer(const void* owner, int id, int intervalMs, Callback onExpiry) override;
    void StopTimer(const void* owner, int id) override;
    bool IsTimerRunning(const void* owner, int id) const override;
    void StopTimers(const void* owner) override;
    void WatchReadable(int fd, Callback onReadable) override;
    void UnwatchReadable(int fd) override;
    std::int64_t NowMs() const override;

  private:
    void ArmForEarliest();
    void FireDueTimers();
    void DeliverReadable();

    // Monotonic nanoseconds at construction: NowMs() counts from here, and
    // the timer descriptor is armed in absolute time from it.
    std::int64_t startNs_ = 0;
    TimerQueue timers_;
    // The deadline the timer descriptor is armed for; -1 when it is idle.
    std::int64_t armedDueMs_ = -1;
    EpollWatches watches_;
    int timerFd_ = -1;
    std::unique_ptr<QSocketNotifier> epollNotifier_;
};

}  // namespace varna
