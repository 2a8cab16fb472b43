#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <tuple>
#include <vector>

#include "platform/TimerQueue.h"

namespace varna {
namespace {

// A plain model of the queue: every timer with its due time and start order.
struct Model {
    struct Timer {
        int intervalMs;
        std::int64_t dueMs;
        std::uint64_t sequence;
    };
    std::map<std::pair<int, int>, Timer> timers;
    std::uint64_t next = 0;

    void Start(int owner, int id, int intervalMs, std::int64_t now) {
        const int interval = std::max(intervalMs, 1);
        timers[{owner, id}] = {interval, now + interval, next++};
    }
    // The earliest timer due at limit or before, rescheduled like the queue does.
    bool TakeDue(std::int64_t limit, std::int64_t notBefore, std::pair<int, int>& key,
                 std::int64_t& due) {
        auto best = timers.end();
        for (auto it = timers.begin(); it != timers.end(); ++it) {
            if (best == timers.end() || std::tie(it->second.dueMs, it->second.sequence) <
                                            std::tie(best->second.dueMs, best->second.sequence)) {
                best = it;
            }
        }
        if (best == timers.end() || best->second.dueMs > limit) return false;
        key = best->first;
        due = best->second.dueMs;
        best->second.dueMs = std::max(due + best->second.intervalMs, notBefore);
        best->second.sequence = next++;
        return true;
    }
};

// Random starts, restarts, stops and owner stops against the model: the queue
// must fire the same timers in the same order at the same times, also while
// its stale entries pile up and are swept. Rows: many intervals (more than
// the queue keeps lanes for), and a few intervals shared by many timers with
// the clock now and then jumping, so that late timers crowd a lane out of
// order and spill into the heap.
TEST(TimerQueue, FiresLikeAPlainTableUnderRandomRestartsAndStops) {
    struct Row {
        std::uint32_t seed;
        std::vector<int> intervals;
        int owners;
        int jumpEvery;  // steps between clock jumps of 200 ms; 0 for none
    };
    std::vector<int> manyIntervals(50);
    for (int i = 0; i < 50; ++i) manyIntervals[i] = i;
    const Row rows[] = {
        {20261216, manyIntervals, 40, 0},
        {20270103, {30, 50, 65, 1}, 120, 50},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.seed);
        std::mt19937 random(row.seed);
        TimerQueue queue;
        Model model;
        std::vector<int> owners(static_cast<std::size_t>(row.owners));
        std::int64_t now = 0;
        int fired = 0;
        std::pair<int, int> firedKey;
        for (int step = 0; step < 20000; ++step) {
            const int owner = static_cast<int>(random() % owners.size());
            const int id = static_cast<int>(random() % 3);
            switch (random() % 10) {
                case 0:
                    queue.Stop(&owners[owner], id);
                    model.timers.erase({owner, id});
                    break;
                case 1:
                    queue.StopOwner(&owners[owner]);
                    std::erase_if(model.timers,
                                  [owner](const auto& t) { return t.first.first == owner; });
                    break;
                default: {
                    const int interval = row.intervals[random() % row.intervals.size()];
                    queue.Start(
                        &owners[owner], id, interval,
                        [&firedKey, owner, id] {
                            firedKey = {owner, id};
                        },
                        now);
                    model.Start(owner, id, interval, now);
                }
            }
            ASSERT_EQ(queue.IsRunning(&owners[owner], id), model.timers.count({owner, id}) == 1);
            now += static_cast<std::int64_t>(random() % 7);
            if (row.jumpEvery > 0 && step % row.jumpEvery == 0) now += 200;
            std::int64_t queueEarliest = -1;
            const bool any = queue.EarliestDue(queueEarliest);
            ASSERT_EQ(any, !model.timers.empty());
            TimerQueue::Due due;
            std::pair<int, int> key;
            std::int64_t modelDue = 0;
            while (model.TakeDue(now, now + 1, key, modelDue)) {
                ASSERT_TRUE(queue.TakeDue(now, now + 1, due));
                ASSERT_EQ(due.dueMs, modelDue);
                due.onExpiry();
                ASSERT_EQ(firedKey, key);
                ++fired;
            }
            ASSERT_FALSE(queue.TakeDue(now, now + 1, due));
        }
        EXPECT_GT(fired, 10000);
    }
}

// A timer restarted to an earlier deadline, stopped, and started again to a
// later one fires at its new deadline.
TEST(TimerQueue, RestartAfterStopFiresAtTheNewDeadline) {
    TimerQueue queue;
    int owner = 0;
    int fired = 0;
    std::int64_t due = 0;
    int other = 0;
    queue.Start(
        &other, 1, 70, [] {}, 0);
    queue.Start(
        &owner, 1, 100, [&fired] { ++fired; }, 0);
    queue.Start(
        &owner, 1, 50, [&fired] { ++fired; }, 0);
    queue.Stop(&owner, 1);
    ASSERT_TRUE(queue.EarliestDue(due));
    EXPECT_EQ(due, 70);
    queue.Stop(&other, 1);
    queue.Start(
        &owner, 1, 80, [&fired] { ++fired; }, 0);
    ASSERT_TRUE(queue.EarliestDue(due));
    EXPECT_EQ(due, 80);
    TimerQueue::Due taken;
    ASSERT_TRUE(queue.TakeDue(80, 81, taken));
    taken.onExpiry();
    EXPECT_EQ(fired, 1);
}

}  // namespace
}  // namespace varna
