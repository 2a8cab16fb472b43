#pragma once

#include <QElapsedTimer>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "Reactor.h"

class QTimer;
class QSocketNotifier;

namespace varna {

// The program's reactor: QTimer and QSocketNotifier on the Qt event loop.
class QtReactor : public Reactor {
  public:
    QtReactor();
    ~QtReactor() override;

    void StartTimer(const void* owner, int id, int intervalMs, Callback onExpiry) override;
    void StopTimer(const void* owner, int id) override;
    bool IsTimerRunning(const void* owner, int id) const override;
    void StopTimers(const void* owner) override;
    void WatchReadable(int fd, Callback onReadable) override;
    void UnwatchReadable(int fd) override;
    std::int64_t NowMs() const override;

  private:
    struct TimerSlot;
    struct WatchSlot;
    using Key = std::pair<const void*, int>;
    QElapsedTimer clock_;
    std::map<Key, std::unique_ptr<TimerSlot>> timers_;
    std::map<int, std::unique_ptr<WatchSlot>> watches_;
    // Stopped slots wait here until control is back in the event loop.
    std::vector<std::unique_ptr<TimerSlot>> retiredTimers_;
    std::vector<std::unique_ptr<WatchSlot>> retiredWatches_;
    std::unique_ptr<QTimer> sweep_;
};

}  // namespace varna
