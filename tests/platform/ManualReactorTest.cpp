/*
 * Checks the timer side of ManualReactor, whose clock moves only when a test calls Advance, so
 * exact times can be asserted without real waiting. A timer is identified by an owner address and
 * a number, and repeats until stopped.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ManualReactor.h"

namespace varna {
namespace {

TEST(ManualReactor, FiresTimersInDueOrderAndRepeats) {
    ManualReactor reactor;
    std::vector<std::string> fired;
    // Only the addresses matter, as owners: both use timer number 1 without clashing.
    int a = 0, b = 0;
    reactor.StartTimer(&a, 1, 3000,
                       [&] { fired.push_back("a1@" + std::to_string(reactor.NowMs())); });
    reactor.StartTimer(&b, 1, 2000,
                       [&] { fired.push_back("b1@" + std::to_string(reactor.NowMs())); });
    reactor.StartTimer(&a, 2, 3000,
                       [&] { fired.push_back("a2@" + std::to_string(reactor.NowMs())); });
    reactor.Advance(6000);
    // At 6000 three timers fall due together; b1 comes last, its previous firing at 4000 being
    // later than those of a1 and a2 at 3000.
    EXPECT_EQ(fired, (std::vector<std::string>{"b1@2000", "a1@3000", "a2@3000", "b1@4000",
                                               "a1@6000", "a2@6000", "b1@6000"}));
    EXPECT_EQ(reactor.NowMs(), 6000);
}

TEST(ManualReactor, RestartPushesTheExpiryBackAndStopEndsIt) {
    ManualReactor reactor;
    int owner = 0, count = 0;
    reactor.StartTimer(&owner, 3, 6500, [&] { ++count; });
    reactor.Advance(6000);
    reactor.StartTimer(&owner, 3, 6500, [&] { ++count; });  // restart: full interval again
    // Reaches 12499, one short of 6000 + 6500; the first deadline of 6500 has passed without
    // firing.
    reactor.Advance(6499);
    EXPECT_EQ(count, 0);
    reactor.Advance(1);
    EXPECT_EQ(count, 1);
    reactor.StopTimer(&owner, 3);
    EXPECT_FALSE(reactor.IsTimerRunning(&owner, 3));
    reactor.Advance(20000);
    EXPECT_EQ(count, 1);
}

TEST(ManualReactor, CallbackMayStopItselfAndStartOthers) {
    ManualReactor reactor;
    int owner = 0;
    std::vector<int> fired;
    reactor.StartTimer(&owner, 1, 100, [&] {
        fired.push_back(1);
        reactor.StopTimer(&owner, 1);
        reactor.StartTimer(&owner, 2, 50, [&] { fired.push_back(2); });
    });
    reactor.Advance(260);
    // Timer 1 fires at 100, timer 2 at 150, 200 and 250; the next would be at 300.
    EXPECT_EQ(fired, (std::vector<int>{1, 2, 2, 2}));
    reactor.StopTimers(&owner);
    reactor.Advance(1000);
    EXPECT_EQ(fired.size(), 4u);
}

}  // namespace
}  // namespace varna
