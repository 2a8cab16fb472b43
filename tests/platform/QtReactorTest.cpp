// The program's reactor on a real Qt event loop: the same behaviours the
// test reactor guarantees (due order, restart, stop from a callback,
// readability), with real time. Intervals are short; every wait has a
// generous bound and nothing asserts on how long anything took.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/QtReactor.h"

namespace varna {
namespace {

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "qt_reactor_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Runs the event loop until done() or a bound of real time passed.
bool RunUntil(const std::function<bool()>& done, int boundMs = 5000) {
    App();
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > boundMs) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

TEST(QtReactor, FiresTimersInDueOrderAndRepeats) {
    App();
    QtReactor reactor;
    std::vector<std::string> fired;
    int a = 0, b = 0;
    reactor.StartTimer(&a, 1, 60, [&] { fired.push_back("a1"); });
    reactor.StartTimer(&b, 1, 40, [&] { fired.push_back("b1"); });
    reactor.StartTimer(&a, 2, 60, [&] { fired.push_back("a2"); });
    ASSERT_TRUE(RunUntil([&] { return fired.size() >= 4; }));
    EXPECT_EQ(std::vector<std::string>(fired.begin(), fired.begin() + 4),
              (std::vector<std::string>{"b1", "a1", "a2", "b1"}));
    reactor.StopTimers(&a);
    reactor.StopTimers(&b);
}

TEST(QtReactor, RestartPushesTheExpiryBackAndStopEndsIt) {
    App();
    QtReactor reactor;
    int owner = 0, restarted = 0, marker = 0;
    std::vector<std::string> fired;
    reactor.StartTimer(&owner, 3, 80, [&] { fired.push_back("offline"); });
    // Restarted by a faster timer before it falls due: it never fires while
    // the restarts go on.
    reactor.StartTimer(&marker, 1, 30, [&] {
        if (++restarted <= 5) {
            reactor.StartTimer(&owner, 3, 80, [&] { fired.push_back("offline"); });
        } else {
            reactor.StopTimer(&marker, 1);
        }
    });
    ASSERT_TRUE(RunUntil([&] { return !fired.empty(); }));
    EXPECT_EQ(restarted, 6);
    reactor.StopTimer(&owner, 3);
    EXPECT_FALSE(reactor.IsTimerRunning(&owner, 3));
    reactor.StartTimer(&marker, 2, 200, [&] { fired.push_back("end"); });
    ASSERT_TRUE(RunUntil([&] { return fired.back() == "end"; }));
    EXPECT_EQ(fired, (std::vector<std::string>{"offline", "end"}));
}

// Deadlines a couple of milliseconds apart (rooms that answered one poll
// together) fire in one wake-up: the later one before anything the earlier
// one posted to the event loop.
TEST(QtReactor, NeighbouringDeadlinesShareOneWakeUp) {
    App();
    QtReactor reactor;
    int a = 0, b = 0;
    std::vector<std::string> fired;
    reactor.StartTimer(&a, 1, 50, [&] {
        fired.push_back("a");
        reactor.StopTimer(&a, 1);
        QTimer::singleShot(0, [&] { fired.push_back("posted by a"); });
    });
    reactor.StartTimer(&b, 1, 52, [&] {
        fired.push_back("b");
        reactor.StopTimer(&b, 1);
    });
    ASSERT_TRUE(RunUntil([&] { return fired.size() >= 3; }));
    EXPECT_EQ(fired, (std::vector<std::string>{"a", "b", "posted by a"}));
}

TEST(QtReactor, CallbackMayStopItselfAndStartOthers) {
    App();
    QtReactor reactor;
    int owner = 0;
    std::vector<int> fired;
    reactor.StartTimer(&owner, 1, 20, [&] {
        fired.push_back(1);
        reactor.StopTimer(&owner, 1);
        reactor.StartTimer(&owner, 2, 10, [&] { fired.push_back(2); });
    });
    ASSERT_TRUE(RunUntil([&] { return fired.size() >= 4; }));
    EXPECT_EQ(fired, (std::vector<int>{1, 2, 2, 2}));
    reactor.StopTimers(&owner);
    EXPECT_FALSE(reactor.IsTimerRunning(&owner, 2));
}

TEST(QtReactor, ReadableSocketsCallBackUntilUnwatched) {
    App();
    QtReactor reactor;
    int pairs[3][2];
    for (auto& p : pairs) ASSERT_EQ(socketpair(AF_UNIX, SOCK_DGRAM, 0, p), 0);
    std::vector<int> got;
    for (int i = 0; i < 3; ++i) {
        const int fd = pairs[i][0];
        reactor.WatchReadable(fd, [&got, fd, i] {
            char byte = 0;
            if (read(fd, &byte, 1) == 1) got.push_back(i * 10 + byte);
        });
    }
    ASSERT_EQ(write(pairs[2][1], "\x01", 1), 1);
    ASSERT_EQ(write(pairs[0][1], "\x02", 1), 1);
    ASSERT_TRUE(RunUntil([&] { return got.size() == 2; }));
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<int>{2, 21}));

    // An unwatched socket is not called back, also when another callback
    // unwatched it.
    got.clear();
    reactor.WatchReadable(pairs[1][0], [&] {
        char byte = 0;
        if (read(pairs[1][0], &byte, 1) == 1) got.push_back(100);
        reactor.UnwatchReadable(pairs[2][0]);
    });
    reactor.UnwatchReadable(pairs[0][0]);
    ASSERT_EQ(write(pairs[0][1], "\x03", 1), 1);  // unwatched: never delivered
    ASSERT_EQ(write(pairs[1][1], "\x04", 1), 1);
    ASSERT_TRUE(RunUntil([&] { return !got.empty(); }));
    int marker = 0;
    bool done = false;
    reactor.StartTimer(&marker, 1, 100, [&] { done = true; });
    ASSERT_TRUE(RunUntil([&] { return done; }));
    EXPECT_EQ(got, (std::vector<int>{100}));
    reactor.StopTimers(&marker);
    for (auto& p : pairs) {
        close(p[0]);
        close(p[1]);
    }
}

}  // namespace
}  // namespace varna
