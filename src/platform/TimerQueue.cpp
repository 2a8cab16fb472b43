/*
 * Keeps periodic timers in a hash table and their due order in a heap that may lag behind it.
 * Start and Stop write the table at once, while stale heap entries are corrected only at the
 * front, so EarliestDue and TakeDue settle it before reading. Heap entries hold raw pointers into
 * the table, so a timer's node must outlive the last entry naming it.
 */
#include "TimerQueue.h"

#include <algorithm>

namespace varna {

void TimerQueue::Start(const void* owner, int id, int intervalMs, Reactor::Callback onExpiry,
                       std::int64_t nowMs) {
    const Key key{owner, id};
    auto [it, inserted] = timers_.try_emplace(key);
    // A restart finds the id already listed, so the owner's list holds no duplicates.
    if (inserted) ownerIds_[owner].push_back(id);
    Timer& t = it->second;
    t.key = key;
    t.running = true;
    t.intervalMs = std::max(intervalMs, 1);
    t.dueMs = nowMs + t.intervalMs;
    t.sequence = nextSequence_++;
    t.onExpiry = std::move(onExpiry);
    // A later deadline waits for the live entry to reach the front; an
    // earlier one needs its own entry now.
    if (!t.indexed || t.dueMs < t.indexedDueMs) Index(t);
}

void TimerQueue::Stop(const void* owner, int id) {
    const auto it = timers_.find({owner, id});
    if (it == timers_.end()) return;
    // The node stays because heap entries still point at it; DropFront erases it with the last of
    // them.
    it->second.running = false;
    it->second.onExpiry = nullptr;  // whatever it holds goes now
}

bool TimerQueue::IsRunning(const void* owner, int id) const {
    const auto it = timers_.find({owner, id});
    return it != timers_.end() && it->second.running;
}

void TimerQueue::StopOwner(const void* owner) {
    const auto ids = ownerIds_.find(owner);
    if (ids == ownerIds_.end()) return;
    for (int id : ids->second) Stop(owner, id);
}

void TimerQueue::Index(Timer& t) const {
    t.indexed = true;
    t.indexedDueMs = t.dueMs;
    t.indexedSequence = t.sequence;
    // A timer indexed at 500 and restarted to 300 now has two entries; the one at 500 no longer
    // matches and goes when it surfaces.
    ++t.entries;
    heap_.push_back({t.dueMs, t.sequence, &t});
    std::push_heap(heap_.begin(), heap_.end(), Later);
}

void TimerQueue::ReindexFront(Timer& t) const {
    std::pop_heap(heap_.begin(), heap_.end(), Later);
    t.indexedDueMs = t.dueMs;
    t.indexedSequence = t.sequence;
    heap_.back() = {t.dueMs, t.sequence, &t};
    std::push_heap(heap_.begin(), heap_.end(), Later);
}

void TimerQueue::DropFront(bool live) const {
    Timer& t = *heap_.front().timer;
    // Otherwise a later Start could rely on an entry that is gone, and the timer would not fire.
    if (live) t.indexed = false;
    std::pop_heap(heap_.begin(), heap_.end(), Later);
    heap_.pop_back();
    if (--t.entries == 0 && !t.running) Erase(t.key);
}

void TimerQueue::Erase(const Key& key) const {
    if (const auto ids = ownerIds_.find(key.first); ids != ownerIds_.end()) {
        std::vector<int>& list = ids->second;
        if (const auto at = std::find(list.begin(), list.end(), key.second); at != list.end())
            list.erase(at);
        if (list.empty()) ownerIds_.erase(ids);
    }
    // Comes last because key refers into the node being erased.
    timers_.erase(key);
}

bool TimerQueue::SettleFront() const {
    while (!heap_.empty()) {
        const DueEntry& front = heap_.front();
        Timer& t = *front.timer;
        const bool live = front.dueMs == t.indexedDueMs && front.sequence == t.indexedSequence;
        if (!live || !t.running) {
            DropFront(live);
        } else if (t.dueMs == front.dueMs && t.sequence == front.sequence) {
            return true;
        } else {
            ReindexFront(t);
        }
    }
    return false;
}

bool TimerQueue::EarliestDue(std::int64_t& dueMs) const {
    if (!SettleFront()) return false;
    dueMs = heap_.front().dueMs;
    return true;
}

bool TimerQueue::TakeDue(std::int64_t limitMs, std::int64_t notBeforeMs, Due& due) {
    if (!SettleFront() || heap_.front().dueMs > limitMs) return false;
    Timer& t = *heap_.front().timer;
    due.dueMs = t.dueMs;
    due.onExpiry = t.onExpiry;
    // Due at 100 with interval 10 and notBeforeMs 150, the next expiry is 150, so missed ones are
    // not made up.
    t.dueMs = std::max(t.dueMs + t.intervalMs, notBeforeMs);
    t.sequence = nextSequence_++;
    ReindexFront(t);
    return true;
}

}  // namespace varna
