/*
 * Checks colours packed into four bytes, with red lowest and alpha highest, and held in a signed
 * 64-bit integer whose upper half copies the top bit. Tests that care about single bytes pass the
 * result through hex, so a failure shows the packed digits. Packing, blending and mixing are
 * compared exactly. Conversion to hue, saturation and lightness is compared with a small
 * tolerance, and the way back exactly again.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "framework/colors.h"

namespace quovex {
namespace {

using namespace C_Colors;

// Prints the 32 bits of a colour in the order alpha, blue, green, red, so the sign extension of
// the 64-bit value does not show.
std::string hex(int64_t color) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(bits_of(color)));
    return text;
}

TEST(Colors, ConstantsAreSignExtended) {
    // All 32 bits are set, so extending the sign to 64 bits gives -1, not 4294967295.
    EXPECT_EQ(WHITE, -1);
    EXPECT_EQ(bits_of(BLACK), 0xFF000000u);
    EXPECT_EQ(hex(RED), "FF0000FF");
    EXPECT_EQ(hex(YELLOW), "FF00FFFF");
    EXPECT_EQ(hex(CYAN), "FFFFFF00");
    EXPECT_EQ(from_rgba(0x11, 0x22, 0x33, 0x44), 0x44332211);
    EXPECT_EQ(red(0x44332211), 0x11);
    EXPECT_EQ(green(0x44332211), 0x22);
    EXPECT_EQ(blue(0x44332211), 0x33);
    EXPECT_EQ(alpha(0x44332211), 0x44);
}

TEST(Colors, SystemColorHasTwentyFiveValuesInOrder) {
    EXPECT_EQ(enum_count<system_color>(), 25);
    EXPECT_EQ(static_cast<int>(system_color::ACTIVE_CAPTION), 0);
    EXPECT_EQ(static_cast<int>(system_color::DESKTOP), 9);
    EXPECT_EQ(enum_name(system_color::HIGHLIGHT_TEXT), "HIGHLIGHT_TEXT");
    EXPECT_EQ(static_cast<int>(system_color::HIGHLIGHT_TEXT), 24);
}

TEST(Colors, BlendHalvesColourBytesAndAlpha) {
    // Alpha is averaged without dropping its lowest bit: two opaque colours stay at FF, while a
    // colour byte of 255 against 0 becomes 127.
    EXPECT_EQ(hex(blend(WHITE, BLACK)), "FF7F7F7F");
    EXPECT_EQ(hex(blend(RED, BLUE)), "FF7F007F");
    EXPECT_EQ(hex(blend(0xFF000000, 0x00000000)), "7F000000");
    EXPECT_EQ(hex(blend(0x80000000, 0x40000000)), "60000000");
    // Lowest bits are dropped before adding, so 1 + 1 gives 0, not 1.
    EXPECT_EQ(hex(blend(0x00010101, 0x00010101)), "00000000");
    // The lowest bits are lost even when both colours are the same.
    EXPECT_EQ(hex(blend(WHITE, WHITE)), "FFFEFEFE");
    // A positive literal and the sign-extended form are the same colour.
    EXPECT_EQ(blend(0xFFFFFFFF, BLACK), blend(WHITE, BLACK));
}

TEST(Colors, MixAtTheEndsGivesEitherColourIncludingAlpha) {
    int64_t a = from_rgba(10, 20, 30, 40), b = from_rgba(250, 240, 230, 220);
    EXPECT_EQ(mix(0, a, b), a);
    EXPECT_EQ(mix(100, a, b), b);
    // These compare whole 64-bit values, so mix has to return the sign-extended form too.
    EXPECT_EQ(mix(0, BLACK, WHITE), BLACK);
    EXPECT_EQ(mix(100, BLACK, WHITE), WHITE);
    EXPECT_EQ(mix(100, WHITE, 0), 0);
}

TEST(Colors, MixWeighsEachByte) {
    int64_t a = from_rgba(10, 20, 30, 40), b = from_rgba(250, 240, 230, 220);
    // Red is (10 × 75 + 250 × 25) / 100 = 70; alpha is weighted the same way, (40 × 75 + 220 × 25)
    // / 100 = 85.
    EXPECT_EQ(mix(25, a, b), from_rgba(70, 75, 80, 85));
    EXPECT_EQ(hex(mix(50, BLACK, WHITE)), "FF7F7F7F");
    // Integer division cuts off: 255 × 33 / 100 = 84.15.
    EXPECT_EQ(mix(33, 0, WHITE), from_rgba(84, 84, 84, 84));
}

struct Hsl_case {
    int64_t color;
    hsl expected;
};

// Hue is in degrees, saturation and lightness run from 0 to 1. For (51, 153, 102) the lightness is
// 204 / 510 = 0.4, the saturation 102 / 204 = 0.5 and the hue 120 + 60 × 51 / 102 = 150. Greys
// have no hue and expect 0.
TEST(Colors, RgbToHsl) {
    const Hsl_case cases[] = {
        {RED, {0, 1, 0.5}},
        {GREEN, {120, 1, 0.5}},
        {BLUE, {240, 1, 0.5}},
        {BLACK, {0, 0, 0}},
        {WHITE, {0, 0, 1}},
        {from_rgba(128, 128, 128), {0, 0, 128 / 255.0}},
        {from_rgba(51, 153, 102), {150, 0.5, 0.4}},                  // max is green
        {from_rgba(100, 50, 200), {260, 0.6, 250 / 510.0}},          // max is blue
        {from_rgba(255, 200, 200), {0, 1, 455 / 510.0}},             // lightness above one half
        {from_rgba(255, 0, 128), {360 - 128 / 255.0 * 60, 1, 0.5}},  // max red, green < blue
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(hex(c.color));
        hsl got = rgb_to_hsl(c.color);
        EXPECT_NEAR(got.h, c.expected.h, 1e-9);
        EXPECT_NEAR(got.s, c.expected.s, 1e-9);
        EXPECT_NEAR(got.l, c.expected.l, 1e-9);
    }
}

// The raw hue is about -0.24 degrees, so a full turn is added and gives about 359.76.
TEST(Colors, HueOfRedWithMoreBlueThanGreenWrapsBelow360) {
    hsl got = rgb_to_hsl(from_rgba(255, 0, 1));
    EXPECT_GT(got.h, 359);
    EXPECT_LT(got.h, 360);
}

TEST(Colors, HslToRgbHasNoAlpha) {
    EXPECT_EQ(hex(hsl_to_rgb({0, 1, 0.5})), "000000FF");
    EXPECT_EQ(hex(hsl_to_rgb({120, 1, 0.5})), "0000FF00");
    EXPECT_EQ(hex(hsl_to_rgb({240, 1, 0.5})), "00FF0000");
    EXPECT_EQ(hex(hsl_to_rgb({60, 1, 0.5})), "0000FFFF");
    EXPECT_EQ(hex(hsl_to_rgb({0, 0, 1})), "00FFFFFF");
    EXPECT_EQ(hex(hsl_to_rgb({0, 0, 0})), "00000000");
    EXPECT_EQ(hex(hsl_to_rgb({0, 0, 0.5})), "007F7F7F");          // 127.5 cut off
    EXPECT_EQ(hex(hsl_to_rgb({720 + 120, 1, 0.5})), "0000FF00");  // hue wraps
}

// Alpha is 0 because hsl_to_rgb returns none. Colour bytes are cut off, not rounded, so a tiny
// floating-point error just below a whole number would show here as a byte one too low.
TEST(Colors, HslRoundTripKeepsColourBytes) {
    const int levels[] = {0, 1, 51, 127, 128, 200, 254, 255};
    for (int r : levels)
        for (int g : levels)
            for (int b : levels) {
                int64_t color = from_rgba(r, g, b, 0);
                EXPECT_EQ(hex(hsl_to_rgb(rgb_to_hsl(color))), hex(color));
            }
}

}  // namespace
}  // namespace quovex
