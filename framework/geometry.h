#pragma once
// Real-valued geometry in the unit of whatever uses it (points, pixels): a rectangle is
// (x, y, width, height), all zero when empty.

#include <algorithm>

namespace quovex {

struct point {
    double x = 0, y = 0;
    friend bool operator==(const point&, const point&) = default;
};

struct rect {
    double x = 0, y = 0, width = 0, height = 0;

    double left() const { return x; }
    double top() const { return y; }
    double right() const { return x + width; }
    double bottom() const { return y + height; }
    bool empty() const { return width <= 0 || height <= 0; }
    friend bool operator==(const rect&, const rect&) = default;
};

inline point make_point(double x, double y) {
    return {x, y};
}
inline point zero_point() {
    return {};
}
inline rect zero_rect() {
    return {};
}

inline point offset_point(const point& p, double dx, double dy) {
    return {p.x + dx, p.y + dy};
}
inline rect offset_rect(const rect& r, double dx, double dy) {
    return {r.x + dx, r.y + dy, r.width, r.height};
}

// Grows the rectangle by dx on the left and right and by dy on the top and bottom; negative
// values shrink it.
inline rect inflate(const rect& r, double dx, double dy) {
    return {r.x - dx, r.y - dy, r.width + 2 * dx, r.height + 2 * dy};
}

double distance(const point& p, const point& q);

// A rectangle of device pixels put on whole pixels edge by edge, each edge by the density's one
// rounding rule (St_pixel_density::whole): rectangles that share an edge still share it, and
// what is drawn inside one stays inside its outline.
rect on_whole_pixels(const rect& r);

// Right and bottom edges count as inside, so a point on the border of a hit area still hits.
inline bool contains(const rect& r, const point& p) {
    return p.x >= r.x && p.y >= r.y && p.x <= r.right() && p.y <= r.bottom();
}

// Rectangles that only touch along an edge or at a corner intersect too.
inline bool intersects(const rect& a, const rect& b) {
    return b.right() >= a.left() && b.left() <= a.right() && b.bottom() >= a.top() &&
           b.top() <= a.bottom();
}

// The overlap of two rectangles; zero when they do not overlap (touching is no overlap here,
// unlike intersects, since the result would have no area).
inline rect intersection(const rect& a, const rect& b) {
    double x = std::max(a.x, b.x), y = std::max(a.y, b.y);
    double r = std::min(a.right(), b.right()), bt = std::min(a.bottom(), b.bottom());
    if (r <= x || bt <= y) return {};
    return {x, y, r - x, bt - y};
}

}  // namespace quovex
