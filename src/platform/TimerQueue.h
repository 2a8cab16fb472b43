#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Reactor.h"

namespace varna {

// The periodic timers of a reactor keyed by (owner, id), ordered by due time
// and, on ties, by start order. The reactor owns the clock and decides when to
// fire; this only keeps the table. Thousands of rooms restart two timers on
// every answer, so a restart is a hash lookup and a push onto a binary heap
// (no allocation once the heap has grown); the entry it replaces stays in the
// heap, marked stale by its sequence number, until it reaches the top or the
// heap is rebuilt.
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
    bool IsRunning(const void* owner, int id) const { return timers_.count({owner, id}) != 0; }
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
            return std::hash<const void*>()(key.first) * 31 + static_cast<std::size_t>(key.second);
        }
    };
    struct Timer {
        int intervalMs = 0;
        std::int64_t dueMs = 0;
        std::uint64_t sequence = 0;
        Reactor::Callback onExpiry;
    };
    struct Entry {
        std::int64_t dueMs;
        std::uint64_t sequence;  // unique; an entry is live while its timer has it
        Key key;
    };
    // std::push_heap keeps the greatest first: "greater" puts the earliest due,
    // then the earliest started, on top.
    struct Later {
        bool operator()(const Entry& a, const Entry& b) const {
            return a.dueMs != b.dueMs ? a.dueMs > b.dueMs : a.sequence > b.sequence;
        }
    };

    void Schedule(const Key& key, Timer& t, std::int64_t dueMs);
    bool IsLive(const Entry& entry) const;
    // Drops stale entries from the top; true when a live one is left there.
    bool SettleTop() const;
    void Forget(const void* owner, int id);

    std::unordered_map<Key, Timer, KeyHash> timers_;
    // The running ids of each owner, for StopOwner.
    std::unordered_map<const void*, std::vector<int>> idsByOwner_;
    // Cleaned lazily by the const EarliestDue.
    mutable std::vector<Entry> heap_;
    std::uint64_t nextSequence_ = 0;
};

}  // namespace varna
