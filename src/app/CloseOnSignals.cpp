/*
 * Carries a signal out of its handler through a pipe: OnSignal writes a byte, the reactor calls
 * OnReadable, which drains the pipe and runs the callback the first time only.
 */
#include "app/CloseOnSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/Reactor.h"

namespace varna {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The handler may only write to a pipe; the reactor reads the other end.
volatile std::sig_atomic_t pipeWriteFd = -1;

void OnSignal(int signalNumber) {
    // write may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    const char byte = static_cast<char>(signalNumber);
    if (pipeWriteFd >= 0) {
        [[maybe_unused]] const ssize_t n = ::write(pipeWriteFd, &byte, 1);
    }
    errno = savedErrno;
}

}  // namespace

CloseOnSignals::CloseOnSignals(Reactor& reactor, std::function<void()> onSignal)
    : reactor_(reactor), onSignal_(std::move(onSignal)) {
    int fds[2];
    // Non-blocking, so a full pipe cannot stall the handler and the drain loop ends once the pipe
    // is empty.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    readFd_ = fds[0];
    pipeWriteFd = fds[1];
    reactor_.WatchReadable(readFd_, [this] { OnReadable(); });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : kSignals) ::sigaction(s, &action, nullptr);
}

CloseOnSignals::~CloseOnSignals() {
    if (readFd_ < 0) return;
    // Done before the closes, so later signals no longer enter the handler.
    for (int s : kSignals) std::signal(s, SIG_DFL);
    reactor_.UnwatchReadable(readFd_);
    const int writeFd = pipeWriteFd;
    pipeWriteFd = -1;
    ::close(writeFd);
    ::close(readFd_);
}

void CloseOnSignals::OnReadable() {
    char bytes[16];
    while (::read(readFd_, bytes, sizeof bytes) > 0) {
    }
    if (delivered_) return;
    // Set before the call, so a nested OnReadable cannot repeat it.
    delivered_ = true;
    onSignal_();
}

}  // namespace varna
