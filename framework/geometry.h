#pragma once
// Real-valued geometry in points: a rectangle is (x, y, width, height), all zero when empty.

#include <algorithm>

namespace quovex {

struct point {
    double x = 0, y = 0;
    friend bool operator==(const point&, const point&) = default;
};

struct rect {
    double x = 0, y = 0, width = 0, height = 0;

    double right() const { return x + width; }
    double bottom() const { return y + height; }
    bool empty() const { return width <= 0 || height <= 0; }
    friend bool operator==(const rect&, const rect&) = default;
};

// The overlap of two rectangles; zero when they do not overlap.
inline rect intersection(const rect& a, const rect& b) {
    double x = std::max(a.x, b.x), y = std::max(a.y, b.y);
    double r = std::min(a.right(), b.right()), bt = std::min(a.bottom(), b.bottom());
    if (r <= x || bt <= y) return {};
    return {x, y, r - x, bt - y};
}

}  // namespace quovex
