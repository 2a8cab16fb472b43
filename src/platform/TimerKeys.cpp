#include "TimerKeys.h"

#include <bit>
#include <utility>

namespace varna {

namespace {
constexpr std::size_t kFirstCapacity = 64;
}  // namespace

std::size_t TimerKeys::Home(const void* owner, int id) const {
    const auto bits = reinterpret_cast<std::uintptr_t>(owner) ^ static_cast<std::uint32_t>(id);
    // The product's top bits are its best mixed.
    return static_cast<std::size_t>(bits * 0x9E3779B97F4A7C15ull >> shift_);
}

std::size_t TimerKeys::Probe(const void* owner, int id) const {
    std::size_t at = Home(owner, id);
    while (slots_[at].timer != kNone && (slots_[at].owner != owner || slots_[at].id != id))
        at = (at + 1) & (slots_.size() - 1);
    return at;
}

std::uint32_t TimerKeys::Find(const void* owner, int id) const {
    if (slots_.empty()) return kNone;
    return slots_[Probe(owner, id)].timer;
}

void TimerKeys::Insert(const void* owner, int id, std::uint32_t timer) {
    if ((used_ + 1) * 4 > slots_.size() * 3) Grow();
    slots_[Probe(owner, id)] = {owner, id, timer};
    ++used_;
}

void TimerKeys::Erase(const void* owner, int id) {
    if (slots_.empty()) return;
    const std::size_t mask = slots_.size() - 1;
    std::size_t hole = Probe(owner, id);
    if (slots_[hole].timer == kNone) return;
    slots_[hole] = {};
    --used_;
    // Moves back every later key of the run that the hole would hide from
    // its home slot, so lookups still stop only at a truly empty slot.
    for (std::size_t at = (hole + 1) & mask; slots_[at].timer != kNone; at = (at + 1) & mask) {
        const std::size_t home = Home(slots_[at].owner, slots_[at].id);
        const bool homeAfterHole = ((at - home) & mask) < ((at - hole) & mask);
        if (homeAfterHole) continue;
        slots_[hole] = slots_[at];
        slots_[at] = {};
        hole = at;
    }
}

void TimerKeys::Grow() {
    const std::size_t capacity = slots_.empty() ? kFirstCapacity : slots_.size() * 2;
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(capacity));
    shift_ = 64 - std::countr_zero(capacity);
    for (const Slot& slot : old) {
        if (slot.timer != kNone) slots_[Probe(slot.owner, slot.id)] = slot;
    }
}

}  // namespace varna
