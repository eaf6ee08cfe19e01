#pragma once
// The length of a point on one device. A density knows the device's pixels per inch and how
// many device pixels make one of the platform's logical pixels; it is the one place where
// points (1/72 inch), device pixels and logical pixels turn into one another, so that what is
// drawn, what is asked to be repainted and what the platform shows land on the same pixels.
//
// Everything drawn rounds by one rule: to the nearest whole device pixel, halves to even. A
// rectangle is rounded edge by edge, never by its width, so neighbours that share an edge in
// points share it in pixels too and no seam opens between them at any ratio.

#include <cstdint>

namespace quovex {

struct St_pixel_density {
    static constexpr double kPointsPerInch = 72;
    static constexpr double kMillimetresPerInch = 25.4;

    double ppi = 96;   // device pixels per inch
    double ratio = 1;  // device pixels per logical pixel of the platform

    // The density a device reports; a resolution or a ratio that is not a positive, finite
    // number reads as 96 pixels per inch, one device pixel per logical pixel.
    static St_pixel_density of(double ppi, double ratio = 1);

    // The rounding rule: the nearest whole pixel, halves to even. The infinities and NaN give
    // 0; beyond the integer range the result is held at its ends.
    static int64_t whole(double pixels);

    // Points as device pixels: exactly, and whole by the rule.
    double exact_pixels(double points) const;
    int64_t pixels(double points) const;
    // Device pixels as points.
    double points(double pixels) const;

    // Points as millimetres of paper.
    static double millimetres(double points);

    // How forms, controls and the viewer's own geometry count a length in whole device pixels:
    // the whole part (cut towards zero) of the exact pixels + 0.000001, the small addition
    // keeping 56.99999… from losing its pixel; +infinity gives 1000000, −infinity and NaN 0.
    int64_t whole_part(double points) const;

    // The platform's logical pixels: device pixels divided by the ratio, whole by the rule,
    // and back. A whole logical pixel comes back unchanged from its device pixels whenever the
    // ratio is at least 1.
    int64_t logical(double device_pixels) const;
    int64_t device(double logical_pixels) const;
    // The same density counted in logical pixels (ratio 1): where the platform places widgets.
    St_pixel_density logical_density() const;
};

}  // namespace quovex
