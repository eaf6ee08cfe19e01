#pragma once
// One picture of six coloured blocks, stored as a camera holding it in each of the eight EXIF
// orientations would store it, and the check that a decode shows it upright again.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "framework/bitmap.h"
#include "framework/colors.h"

namespace quovex::test_support::oriented {

constexpr int64_t kWidth = 48, kHeight = 32, kBlock = 16;
// Six blocks of 16 × 16 that no turn or mirror maps onto one another.
constexpr int64_t kBlockColours[2][3] = {
    {C_Colors::RED, C_Colors::GREEN, C_Colors::BLUE},
    {C_Colors::YELLOW, C_Colors::WHITE, C_Colors::BLACK},
};

inline int64_t upright_colour(int64_t x, int64_t y) {
    return kBlockColours[y / kBlock][x / kBlock];
}

// Where the pixel (x, y) of the stored picture belongs in the upright one, as the EXIF tag
// describes it ("row 0 is the visual right-hand side, column 0 the visual top" for 6, ...).
struct Stored_as {
    int64_t orientation;
    std::function<std::pair<int64_t, int64_t>(int64_t x, int64_t y)> upright_of;
};

inline const Stored_as kOrientations[] = {
    {1,
     [](int64_t x, int64_t y) {
         return std::pair{x, y};
     }},
    {2,
     [](int64_t x, int64_t y) {
         return std::pair{kWidth - 1 - x, y};
     }},
    {3,
     [](int64_t x, int64_t y) {
         return std::pair{kWidth - 1 - x, kHeight - 1 - y};
     }},
    {4,
     [](int64_t x, int64_t y) {
         return std::pair{x, kHeight - 1 - y};
     }},
    {5,
     [](int64_t x, int64_t y) {
         return std::pair{y, x};
     }},
    {6,
     [](int64_t x, int64_t y) {
         return std::pair{kWidth - 1 - y, x};
     }},
    {7,
     [](int64_t x, int64_t y) {
         return std::pair{kWidth - 1 - y, kHeight - 1 - x};
     }},
    {8,
     [](int64_t x, int64_t y) {
         return std::pair{y, kHeight - 1 - x};
     }},
};

// The upright picture as a camera holding it that way would store it.
inline Ref<C_Bitmap> stored_picture(const Stored_as& s) {
    bool sideways = s.orientation >= 5;
    int64_t w = sideways ? kHeight : kWidth, h = sideways ? kWidth : kHeight;
    auto bitmap = C_Bitmap::new_bitmap(32, w, h);
    for (int64_t y = 0; y < h; ++y) {
        for (int64_t x = 0; x < w; ++x) {
            auto [ux, uy] = s.upright_of(x, y);
            bitmap->set_pixel(x, y, upright_colour(ux, uy));
        }
    }
    return bitmap;
}

// The centre of every block shows its upright colour; lossy codecs may stray by `tolerance`.
inline void expect_upright(const Ref<C_Bitmap>& shown, int tolerance, const std::string& what) {
    ASSERT_EQ(shown->width(), kWidth) << what;
    ASSERT_EQ(shown->height(), kHeight) << what;
    for (int64_t by = 0; by < 2; ++by) {
        for (int64_t bx = 0; bx < 3; ++bx) {
            int64_t x = bx * kBlock + kBlock / 2, y = by * kBlock + kBlock / 2;
            int64_t want = kBlockColours[by][bx], got = shown->pixel(x, y);
            for (int shift : {0, 8, 16})
                EXPECT_NEAR((got >> shift) & 0xFF, (want >> shift) & 0xFF, tolerance)
                    << what << " block " << bx << "," << by;
        }
    }
}

}  // namespace quovex::test_support::oriented
