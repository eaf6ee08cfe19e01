#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "formats/bmp.h"
#include "image_fixtures.h"
#include "support/temp_dir.h"

namespace quovex {
namespace {

using test_support::argb;
using test_support::Byte_builder;
using test_support::bytes_of;
using test_support::size_of;

Ref<C_Bitmap> decoded(const std::string& bytes) {
    return C_Bmp::decode(bytes_of(bytes), size_of(bytes));
}

// File header and BITMAPINFOHEADER; `data_offset` counts from the start of the file.
Byte_builder bmp_headers(int32_t width, int32_t height, int bits, uint32_t compression,
                         uint32_t colours, uint32_t data_offset, uint32_t file_size) {
    Byte_builder b;
    b.text("BM").u32(file_size).u32(0).u32(data_offset);
    b.u32(40).u32(static_cast<uint32_t>(width)).u32(static_cast<uint32_t>(height));
    b.u16(1).u16(static_cast<uint32_t>(bits)).u32(compression).u32(0).u32(2835).u32(2835);
    b.u32(colours).u32(0);
    return b;
}

void palette(Byte_builder& b) {
    // Each entry is stored B, G, R, 0, so as words they read 0x00RRGGBB: red, green, blue and
    // a dark blue-grey.
    b.u32(0x00FF0000).u32(0x0000FF00).u32(0x000000FF).u32(0x00102030);
}

TEST(Bmp, OpaqueRoundTripIs24BitAndExact) {
    test_support::Temp_dir dir;
    auto original = test_support::noise(5, 3, 21);  // 15 bytes a row: padded to 16
    std::string path = dir.path("opaque.bmp");
    ASSERT_TRUE(C_Bmp::save(original, path));
    std::string bytes = test_support::file_bytes(path);
    EXPECT_EQ(bytes.size(), 14u + 40u + 16u * 3u);
    EXPECT_EQ(bytes[28], 24);
    EXPECT_EQ(test_support::max_difference(original, C_Bmp::load(path)), 0);
}

TEST(Bmp, TransparentRoundTripIs32BitWithAlphaMaskAndExact) {
    test_support::Temp_dir dir;
    auto original = test_support::gradient(7, 4, true);
    std::string path = dir.path("alpha.bmp");
    ASSERT_TRUE(C_Bmp::save(original, path));
    std::string bytes = test_support::file_bytes(path);
    EXPECT_EQ(bytes[14], 108);  // version 4 header
    EXPECT_EQ(bytes[28], 32);
    EXPECT_EQ(bytes[30], 3);  // BI_BITFIELDS
    EXPECT_EQ(test_support::max_difference(original, decoded(bytes)), 0);
}

TEST(Bmp, TopDownEightBitPalette) {
    // A negative height: the first row in the file is the top one. 3 pixels a row, padded
    // to 4 bytes.
    Byte_builder b = bmp_headers(3, -2, 8, 0, 4, 14 + 40 + 16, 14 + 40 + 16 + 8);
    palette(b);
    b.u8(0).u8(1).u8(2).u8(0).u8(3).u8(2).u8(1).u8(0);
    auto bitmap = decoded(b.bytes());
    ASSERT_FALSE(bitmap.is_none());
    ASSERT_EQ(bitmap->width(), 3);
    ASSERT_EQ(bitmap->height(), 2);
    EXPECT_EQ(argb(bitmap, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(argb(bitmap, 1, 0), 0xFF00FF00u);
    EXPECT_EQ(argb(bitmap, 2, 0), 0xFF0000FFu);
    EXPECT_EQ(argb(bitmap, 0, 1), 0xFF102030u);
}

TEST(Bmp, RunLengthEightBit) {
    // BI_RLE8, bottom-up: the bottom row is three 1s and a 2 then an end of line, the top
    // row four 3s, then the end-of-bitmap escape.
    Byte_builder b = bmp_headers(4, 2, 8, 1, 4, 14 + 40 + 16, 14 + 40 + 16 + 10);
    palette(b);
    b.u8(3).u8(1).u8(1).u8(2).u8(0).u8(0).u8(4).u8(3).u8(0).u8(1);
    auto bitmap = decoded(b.bytes());
    ASSERT_FALSE(bitmap.is_none());
    EXPECT_EQ(argb(bitmap, 0, 1), 0xFF00FF00u);
    EXPECT_EQ(argb(bitmap, 2, 1), 0xFF00FF00u);
    EXPECT_EQ(argb(bitmap, 3, 1), 0xFF0000FFu);
    EXPECT_EQ(argb(bitmap, 0, 0), 0xFF102030u);
    EXPECT_EQ(argb(bitmap, 3, 0), 0xFF102030u);
}

TEST(Bmp, SixteenBit565BitFields) {
    // BI_BITFIELDS with the three masks right after the header; two pixels and two bytes of
    // padding.
    Byte_builder b = bmp_headers(2, 1, 16, 3, 0, 14 + 40 + 12, 14 + 40 + 12 + 4);
    b.u32(0xF800).u32(0x07E0).u32(0x001F);
    b.u16(0xF800).u16(0x001F);
    auto bitmap = decoded(b.bytes());
    ASSERT_FALSE(bitmap.is_none());
    // Five bits widen to eight by a shift in Qt's reader: 0x1F reads 0xF8, not 0xFF.
    EXPECT_EQ(argb(bitmap, 0, 0) & 0xFFF8F8F8u, 0xFFF80000u);
    EXPECT_EQ(argb(bitmap, 1, 0) & 0xFFF8F8F8u, 0xFF0000F8u);
}

TEST(Bmp, HeaderBeyondThePixelBudgetIsRefused) {
    // 100000 × 100000 at 24 bits, with no pixels behind the header.
    Byte_builder b = bmp_headers(100000, 100000, 24, 0, 0, 54, 54);
    EXPECT_TRUE(decoded(b.bytes()).is_none());
}

TEST(Bmp, GarbageAndDamageNeverCrash) {
    EXPECT_TRUE(C_Bmp::decode(nullptr, 0).is_none());
    EXPECT_TRUE(decoded("BM and then nothing sensible").is_none());
    EXPECT_TRUE(C_Bmp::load("/nonexistent/file.bmp").is_none());
    test_support::Temp_dir dir;
    std::string path = dir.path("good.bmp");
    ASSERT_TRUE(C_Bmp::save(test_support::gradient(9, 7, true), path));
    test_support::survives_damage(test_support::file_bytes(path), decoded);
    Byte_builder rle = bmp_headers(4, 2, 8, 1, 4, 14 + 40 + 16, 14 + 40 + 16 + 10);
    palette(rle);
    rle.u8(3).u8(1).u8(1).u8(2).u8(0).u8(0).u8(4).u8(3).u8(0).u8(1);
    test_support::survives_damage(rle.bytes(), decoded);
}

TEST(Bmp, EmptyBitmapIsNotSaved) {
    test_support::Temp_dir dir;
    EXPECT_FALSE(C_Bmp::save(Ref<C_Bitmap>(), dir.path("none.bmp")));
    EXPECT_FALSE(std::ifstream(dir.path("none.bmp")).good());
}

}  // namespace
}  // namespace quovex
