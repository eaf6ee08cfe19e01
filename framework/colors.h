#pragma once
// Colours are 64-bit integers holding the 32-bit value 0xAABBGGRR: red in the lowest byte,
// then green, blue, and alpha in the top byte. The 32 bits are kept sign-extended, so opaque
// white is -1 and every colour with alpha 0x80 or more is negative; the operations here read
// only the low 32 bits, so a colour written as a plain positive literal works as input too.

#include <cstdint>

#include "runtime/enum_names.h"

namespace quovex {

// In the order of the platform palette's roles; C_Colors leaves the mapping to the layer that
// knows the palette.
QUOVEX_ENUM(system_color, ACTIVE_CAPTION, ACTIVE_GRADIENT, INACTIVE_GRADIENT, ACTIVE_BORDER,
            ACTIVE_TEXT, BUTTON, BUTTON_TEXT, BUTTON_HIGHLIGHT, BUTTON_SHADOW, DESKTOP, GRAY_TEXT,
            HELP, HELP_TEXT, INACTIVE_CAPTION, INACTIVE_BORDER, INACTIVE_TEXT, MENU, MENU_TEXT,
            MENU_HIGHLIGHT, SCROLLBAR, WINDOW, WINDOW_TEXT, WINDOW_FRAME, HIGHLIGHT, HIGHLIGHT_TEXT)

// Hue in degrees 0…360, saturation and lightness 0…1.
struct hsl {
    double h = 0, s = 0, l = 0;
    friend bool operator==(const hsl&, const hsl&) = default;
};

// A namespace rather than a class: the colour operations have no state and no instances, and
// the platform layer can add the system colour lookup to it without this file depending on
// the platform.
namespace C_Colors {

// The canonical (sign-extended) form of a 32-bit 0xAABBGGRR value.
constexpr int64_t from_bits(uint32_t abgr) {
    return static_cast<int32_t>(abgr);
}
constexpr uint32_t bits_of(int64_t color) {
    return static_cast<uint32_t>(color);
}

constexpr int64_t from_rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    return from_bits(uint32_t{r} | uint32_t{g} << 8 | uint32_t{b} << 16 | uint32_t{a} << 24);
}
constexpr uint8_t red(int64_t c) {
    return static_cast<uint8_t>(c);
}
constexpr uint8_t green(int64_t c) {
    return static_cast<uint8_t>(c >> 8);
}
constexpr uint8_t blue(int64_t c) {
    return static_cast<uint8_t>(c >> 16);
}
constexpr uint8_t alpha(int64_t c) {
    return static_cast<uint8_t>(c >> 24);
}

constexpr int64_t BLACK = from_bits(0xFF000000);
constexpr int64_t WHITE = from_bits(0xFFFFFFFF);
constexpr int64_t GRAY = from_bits(0xFF808080);
constexpr int64_t RED = from_bits(0xFF0000FF);
constexpr int64_t GREEN = from_bits(0xFF00FF00);
constexpr int64_t BLUE = from_bits(0xFFFF0000);
constexpr int64_t YELLOW = from_bits(0xFF00FFFF);
constexpr int64_t CYAN = from_bits(0xFFFFFF00);
constexpr int64_t MAGENTA = from_bits(0xFFFF00FF);
constexpr int64_t TRANSPARENT = 0;

// The halfway colour; each colour byte loses its lowest bit first so the bytes cannot carry
// into each other.
int64_t blend(int64_t a, int64_t b);
// `percent` of the way from a to b, byte by byte including alpha (0 gives a, 100 gives b).
// Outside 0…100 it extrapolates, each byte held within 0…255.
int64_t mix(int64_t percent, int64_t a, int64_t b);
hsl rgb_to_hsl(int64_t color);
// Alpha of the result is 0, as the conversion carries no alpha.
int64_t hsl_to_rgb(const hsl& value);

}  // namespace C_Colors

}  // namespace quovex
