#include "TimerQueue.h"

#include <algorithm>

namespace varna {

void TimerQueue::Start(const void* owner, int id, int intervalMs, Reactor::Callback onExpiry,
                       std::int64_t nowMs) {
    Timer& t = timers_[{owner, id}];
    t.intervalMs = std::max(intervalMs, 1);
    t.dueMs = nowMs + t.intervalMs;
    t.sequence = nextSequence_++;
    t.onExpiry = std::move(onExpiry);
}

void TimerQueue::StopOwner(const void* owner) {
    std::erase_if(timers_, [owner](const auto& entry) { return entry.first.first == owner; });
}

bool TimerQueue::EarliestDue(std::int64_t& dueMs) const {
    if (timers_.empty()) return false;
    dueMs = std::min_element(timers_.begin(), timers_.end(), [](const auto& a, const auto& b) {
                return a.second.dueMs < b.second.dueMs;
            })->second.dueMs;
    return true;
}

bool TimerQueue::TakeDue(std::int64_t limitMs, std::int64_t notBeforeMs, Due& due) {
    Timer* best = nullptr;
    for (auto& [key, t] : timers_) {
        if (t.dueMs > limitMs) continue;
        if (!best || t.dueMs < best->dueMs ||
            (t.dueMs == best->dueMs && t.sequence < best->sequence)) {
            best = &t;
        }
    }
    if (!best) return false;
    due.dueMs = best->dueMs;
    due.onExpiry = best->onExpiry;
    best->dueMs = std::max(best->dueMs + best->intervalMs, notBeforeMs);
    best->sequence = nextSequence_++;
    return true;
}

}  // namespace varna
