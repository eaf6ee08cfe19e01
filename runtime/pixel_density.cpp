#include "runtime/pixel_density.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quovex {

namespace {

bool usable(double v) {
    return std::isfinite(v) && v > 0;
}

}  // namespace

St_pixel_density St_pixel_density::of(double ppi, double ratio) {
    St_pixel_density d;
    if (usable(ppi)) d.ppi = ppi;
    if (usable(ratio)) d.ratio = ratio;
    return d;
}

int64_t St_pixel_density::whole(double pixels) {
    if (!std::isfinite(pixels)) return 0;
    // Held within ±9·10^18, well inside the integer range.
    constexpr double limit = 9.0e18;
    return static_cast<int64_t>(std::clamp(std::nearbyint(pixels), -limit, limit));
}

// Multiplied before dividing, so that a length of whole or half pixels comes out exact: 1.875
// points at 96 ppi are 2.5 pixels, not a hair either side, and round to even as they should.
// Only where the product would overflow is the order turned round.
double St_pixel_density::exact_pixels(double points) const {
    double product = points * ppi;
    if (std::isinf(product) && std::isfinite(points)) return points / kPointsPerInch * ppi;
    return product / kPointsPerInch;
}

int64_t St_pixel_density::pixels(double points) const {
    return whole(exact_pixels(points));
}

double St_pixel_density::points(double pixels) const {
    double product = pixels * kPointsPerInch;
    if (std::isinf(product) && std::isfinite(pixels)) return pixels / ppi * kPointsPerInch;
    return product / ppi;
}

double St_pixel_density::millimetres(double points) {
    return points / kPointsPerInch * kMillimetresPerInch;
}

int64_t St_pixel_density::whole_part(double points) const {
    if (std::isnan(points)) return 0;
    if (std::isinf(points)) return points > 0 ? 1000000 : 0;
    double cut = std::trunc(exact_pixels(points) + 0.000001);
    if (cut <= -9.2e18) return std::numeric_limits<int64_t>::min();
    if (cut >= 9.2e18) return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(cut);
}

int64_t St_pixel_density::logical(double device_pixels) const {
    return whole(device_pixels / ratio);
}

int64_t St_pixel_density::device(double logical_pixels) const {
    return whole(logical_pixels * ratio);
}

St_pixel_density St_pixel_density::logical_density() const {
    return of(ppi / ratio, 1);
}

}  // namespace quovex
