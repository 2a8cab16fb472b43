// Rectangles built from outside numbers (stored positions, reports) stay
// within int instead of overflowing.
#include <gtest/gtest.h>

#include <climits>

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

}  // namespace
}  // namespace varna
