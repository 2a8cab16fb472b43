#pragma once

#include <functional>

namespace varna {

class Reactor;

// Turns SIGTERM, SIGINT and SIGHUP (logout, kill, Ctrl-C in the terminal)
// into one call of onSignal on the reactor's thread, so they end the tool
// through the window's own close sequence instead of killing it. Later
// signals of the same run are ignored; the close sequence runs once.
//
// The handler only writes to a pipe that the reactor's thread reads: when
// that thread is stuck (blocked in the window system, say, as when the
// process ran out of descriptors while drawing), nothing would read it and
// the signal would be ignored for good. So a signal the reactor has not
// picked up within pickUpSeconds ends the process as the signal's default
// action would have.
//
// Only one object may exist at a time: the signal handlers are process-wide.
class CloseOnSignals {
  public:
    static constexpr unsigned kPickUpSeconds = 10;

    CloseOnSignals(Reactor& reactor, std::function<void()> onSignal,
                   unsigned pickUpSeconds = kPickUpSeconds);
    // Gives the signals their default actions back.
    ~CloseOnSignals();
    CloseOnSignals(const CloseOnSignals&) = delete;
    CloseOnSignals& operator=(const CloseOnSignals&) = delete;

    bool IsInstalled() const { return readFd_ >= 0; }

  private:
    void OnReadable();

    Reactor& reactor_;
    std::function<void()> onSignal_;
    int readFd_ = -1;
    bool delivered_ = false;
};

}  // namespace varna
