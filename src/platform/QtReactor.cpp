#include "QtReactor.h"

#include <sys/epoll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <QObject>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>

namespace varna {

namespace {
// Readiness events taken per wake-up; more wait for the next one (the
// descriptor stays readable).
constexpr int kEventsPerWakeUp = 256;
constexpr std::int64_t kNsPerMs = 1'000'000;
constexpr std::int64_t kNsPerSecond = 1'000'000'000;

std::int64_t MonotonicNs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * kNsPerSecond + now.tv_nsec;
}
}  // namespace

QtReactor::QtReactor() : startNs_(MonotonicNs()) {
    epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
    timerFd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (epollFd_ < 0 || timerFd_ < 0) {
        std::perror("QtReactor");
        return;
    }
    // The protocol's timings are exact to the millisecond, where Qt's default
    // coarse timers fire up to 5 % early or late.
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = timerFd_;
    ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, timerFd_, &event);
    epollNotifier_ = std::make_unique<QSocketNotifier>(epollFd_, QSocketNotifier::Read);
    QObject::connect(epollNotifier_.get(), &QSocketNotifier::activated,
                     [this] { DeliverReadable(); });
}

QtReactor::~QtReactor() {
    epollNotifier_.reset();
    if (timerFd_ >= 0) ::close(timerFd_);
    if (epollFd_ >= 0) ::close(epollFd_);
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
    // Absolute time, when the due millisecond has passed, as a millisecond
    // timer fires: deadlines in neighbouring milliseconds share one wake-up
    // instead of two a millisecond apart. A deadline already past fires at
    // once (zero would disarm).
    const std::int64_t dueNs = std::max(startNs_ + (dueMs + 1) * kNsPerMs, std::int64_t{1});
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
    if (epollFd_ < 0 || fd < 0) return;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    // A descriptor closed without being unwatched has left the epoll set on
    // its own; its number may come back as a new socket.
    if (::epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &event) != 0 &&
        (errno != EEXIST || ::epoll_ctl(epollFd_, EPOLL_CTL_MOD, fd, &event) != 0)) {
        return;
    }
    if (static_cast<std::size_t>(fd) >= watches_.size()) watches_.resize(fd + 1);
    watches_[fd] = std::move(onReadable);
}

void QtReactor::UnwatchReadable(int fd) {
    if (fd < 0 || static_cast<std::size_t>(fd) >= watches_.size() || !watches_[fd]) return;
    ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
    watches_[fd] = nullptr;
}

void QtReactor::DeliverReadable() {
    epoll_event events[kEventsPerWakeUp];
    const int n = ::epoll_wait(epollFd_, events, kEventsPerWakeUp, 0);
    bool deadline = false;
    for (int i = 0; i < n; ++i) {
        const int fd = events[i].data.fd;
        if (fd == timerFd_) {
            deadline = true;
            continue;
        }
        // An earlier callback of this round may have removed the watch.
        const auto slot = static_cast<std::size_t>(fd);
        if (slot >= watches_.size() || !watches_[slot]) continue;
        Callback cb = watches_[slot];  // the callback may unwatch (destroy) itself
        cb();
    }
    if (!deadline) return;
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
