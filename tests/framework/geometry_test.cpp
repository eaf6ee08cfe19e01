/*
 * Checks the rectangle and point helpers against hand-worked numbers. A rect is written as x, y,
 * width, height, so the right and bottom edges are sums, as in 10 + 30 = 40. Edges count as part
 * of the rect in both contains and intersects, while intersection treats a merely shared edge as
 * nothing.
 */
#include <gtest/gtest.h>

#include "framework/geometry.h"

namespace quovex {
namespace {

TEST(Geometry, RectEdges) {
    rect r{10, 20, 30, 40};
    EXPECT_EQ(r.left(), 10);
    EXPECT_EQ(r.top(), 20);
    EXPECT_EQ(r.right(), 40);
    EXPECT_EQ(r.bottom(), 60);
}

TEST(Geometry, MakeAndZero) {
    EXPECT_EQ(make_point(1.5, -2), (point{1.5, -2}));
    EXPECT_EQ(zero_point(), (point{0, 0}));
    EXPECT_EQ(zero_rect(), (rect{0, 0, 0, 0}));
}

TEST(Geometry, OffsetMovesWithoutResizing) {
    EXPECT_EQ(offset_point({1, 2}, 3, -4), (point{4, -2}));
    EXPECT_EQ(offset_rect({1, 2, 5, 6}, -1, 10), (rect{0, 12, 5, 6}));
}

TEST(Geometry, InflateGrowsOnBothSides) {
    // The amounts apply to each side, so the size changes by twice as much: x is 10 - 2 = 8 and
    // width 30 + 2 * 2 = 34. Negative amounts shrink the same way.
    EXPECT_EQ(inflate({10, 20, 30, 40}, 2, 5), (rect{8, 15, 34, 50}));
    EXPECT_EQ(inflate({10, 20, 30, 40}, -5, -10), (rect{15, 30, 20, 20}));
}

TEST(Geometry, Distance) {
    EXPECT_DOUBLE_EQ(distance({1, 1}, {4, 5}), 5);
    EXPECT_DOUBLE_EQ(distance({-2, 3}, {-2, 3}), 0);
}

TEST(Geometry, ContainsIncludesRightAndBottomEdges) {
    rect r{10, 20, 30, 40};
    EXPECT_TRUE(contains(r, {10, 20}));
    EXPECT_TRUE(contains(r, {40, 60}));
    EXPECT_TRUE(contains(r, {25, 60}));
    EXPECT_FALSE(contains(r, {9.99, 30}));
    EXPECT_FALSE(contains(r, {40.01, 30}));
    EXPECT_FALSE(contains(r, {20, 60.01}));
    EXPECT_FALSE(contains(r, {20, 19.99}));
}

TEST(Geometry, IntersectsCountsTouchingEdges) {
    rect a{0, 0, 10, 10};
    EXPECT_TRUE(intersects(a, {5, 5, 10, 10}));
    EXPECT_TRUE(intersects(a, {10, 0, 5, 5}));   // touches the right edge
    EXPECT_TRUE(intersects(a, {0, -5, 5, 5}));   // touches the top edge
    EXPECT_TRUE(intersects(a, {10, 10, 1, 1}));  // touches a corner
    EXPECT_TRUE(intersects(a, {2, 2, 1, 1}));    // inside
    EXPECT_TRUE(intersects({2, 2, 1, 1}, a));    // around
    EXPECT_FALSE(intersects(a, {10.5, 0, 5, 5}));
    EXPECT_FALSE(intersects(a, {0, -5.5, 5, 5}));
}

TEST(Geometry, IntersectionOfTouchingRectsIsZero) {
    EXPECT_EQ(intersection({0, 0, 10, 10}, {5, 5, 10, 10}), (rect{5, 5, 5, 5}));
    // These two rects pass intersects, yet the result is the zero rect and not a strip at x = 10,
    // so a zero result doesn't mean that intersects is false.
    EXPECT_EQ(intersection({0, 0, 10, 10}, {10, 0, 5, 5}), zero_rect());
}

}  // namespace
}  // namespace quovex
