#include "framework/colors.h"

#include <algorithm>
#include <cmath>

namespace quovex::C_Colors {

int64_t blend(int64_t a, int64_t b) {
    uint32_t x = bits_of(a), y = bits_of(b);
    uint32_t colour = ((x & 0xFEFEFE) + (y & 0xFEFEFE)) >> 1;
    // The sum of two alphas shifted by 23 is their half in the top byte.
    uint32_t alpha_half = (((x >> 24) + (y >> 24)) << 23) & 0xFF000000;
    return from_bits(colour | alpha_half);
}

int64_t mix(int64_t percent, int64_t a, int64_t b) {
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        int64_t from = (bits_of(a) >> shift) & 0xFF, to = (bits_of(b) >> shift) & 0xFF;
        int64_t byte = (from * (100 - percent) + to * percent) / 100;
        result |= static_cast<uint32_t>(std::clamp<int64_t>(byte, 0, 255)) << shift;
    }
    return from_bits(result);
}

hsl rgb_to_hsl(int64_t color) {
    double r = red(color) / 255.0, g = green(color) / 255.0, b = blue(color) / 255.0;
    double max = std::max({r, g, b}), min = std::min({r, g, b}), d = max - min;
    hsl out;
    if (d == 0) {
        out.h = 0;
    } else if (max == r) {
        // Floor modulo: g < b gives a negative angle that belongs near 360, not below 0.
        double h = (g - b) / d * 60;
        out.h = h - 360 * std::floor(h / 360);
    } else if (max == g) {
        out.h = ((b - r) / d + 2) * 60;
    } else {
        out.h = ((r - g) / d + 4) * 60;
    }
    out.l = (max + min) / 2;
    if (out.l == 0 || d == 0)
        out.s = 0;
    else if (out.l > 0.5)
        out.s = d / (2 - max - min);
    else
        out.s = d / (2 * out.l);
    return out;
}

namespace {

double hue_channel(double p, double q, double t) {
    t -= std::floor(t);  // wrapped into 0…1, so any hue in degrees works
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 1.0 / 2) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

uint32_t channel_byte(double v) {
    if (!(v > 0)) return 0;  // also NaN, from a hue or lightness that is not a number
    if (v >= 1) return 255;
    // Fraction cut off; the small allowance keeps a value that lands a rounding error below a
    // whole number (yellow's red channel computes as 254.99999…) on that number.
    return static_cast<uint32_t>(v * 255 + 1e-9);
}

}  // namespace

int64_t hsl_to_rgb(const hsl& value) {
    double l = value.l, s = value.s;
    double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
    double p = 2 * l - q;
    double h = value.h / 360;
    uint32_t r = channel_byte(hue_channel(p, q, h + 1.0 / 3));
    uint32_t g = channel_byte(hue_channel(p, q, h));
    uint32_t b = channel_byte(hue_channel(p, q, h - 1.0 / 3));
    return from_bits(r | g << 8 | b << 16);
}

}  // namespace quovex::C_Colors
