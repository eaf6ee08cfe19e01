/*
 * Builds icon, cursor and XPM files in memory and checks the bitmaps that C_Ico and C_Xpm make of
 * them. icon_file and kXpm supply valid input, which serves both the pixel checks and, through
 * survives_damage, the robustness tests. Input that cannot be read has to give a none reference.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/platform_formats.h"
#include "image_fixtures.h"
#include "support/temp_dir.h"

namespace quovex {
namespace {

using test_support::argb;
using test_support::Byte_builder;
using test_support::bytes_of;
using test_support::size_of;

struct Icon_image {
    int side;
    uint32_t colour;  // 0xAARRGGBB, every pixel
};

// An icon (type 1) or cursor (type 2) file whose images are 32-bit DIBs: a
// BITMAPINFOHEADER of twice the height (colour rows and mask rows), the colour rows
// bottom-up, then the 1-bit AND mask padded to 32 bits a row. For a cursor the directory's
// planes and depth words hold the hot spot instead.
std::string icon_file(int type, const std::vector<Icon_image>& images) {
    Byte_builder directory, data;
    directory.u16(0).u16(static_cast<uint32_t>(type)).u16(static_cast<uint32_t>(images.size()));
    // Image data starts after the 6-byte header and one 16-byte entry per image. With sides 16, 32
    // and 4 the offsets are 54, 1182 and 5446, since a 16-pixel image takes 40 + 1024 + 64 bytes.
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
    for (const auto& image : images) {
        Byte_builder dib;
        auto side = static_cast<uint32_t>(image.side);
        dib.u32(40).u32(side).u32(side * 2).u16(1).u16(32).u32(0).u32(0).zeros(16);
        // One colour fills the image, so the bottom-up row order cannot affect the expected
        // pixels.
        for (uint32_t i = 0; i < side * side; ++i) dib.u32(image.colour);
        // Mask rows round up to whole 32-bit words: side 16 needs 4 bytes a row, 64 in all. Zero
        // bits mask nothing out.
        dib.zeros(((side + 31) / 32) * 4 * side);
        directory.u8(side).u8(side).u8(0).u8(0);
        if (type == 2) {
            directory.u16(side / 2).u16(side / 2);
        } else {
            directory.u16(1).u16(32);
        }
        directory.u32(static_cast<uint32_t>(dib.size())).u32(offset);
        offset += static_cast<uint32_t>(dib.size());
        data.text(dib.bytes());
    }
    // The directory must come first, as the offsets count from the start of the file.
    return directory.bytes() + data.bytes();
}

// The header reads width 3, height 2, 3 colours, 1 character per pixel. A space is itself a colour
// key here, so the blanks inside the pixel rows are significant.
const char kXpm[] =
    "/* XPM */\n"
    "static char *probe[] = {\n"
    "\"3 2 3 1\",\n"
    "\"  c None\",\n"
    "\". c #FF0000\",\n"
    "\"+ c #0000FF\",\n"
    "\" .+\",\n"
    "\"+. \"\n"
    "};\n";

// The largest image is neither first nor last, so choosing by position would give the wrong size
// and colour.
TEST(Icon, LargestImageIsLoadedWhereverItSits) {
    // Three sizes of one icon, the largest in the middle of the directory.
    std::string bytes = icon_file(1, {{16, 0xFF0000FF}, {32, 0xFFFF0000}, {4, 0xFF00FF00}});
    test_support::Temp_dir dir;
    auto bitmap = C_Ico::load(dir.write("three.ico", bytes), false);
    ASSERT_FALSE(bitmap.is_none());
    EXPECT_EQ(bitmap->width(), 32);
    EXPECT_EQ(bitmap->height(), 32);
    EXPECT_EQ(argb(bitmap, 5, 5), 0xFFFF0000u);
}

TEST(Icon, CursorFileLoads) {
    std::string bytes = icon_file(2, {{8, 0x8000FF00}, {16, 0xFF00FF00}});
    // The last argument is true for cursors. Their entries hold the hot spot, 8 and 8 for the
    // larger image, where an icon has planes and depth.
    auto bitmap = C_Ico::decode(bytes_of(bytes), size_of(bytes), true);
    ASSERT_FALSE(bitmap.is_none());
    EXPECT_EQ(bitmap->width(), 16);
    EXPECT_EQ(argb(bitmap, 3, 3), 0xFF00FF00u);
}

TEST(Icon, GarbageAndDamageNeverCrash) {
    EXPECT_TRUE(C_Ico::decode(nullptr, 0, false).is_none());
    EXPECT_TRUE(C_Ico::load("/nonexistent/file.ico", false).is_none());
    std::string garbage(64, '\x7F');
    EXPECT_TRUE(C_Ico::decode(bytes_of(garbage), size_of(garbage), false).is_none());
    auto as_icon = [](const std::string& b) {
        return C_Ico::decode(bytes_of(b), size_of(b), false);
    };
    // Damage to a valid file can reach code behind the header checks, which uniform garbage may
    // never get to.
    test_support::survives_damage(icon_file(1, {{4, 0xFF102030}, {8, 0x80405060}}), as_icon);
}

TEST(Xpm, PaletteTextBecomesPixels) {
    test_support::Temp_dir dir;
    auto bitmap = C_Xpm::load(dir.write("probe.xpm", kXpm));
    ASSERT_FALSE(bitmap.is_none());
    ASSERT_EQ(bitmap->width(), 3);
    ASSERT_EQ(bitmap->height(), 2);
    // Only alpha is compared, because the colour beneath a fully transparent pixel carries no
    // meaning.
    EXPECT_EQ(argb(bitmap, 0, 0) >> 24, 0u);  // "None" is transparent
    EXPECT_EQ(argb(bitmap, 1, 0), 0xFFFF0000u);
    EXPECT_EQ(argb(bitmap, 2, 0), 0xFF0000FFu);
    EXPECT_EQ(argb(bitmap, 0, 1), 0xFF0000FFu);
}

// The header claims 10 billion pixels, 40 GB at 4 bytes each, from a few dozen bytes of text.
TEST(Xpm, HeaderBeyondThePixelBudgetIsRefused) {
    std::string bytes =
        "/* XPM */\nstatic char *big[] = {\n\"100000 100000 1 1\",\n\". c #000000\",\n";
    EXPECT_TRUE(C_Xpm::decode(bytes_of(bytes), size_of(bytes)).is_none());
}

TEST(Xpm, GarbageAndDamageNeverCrash) {
    // The opening comment matches a real XPM, but no quoted header follows it.
    std::string garbage = "/* XPM */ not really";
    EXPECT_TRUE(C_Xpm::decode(bytes_of(garbage), size_of(garbage)).is_none());
    test_support::survives_damage(
        kXpm, [](const std::string& b) { return C_Xpm::decode(bytes_of(b), size_of(b)); });
}

}  // namespace
}  // namespace quovex
