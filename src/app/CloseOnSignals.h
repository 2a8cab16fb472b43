#pragma once

#include <functional>

namespace varna {

class Reactor;

// Turns SIGTERM, SIGINT and SIGHUP (logout, kill, Ctrl-C in the terminal)
// into one call of onSignal on the reactor's thread, so they end the tool
// through the window's own close sequence instead of killing it. Later
// signals of the same run are ignored; the close sequence runs once.
// Only one object may exist at a time: the signal handlers are process-wide.
class CloseOnSignals {
  public:
    CloseOnSignals(Reactor& reactor, std::function<void()> onSignal);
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
