#include "platform/EpollWatches.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace varna {

namespace {
// Readiness events taken per wake-up; more wait for the next one (the
// descriptor stays readable).
constexpr int kEventsPerWakeUp = 256;
}  // namespace

EpollWatches::EpollWatches() : epollFd_(::epoll_create1(EPOLL_CLOEXEC)) {
    if (epollFd_ < 0) std::perror("epoll_create1");
}

EpollWatches::~EpollWatches() {
    if (epollFd_ >= 0) ::close(epollFd_);
}

bool EpollWatches::Add(int fd) {
    if (epollFd_ < 0 || fd < 0) return false;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    // A descriptor closed without being unwatched has left the epoll set on
    // its own; its number may come back as a new socket.
    return ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &event) == 0 ||
           (errno == EEXIST && ::epoll_ctl(epollFd_, EPOLL_CTL_MOD, fd, &event) == 0);
}

bool EpollWatches::AddOwn(int fd) {
    if (!Add(fd)) return false;
    ownFd_ = fd;
    return true;
}

void EpollWatches::Watch(int fd, Reactor::Callback onReadable) {
    if (!Add(fd)) return;
    if (static_cast<std::size_t>(fd) >= watches_.size()) watches_.resize(fd + 1);
    watches_[fd] = std::move(onReadable);
}

void EpollWatches::Unwatch(int fd) {
    if (fd < 0 || static_cast<std::size_t>(fd) >= watches_.size() || !watches_[fd]) return;
    ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
    watches_[fd] = nullptr;
}

bool EpollWatches::Deliver(int timeoutMs) {
    epoll_event events[kEventsPerWakeUp];
    const int n = ::epoll_wait(epollFd_, events, kEventsPerWakeUp, timeoutMs);
    bool own = false;
    for (int i = 0; i < n; ++i) {
        const int fd = events[i].data.fd;
        if (fd == ownFd_) {
            own = true;
            continue;
        }
        // An earlier callback of this round may have removed the watch.
        const auto slot = static_cast<std::size_t>(fd);
        if (slot >= watches_.size() || !watches_[slot]) continue;
        Reactor::Callback cb = watches_[slot];  // the callback may unwatch (destroy) itself
        cb();
    }
    return own;
}

}  // namespace varna
