#include "formats/orientation.h"

#include <utility>

namespace quovex {

namespace {

// What shows a stored picture upright: a mirror first, then a clockwise turn.
struct Upright_turn {
    bool flip_horizontal = false;
    bool flip_vertical = false;
    int64_t angle = 0;
};

// 1 as stored; 2 mirrored; 3 upside down; 4 upside down and mirrored (a vertical flip); 5 the
// mirror image across the main diagonal; 6 turned a quarter anticlockwise (so shown turned
// clockwise); 7 the mirror image across the other diagonal; 8 turned a quarter clockwise.
constexpr Upright_turn kTurns[9] = {
    {},
    {},
    {true, false, 0},
    {false, false, 180},
    {false, true, 0},
    {true, false, 270},
    {false, false, 90},
    {true, false, 90},
    {false, false, 270},
};

bool known(int64_t orientation) {
    return orientation >= 1 && orientation <= 8;
}

}  // namespace

bool orientation_swaps_sides(int64_t orientation) {
    return orientation >= 5 && orientation <= 8;
}

Image_size upright_size(Image_size stored, int64_t orientation) {
    if (orientation_swaps_sides(orientation)) std::swap(stored.width, stored.height);
    return stored;
}

void make_upright(Pixel_buffer& pixels, int64_t orientation) {
    if (!known(orientation) || orientation == 1 || pixels.empty()) return;
    const Upright_turn& t = kTurns[orientation];
    Pixel_buffer turned = rotated_pixels(pixels, t.flip_horizontal, t.flip_vertical, t.angle);
    if (!turned.empty()) pixels = std::move(turned);
}

}  // namespace quovex
