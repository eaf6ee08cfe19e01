/*
 * Measures the straight-line distance between two points and moves the four edges of a rectangle
 * to whole pixels.
 */
#include "framework/geometry.h"

#include <cmath>

#include "runtime/pixel_density.h"

namespace quovex {

double distance(const point& p, const point& q) {
    return std::hypot(q.x - p.x, q.y - p.y);
}

rect on_whole_pixels(const rect& r) {
    auto left = static_cast<double>(St_pixel_density::whole(r.left()));
    auto top = static_cast<double>(St_pixel_density::whole(r.top()));
    auto right = static_cast<double>(St_pixel_density::whole(r.right()));
    auto bottom = static_cast<double>(St_pixel_density::whole(r.bottom()));
    // The size comes from the rounded edges; a width rounded by itself could put the right edge
    // elsewhere.
    return {left, top, right - left, bottom - top};
}

}  // namespace quovex
