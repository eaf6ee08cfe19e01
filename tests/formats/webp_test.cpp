/*
 * Checks saving and loading of still WebP pictures. Generated bitmaps are saved to a temporary
 * folder, read back as bytes or by path, and compared within tolerances because the saved form is
 * lossy. The rest gives the codec what it has to refuse: sizes beyond the format, missing bitmaps,
 * cut or damaged bytes, and a header that claims too much.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "formats/webp.h"
#include "image_fixtures.h"
#include "support/temp_dir.h"

namespace quovex {
namespace {

using test_support::bytes_of;
using test_support::size_of;

Ref<C_Bitmap> decoded(const std::string& bytes) {
    return C_WebP::decode(bytes_of(bytes), size_of(bytes));
}

// Always writes picture.webp in `dir`, so a later call replaces the file; the round trip test
// relies on the name to load it by path.
std::string saved_webp(const Ref<C_Bitmap>& bitmap, test_support::Temp_dir& dir) {
    std::string path = dir.path("picture.webp");
    EXPECT_TRUE(C_WebP::save(bitmap, path));
    return test_support::file_bytes(path);
}

TEST(WebP, LossyRoundTripStaysClose) {
    test_support::Temp_dir dir;
    auto original = test_support::gradient(64, 48);
    saved_webp(original, dir);
    auto back = C_WebP::load(dir.path("picture.webp"));
    ASSERT_FALSE(back.is_none());
    EXPECT_EQ(back->width(), 64);
    EXPECT_EQ(back->height(), 48);
    // The mean catches a shift of the whole picture, the maximum a single badly wrong spot.
    EXPECT_LT(test_support::mean_difference(original, back), 4.0);
    EXPECT_LE(test_support::max_difference(original, back), 32);
}

TEST(WebP, AlphaIsKept) {
    test_support::Temp_dir dir;
    auto original = test_support::gradient(32, 16, true);
    auto back = decoded(saved_webp(original, dir));
    ASSERT_FALSE(back.is_none());
    // Pixels take 4 bytes with alpha last, hence x * 4 + 3.
    for (int64_t y = 0; y < 16; ++y)
        for (int64_t x = 0; x < 32; ++x)
            EXPECT_NEAR(back->row(y)[x * 4 + 3], original->row(y)[x * 4 + 3], 2) << x << "," << y;
}

TEST(WebP, TooWideForTheFormatIsNotSaved) {
    test_support::Temp_dir dir;
    // 16383 is the longest side WebP can hold, so 16384 is the first that must fail. No file may
    // be left behind either, not even an empty one.
    EXPECT_FALSE(C_WebP::save(C_Bitmap::new_bitmap(32, 16384, 1), dir.path("wide.webp")));
    EXPECT_FALSE(std::ifstream(dir.path("wide.webp")).good());
    EXPECT_FALSE(C_WebP::save(Ref<C_Bitmap>(), dir.path("none.webp")));
    EXPECT_FALSE(std::ifstream(dir.path("none.webp")).good());
}

TEST(WebP, CutGarbageAndDamageGiveNothing) {
    test_support::Temp_dir dir;
    std::string good = saved_webp(test_support::noise(24, 24, 9), dir);
    EXPECT_TRUE(decoded(good.substr(0, good.size() / 2)).is_none());
    EXPECT_TRUE(decoded("RIFF\x10\0\0\0WEBPVP8 nonsense").is_none());
    EXPECT_TRUE(C_WebP::decode(nullptr, 0).is_none());
    EXPECT_TRUE(C_WebP::load("/nonexistent/file.webp").is_none());
    test_support::survives_damage(good, decoded);
}

// A lossy file of a few hundred bytes whose frame header is made to claim 16383 × 16383:
// its bytes cannot describe that many macroblocks, and it is refused before anything is
// allocated. Unchanged, it opens.
TEST(WebP, LossyHeaderClaimingMoreThanTheDataHoldsIsRefused) {
    test_support::Temp_dir dir;
    std::string path = dir.path("small.webp");
    ASSERT_TRUE(C_WebP::save(test_support::gradient(16, 16), path));
    std::string bytes = test_support::file_bytes(path);
    ASSERT_FALSE(
        C_WebP::decode(test_support::bytes_of(bytes), test_support::size_of(bytes)).is_none());
    size_t start = bytes.find("\x9D\x01\x2A");  // the key frame's start code, then the sizes
    ASSERT_NE(start, std::string::npos);
    // Width and height follow the three bytes of start code as little-endian 16-bit fields, the
    // size in their lower 14 bits. FF 3F reads as 0x3FFF = 16383, with the two scaling bits left
    // at 0. That claims 1024 × 1024 macroblocks of 16 × 16 pixels, over a million.
    for (size_t at : {start + 3, start + 5}) bytes[at] = '\xFF', bytes[at + 1] = '\x3F';
    // Keeps the case meaningful: with under 1000 bytes, the data falls far short of the claimed
    // size.
    ASSERT_LT(bytes.size(), 1000u);
    EXPECT_TRUE(
        C_WebP::decode(test_support::bytes_of(bytes), test_support::size_of(bytes)).is_none());
}

}  // namespace
}  // namespace quovex
