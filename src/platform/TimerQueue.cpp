#include "TimerQueue.h"

#include <algorithm>
#include <utility>

namespace varna {

namespace {
// The rooms' poll, offline and connect intervals and a few others; more
// intervals share the heap.
constexpr std::size_t kMaxLanes = 8;
// A deadline that would pass more entries of its lane than this goes to the
// heap instead.
constexpr std::size_t kMaxMovedInLane = 32;
// Entries a timer may have waiting; a room's offline timer has two or three.
constexpr int kMaxEntriesPerTimer = 4;

bool HeapLater(const DueEntry& a, const DueEntry& b) {
    return DueBefore(b, a);
}
}  // namespace

void TimerQueue::Start(const void* owner, int id, int intervalMs, Reactor::Callback onExpiry,
                       std::int64_t nowMs) {
    Index index = keys_.Find(owner, id);
    if (index == TimerKeys::kNone) index = Add(owner, id);
    Timer& t = timers_[index];
    t.running = true;
    t.intervalMs = std::max(intervalMs, 1);
    t.dueMs = nowMs + t.intervalMs;
    t.sequence = nextSequence_++;
    t.onExpiry = std::move(onExpiry);
    // A new entry goes at its lane's tail, as the others of its interval
    // restarted before it. A timer restarted again and again before its
    // entries reach the front keeps the live one instead, and it moves when
    // it gets there (into the middle of a lane, or the heap). An earlier
    // deadline always needs its own entry now.
    if (!t.indexed || t.dueMs < t.indexedDueMs || t.entries < kMaxEntriesPerTimer)
        GiveLiveEntry(index);
}

TimerQueue::Index TimerQueue::Add(const void* owner, int id) {
    Index index = 0;
    if (freeTimers_.empty()) {
        index = static_cast<Index>(timers_.size());
        timers_.emplace_back();
    } else {
        index = freeTimers_.back();
        freeTimers_.pop_back();
    }
    timers_[index].owner = owner;
    timers_[index].id = id;
    keys_.Insert(owner, id, index);
    ownerIds_[owner].push_back(id);
    return index;
}

void TimerQueue::Erase(Index index) const {
    Timer& t = timers_[index];
    if (const auto ids = ownerIds_.find(t.owner); ids != ownerIds_.end()) {
        std::vector<int>& list = ids->second;
        if (const auto at = std::find(list.begin(), list.end(), t.id); at != list.end())
            list.erase(at);
        if (list.empty()) ownerIds_.erase(ids);
    }
    keys_.Erase(t.owner, t.id);
    t = Timer{};
    freeTimers_.push_back(index);
}

void TimerQueue::Stop(const void* owner, int id) {
    const Index index = keys_.Find(owner, id);
    if (index == TimerKeys::kNone) return;
    timers_[index].running = false;
    timers_[index].onExpiry = nullptr;  // whatever it holds goes now
}

bool TimerQueue::IsRunning(const void* owner, int id) const {
    const Index index = keys_.Find(owner, id);
    return index != TimerKeys::kNone && timers_[index].running;
}

void TimerQueue::StopOwner(const void* owner) {
    const auto ids = ownerIds_.find(owner);
    if (ids == ownerIds_.end()) return;
    for (int id : ids->second) Stop(owner, id);
}

void TimerQueue::GiveLiveEntry(Index index) const {
    Timer& t = timers_[index];
    t.indexed = true;
    ++t.entries;
    MoveLiveEntry(index);
}

void TimerQueue::MoveLiveEntry(Index index) const {
    Timer& t = timers_[index];
    t.indexedDueMs = t.dueMs;
    t.indexedSequence = t.sequence;
    Place({t.dueMs, t.sequence, index}, t.intervalMs);
}

void TimerQueue::Place(const DueEntry& entry, int intervalMs) const {
    Lane* lane = nullptr;
    for (Lane& candidate : lanes_) {
        if (candidate.intervalMs == intervalMs) {
            lane = &candidate;
            break;
        }
    }
    if (!lane) {
        // A lane left empty takes the new interval.
        const auto idle = std::find_if(lanes_.begin(), lanes_.end(),
                                       [](const Lane& l) { return l.entries.Empty(); });
        if (idle != lanes_.end()) {
            lane = &*idle;
        } else if (lanes_.size() < kMaxLanes) {
            lane = &lanes_.emplace_back();
        }
        if (lane) lane->intervalMs = intervalMs;
    }
    if (lane && lane->entries.Insert(entry, kMaxMovedInLane)) return;

    heap_.push_back(entry);
    std::push_heap(heap_.begin(), heap_.end(), HeapLater);
}

bool TimerQueue::EarliestPlace(int& place) const {
    const DueEntry* earliest = nullptr;
    if (!heap_.empty()) {
        earliest = &heap_.front();
        place = kHeap;
    }
    for (std::size_t i = 0; i < lanes_.size(); ++i) {
        if (lanes_[i].entries.Empty()) continue;
        const DueEntry& front = lanes_[i].entries.Front();
        if (!earliest || DueBefore(front, *earliest)) {
            earliest = &front;
            place = static_cast<int>(i);
        }
    }
    return earliest != nullptr;
}

const DueEntry& TimerQueue::FrontOf(int place) const {
    return place == kHeap ? heap_.front() : lanes_[static_cast<std::size_t>(place)].entries.Front();
}

void TimerQueue::PopFrontOf(int place) const {
    if (place != kHeap) {
        lanes_[static_cast<std::size_t>(place)].entries.PopFront();
        return;
    }
    std::pop_heap(heap_.begin(), heap_.end(), HeapLater);
    heap_.pop_back();
}

bool TimerQueue::SettleFront(int& place) const {
    while (EarliestPlace(place)) {
        const DueEntry front = FrontOf(place);
        Timer& t = timers_[front.timer];
        const bool live = t.indexed && front.sequence == t.indexedSequence;
        if (live && t.running && front.sequence == t.sequence) return true;
        PopFrontOf(place);
        if (live && t.running) {
            // Restarted to a later deadline since this entry was made.
            MoveLiveEntry(front.timer);
            continue;
        }
        if (live) t.indexed = false;
        if (--t.entries == 0 && !t.running) Erase(front.timer);
    }
    return false;
}

bool TimerQueue::EarliestDue(std::int64_t& dueMs) const {
    int place = kHeap;
    if (!SettleFront(place)) return false;
    dueMs = FrontOf(place).dueMs;
    return true;
}

bool TimerQueue::TakeDue(std::int64_t limitMs, std::int64_t notBeforeMs, Due& due) {
    int place = kHeap;
    if (!SettleFront(place) || FrontOf(place).dueMs > limitMs) return false;
    const Index index = FrontOf(place).timer;
    PopFrontOf(place);
    Timer& t = timers_[index];
    due.dueMs = t.dueMs;
    due.onExpiry = t.onExpiry;
    t.dueMs = std::max(t.dueMs + t.intervalMs, notBeforeMs);
    t.sequence = nextSequence_++;
    MoveLiveEntry(index);
    return true;
}

}  // namespace varna
