#pragma once

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <vector>

namespace varna {

// One deadline of a timer queue: when, the start order for ties, and which timer.
struct DueEntry {
    std::int64_t dueMs = 0;
    std::uint64_t sequence = 0;
    std::uint32_t timer = 0;
};

inline bool DueBefore(const DueEntry& a, const DueEntry& b) {
    return std::tie(a.dueMs, a.sequence) < std::tie(b.dueMs, b.sequence);
}

// Deadlines kept in due order in a ring buffer. Timers of one interval that
// restart as their answers come in fall due in the order they restarted, so
// almost every entry goes at the tail: O(1) in memory already in cache, where
// a heap touched a cache line per level.
class DueLane {
  public:
    bool Empty() const { return size_ == 0; }
    const DueEntry& Front() const { return buffer_[head_]; }
    void PopFront() {
        head_ = (head_ + 1) & (buffer_.size() - 1);
        --size_;
    }
    // Puts the entry in due order when at most maxMoved later entries have to
    // move for it; false (and nothing changed) otherwise.
    bool Insert(const DueEntry& entry, std::size_t maxMoved);

  private:
    DueEntry& At(std::size_t position) {
        return buffer_[(head_ + position) & (buffer_.size() - 1)];
    }
    void Grow();

    // Capacity is a power of two (or zero).
    std::vector<DueEntry> buffer_;
    std::size_t head_ = 0;
    std::size_t size_ = 0;
};

}  // namespace varna
