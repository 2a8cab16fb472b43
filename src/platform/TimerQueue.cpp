#include "TimerQueue.h"

#include <algorithm>

namespace varna {

namespace {
// The heap is rebuilt from the live timers when stale entries outnumber them
// by this factor (plus a little slack for tiny tables).
constexpr std::size_t kStaleFactor = 2;
constexpr std::size_t kStaleSlack = 64;
}  // namespace

void TimerQueue::Schedule(const Key& key, Timer& t, std::int64_t dueMs) {
    t.dueMs = dueMs;
    t.sequence = nextSequence_++;
    heap_.push_back({t.dueMs, t.sequence, key});
    std::push_heap(heap_.begin(), heap_.end(), Later{});
    if (heap_.size() > kStaleFactor * timers_.size() + kStaleSlack) {
        std::erase_if(heap_, [this](const Entry& e) { return !IsLive(e); });
        std::make_heap(heap_.begin(), heap_.end(), Later{});
    }
}

bool TimerQueue::IsLive(const Entry& entry) const {
    const auto it = timers_.find(entry.key);
    return it != timers_.end() && it->second.sequence == entry.sequence;
}

bool TimerQueue::SettleTop() const {
    while (!heap_.empty() && !IsLive(heap_.front())) {
        std::pop_heap(heap_.begin(), heap_.end(), Later{});
        heap_.pop_back();
    }
    return !heap_.empty();
}

void TimerQueue::Start(const void* owner, int id, int intervalMs, Reactor::Callback onExpiry,
                       std::int64_t nowMs) {
    const Key key{owner, id};
    auto [it, inserted] = timers_.try_emplace(key);
    if (inserted) idsByOwner_[owner].push_back(id);
    Timer& t = it->second;
    t.intervalMs = std::max(intervalMs, 1);
    t.onExpiry = std::move(onExpiry);
    Schedule(key, t, nowMs + t.intervalMs);
}

void TimerQueue::Forget(const void* owner, int id) {
    const auto ids = idsByOwner_.find(owner);
    if (ids == idsByOwner_.end()) return;
    std::erase(ids->second, id);
    if (ids->second.empty()) idsByOwner_.erase(ids);
}

void TimerQueue::Stop(const void* owner, int id) {
    // Its heap entry goes stale with it.
    if (timers_.erase({owner, id}) != 0) Forget(owner, id);
}

void TimerQueue::StopOwner(const void* owner) {
    const auto ids = idsByOwner_.find(owner);
    if (ids == idsByOwner_.end()) return;
    for (int id : ids->second) timers_.erase({owner, id});
    idsByOwner_.erase(ids);
}

bool TimerQueue::EarliestDue(std::int64_t& dueMs) const {
    if (!SettleTop()) return false;
    dueMs = heap_.front().dueMs;
    return true;
}

bool TimerQueue::TakeDue(std::int64_t limitMs, std::int64_t notBeforeMs, Due& due) {
    if (!SettleTop() || heap_.front().dueMs > limitMs) return false;
    const Key key = heap_.front().key;
    std::pop_heap(heap_.begin(), heap_.end(), Later{});
    heap_.pop_back();
    Timer& t = timers_.find(key)->second;
    due.dueMs = t.dueMs;
    due.onExpiry = t.onExpiry;
    Schedule(key, t, std::max(t.dueMs + t.intervalMs, notBeforeMs));
    return true;
}

}  // namespace varna
