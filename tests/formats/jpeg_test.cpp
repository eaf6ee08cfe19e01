/*
 * Checks the JPEG codec by saving, loading and decoding small pictures at full and reduced sizes.
 * Ordinary inputs come from saved_jpeg, which uses the codec's own writer; libjpeg_file drives
 * libjpeg directly for grey, CMYK and progressive files. claiming then rewrites the size in a
 * finished file's header, so the tests can see oversized claims refused. Lossy results are
 * compared within tolerances, and failures are expected to show as an empty reference.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "formats/jpeg.h"
#include "image_fixtures.h"
#include "support/temp_dir.h"

namespace quovex {
namespace {

using test_support::argb;
using test_support::bytes_of;
using test_support::size_of;

// A JPEG written by libjpeg itself, for the colour spaces our writer never produces.
// `pixel(x, y, sample)` gives the sample bytes of one pixel.
template <class Pixel>
std::string libjpeg_file(int width, int height, int components, J_COLOR_SPACE space,
                         bool progressive, Pixel pixel) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The error manager must be attached before jpeg_create_compress, which reports its own
    // failures through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    // jpeg_mem_dest allocates the output with malloc and may move it as it grows. The pointer and
    // size are final only after jpeg_finish_compress, and the caller has to free the buffer.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = space;
    // The defaults depend on in_color_space, so that is set first. Quality and progression follow,
    // because this call would overwrite them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    // One row buffer is refilled for each scanline, as libjpeg has consumed it when
    // jpeg_write_scanlines returns.
    std::vector<unsigned char> row(static_cast<size_t>(width * components));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) pixel(x, y, &row[static_cast<size_t>(x * components)]);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string out(reinterpret_cast<char*>(buffer), size);
    std::free(buffer);
    return out;
}

std::string saved_jpeg(const Ref<C_Bitmap>& bitmap, test_support::Temp_dir& dir) {
    std::string path = dir.path("picture.jpg");
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns a string. The fixed file name means a second call with the same dir overwrites the
    // first file, but the bytes already returned are a copy.
    EXPECT_TRUE(C_Jpeg::save(bitmap, path, 80));
    return test_support::file_bytes(path);
}

TEST(Jpeg, RoundTripStaysClose) {
    test_support::Temp_dir dir;
    auto original = test_support::gradient(64, 48);
    std::string path = dir.path("round.jpg");
    ASSERT_TRUE(C_Jpeg::save(original, path, 80));
    auto back = C_Jpeg::load(path, reduce_size::FULL);
    ASSERT_FALSE(back.is_none());
    EXPECT_EQ(back->width(), 64);
    EXPECT_EQ(back->height(), 48);
    // The mean catches a shift over the whole picture, the maximum a fault in a few pixels that
    // the mean would hide.
    EXPECT_LT(test_support::mean_difference(original, back), 3.0);
    EXPECT_LE(test_support::max_difference(original, back), 24);
    // The shift binds tighter than &, so this takes the top byte, alpha. JPEG stores none, and the
    // loader has to make the pixels opaque.
    EXPECT_EQ(back->pixel(10, 10) >> 24 & 0xFF, 255);
}

TEST(Jpeg, ScaledDecodeRoundsSizesUp) {
    test_support::Temp_dir dir;
    std::string bytes = saved_jpeg(test_support::gradient(400, 300), dir);
    struct Case {
        reduce_size reduce;
        int64_t width, height;
    } cases[] = {{reduce_size::FULL, 400, 300},
                 {reduce_size::HALF, 200, 150},
                 {reduce_size::QUAR, 100, 75},
                 {reduce_size::EIGH, 50, 38}};  // 300 / 8 = 37.5, rounded up
    // The other sizes divide exactly, such as 300 / 4 = 75, so only the height at 1/8 shows which
    // way the decoder rounds.
    for (const auto& c : cases) {
        auto bitmap = C_Jpeg::decode(bytes_of(bytes), size_of(bytes), c.reduce);
        ASSERT_FALSE(bitmap.is_none());
        EXPECT_EQ(bitmap->width(), c.width);
        EXPECT_EQ(bitmap->height(), c.height);
    }
}

TEST(Jpeg, GreyFileComesOutAsEqualColourBytes) {
    // The ramp ends at 31 * 8 = 248, so it never wraps within a byte.
    std::string bytes = libjpeg_file(
        32, 16, 1, JCS_GRAYSCALE, false,
        [](int x, int, unsigned char* s) { s[0] = static_cast<unsigned char>(x * 8); });
    auto bitmap = C_Jpeg::decode(bytes_of(bytes), size_of(bytes), reduce_size::FULL);
    ASSERT_FALSE(bitmap.is_none());
    ASSERT_EQ(bitmap->width(), 32);
    for (int64_t x = 0; x < 32; ++x) {
        // Pixels are four bytes in the order blue, green, red, alpha. The three colours must be
        // exactly equal, while the level may be off by 6 through compression.
        const uint8_t* p = bitmap->row(8) + x * 4;
        EXPECT_EQ(p[0], p[1]);
        EXPECT_EQ(p[1], p[2]);
        EXPECT_NEAR(p[2], x * 8, 6) << x;
        EXPECT_EQ(p[3], 255);
    }
}

TEST(Jpeg, AdobeCmykFileIsReadWithInvertedInks) {
    // libjpeg marks CMYK files as Adobe's, and Adobe stores inks inverted: 255 is no ink. The
    // left block has no ink at all (white), the right block full cyan only.
    std::string bytes = libjpeg_file(16, 8, 4, JCS_CMYK, false, [](int x, int, unsigned char* s) {
        s[0] = x < 8 ? 255 : 0;
        s[1] = s[2] = s[3] = 255;
    });
    auto bitmap = C_Jpeg::decode(bytes_of(bytes), size_of(bytes), reduce_size::FULL);
    ASSERT_FALSE(bitmap.is_none());
    // Pixels 3 and 12 lie well inside the two halves, away from the edge at x = 8 where
    // compression could blur them together.
    const uint8_t* white = bitmap->row(4) + 3 * 4;
    const uint8_t* cyan = bitmap->row(4) + 12 * 4;
    EXPECT_GE(white[0], 245);
    EXPECT_GE(white[1], 245);
    EXPECT_GE(white[2], 245);
    EXPECT_GE(cyan[0], 245);  // blue
    EXPECT_GE(cyan[1], 245);  // green
    EXPECT_LE(cyan[2], 10);   // red
    EXPECT_EQ(cyan[3], 255);
}

TEST(Jpeg, CutFileKeepsTheRowsThatArrived) {
    test_support::Temp_dir dir;
    // Noise spreads the data fairly evenly over the rows, so half the bytes hold roughly half the
    // picture: row 0 is surely there and row 255 surely is not.
    auto original = test_support::noise(64, 256, 7);
    std::string bytes = saved_jpeg(original, dir);
    std::string cut = bytes.substr(0, bytes.size() / 2);
    auto bitmap = C_Jpeg::decode(bytes_of(cut), size_of(cut), reduce_size::FULL);
    ASSERT_FALSE(bitmap.is_none());
    EXPECT_EQ(bitmap->width(), 64);
    EXPECT_EQ(bitmap->height(), 256);
    // Opaque black is what missing rows are filled with, so any other colour here shows that the
    // top was really decoded.
    EXPECT_NE(argb(bitmap, 5, 0), 0xFF000000u);
    for (int64_t x = 0; x < 64; ++x) EXPECT_EQ(argb(bitmap, x, 255), 0xFF000000u);
}

// The frame header (FF C0 or FF C2, length, precision, height, width) made to claim
// `side` × `side`.
std::string claiming(std::string bytes, const char* marker, int side) {
    // After the two marker bytes come a two-byte length and one byte of precision, which puts the
    // height at +5 and the width at +7, high byte first. A side of 30000 is 0x7530 and is stored
    // as 75 30. If the marker is absent the result is empty, which callers must check.
    size_t sof = bytes.find(marker);
    if (sof == std::string::npos) return {};
    for (size_t at : {sof + 5, sof + 7}) {
        bytes[at] = static_cast<char>(side >> 8);
        bytes[at + 1] = static_cast<char>(side & 0xFF);
    }
    return bytes;
}

TEST(Jpeg, HeaderBeyondThePixelBudgetIsRefusedAtOnce) {
    test_support::Temp_dir dir;
    // The claim is 30000 × 30000, 900 million pixels.
    std::string bytes =
        claiming(saved_jpeg(test_support::gradient(16, 16), dir), "\xFF\xC0", 30000);
    ASSERT_FALSE(bytes.empty());
    EXPECT_TRUE(C_Jpeg::decode(bytes_of(bytes), size_of(bytes), reduce_size::FULL).is_none());
}

// A few hundred bytes cannot describe the picture their header claims, even at 1/8 of it
// where the bitmap would be within the budget: a baseline one would be kept whole with black
// rows, a progressive one would make libjpeg hold the coefficients of all of it first.
TEST(Jpeg, HeaderClaimingFarMoreThanTheDataHoldsIsRefused) {
    test_support::Temp_dir dir;
    // 16000 × 16000 is 256 million pixels, but at 1/8 it is 2000 × 2000, only 4 million. Refusal
    // there has to come from comparing the claim with the amount of data.
    std::string baseline =
        claiming(saved_jpeg(test_support::gradient(16, 16), dir), "\xFF\xC0", 16000);
    std::string progressive = claiming(libjpeg_file(16, 16, 3, JCS_RGB, true,
                                                    [](int x, int y, unsigned char* s) {
                                                        s[0] = static_cast<unsigned char>(x * 10);
                                                        s[1] = static_cast<unsigned char>(y * 10);
                                                        s[2] = 7;
                                                    }),
                                       "\xFF\xC2", 16000);
    for (const auto& bytes : {baseline, progressive}) {
        ASSERT_FALSE(bytes.empty());
        // Keeps the premise true: the file must stay tiny beside the size it claims.
        ASSERT_LT(bytes.size(), 2000u);
        for (auto reduce : {reduce_size::FULL, reduce_size::EIGH})
            EXPECT_TRUE(C_Jpeg::decode(bytes_of(bytes), size_of(bytes), reduce).is_none());
    }
    // The same pictures as they are still open.
    std::string real = saved_jpeg(test_support::gradient(16, 16), dir);
    EXPECT_FALSE(C_Jpeg::decode(bytes_of(real), size_of(real), reduce_size::FULL).is_none());
}

TEST(Jpeg, GarbageAndDamageNeverCrash) {
    // A null pointer with size 0 is a valid call and gives an empty result.
    EXPECT_TRUE(C_Jpeg::decode(nullptr, 0, reduce_size::FULL).is_none());
    std::string garbage = "not a JPEG at all, just some text";
    EXPECT_TRUE(C_Jpeg::decode(bytes_of(garbage), size_of(garbage), reduce_size::FULL).is_none());
    EXPECT_TRUE(C_Jpeg::load("/nonexistent/file.jpg", reduce_size::FULL).is_none());

    test_support::Temp_dir dir;
    std::string good = saved_jpeg(test_support::noise(24, 24, 3), dir);
    test_support::survives_damage(good, [](const std::string& b) {
        return C_Jpeg::decode(bytes_of(b), size_of(b), reduce_size::FULL);
    });
    std::string progressive =
        libjpeg_file(24, 24, 3, JCS_RGB, true, [](int x, int y, unsigned char* s) {
            s[0] = static_cast<unsigned char>(x * 10);
            s[1] = static_cast<unsigned char>(y * 10);
            // x * y reaches 23 * 23 = 529, so the cast wraps it modulo 256 and gives a busier
            // pattern than the two ramps.
            s[2] = static_cast<unsigned char>(x * y);
        });
    // Decoding at HALF takes the damaged progressive data through the reduced-size path, which the
    // baseline case above does not use.
    test_support::survives_damage(progressive, [](const std::string& b) {
        return C_Jpeg::decode(bytes_of(b), size_of(b), reduce_size::HALF);
    });
}

TEST(Jpeg, EmptyBitmapIsNotSaved) {
    test_support::Temp_dir dir;
    EXPECT_FALSE(C_Jpeg::save(Ref<C_Bitmap>(), dir.path("none.jpg"), 80));
    // A refused save must not leave even an empty file behind, so opening it has to fail.
    EXPECT_FALSE(std::ifstream(dir.path("none.jpg")).good());
}

}  // namespace
}  // namespace quovex
