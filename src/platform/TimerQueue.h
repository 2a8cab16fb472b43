#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "DueLane.h"
#include "Reactor.h"
#include "TimerKeys.h"

namespace varna {

// The periodic timers of a reactor keyed by (owner, id), ordered by due time
// and, on ties, by start order. The reactor owns the clock and decides when to
// fire; this only keeps the table. Thousands of rooms restart two timers on
// every answer, so that path touches little memory: a timer is found in a
// flat key table and lives in one array. Deadlines wait in lanes, one per
// interval: a restart's new deadline goes at or near its lane's tail, as the
// deadlines of the same interval started before it, and the one it replaces
// is dropped when it reaches the front, as are a stopped timer's. The rare
// entry that would upset a lane's order, and intervals beyond the lanes, go
// to a binary heap.
class TimerQueue {
  public:
    struct Due {
        std::int64_t dueMs = 0;
        Reactor::Callback onExpiry;
    };

    // (Re)starts a timer one interval after nowMs; intervals below 1 ms become 1.
    void Start(const void* owner, int id, int intervalMs, Reactor::Callback onExpiry,
               std::int64_t nowMs);
    void Stop(const void* owner, int id);
    bool IsRunning(const void* owner, int id) const;
    void StopOwner(const void* owner);

    // Due time of the earliest timer, false when none runs.
    bool EarliestDue(std::int64_t& dueMs) const;
    // Takes the earliest timer due at limitMs or before and schedules its next
    // expiry one interval later, but not before notBeforeMs. The callback is a
    // copy: it may stop or restart its own timer.
    bool TakeDue(std::int64_t limitMs, std::int64_t notBeforeMs, Due& due);

  private:
    using Index = std::uint32_t;
    struct Timer {
        const void* owner = nullptr;
        int id = 0;
        bool running = false;
        // The timer has a live entry: never later than (dueMs, sequence);
        // later ones are stale.
        bool indexed = false;
        int intervalMs = 0;
        // Entries that name this timer, the live one and any left behind by a
        // restart to an earlier deadline; the timer is kept until none is left.
        int entries = 0;
        std::int64_t dueMs = 0;
        std::uint64_t sequence = 0;
        std::int64_t indexedDueMs = 0;
        std::uint64_t indexedSequence = 0;
        Reactor::Callback onExpiry;
    };
    struct Lane {
        int intervalMs = 0;
        DueLane entries;
    };
    // Where an entry waits: a lane's number, or kHeap.
    static constexpr int kHeap = -1;

    Index Add(const void* owner, int id);
    void Erase(Index index) const;
    // Gives the timer a live entry at its current deadline.
    void GiveLiveEntry(Index index) const;
    // Puts the live entry, already taken off its place, at the timer's
    // current deadline.
    void MoveLiveEntry(Index index) const;
    void Place(const DueEntry& entry, int intervalMs) const;
    // The place whose front entry is earliest; false when every one is empty.
    bool EarliestPlace(int& place) const;
    const DueEntry& FrontOf(int place) const;
    void PopFrontOf(int place) const;
    // Settles the earliest front on a running timer's live, current entry
    // and says where it is; false when no timer runs.
    bool SettleFront(int& place) const;

    // All settled lazily, also by the const EarliestDue.
    mutable std::vector<Timer> timers_;
    mutable std::vector<Index> freeTimers_;
    mutable TimerKeys keys_;
    // The ids of each owner's timers, for StopOwner.
    mutable std::unordered_map<const void*, std::vector<int>> ownerIds_;
    mutable std::vector<Lane> lanes_;
    mutable std::vector<DueEntry> heap_;
    std::uint64_t nextSequence_ = 0;
};

}  // namespace varna
