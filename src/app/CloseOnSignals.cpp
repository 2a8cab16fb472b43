#include "app/CloseOnSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/Reactor.h"

namespace varna {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
// Stands for the reactor's thread not having read the pipe in time.
constexpr int kOverdueSignal = SIGALRM;

// The handlers may only write to a pipe and arm the alarm; the reactor reads
// the other end and disarms it.
volatile std::sig_atomic_t pipeWriteFd = -1;
volatile std::sig_atomic_t pickUpSeconds = 0;
volatile std::sig_atomic_t lastSignal = 0;

void SetAction(int signalNumber, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signalNumber, &action, nullptr);
}

void OnSignal(int signalNumber) {
    const int savedErrno = errno;
    const char byte = static_cast<char>(signalNumber);
    lastSignal = signalNumber;
    if (pipeWriteFd >= 0) {
        [[maybe_unused]] const ssize_t n = ::write(pipeWriteFd, &byte, 1);
    }
    ::alarm(static_cast<unsigned>(pickUpSeconds));
    errno = savedErrno;
}

// Nobody read the pipe: the process ends by the signal it was sent.
void OnPickUpOverdue(int /*signalNumber*/) {
    const int signalNumber = lastSignal != 0 ? static_cast<int>(lastSignal) : SIGTERM;
    SetAction(signalNumber, SIG_DFL);
    ::raise(signalNumber);
    ::_exit(128 + signalNumber);
}

}  // namespace

CloseOnSignals::CloseOnSignals(Reactor& reactor, std::function<void()> onSignal,
                               unsigned pickUpAfterSeconds)
    : reactor_(reactor), onSignal_(std::move(onSignal)) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    readFd_ = fds[0];
    pipeWriteFd = fds[1];
    pickUpSeconds = static_cast<std::sig_atomic_t>(pickUpAfterSeconds);
    lastSignal = 0;
    reactor_.WatchReadable(readFd_, [this] { OnReadable(); });
    SetAction(kOverdueSignal, OnPickUpOverdue);
    for (int s : kSignals) SetAction(s, OnSignal);
}

CloseOnSignals::~CloseOnSignals() {
    if (readFd_ < 0) return;
    for (int s : kSignals) std::signal(s, SIG_DFL);
    ::alarm(0);
    std::signal(kOverdueSignal, SIG_DFL);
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
    // The reactor's thread is alive: whatever the close sequence takes now
    // (a save of many rooms, a question about a failed save) is its own.
    // Disarmed after the pipe is empty: a signal coming in between leaves
    // its byte for the next call.
    ::alarm(0);
    if (delivered_) return;
    delivered_ = true;
    onSignal_();
}

}  // namespace varna
