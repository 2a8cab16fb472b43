#pragma once

#include <algorithm>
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
    // The least rectangle holding both; an empty one counts with its edges, as
    // the selection bounds have always grown.
    constexpr Rect United(const Rect& o) const {
        return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
                std::max(bottom, o.bottom)};
    }
    // Whether the two share a pixel; rectangles that only touch do not.
    constexpr bool Intersects(const Rect& o) const {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
    // The pixels both hold; Rect{} when they share none.
    constexpr Rect Intersected(const Rect& o) const {
        const Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
                     std::min(bottom, o.bottom)};
        return r.left < r.right && r.top < r.bottom ? r : Rect{};
    }
    static Rect FromSize(int x, int y, int w, int h) {
        return {x, y, SaturatingAdd(x, w), SaturatingAdd(y, h)};
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace varna
