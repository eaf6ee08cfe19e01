#include "framework/geometry.h"

#include <cmath>

namespace quovex {

double distance(const point& p, const point& q) {
    return std::hypot(q.x - p.x, q.y - p.y);
}

}  // namespace quovex
