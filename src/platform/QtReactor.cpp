#include "QtReactor.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <QEvent>
#include <QSocketNotifier>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <utility>

namespace varna {

namespace {
constexpr std::int64_t kNsPerMs = 1'000'000;
constexpr std::int64_t kNsPerSecond = 1'000'000'000;
// How late a deadline may fire so that those of the next milliseconds fire
// with it: the rooms answering one poll together fall due again together,
// give or take the time their answers took to arrive.
constexpr std::int64_t kCoalesceMs = 2;

// Delivers straight from the notifier's event: the two signals the base
// class emits on the way (and its guard) were a measurable share of a wake-up.
class EpollNotifier : public QSocketNotifier {
  public:
    EpollNotifier(int fd, std::function<void()> onReadable)
        : QSocketNotifier(fd, QSocketNotifier::Read), onReadable_(std::move(onReadable)) {}

  protected:
    bool event(QEvent* event) override {
        if (event->type() != QEvent::SockAct) return QSocketNotifier::event(event);
        onReadable_();
        return true;
    }

  private:
    std::function<void()> onReadable_;
};

std::int64_t MonotonicNs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * kNsPerSecond + now.tv_nsec;
}
}  // namespace

QtReactor::QtReactor() : startNs_(MonotonicNs()) {
    // The protocol's timings hold to a few milliseconds, never early, where
    // Qt's default coarse timers fire up to 5 % early or late.
    timerFd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (!watches_.Valid() || timerFd_ < 0 || !watches_.AddOwn(timerFd_)) {
        std::perror("QtReactor");
        return;
    }
    epollNotifier_ = std::make_unique<EpollNotifier>(watches_.Fd(), [this] { DeliverReadable(); });
}

QtReactor::~QtReactor() {
    epollNotifier_.reset();
    if (timerFd_ >= 0) ::close(timerFd_);
}

void QtReactor::StartTimer(const void* owner, int id, int intervalMs, Callback onExpiry) {
    timers_.Start(owner, id, intervalMs, std::move(onExpiry), NowMs());
    ArmForEarliest();
}

void QtReactor::StopTimer(const void* owner, int id) {
    // The timer descriptor stays armed: when it comes early it finds nothing
    // due and re-arms, which is cheaper than re-arming on every stop.
    timers_.Stop(owner, id);
}

bool QtReactor::IsTimerRunning(const void* owner, int id) const {
    return timers_.IsRunning(owner, id);
}

void QtReactor::StopTimers(const void* owner) {
    timers_.StopOwner(owner);
}

void QtReactor::ArmForEarliest() {
    std::int64_t dueMs = 0;
    if (timerFd_ < 0 || !timers_.EarliestDue(dueMs)) return;
    // Armed for this deadline or an earlier one already: nothing to do.
    if (armedDueMs_ >= 0 && armedDueMs_ <= dueMs) return;
    armedDueMs_ = dueMs;
    // Absolute time, when the due millisecond and the next few have passed:
    // deadlines in neighbouring milliseconds share one wake-up instead of
    // one each. A deadline already past fires at once (zero would disarm).
    const std::int64_t dueNs =
        std::max(startNs_ + (dueMs + 1 + kCoalesceMs) * kNsPerMs, std::int64_t{1});
    itimerspec when{};
    when.it_value.tv_sec = static_cast<time_t>(dueNs / kNsPerSecond);
    when.it_value.tv_nsec = static_cast<long>(dueNs % kNsPerSecond);
    ::timerfd_settime(timerFd_, TFD_TIMER_ABSTIME, &when, nullptr);
}

void QtReactor::FireDueTimers() {
    const std::int64_t now = NowMs();
    // A timer that fell behind fires once now, not once per missed interval.
    TimerQueue::Due due;
    while (timers_.TakeDue(now, now + 1, due)) due.onExpiry();
}

void QtReactor::WatchReadable(int fd, Callback onReadable) {
    watches_.Watch(fd, std::move(onReadable));
}

void QtReactor::UnwatchReadable(int fd) {
    watches_.Unwatch(fd);
}

void QtReactor::DeliverReadable() {
    if (!watches_.Deliver(0)) return;
    // The deadline the timer descriptor was armed for has passed.
    std::uint64_t expirations = 0;
    [[maybe_unused]] const ssize_t drained = ::read(timerFd_, &expirations, sizeof expirations);
    armedDueMs_ = -1;
    FireDueTimers();
    ArmForEarliest();
}

std::int64_t QtReactor::NowMs() const {
    return (MonotonicNs() - startNs_) / kNsPerMs;
}

}  // namespace varna
