#include "QtReactor.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <vector>

namespace varna {

struct QtReactor::TimerSlot {
    // The protocol's timings are exact: Qt's default coarse timers fire up to
    // 5 % early or late.
    TimerSlot() { timer.setTimerType(Qt::PreciseTimer); }
    QTimer timer;
    Callback onExpiry;
};

struct QtReactor::WatchSlot {
    explicit WatchSlot(int fd) : notifier(fd, QSocketNotifier::Read) {}
    QSocketNotifier notifier;
    Callback onReadable;
};

QtReactor::QtReactor() : sweep_(std::make_unique<QTimer>()) {
    clock_.start();
    sweep_->setSingleShot(true);
    QObject::connect(sweep_.get(), &QTimer::timeout, [this] {
        retiredTimers_.clear();
        retiredWatches_.clear();
    });
}

// Slots retired since the last sweep go with the reactor, so nothing is left
// behind when the event loop has ended before the sweep ran.
QtReactor::~QtReactor() = default;

void QtReactor::StartTimer(const void* owner, int id, int intervalMs, Callback onExpiry) {
    auto& slot = timers_[{owner, id}];
    if (!slot) {
        slot = std::make_unique<TimerSlot>();
        TimerSlot* raw = slot.get();
        QObject::connect(&raw->timer, &QTimer::timeout, [raw] {
            Callback cb = raw->onExpiry;  // the callback may stop (destroy) this timer
            cb();
        });
    }
    slot->onExpiry = std::move(onExpiry);
    slot->timer.start(intervalMs);
}

void QtReactor::StopTimer(const void* owner, int id) {
    auto it = timers_.find({owner, id});
    if (it == timers_.end()) return;
    it->second->timer.stop();
    // The timer may be stopping itself from its own timeout: it is deleted
    // once control is back in the event loop.
    it->second->timer.disconnect();
    retiredTimers_.push_back(std::move(it->second));
    timers_.erase(it);
    sweep_->start(0);
}

bool QtReactor::IsTimerRunning(const void* owner, int id) const {
    auto it = timers_.find({owner, id});
    return it != timers_.end() && it->second->timer.isActive();
}

void QtReactor::StopTimers(const void* owner) {
    std::vector<int> ids;
    for (const auto& [key, slot] : timers_)
        if (key.first == owner) ids.push_back(key.second);
    for (int id : ids) StopTimer(owner, id);
}

void QtReactor::WatchReadable(int fd, Callback onReadable) {
    UnwatchReadable(fd);
    auto slot = std::make_unique<WatchSlot>(fd);
    WatchSlot* raw = slot.get();
    raw->onReadable = std::move(onReadable);
    QObject::connect(&raw->notifier, &QSocketNotifier::activated, [raw] {
        Callback cb = raw->onReadable;
        cb();
    });
    watches_[fd] = std::move(slot);
}

void QtReactor::UnwatchReadable(int fd) {
    auto it = watches_.find(fd);
    if (it == watches_.end()) return;
    it->second->notifier.setEnabled(false);
    it->second->notifier.disconnect();
    retiredWatches_.push_back(std::move(it->second));
    watches_.erase(it);
    sweep_->start(0);
}

std::int64_t QtReactor::NowMs() const {
    return clock_.elapsed();
}

}  // namespace varna
