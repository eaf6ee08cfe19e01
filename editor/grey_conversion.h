#pragma once
// Pictures printed in grey: one of four formulas turns each pixel's red, green and blue into
// one grey value written to all three channels.

#include <cstdint>

#include "framework/bitmap.h"

namespace quovex {

// The drawing modes in the order of the print dialog's list: 0 keeps the colours.
enum class grey_mode : int64_t { COLORS, WEIGHTED, AVERAGE, LUMINOSITY, GAMMA };
inline constexpr int64_t kGreyModes = 5;

// The grey value (0 to 255) of one pixel under `mode`; for COLORS the weighted value.
int64_t grey_value(grey_mode mode, int64_t red, int64_t green, int64_t blue);

// Converts `count` pixels of B, G, R, A bytes in place; alpha is kept. COLORS changes nothing.
void grey_pixels(grey_mode mode, uint8_t* bgra, int64_t count);

// A 24-bit copy of `source` in grey; `source` itself for COLORS, NONE for an empty one.
[[nodiscard]] Ref<C_Bitmap> grey_picture(const Ref<C_Bitmap>& source, grey_mode mode);

}  // namespace quovex
