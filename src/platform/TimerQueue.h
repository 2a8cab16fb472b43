#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <tuple>
#include <utility>

#include "Reactor.h"

namespace varna {

// The periodic timers of a reactor keyed by (owner, id), ordered by due time
// and, on ties, by start order. The reactor owns the clock and decides when to
// fire; this only keeps the table. Every operation is logarithmic in the
// number of timers (StopOwner: in the owner's timers), so thousands of rooms
// with three timers each cost little per wake-up. A room restarts two timers
// on every answer, almost always to a later deadline: such a restart only
// updates the timer, and its entry in the due index moves when it reaches the
// front.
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
    struct Timer {
        int intervalMs = 0;
        std::int64_t dueMs = 0;
        std::uint64_t sequence = 0;
        Reactor::Callback onExpiry;
        // Where the due index has it: never later than (dueMs, sequence).
        std::int64_t indexedDueMs = 0;
        std::uint64_t indexedSequence = 0;
    };
    using Key = std::pair<const void*, int>;
    // Due order: due time, then start sequence (unique). The entry points at
    // its timer (map nodes do not move), so settling the front needs no
    // lookup by key.
    using DueEntry = std::tuple<std::int64_t, std::uint64_t, Timer*>;

    void Unindex(Timer& t) const { byDue_.erase({t.indexedDueMs, t.indexedSequence, &t}); }
    void Index(Timer& t) const {
        t.indexedDueMs = t.dueMs;
        t.indexedSequence = t.sequence;
        byDue_.insert({t.dueMs, t.sequence, &t});
    }
    // Moves the front entry to where its timer now belongs, reusing its node.
    void Reindex(Timer& t) const;
    // Moves entries of restarted timers from the front to where they belong;
    // false when no timer runs.
    bool SettleFront() const;

    std::map<Key, Timer> timers_;
    // Settled lazily, also by the const EarliestDue.
    mutable std::set<DueEntry> byDue_;
    std::uint64_t nextSequence_ = 0;
};

}  // namespace varna
