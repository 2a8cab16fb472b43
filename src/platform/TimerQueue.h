#pragma once

#include <cstdint>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Reactor.h"

namespace varna {

// The periodic timers of a reactor keyed by (owner, id), ordered by due time
// and, on ties, by start order. The reactor owns the clock and decides when to
// fire; this only keeps the table. A timer is found by hashing (a tree of
// thousands of timers cost a cache miss per level on every restart) and the
// due order costs a logarithm, so thousands of rooms with three timers each
// cost little per wake-up. The due order is a binary heap in one array,
// settled lazily: a room restarts two timers on every answer, almost always
// to a later deadline, and such a restart only updates the timer; its entry
// moves when it reaches the front. A stopped timer's
// entries are dropped when they reach the front.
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
    using Key = std::pair<const void*, int>;
    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            const auto owner = reinterpret_cast<std::uintptr_t>(key.first);
            return static_cast<std::size_t>(
                (owner ^ static_cast<std::uint32_t>(key.second)) * 0x9E3779B97F4A7C15ull >> 16);
        }
    };
    struct Timer {
        Key key;
        bool running = false;
        int intervalMs = 0;
        std::int64_t dueMs = 0;
        std::uint64_t sequence = 0;
        Reactor::Callback onExpiry;
        // The timer's live entry in the heap, when it has one: never later
        // than (dueMs, sequence).
        bool indexed = false;
        std::int64_t indexedDueMs = 0;
        std::uint64_t indexedSequence = 0;
        // Heap entries that point here, the live one and any left behind by a
        // restart to an earlier deadline; the timer is kept until none is left.
        int entries = 0;
    };
    struct DueEntry {
        std::int64_t dueMs;
        std::uint64_t sequence;
        Timer* timer;  // hash table nodes do not move
    };
    // Orders the heap with the earliest entry at the front.
    static bool Later(const DueEntry& a, const DueEntry& b) {
        return std::tie(a.dueMs, a.sequence) > std::tie(b.dueMs, b.sequence);
    }

    void Index(Timer& t) const;
    // Replaces the front entry with the timer's current deadline.
    void ReindexFront(Timer& t) const;
    void DropFront(bool live) const;
    void Erase(const Key& key) const;
    // Settles the front on a running timer's live, current entry; false when
    // no timer runs.
    bool SettleFront() const;

    // Both settled lazily, also by the const EarliestDue.
    mutable std::unordered_map<Key, Timer, KeyHash> timers_;
    // The ids of each owner's timers in timers_, for StopOwner.
    mutable std::unordered_map<const void*, std::vector<int>> ownerIds_;
    mutable std::vector<DueEntry> heap_;
    std::uint64_t nextSequence_ = 0;
};

}  // namespace varna
