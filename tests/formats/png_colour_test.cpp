/*
 * Writes small one-colour PNGs with chosen gAMA and cHRM chunks, decodes them with C_Png and
 * compares a pixel with the colour expected in sRGB. png_of makes the file, shown decodes it, and
 * in_srgb computes the expected value from an Rgb_space describing the same chunks. These tests
 * need QUOVEX_HAVE_LCMS2; a build without it gets a single test that colour profiles are reported
 * as unavailable.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "chunk_fixture.h"
#include "formats/colour_profile.h"
#include "formats/png.h"
#include "image_fixtures.h"
#include "profile_fixture.h"
#include "support/temp_dir.h"

namespace quovex {
namespace {

#ifdef QUOVEX_HAVE_LCMS2

using namespace test_support::profiles;
using test_support::Temp_dir;
using Rgb = std::array<int, 3>;

// The colour chunks a test file carries besides its pixels.
struct Png_chunks {
    // This is the encoding exponent as the file stores it, such as 1/2.2, the inverse of the power
    // held in Rgb_space::gamma.
    double gamma = 0;                      // gAMA, none when 0
    const Rgb_space* primaries = nullptr;  // cHRM, none when null
};

// A 16 × 16 PNG of one colour, written by libpng with the chunks asked for.
std::string png_of(Rgb colour, const Png_chunks& chunks, const Temp_dir& dir) {
    std::string path = dir.path("written.png");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // An empty string signals failure; a successful write returns the whole file.
    if (!file) return "";
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handler given, libpng reports a write error by jumping back here. The png,
    // info and file variables are set before this point and not reassigned later, so they are
    // still valid for the cleanup.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return "";
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, 16, 16, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Colour chunks have to be set before png_write_info, which writes them out ahead of the
    // pixels.
    if (chunks.gamma > 0) png_set_gAMA(png, info, chunks.gamma);
    if (const Rgb_space* s = chunks.primaries)
        png_set_cHRM(png, info, s->white[0], s->white[1], s->primaries[0][0], s->primaries[0][1],
                     s->primaries[1][0], s->primaries[1][1], s->primaries[2][0],
                     s->primaries[2][1]);
    png_write_info(png, info);
    png_byte row[16 * 3];
    for (int x = 0; x < 16; ++x)
        for (int c = 0; c < 3; ++c) row[x * 3 + c] = static_cast<png_byte>(colour[c]);
    for (int y = 0; y < 16; ++y) png_write_row(png, row);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Closing flushes the buffered output, so it must happen before the file is read back.
    std::fclose(file);
    return dir.read("written.png");
}

Rgb shown(const std::string& png) {
    Ref<C_Bitmap> b = C_Png::decode(test_support::bytes_of(png), test_support::size_of(png));
    // The image is uniform, so one pixel from the middle stands for the whole.
    uint32_t p = test_support::argb(b, 8, 8);
    return {static_cast<int>(p >> 16 & 0xFF), static_cast<int>(p >> 8 & 0xFF),
            static_cast<int>(p & 0xFF)};
}

// sRGB's primaries with a pure power curve, as a gAMA chunk alone describes them.
Rgb_space srgb_primaries_with_power(double power) {
    Rgb_space s = kSrgb;
    // The sRGB curve is switched off so that the plain power in gamma describes the samples
    // instead.
    s.srgb_curve = false;
    s.gamma = power;
    return s;
}

TEST(PngColour, GammaAndPrimariesAreHonouredAsBrowsersHonourThem) {
    Temp_dir dir;
    const Rgb colour = {180, 90, 40};
    const Rgb_space linear = srgb_primaries_with_power(1.0);
    const Rgb_space mac = srgb_primaries_with_power(1.8);
    Rgb_space p3_power = kP3;
    p3_power.srgb_curve = false;
    p3_power.gamma = 2.2;
    // A gAMA chunk holds the exponent times 100000 as an integer, so 1/2.2 arrives as 0.45455 and
    // has to be recognised despite the rounding. Primaries without a gamma give no tone curve, so
    // that case expects the stored colour.
    struct Case {
        const char* what;
        Png_chunks chunks;
        Rgb want;
    } cases[] = {
        {"no colour chunks: taken as sRGB", {}, colour},
        {"gAMA 1.0: linear samples", {1.0, nullptr}, in_srgb(linear, colour)},
        {"gAMA 1/1.8: an old Mac's", {1 / 1.8, nullptr}, in_srgb(mac, colour)},
        {"gAMA 1/2.2 alone: meant as sRGB", {1 / 2.2, nullptr}, colour},
        {"gAMA 1/2.2 with sRGB's cHRM: sRGB", {1 / 2.2, &kSrgb}, colour},
        {"gAMA 1/2.2 with P3's cHRM", {1 / 2.2, &kP3}, in_srgb(p3_power, colour)},
        {"cHRM alone says too little", {0, &kP3}, colour},
    };
    for (const auto& c : cases) {
        std::string png = png_of(colour, c.chunks, dir);
        ASSERT_FALSE(png.empty()) << c.what;
        Rgb got = shown(png);
        // A difference of 2 per channel leaves room for rounding in the conversion to 8 bits.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], c.want[i], 2) << c.what << " " << i;
    }
    // The pixels of a file without the chunks are read exactly as stored.
    EXPECT_EQ(shown(png_of(colour, {}, dir)), colour);
}

TEST(PngColour, AnSrgbChunkWinsOverGamma) {
    Temp_dir dir;
    const Rgb colour = {180, 90, 40};
    std::string linear = png_of(colour, {1.0, nullptr}, dir);
    // Without the sRGB chunk the gamma must visibly change the colour; otherwise the final
    // comparison would pass even if the chunk were ignored.
    ASSERT_NE(shown(linear), colour);
    // Rendering intent 0 (perceptual), placed before the gAMA chunk as libpng would read it.
    std::string with_srgb = test_support::png_with_chunk(linear, "sRGB", std::string(1, '\0'));
    EXPECT_EQ(shown(with_srgb), colour);
}

#else

// Compiled only when QUOVEX_HAVE_LCMS2 is not defined.
TEST(PngColour, WithoutLittleCmsGammaChangesNothing) {
    EXPECT_FALSE(colour_profiles_available());
}

#endif

}  // namespace
}  // namespace quovex
