/*
 * Turns colour pixels into grey with weights worked out once per mode and then looked up per
 * channel. weights() builds the tables for every mode on its first call and hands out the one
 * asked for; grey_of() adds three entries and cuts the sum to a byte. grey_value() and
 * grey_pixels() both go through grey_of(), so a single value and a converted picture agree in the
 * four grey modes, and grey_picture() runs grey_pixels() over each row of a copy.
 */
#include "editor/grey_conversion.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace quovex {

namespace {

// Per mode, what each channel value adds to the grey: three tables of 256, summed in the
// order red, green, blue, so a table lookup gives exactly the formula's value.
struct Weights {
    std::array<double, 256> red{}, green{}, blue{};
};

double srgb_encoded(double x) {
    return x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1 / 2.4) - 0.055;
}

Weights make_weights(grey_mode mode) {
    Weights w;
    for (int v = 0; v < 256; ++v) {
        switch (mode) {
            case grey_mode::AVERAGE:
                w.red[v] = 0.333 * v, w.green[v] = 0.334 * v, w.blue[v] = 0.333 * v;
                break;
            case grey_mode::LUMINOSITY:
                w.red[v] = 0.2126 * v, w.green[v] = 0.7152 * v, w.blue[v] = 0.0722 * v;
                break;
            case grey_mode::GAMMA: {
                // These entries run from 0 to 1, not 0 to 255, so grey_of() has to be called with
                // scaled = true for this mode.
                double e = srgb_encoded(v / 255.0);
                w.red[v] = 0.2126 * e, w.green[v] = 0.7152 * e, w.blue[v] = 0.0722 * e;
                break;
            }
            default: w.red[v] = 0.299 * v, w.green[v] = 0.587 * v, w.blue[v] = 0.114 * v; break;
        }
    }
    return w;
}

const Weights& weights(grey_mode mode) {
    static const std::array<Weights, kGreyModes> all = [] {
        std::array<Weights, kGreyModes> a;
        for (int64_t m = 0; m < kGreyModes; ++m) a[m] = make_weights(static_cast<grey_mode>(m));
        return a;
    }();
    auto m = static_cast<int64_t>(mode);
    // A mode outside the list falls back to entry 1, the weighted formula.
    return all[m >= 0 && m < kGreyModes ? m : 1];
}

// The fraction is dropped, not rounded: weighted pure red gives 0.299 * 255 = 76.245 and so 76.
uint8_t grey_of(const Weights& w, bool scaled, uint8_t r, uint8_t g, uint8_t b) {
    double y = w.red[r] + w.green[g] + w.blue[b];
    if (scaled) y *= 255;
    // The weights sum to 1, so y stays within 0…255 up to rounding.
    return static_cast<uint8_t>(std::clamp(std::trunc(y), 0.0, 255.0));
}

}  // namespace

int64_t grey_value(grey_mode mode, int64_t red, int64_t green, int64_t blue) {
    auto byte = [](int64_t v) { return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255)); };
    return grey_of(weights(mode), mode == grey_mode::GAMMA, byte(red), byte(green), byte(blue));
}

void grey_pixels(grey_mode mode, uint8_t* bgra, int64_t count) {
    if (mode == grey_mode::COLORS || !bgra) return;
    const Weights& w = weights(mode);
    bool scaled = mode == grey_mode::GAMMA;
    for (int64_t i = 0; i < count; ++i, bgra += 4) {
        uint8_t y = grey_of(w, scaled, bgra[2], bgra[1], bgra[0]);
        bgra[0] = bgra[1] = bgra[2] = y;
    }
}

Ref<C_Bitmap> grey_picture(const Ref<C_Bitmap>& source, grey_mode mode) {
    if (source.is_none() || source->empty()) return {};
    // Hands back the caller's own bitmap, not a copy, so changes to the result would also change
    // the source.
    if (mode == grey_mode::COLORS) return source;
    Ref<C_Bitmap> grey = source->copy();
    if (grey.is_none()) return {};
    grey->bits = 24;
    for (int64_t y = 0; y < grey->height(); ++y) grey_pixels(mode, grey->row(y), grey->width());
    grey->changed();
    return grey;
}

}  // namespace quovex
