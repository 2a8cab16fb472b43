#include "QtReactor.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace varna {

namespace {
// Readiness events taken per wake-up; more wait for the next one (the
// descriptor stays readable).
constexpr int kEventsPerWakeUp = 256;
}  // namespace

QtReactor::QtReactor() : wakeUp_(std::make_unique<QTimer>()) {
    clock_.start();
    // The protocol's timings are exact: Qt's default coarse timers fire up
    // to 5 % early or late.
    wakeUp_->setTimerType(Qt::PreciseTimer);
    wakeUp_->setSingleShot(true);
    QObject::connect(wakeUp_.get(), &QTimer::timeout, [this] {
        armedDueMs_ = -1;
        FireDueTimers();
        ArmForEarliest();
    });
    epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
    if (epollFd_ < 0) {
        std::perror("epoll_create1");
        return;
    }
    epollNotifier_ = std::make_unique<QSocketNotifier>(epollFd_, QSocketNotifier::Read);
    QObject::connect(epollNotifier_.get(), &QSocketNotifier::activated,
                     [this] { DeliverReadable(); });
}

QtReactor::~QtReactor() {
    epollNotifier_.reset();
    if (epollFd_ >= 0) ::close(epollFd_);
}

void QtReactor::StartTimer(const void* owner, int id, int intervalMs, Callback onExpiry) {
    timers_.Start(owner, id, intervalMs, std::move(onExpiry), NowMs());
    ArmForEarliest();
}

void QtReactor::StopTimer(const void* owner, int id) {
    // The wake-up stays armed: when it comes early it finds nothing due and
    // re-arms, which is cheaper than re-arming on every stop.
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
    if (!timers_.EarliestDue(dueMs)) return;
    // Armed for this deadline or an earlier one already: nothing to do.
    if (armedDueMs_ >= 0 && armedDueMs_ <= dueMs) return;
    armedDueMs_ = dueMs;
    wakeUp_->start(static_cast<int>(std::max<std::int64_t>(dueMs - NowMs(), 0)));
}

void QtReactor::FireDueTimers() {
    const std::int64_t now = NowMs();
    // A timer that fell behind fires once now, not once per missed interval.
    TimerQueue::Due due;
    while (timers_.TakeDue(now, now + 1, due)) due.onExpiry();
}

void QtReactor::WatchReadable(int fd, Callback onReadable) {
    if (epollFd_ < 0) return;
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
    for (int i = 0; i < n; ++i) {
        // An earlier callback of this round may have removed the watch.
        const auto fd = static_cast<std::size_t>(events[i].data.fd);
        if (fd >= watches_.size() || !watches_[fd]) continue;
        Callback cb = watches_[fd];  // the callback may unwatch (destroy) itself
        cb();
    }
}

std::int64_t QtReactor::NowMs() const {
    return clock_.elapsed();
}

}  // namespace varna
