#pragma once

#include <QElapsedTimer>
#include <memory>
#include <vector>

#include "Reactor.h"
#include "TimerQueue.h"

class QTimer;
class QSocketNotifier;

namespace varna {

// The program's reactor on the Qt event loop. Whatever the number of rooms,
// Qt sees one precise timer, armed for the nearest deadline of the timer
// queue, and one socket notifier, on an epoll descriptor that watches every
// socket: a wake-up costs the same for 10 rooms as for 10,000.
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

    QElapsedTimer clock_;
    TimerQueue timers_;
    std::unique_ptr<QTimer> wakeUp_;
    // The deadline wakeUp_ is armed for; -1 when it is idle.
    std::int64_t armedDueMs_ = -1;
    int epollFd_ = -1;
    std::unique_ptr<QSocketNotifier> epollNotifier_;
    // By descriptor number (small and dense); empty where nothing is watched.
    std::vector<Callback> watches_;
};

}  // namespace varna
