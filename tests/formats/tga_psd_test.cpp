#include <gtest/gtest.h>

#include <string>

#include "formats/tga_psd.h"
#include "image_fixtures.h"
#include "support/temp_dir.h"

namespace quovex {
namespace {

using test_support::argb;
using test_support::Byte_builder;
using test_support::bytes_of;
using test_support::size_of;

Ref<C_Bitmap> decoded(const std::string& bytes) {
    return decode_with_stb(bytes_of(bytes), size_of(bytes));
}

// The 18-byte Targa header without an image id or colour map.
Byte_builder tga_header(int type, int width, int height, int bits, int descriptor) {
    Byte_builder b;
    b.u8(0).u8(0).u8(static_cast<uint32_t>(type)).zeros(5).u16(0).u16(0);
    b.u16(static_cast<uint32_t>(width)).u16(static_cast<uint32_t>(height));
    b.u8(static_cast<uint32_t>(bits)).u8(static_cast<uint32_t>(descriptor));
    return b;
}

// Photoshop header and the three empty sections before the image data; sizes big-endian,
// height before width.
Byte_builder psd_header(int channels, uint32_t width, uint32_t height) {
    Byte_builder b;
    b.text("8BPS").be16(1).zeros(6).be16(static_cast<uint32_t>(channels));
    b.be32(height).be32(width).be16(8).be16(3);  // 8 bits, RGB
    b.be32(0).be32(0).be32(0);  // colour mode data, image resources, layers and masks
    return b;
}

std::string tga_bottom_up() {
    // Type 2, 24 bits, origin bit clear: the first row in the file is the bottom row.
    Byte_builder b = tga_header(2, 2, 2, 24, 0);
    b.u8(255).u8(0).u8(0).u8(0).u8(255).u8(0);      // bottom: blue, green
    b.u8(0).u8(0).u8(255).u8(255).u8(255).u8(255);  // top: red, white
    return b.bytes();
}

std::string psd_planar() {
    // Raw image data (compression 0) stored as whole channel planes, red then green then
    // blue, not as interleaved pixels.
    Byte_builder b = psd_header(3, 2, 2);
    b.be16(0);
    b.u8(255).u8(0).u8(0).u8(10);  // red plane
    b.u8(0).u8(255).u8(0).u8(20);  // green plane
    b.u8(0).u8(0).u8(255).u8(30);  // blue plane
    return b.bytes();
}

TEST(Tga, BottomUpRowsAreTurnedRightWayUp) {
    auto bitmap = decoded(tga_bottom_up());
    ASSERT_FALSE(bitmap.is_none());
    ASSERT_EQ(bitmap->width(), 2);
    ASSERT_EQ(bitmap->height(), 2);
    EXPECT_EQ(argb(bitmap, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(argb(bitmap, 1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(argb(bitmap, 0, 1), 0xFF0000FFu);
    EXPECT_EQ(argb(bitmap, 1, 1), 0xFF00FF00u);
}

TEST(Tga, TopLeftOriginWithAlpha) {
    // Descriptor 0x28: top-left origin and eight alpha bits; pixels are B, G, R, A.
    Byte_builder b = tga_header(2, 2, 1, 32, 0x28);
    b.u8(0x30).u8(0x20).u8(0x10).u8(0x80).u8(1).u8(2).u8(3).u8(0);
    auto bitmap = decoded(b.bytes());
    ASSERT_FALSE(bitmap.is_none());
    EXPECT_EQ(argb(bitmap, 0, 0), 0x80102030u);
    EXPECT_EQ(argb(bitmap, 1, 0), 0x00030201u);
}

TEST(Tga, RunLengthPacket) {
    // Type 10: one run packet (high bit set, count - 1 = 3) repeats one red pixel four times.
    Byte_builder b = tga_header(10, 4, 1, 24, 0x20);
    b.u8(0x83).u8(0).u8(0).u8(255);
    test_support::Temp_dir dir;
    auto bitmap = C_Tga::load(dir.write("run.tga", b.bytes()));
    ASSERT_FALSE(bitmap.is_none());
    for (int64_t x = 0; x < 4; ++x) EXPECT_EQ(argb(bitmap, x, 0), 0xFFFF0000u);
}

TEST(Tga, HeadersAskingTooMuchAreRefused) {
    // 65535 × 65535 is beyond the pixel budget; 4096 × 4096 is within it but the file ends
    // with its header, and no run-length coding packs that many pixels into nothing.
    EXPECT_TRUE(decoded(tga_header(2, 65535, 65535, 24, 0).zeros(64).bytes()).is_none());
    EXPECT_TRUE(decoded(tga_header(10, 4096, 4096, 24, 0).zeros(16).bytes()).is_none());
}

TEST(Tga, GarbageAndDamageNeverCrash) {
    EXPECT_TRUE(decode_with_stb(nullptr, 0).is_none());
    EXPECT_TRUE(C_Tga::load("/nonexistent/file.tga").is_none());
    test_support::survives_damage(tga_bottom_up(), decoded);
    Byte_builder rle = tga_header(10, 8, 8, 32, 0x28);
    for (int i = 0; i < 8; ++i) rle.u8(0x87).u8(1).u8(2).u8(3).u8(4);
    test_support::survives_damage(rle.bytes(), decoded);
}

TEST(Psd, PlanarChannelsAreInterleaved) {
    test_support::Temp_dir dir;
    auto bitmap = C_Psd::load(dir.write("planes.psd", psd_planar()));
    ASSERT_FALSE(bitmap.is_none());
    ASSERT_EQ(bitmap->width(), 2);
    ASSERT_EQ(bitmap->height(), 2);
    EXPECT_EQ(argb(bitmap, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(argb(bitmap, 1, 0), 0xFF00FF00u);
    EXPECT_EQ(argb(bitmap, 0, 1), 0xFF0000FFu);
    EXPECT_EQ(argb(bitmap, 1, 1), 0xFF0A141Eu);
}

TEST(Psd, HeaderBeyondThePixelBudgetIsRefused) {
    EXPECT_TRUE(decoded(psd_header(3, 100000, 100000).be16(0).zeros(64).bytes()).is_none());
}

TEST(Psd, GarbageAndDamageNeverCrash) {
    EXPECT_TRUE(decoded("8BPS but not much else").is_none());
    EXPECT_TRUE(C_Psd::load("/nonexistent/file.psd").is_none());
    test_support::survives_damage(psd_planar(), decoded);
}

}  // namespace
}  // namespace quovex
