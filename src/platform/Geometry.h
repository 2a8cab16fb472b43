#pragma once

#include <cstdint>
#include <limits>

namespace varna {

// a + b, held at the ends of int instead of overflowing: positions may come
// from stored files and reports.
constexpr int SaturatingAdd(int a, int b) {
    const std::int64_t sum = std::int64_t{a} + b;
    if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(sum);
}

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// Edges as left, top, right, bottom with right and bottom exclusive, the way
// the layout tables give them: (7, 90, 263, 635) is 256 pixels wide.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    // Inclusive of left/top, exclusive of right/bottom.
    bool Contains(Point p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    // Strictly inside: a point on any edge is outside.
    bool ContainsStrictly(Point p) const {
        return p.x > left && p.x < right && p.y > top && p.y < bottom;
    }
    Rect Offset(int dx, int dy) const {
        return {SaturatingAdd(left, dx), SaturatingAdd(top, dy), SaturatingAdd(right, dx),
                SaturatingAdd(bottom, dy)};
    }
    static Rect FromSize(int x, int y, int w, int h) {
        return {x, y, SaturatingAdd(x, w), SaturatingAdd(y, h)};
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace varna
