#pragma once

#include <vector>

#include "platform/Reactor.h"

namespace varna {

// The readable descriptors a reactor watches, in one epoll set: a wake-up
// costs the same for 10 sockets as for 10,000. The owner may add a
// descriptor of its own (a timer), which Deliver reports instead of calling
// back.
class EpollWatches {
  public:
    EpollWatches();
    ~EpollWatches();
    EpollWatches(const EpollWatches&) = delete;
    EpollWatches& operator=(const EpollWatches&) = delete;

    bool Valid() const { return epollFd_ >= 0; }
    int Fd() const { return epollFd_; }

    void Watch(int fd, Reactor::Callback onReadable);
    void Unwatch(int fd);
    bool AddOwn(int fd);
    // Waits up to timeoutMs for readable descriptors and calls back each
    // watched one; true when the owner's own descriptor was among them.
    bool Deliver(int timeoutMs);

  private:
    bool Add(int fd);

    int epollFd_ = -1;
    int ownFd_ = -1;
    // By descriptor number (small and dense); empty where nothing is watched.
    std::vector<Reactor::Callback> watches_;
};

}  // namespace varna
