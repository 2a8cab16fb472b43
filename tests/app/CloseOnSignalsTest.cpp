// SIGTERM, SIGINT and SIGHUP reach the close sequence through the reactor,
// and a process whose reactor never reads them still ends. Each case runs in
// a child process: the signals and their handlers are process-wide.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "app/CloseOnSignals.h"
#include "platform/ManualReactor.h"

namespace varna {
namespace {

// Waits bounded in the child; a signal cuts each one short.
constexpr int kMaxChildSeconds = 20;
constexpr unsigned kPickUpSeconds = 1;
constexpr int kWaitMs = 2000;
constexpr int kLeftArmed = 10;

// Runs body in a child process and returns its wait status.
int InChild(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(body());
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

// A reactor that is never polled stands for a main thread stuck elsewhere
// (blocked in the window system while drawing): the signal still ends the
// process, by that signal, as it would without the handler.
TEST(CloseOnSignals, ASignalNobodyPicksUpEndsTheProcessByThatSignal) {
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        const int status = InChild([signalNumber] {
            ManualReactor reactor;
            CloseOnSignals closer(
                reactor, [] { ::_exit(3); }, kPickUpSeconds);
            if (!closer.IsInstalled()) return 2;
            ::raise(signalNumber);
            for (int i = 0; i < kMaxChildSeconds; ++i) ::sleep(1);
            return 0;
        });
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), signalNumber);
    }
}

// Picked up: the close sequence runs once for any number of signals, and
// nothing is left armed to end the process while it runs.
TEST(CloseOnSignals, PickedUpSignalsRunTheCloseOnceAndLeaveNothingArmed) {
    const int status = InChild([] {
        ManualReactor reactor;
        int closes = 0;
        CloseOnSignals closer(
            reactor, [&closes] { ++closes; }, kPickUpSeconds);
        for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
            ::raise(signalNumber);
            reactor.Poll(kWaitMs);
            // What is left of an alarm: none once the reactor read the pipe.
            if (::alarm(0) != 0) return kLeftArmed;
        }
        return closes;
    });
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace
}  // namespace varna
