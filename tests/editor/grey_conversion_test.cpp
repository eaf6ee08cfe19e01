/*
 * Checks the grey formulas number by number, then a whole picture. The first test works out each
 * mode's grey independently and compares it with grey_value(). The second relies on grey_value()
 * in turn to predict the pixels grey_picture() gives, and checks which results are new pictures
 * and which are the source itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "editor/grey_conversion.h"

namespace quovex {
namespace {

// The sRGB transfer curve: takes a channel of 0 to 255 as linear light and gives its encoded value
// from 0 to 1, so the GAMMA row multiplies by 255 again.
double encoded(double v) {
    double x = v / 255;
    return x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1 / 2.4) - 0.055;
}

TEST(Grey_conversion, EachModeAppliesItsFormula) {
    struct Case {
        int64_t r, g, b;
    } colours[] = {{0, 0, 0},     {255, 255, 255}, {200, 100, 50},
                   {10, 20, 240}, {1, 0, 0},       {128, 64, 32}};
    for (const Case& c : colours) {
        auto r = static_cast<double>(c.r), g = static_cast<double>(c.g),
             b = static_cast<double>(c.b);
        struct Expect {
            grey_mode mode;
            double y;
        } expected[] = {
            {grey_mode::WEIGHTED, 0.299 * r + 0.587 * g + 0.114 * b},
            {grey_mode::AVERAGE, 0.333 * r + 0.334 * g + 0.333 * b},
            {grey_mode::LUMINOSITY, 0.2126 * r + 0.7152 * g + 0.0722 * b},
            {grey_mode::GAMMA,
             (0.2126 * encoded(r) + 0.7152 * encoded(g) + 0.0722 * encoded(b)) * 255},
        };
        for (const Expect& e : expected) {
            // Fractions are cut off, not rounded: WEIGHTED on 200, 100, 50 is 59.8 + 58.7 + 5.7 =
            // 124.2, so 124 is wanted.
            auto want = static_cast<int64_t>(std::trunc(e.y));
            EXPECT_EQ(grey_value(e.mode, c.r, c.g, c.b), std::clamp<int64_t>(want, 0, 255))
                << static_cast<int64_t>(e.mode) << " on " << c.r << "," << c.g << "," << c.b;
        }
    }
}

TEST(Grey_conversion, PicturesKeepTheirSizeAndAlphaAndColoursStay) {
    Ref<C_Bitmap> source = C_Bitmap::new_bitmap(32, 3, 2);
    source->fill(0x80326496);  // 0xAABBGGRR: R 150, G 100, B 50, alpha 0x80
    Ref<C_Bitmap> grey = grey_picture(source, grey_mode::AVERAGE);
    ASSERT_FALSE(grey.is_none());
    EXPECT_NE(grey.get(), source.get());
    EXPECT_EQ(grey->width(), 3);
    EXPECT_EQ(grey->height(), 2);
    EXPECT_EQ(grey->bits, 24);
    int64_t y = grey_value(grey_mode::AVERAGE, 150, 100, 50);
    EXPECT_EQ(y, 100);
    // Grey 100 is 0x64, so the pixel reads 0x646464.
    EXPECT_EQ(grey->pixel(2, 1) & 0xFFFFFF, y << 16 | y << 8 | y);
    EXPECT_EQ((grey->pixel(2, 1) >> 24) & 0xFF, 0x80);
    EXPECT_EQ(source->pixel(2, 1) & 0xFFFFFF, 0x326496);  // the source is left alone
    EXPECT_EQ(grey_picture(source, grey_mode::COLORS).get(), source.get());
    EXPECT_TRUE(grey_picture(Ref<C_Bitmap>(), grey_mode::WEIGHTED).is_none());
}

}  // namespace
}  // namespace quovex
