#include "platform/PollReactor.h"

#include <poll.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>

namespace varna {

namespace {
constexpr int kMaxWaitMs = 200;  // bounds the reaction to the stop flag
// Readiness events taken per wake-up; more wait for the next one (the
// descriptor stays readable).
constexpr int kEventsPerWakeUp = 256;
}  // namespace

PollReactor::PollReactor() : epollFd_(::epoll_create1(EPOLL_CLOEXEC)) {
    if (epollFd_ < 0) std::perror("epoll_create1");
}

PollReactor::~PollReactor() {
    if (epollFd_ >= 0) ::close(epollFd_);
}

void PollReactor::StartTimer(const void* owner, int id, int intervalMs, Callback onExpiry) {
    timers_.Start(owner, id, intervalMs, std::move(onExpiry), NowMs());
}

void PollReactor::StopTimer(const void* owner, int id) {
    timers_.Stop(owner, id);
}

bool PollReactor::IsTimerRunning(const void* owner, int id) const {
    return timers_.IsRunning(owner, id);
}

void PollReactor::StopTimers(const void* owner) {
    timers_.StopOwner(owner);
}

void PollReactor::WatchReadable(int fd, Callback onReadable) {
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

void PollReactor::UnwatchReadable(int fd) {
    if (fd < 0 || static_cast<std::size_t>(fd) >= watches_.size() || !watches_[fd]) return;
    ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
    watches_[fd] = nullptr;
}

std::int64_t PollReactor::NowMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int PollReactor::MsToNextTimer() const {
    std::int64_t wait = kMaxWaitMs;
    std::int64_t dueMs = 0;
    if (timers_.EarliestDue(dueMs)) wait = std::min(wait, dueMs - NowMs());
    return static_cast<int>(std::max<std::int64_t>(wait, 0));
}

void PollReactor::FireDueTimers() {
    const std::int64_t now = NowMs();
    // A timer that fell behind fires once now, not once per missed interval.
    TimerQueue::Due due;
    while (timers_.TakeDue(now, now + 1, due)) due.onExpiry();
}

void PollReactor::DeliverReadable(int timeoutMs) {
    if (epollFd_ < 0) {
        ::poll(nullptr, 0, timeoutMs);  // timers still run
        return;
    }
    epoll_event events[kEventsPerWakeUp];
    const int n = ::epoll_wait(epollFd_, events, kEventsPerWakeUp, timeoutMs);
    for (int i = 0; i < n; ++i) {
        // An earlier callback of this round may have removed the watch.
        const auto fd = static_cast<std::size_t>(events[i].data.fd);
        if (fd >= watches_.size() || !watches_[fd]) continue;
        Callback cb = watches_[fd];  // the callback may unwatch (destroy) itself
        cb();
    }
}

void PollReactor::Run(const volatile std::sig_atomic_t* stopFlag) {
    quit_ = false;
    while (!quit_ && !(stopFlag && *stopFlag)) {
        DeliverReadable(MsToNextTimer());
        FireDueTimers();
    }
}

}  // namespace varna
