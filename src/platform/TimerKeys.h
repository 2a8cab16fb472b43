#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace varna {

// Timer numbers by (owner, id) in one open-addressed array: a lookup reads
// one cache line with the key in it, where a node-based map chased three
// pointers through memory that had gone cold while the loop slept.
class TimerKeys {
  public:
    static constexpr std::uint32_t kNone = UINT32_MAX;

    std::uint32_t Find(const void* owner, int id) const;
    // The key must not be present yet.
    void Insert(const void* owner, int id, std::uint32_t timer);
    void Erase(const void* owner, int id);

  private:
    struct Slot {
        const void* owner = nullptr;
        int id = 0;
        std::uint32_t timer = kNone;
    };
    std::size_t Home(const void* owner, int id) const;
    // Where the key is, or the empty slot where it would go.
    std::size_t Probe(const void* owner, int id) const;
    void Grow();

    // Capacity is a power of two, at most three quarters used.
    std::vector<Slot> slots_;
    std::size_t used_ = 0;
    // 64 less the capacity's power of two.
    int shift_ = 64;
};

}  // namespace varna
