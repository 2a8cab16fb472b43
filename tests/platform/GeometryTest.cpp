// Rectangles built from outside numbers (stored positions, reports) stay
// within int instead of overflowing.
#include <gtest/gtest.h>

#include <climits>
#include <utility>

#include "platform/Geometry.h"

namespace varna {
namespace {

TEST(Geometry, EdgesHoldAtTheEndsOfInt) {
    struct Case {
        Rect built;
        Rect expected;
    };
    const Case cases[] = {
        {Rect::FromSize(10, 20, 30, 40), Rect{10, 20, 40, 60}},
        {Rect::FromSize(INT_MAX, INT_MAX, 50, 50), Rect{INT_MAX, INT_MAX, INT_MAX, INT_MAX}},
        {Rect::FromSize(INT_MAX - 10, 0, 50, 5), Rect{INT_MAX - 10, 0, INT_MAX, 5}},
        {Rect::FromSize(INT_MIN, INT_MIN, -1, 5), Rect{INT_MIN, INT_MIN, INT_MIN, INT_MIN + 5}},
        {Rect{0, 0, INT_MAX, 10}.Offset(1, -1), Rect{1, -1, INT_MAX, 9}},
        {Rect{INT_MIN, 0, 0, 1}.Offset(-1, 0), Rect{INT_MIN, 0, -1, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.built.left, c.expected.left);
        EXPECT_EQ(c.built.top, c.expected.top);
        EXPECT_EQ(c.built.right, c.expected.right);
        EXPECT_EQ(c.built.bottom, c.expected.bottom);
    }
    // A unit stored at the far end is an empty rectangle nobody can hit.
    EXPECT_TRUE(Rect::FromSize(INT_MAX, 0, 40, 40).IsEmpty());
}

TEST(Geometry, UnionIntersectionAndOverlap) {
    struct Case {
        Rect a;
        Rect b;
        Rect united;
        Rect common;  // Rect{} when they share no pixel
    };
    const Case cases[] = {
        // Overlapping corners.
        {{0, 0, 10, 10}, {5, 5, 20, 15}, {0, 0, 20, 15}, {5, 5, 10, 10}},
        // One inside the other.
        {{0, 0, 100, 100}, {10, 20, 30, 40}, {0, 0, 100, 100}, {10, 20, 30, 40}},
        // Touching edges share nothing: right and bottom are exclusive.
        {{0, 0, 10, 10}, {10, 0, 20, 10}, {0, 0, 20, 10}, {}},
        {{0, 0, 10, 10}, {0, 10, 10, 20}, {0, 0, 10, 20}, {}},
        // Apart.
        {{0, 0, 5, 5}, {-20, -20, -10, -10}, {-20, -20, 5, 5}, {}},
        // A one-pixel overlap.
        {{0, 0, 10, 10}, {9, 9, 30, 30}, {0, 0, 30, 30}, {9, 9, 10, 10}},
        // An empty rectangle still stretches the union with its edges.
        {{0, 0, 10, 10}, {50, 50, 50, 50}, {0, 0, 50, 50}, {}},
        {{INT_MIN, 0, 0, 5}, {0, 0, INT_MAX, 5}, {INT_MIN, 0, INT_MAX, 5}, {}},
    };
    for (const Case& c : cases) {
        for (const auto& [a, b] : {std::pair{c.a, c.b}, std::pair{c.b, c.a}}) {
            EXPECT_EQ(a.United(b), c.united);
            EXPECT_EQ(a.Intersected(b), c.common);
            EXPECT_EQ(a.Intersects(b), !c.common.IsEmpty());
        }
    }
}

TEST(Geometry, ContainsTakesLeftAndTopButNotRightAndBottom) {
    const Rect r{10, 20, 30, 40};
    struct Case {
        Point p;
        bool inside;
        bool strictly;
    };
    const Case cases[] = {
        {{10, 20}, true, false},  {{29, 39}, true, true}, {{30, 25}, false, false},
        {{15, 40}, false, false}, {{11, 21}, true, true}, {{9, 25}, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.Contains(c.p), c.inside) << c.p.x << "," << c.p.y;
        EXPECT_EQ(r.ContainsStrictly(c.p), c.strictly) << c.p.x << "," << c.p.y;
    }
}

}  // namespace
}  // namespace varna
