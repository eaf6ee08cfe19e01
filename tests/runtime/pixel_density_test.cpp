// Points, device pixels and logical pixels at the densities of real screens (100 % to 200 %)
// and printers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/pixel_density.h"

namespace quovex {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

struct Conversion {
    double points, ppi;
    int64_t pixels;
};

// Everything drawn: the nearest whole pixel, halves to even.
TEST(PixelDensity, DrawnPixelsRoundToTheNearestHalvesToEven) {
    const Conversion cases[] = {
        // 100 %: a point is 4/3 pixels.
        {0, 96, 0},
        {0.75, 96, 1},
        {0.7499, 96, 1},  // 0.9999 pixels: nearest, not cut off
        {0.375, 96, 0},   // 0.5
        {1.125, 96, 2},   // 1.5
        {1.875, 96, 2},   // 2.5
        {10, 96, 13},     // 13.33
        {11, 96, 15},     // 14.67
        {14, 96, 19},     // 18.67
        {-0.75, 96, -1},
        {-1.125, 96, -2},  // -1.5
        {-72, 96, -96},
        // 125 %: 5/3 pixels.
        {72, 120, 120},
        {10, 120, 17},  // 16.67
        {0.3, 120, 0},  // 0.5
        {0.9, 120, 2},  // 1.5
        {1.5, 120, 2},  // 2.5
        {0.6, 120, 1},
        // 150 %: 2 pixels.
        {10, 144, 20},
        {0.25, 144, 0},  // 0.5
        {0.75, 144, 2},  // 1.5
        {1.25, 144, 2},  // 2.5
        // 200 %: 8/3 pixels.
        {10, 192, 27},  // 26.67
        {0.375, 192, 1},
        // A printer at 300 dpi.
        {72, 300, 300},
        {1, 300, 4},     // 4.17
        {0.12, 300, 0},  // 0.5
        // Nothing to round, or too much.
        {kInf, 96, 0},
        {-kInf, 96, 0},
        {std::nan(""), 96, 0},
        {1e300, 96, 9'000'000'000'000'000'000},
        {-1e300, 120, -9'000'000'000'000'000'000},
        {1e307, 192, 9'000'000'000'000'000'000},  // points × ppi alone would overflow
    };
    for (const auto& c : cases)
        EXPECT_EQ(St_pixel_density::of(c.ppi).pixels(c.points), c.pixels)
            << c.points << " pt at " << c.ppi << " ppi";
}

// Forms, controls and the viewer's own geometry: the whole part of the pixels + 0.000001.
TEST(PixelDensity, LayoutLengthsKeepTheirWholePart) {
    const Conversion cases[] = {
        {0, 96, 0},
        {0.75, 96, 1},
        {0.7499, 96, 0},
        {72, 96, 96},
        {10.5, 96, 14},
        {11, 96, 14},    // 14.67
        {-0.75, 96, 0},  // -1 + 0.000001 is cut towards zero
        {-72, 96, -95},
        {kInf, 96, 1000000},
        {-kInf, 96, 0},
        {std::nan(""), 96, 0},
        {1e300, 96, kMax},
        {-1e300, 96, kMin},
        {72, 120, 120},
        {1, 120, 1},
        {0.6, 120, 1},
        {10, 120, 16},  // 16.67
        // 57 px at 120 ppi is 34.199999999999996 pt, which multiplies back to 56.99999999999999.
        {34.199999999999996, 120, 57},
        {kInf, 120, 1000000},
        {-kInf, 120, 0},
        {10, 144, 20},
        {25, 144, 50},
    };
    for (const auto& c : cases)
        EXPECT_EQ(St_pixel_density::of(c.ppi).whole_part(c.points), c.pixels)
            << c.points << " pt at " << c.ppi << " ppi";
}

TEST(PixelDensity, PixelsToPoints) {
    struct Case {
        double pixels, ppi, points;
    };
    const Case cases[] = {
        {96, 96, 72}, {1, 96, 0.75}, {120, 120, 72}, {-60, 120, -36}, {3, 144, 1.5}, {300, 300, 72},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(St_pixel_density::of(c.ppi).points(c.pixels), c.points)
            << c.pixels << " px at " << c.ppi << " ppi";
}

// A whole device pixel taken to points and back is the same pixel, whatever the density: the
// paint box measures itself in points, and its content must end on its last pixel.
TEST(PixelDensity, WholePixelsComeBackFromPoints) {
    for (double ppi : {72.0, 96.0, 110.5, 120.0, 144.0, 168.0, 192.0, 300.0, 600.0}) {
        St_pixel_density d = St_pixel_density::of(ppi);
        for (int64_t n = -3000; n <= 3000; ++n) {
            double points = d.points(static_cast<double>(n));
            ASSERT_EQ(d.pixels(points), n) << n << " px at " << ppi << " ppi";
            // The layout's whole part comes back too, as far as it is not cut towards zero.
            if (n >= 0) {
                ASSERT_EQ(d.whole_part(points), n) << n << " px at " << ppi << " ppi";
            }
        }
    }
}

// A whole logical pixel (where the platform puts a widget) taken to device pixels and back is
// the same logical pixel at every ratio from 100 % up.
TEST(PixelDensity, WholeLogicalPixelsComeBackFromDevicePixels) {
    for (double ratio : {1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0}) {
        St_pixel_density d = St_pixel_density::of(96 * ratio, ratio);
        for (int64_t n = -3000; n <= 3000; ++n)
            ASSERT_EQ(d.logical(static_cast<double>(d.device(static_cast<double>(n)))), n)
                << n << " logical px at " << ratio;
    }
}

TEST(PixelDensity, DeviceAndLogicalPixels) {
    struct Case {
        double ratio, from;
        int64_t to;
    };
    const Case to_logical[] = {
        {1, 7, 7},       {1.25, 5, 4},
        {1.25, 1, 1},                  // 0.8
        {1.25, 3, 2},                  // 2.4
        {1.5, 3, 2},     {1.5, 4, 3},  // 2.67
        {2, 5, 2},                     // 2.5: to even
        {2, 7, 4},                     // 3.5: to even
        {1.25, kInf, 0}, {1.25, std::nan(""), 0},
    };
    for (const auto& c : to_logical)
        EXPECT_EQ(St_pixel_density::of(96 * c.ratio, c.ratio).logical(c.from), c.to)
            << c.from << " device px at " << c.ratio;
    const Case to_device[] = {
        {1.25, 4, 5}, {1.25, 1, 1},  // 1.25
        {1.25, 2, 2},                // 2.5: to even
        {1.25, 3, 4},                // 3.75
        {1.5, 2, 3},  {1.5, 3, 4},   // 4.5: to even
        {2, 3, 6},    {1.5, -kInf, 0},
    };
    for (const auto& c : to_device)
        EXPECT_EQ(St_pixel_density::of(96 * c.ratio, c.ratio).device(c.from), c.to)
            << c.from << " logical px at " << c.ratio;
}

TEST(PixelDensity, ExactPixelsAndBack) {
    for (double ppi : {96.0, 120.0, 144.0, 192.0, 300.0}) {
        St_pixel_density d = St_pixel_density::of(ppi);
        EXPECT_DOUBLE_EQ(d.exact_pixels(72), ppi);  // an inch
        for (double points : {0.0, 0.1, 1.0, 13.7, 500.25, -42.5}) {
            EXPECT_NEAR(d.points(d.exact_pixels(points)), points, 1e-12) << points << " at " << ppi;
            EXPECT_NEAR(d.exact_pixels(points), points * d.exact_pixels(1), 1e-9)
                << points << " at " << ppi;
        }
    }
}

TEST(PixelDensity, WhatADeviceReportsIsCheckedFirst) {
    struct Case {
        double ppi, ratio;
        double want_ppi, want_ratio;
    };
    const Case cases[] = {
        {120, 1.25, 120, 1.25},   {0, 1, 96, 1},       {-5, -1, 96, 1},
        {std::nan(""), 2, 96, 2}, {kInf, kInf, 96, 1}, {300, 0, 300, 1},
    };
    for (const auto& c : cases) {
        St_pixel_density d = St_pixel_density::of(c.ppi, c.ratio);
        EXPECT_EQ(d.ppi, c.want_ppi) << c.ppi << " / " << c.ratio;
        EXPECT_EQ(d.ratio, c.want_ratio) << c.ppi << " / " << c.ratio;
    }
    St_pixel_density plain;
    EXPECT_EQ(plain.ppi, 96);
    EXPECT_EQ(plain.ratio, 1);
}

TEST(PixelDensity, TheLogicalDensityCountsInLogicalPixels) {
    St_pixel_density screen = St_pixel_density::of(120, 1.25);
    St_pixel_density logical = screen.logical_density();
    EXPECT_DOUBLE_EQ(logical.ppi, 96);
    EXPECT_EQ(logical.ratio, 1);
    EXPECT_EQ(logical.whole_part(300), 400);
    EXPECT_EQ(screen.whole_part(300), 500);
}

}  // namespace
}  // namespace quovex
