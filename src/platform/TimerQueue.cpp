#include "TimerQueue.h"

#include <algorithm>
#include <climits>

namespace varna {

void TimerQueue::Start(const void* owner, int id, int intervalMs, Reactor::Callback onExpiry,
                       std::int64_t nowMs) {
    const Key key{owner, id};
    auto [it, inserted] = timers_.try_emplace(key);
    Timer& t = it->second;
    t.intervalMs = std::max(intervalMs, 1);
    t.dueMs = nowMs + t.intervalMs;
    t.sequence = nextSequence_++;
    t.onExpiry = std::move(onExpiry);
    if (inserted) {
        Index(t);
    } else if (t.dueMs < t.indexedDueMs) {
        // Earlier than its entry: the entry must move now.
        Unindex(t);
        Index(t);
    }
}

void TimerQueue::Reindex(Timer& t) const {
    auto node = byDue_.extract(byDue_.begin());
    t.indexedDueMs = t.dueMs;
    t.indexedSequence = t.sequence;
    node.value() = {t.dueMs, t.sequence, &t};
    byDue_.insert(std::move(node));
}

bool TimerQueue::SettleFront() const {
    while (!byDue_.empty()) {
        const auto& [dueMs, sequence, timer] = *byDue_.begin();
        if (timer->dueMs == dueMs && timer->sequence == sequence) return true;
        Reindex(*timer);
    }
    return false;
}

void TimerQueue::Stop(const void* owner, int id) {
    const auto it = timers_.find({owner, id});
    if (it == timers_.end()) return;
    Unindex(it->second);
    timers_.erase(it);
}

void TimerQueue::StopOwner(const void* owner) {
    auto it = timers_.lower_bound({owner, INT_MIN});
    while (it != timers_.end() && it->first.first == owner) {
        Unindex(it->second);
        it = timers_.erase(it);
    }
}

bool TimerQueue::EarliestDue(std::int64_t& dueMs) const {
    if (!SettleFront()) return false;
    dueMs = std::get<0>(*byDue_.begin());
    return true;
}

bool TimerQueue::TakeDue(std::int64_t limitMs, std::int64_t notBeforeMs, Due& due) {
    if (!SettleFront() || std::get<0>(*byDue_.begin()) > limitMs) return false;
    Timer& t = *std::get<2>(*byDue_.begin());
    due.dueMs = t.dueMs;
    due.onExpiry = t.onExpiry;
    t.dueMs = std::max(t.dueMs + t.intervalMs, notBeforeMs);
    t.sequence = nextSequence_++;
    Reindex(t);
    return true;
}

}  // namespace varna
