/*
 * Finds an entry's place from the tail back before moving anything, so a refusal changes nothing.
 */
#include "DueLane.h"

#include <utility>

namespace varna {

namespace {
constexpr std::size_t kFirstCapacity = 16;
}  // namespace

bool DueLane::Insert(const DueEntry& entry, std::size_t maxMoved) {
    std::size_t position = size_;
    while (position > 0 && DueBefore(entry, At(position - 1))) {
        if (size_ - position == maxMoved) return false;
        --position;
    }
    // Positions count from the head, so this one stays valid when Grow moves the head to 0.
    if (size_ == buffer_.size()) Grow();
    for (std::size_t i = size_; i > position; --i) At(i) = At(i - 1);
    At(position) = entry;
    ++size_;
    return true;
}

void DueLane::Grow() {
    // Doubling keeps the power of two that At's mask needs.
    std::vector<DueEntry> grown(buffer_.empty() ? kFirstCapacity : buffer_.size() * 2);
    for (std::size_t i = 0; i < size_; ++i) grown[i] = At(i);
    buffer_ = std::move(grown);
    head_ = 0;
}

}  // namespace varna
