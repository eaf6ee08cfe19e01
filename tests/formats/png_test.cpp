/*
 * Checks C_Png's save, load and decode by comparing pixels and by feeding in incomplete or
 * oversized files. Input comes from three places: bitmaps that C_Png saves into a temporary
 * directory, files libpng writes from a Png_layout, and chunks put together by hand where a test
 * needs a header that does not match its data. Most tests then run the bytes through decoded() and
 * compare ARGB words or the bitmap's height. Input that cannot be used is expected to give an
 * empty Ref, while a plain file cut short still gives a bitmap.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <png.h>
#include <zlib.h>

#include "formats/png.h"
#include "image_fixtures.h"
#include "support/temp_dir.h"

namespace quovex {
namespace {

using test_support::argb;
using test_support::bytes_of;
using test_support::size_of;

// What libpng itself writes, for the colour types and depths our writer never produces.
struct Png_layout {
    // The defaults describe 8-bit RGB without interlacing, so a test sets just the fields in which
    // its file differs.
    int width = 0, height = 0, depth = 8, color_type = PNG_COLOR_TYPE_RGB;
    bool interlaced = false;
    std::vector<png_color> palette;
    std::vector<png_byte> transparency;       // tRNS alpha per palette entry
    // There must be `height` rows, because png_write_image reads that many row pointers. A row
    // takes width × channels × depth bits, rounded up to whole bytes: four 2-bit palette pixels
    // fill one byte, two 16-bit RGBA pixels fill sixteen.
    std::vector<std::vector<png_byte>> rows;  // packed as the file stores them
};

// libpng calls this for each piece of output. The io pointer is the std::string that libpng_file
// registered with png_set_write_fn, so the cast here must match the type given there.
void append(png_structp png, png_bytep data, size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

// Layouts have to be valid. The error handlers are null and no setjmp is in place, so an error
// raised inside libpng ends the whole test program instead of failing one test.
std::string libpng_file(const Png_layout& layout) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, append, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(layout.width),
                 static_cast<png_uint_32>(layout.height), layout.depth, layout.color_type,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Palette and transparency have to be in `info` before png_write_info runs, since that call
    // writes the chunks that stand ahead of the image data.
    if (!layout.palette.empty())
        png_set_PLTE(png, info, layout.palette.data(), static_cast<int>(layout.palette.size()));
    if (!layout.transparency.empty())
        png_set_tRNS(png, info, layout.transparency.data(),
                     static_cast<int>(layout.transparency.size()), nullptr);
    png_write_info(png, info);
    // These pointers refer to the layout's own rows, without a copy. png_write_image runs the
    // Adam7 passes itself, so interlaced layouts also supply complete rows.
    std::vector<png_bytep> rows;
    for (const auto& row : layout.rows) rows.push_back(const_cast<png_bytep>(row.data()));
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The name is fixed because some callers load "picture.png" from the same directory afterwards. A
// failed save is recorded but does not stop the test.
std::string saved_png(const Ref<C_Bitmap>& bitmap, test_support::Temp_dir& dir) {
    std::string path = dir.path("picture.png");
    EXPECT_TRUE(C_Png::save(bitmap, path));
    return test_support::file_bytes(path);
}

Ref<C_Bitmap> decoded(const std::string& bytes) {
    return C_Png::decode(bytes_of(bytes), size_of(bytes));
}

TEST(Png, RoundTripWithAlphaIsExact) {
    test_support::Temp_dir dir;
    auto original = test_support::gradient(37, 21, true);
    std::string bytes = saved_png(original, dir);
    // Byte 25 is the colour type in IHDR: 8 bytes of signature, 4 of length, 4 of type, 4 of
    // width, 4 of height and 1 of depth come before it.
    EXPECT_EQ(bytes[25], PNG_COLOR_TYPE_RGB_ALPHA);
    auto back = C_Png::load(dir.path("picture.png"), reduce_size::FULL);
    EXPECT_EQ(test_support::max_difference(original, back), 0);
}

TEST(Png, OpaqueBitmapIsWrittenAsRgbAndComesBackExact) {
    test_support::Temp_dir dir;
    auto original = test_support::noise(19, 33, 11);
    std::string bytes = saved_png(original, dir);
    EXPECT_EQ(bytes[25], PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(test_support::max_difference(original, decoded(bytes)), 0);
}

TEST(Png, ReductionIsIgnored) {
    test_support::Temp_dir dir;
    saved_png(test_support::gradient(40, 24), dir);
    // Asks for something other than FULL and still expects the native 40 x 24.
    auto bitmap = C_Png::load(dir.path("picture.png"), reduce_size::EIGH);
    EXPECT_EQ(bitmap->width(), 40);
    EXPECT_EQ(bitmap->height(), 24);
}

TEST(Png, TwoBitPaletteWithTransparency) {
    // Four pixels packed into one byte, indexes 0..3; tRNS gives entries 0 and 1 alpha 0 and
    // 128 and leaves the others opaque.
    Png_layout layout;
    layout.width = 4;
    layout.height = 1;
    layout.depth = 2;
    layout.color_type = PNG_COLOR_TYPE_PALETTE;
    layout.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}};
    layout.transparency = {0, 128};
    // The leftmost pixel sits in the highest bits: 00, 01, 10, 11 are the indexes 0, 1, 2, 3.
    layout.rows = {{0b00011011}};
    auto bitmap = decoded(libpng_file(layout));
    ASSERT_FALSE(bitmap.is_none());
    // A fully transparent pixel keeps its red, which shows that colours are neither cleared nor
    // multiplied by alpha.
    EXPECT_EQ(argb(bitmap, 0, 0), 0x00FF0000u);
    EXPECT_EQ(argb(bitmap, 1, 0), 0x8000FF00u);
    EXPECT_EQ(argb(bitmap, 2, 0), 0xFF0000FFu);
    EXPECT_EQ(argb(bitmap, 3, 0), 0xFF0A141Eu);
}

TEST(Png, SixteenBitSamplesKeepTheirHighByte) {
    Png_layout layout;
    layout.width = 2;
    layout.height = 1;
    layout.depth = 16;
    layout.color_type = PNG_COLOR_TYPE_RGB_ALPHA;
    // Samples are stored high byte first, so the first pixel is 1234, 5678, 9ABC, FFFF and becomes
    // 12, 56, 9A with alpha FF. The green FF00 of the second pixel tells dropping the low byte
    // from scaling: dropping gives FF, while 65280 / 257 would round to FE.
    layout.rows = {{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xFF, 0xFF,  //
                    0x00, 0x01, 0xFF, 0x00, 0x80, 0x80, 0x40, 0x00}};
    auto bitmap = decoded(libpng_file(layout));
    ASSERT_FALSE(bitmap.is_none());
    EXPECT_EQ(argb(bitmap, 0, 0), 0xFF12569Au);
    EXPECT_EQ(argb(bitmap, 1, 0), 0x4000FF80u);
}

TEST(Png, GreyWithAlphaSpreadsToAllColourBytes) {
    Png_layout layout;
    layout.width = 2;
    layout.height = 1;
    layout.color_type = PNG_COLOR_TYPE_GRAY_ALPHA;
    // Two bytes per pixel, grey then alpha. The second pixel keeps its grey of C0 although its
    // alpha is just 10 hex.
    layout.rows = {{0x33, 0xFF, 0xC0, 0x10}};
    auto bitmap = decoded(libpng_file(layout));
    ASSERT_FALSE(bitmap.is_none());
    EXPECT_EQ(argb(bitmap, 0, 0), 0xFF333333u);
    EXPECT_EQ(argb(bitmap, 1, 0), 0x10C0C0C0u);
}

Png_layout interlaced_layout() {
    // Adam7 over an odd size, so the passes have ragged edges.
    Png_layout layout;
    layout.width = 17;
    layout.height = 13;
    layout.interlaced = true;
    // The largest samples are 16 × 15 = 240, 12 × 19 = 228 and 16 ^ 12 = 28, so nothing wraps in a
    // byte and the test can work out the same values from x and y alone.
    for (int y = 0; y < layout.height; ++y) {
        std::vector<png_byte> row;
        for (int x = 0; x < layout.width; ++x)
            row.insert(row.end(), {static_cast<png_byte>(x * 15), static_cast<png_byte>(y * 19),
                                   static_cast<png_byte>(x ^ y)});
        layout.rows.push_back(row);
    }
    return layout;
}

TEST(Png, InterlacedFileComesOutWhole) {
    auto bitmap = decoded(libpng_file(interlaced_layout()));
    ASSERT_FALSE(bitmap.is_none());
    ASSERT_EQ(bitmap->width(), 17);
    ASSERT_EQ(bitmap->height(), 13);
    // Checks each pixel, because Adam7 scatters neighbours over different passes and a pass put in
    // the wrong place could leave the corners correct.
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 17; ++x)
            ASSERT_EQ(argb(bitmap, x, y), 0xFF000000u | uint32_t(x * 15) << 16 |
                                              uint32_t(y * 19) << 8 | uint32_t(x ^ y))
                << x << "," << y;
}

TEST(Png, CutFileKeepsTheRowsThatArrived) {
    test_support::Temp_dir dir;
    auto original = test_support::noise(32, 64, 5);
    std::string bytes = saved_png(original, dir);
    // Without interlacing the rows are stored from top to bottom, so half the file still holds the
    // first ones. The height stays 64, and the last row, which never arrived, must be opaque
    // black.
    auto bitmap = decoded(bytes.substr(0, bytes.size() / 2));
    ASSERT_FALSE(bitmap.is_none());
    EXPECT_EQ(bitmap->height(), 64);
    for (int64_t x = 0; x < 32; ++x) EXPECT_EQ(argb(bitmap, x, 0), argb(original, x, 0));
    for (int64_t x = 0; x < 32; ++x) EXPECT_EQ(argb(bitmap, x, 63), 0xFF000000u);
}

TEST(Png, CutInterlacedFileIsEmpty) {
    std::string bytes = libpng_file(interlaced_layout());
    // Here a cut leaves gaps all over the picture instead of a missing bottom part, since the last
    // Adam7 pass carries the odd rows. The decoder is expected to return nothing, unlike for a
    // plain file.
    EXPECT_TRUE(decoded(bytes.substr(0, bytes.size() * 3 / 4)).is_none());
}

TEST(Png, HeaderBeyondThePixelBudgetIsRefused) {
    // A lone IHDR with a correct checksum claiming 100000 × 100000: within libpng's own
    // limit of a million a side, far beyond ours.
    std::string ihdr("IHDR\0\x01\x86\xA0\0\x01\x86\xA0\x08\x02\0\0\0", 17);
    // The checksum covers the chunk type and its data, 4 + 13 = 17 bytes, but not the length
    // field.
    uint32_t crc = static_cast<uint32_t>(crc32(0, bytes_of(ihdr), 17));
    // The explicit lengths matter: the literals contain zero bytes, at which a plain C string
    // would end.
    std::string bytes = std::string("\x89PNG\r\n\x1A\n\0\0\0\x0D", 12) + ihdr;
    for (int shift : {24, 16, 8, 0}) bytes += static_cast<char>(crc >> shift);
    bytes += std::string(64, '\0');
    EXPECT_TRUE(decoded(bytes).is_none());
}

// One chunk: length, type, data, checksum.
std::string png_chunk(const std::string& type, const std::string& data) {
    // Type and data are joined first because the checksum runs over both, while the length field
    // counts the data alone.
    std::string body = type + data;
    uint32_t crc = static_cast<uint32_t>(crc32(0, bytes_of(body), static_cast<uInt>(body.size())));
    std::string out;
    for (uint32_t v : {static_cast<uint32_t>(data.size()), crc}) {
        if (v == crc) out += body;
        for (int shift : {24, 16, 8, 0}) out += static_cast<char>(v >> shift);
    }
    return out;
}

// A 16384 × 16384 RGB header with a few hundred bytes of image data: deflate cannot make them
// more than a few rows, so only those are allocated, the two that the data holds decoded.
TEST(Png, OnlyTheRowsTheDataCanFillAreAllocated) {
    // Both sides are 0x4000 = 16384, followed by depth 8, colour type 2 (RGB) and three zero
    // bytes.
    std::string ihdr("\0\0\x40\0\0\0\x40\0\x08\x02\0\0\0", 13);
    std::string rows(2 * (1 + 16384 * 3), '\0');  // filter byte 0 and black samples
    // compressBound is the worst case, so the buffer cannot be too small. packed_size goes in as
    // the capacity and comes back as the length used, and only that part is put in the IDAT chunk.
    std::vector<Bytef> packed(compressBound(static_cast<uLong>(rows.size())));
    uLongf packed_size = static_cast<uLongf>(packed.size());
    ASSERT_EQ(
        compress2(packed.data(), &packed_size, bytes_of(rows), static_cast<uLong>(rows.size()), 9),
        Z_OK);
    std::string bytes =
        std::string("\x89PNG\r\n\x1A\n", 8) + png_chunk("IHDR", ihdr) +
        png_chunk("IDAT", std::string(packed.begin(), packed.begin() + packed_size)) +
        png_chunk("IEND", "");
    ASSERT_LT(bytes.size(), 400u);
    auto bitmap = decoded(bytes);
    ASSERT_FALSE(bitmap.is_none());
    EXPECT_EQ(bitmap->width(), 16384);
    // A row unpacks to 1 + 16384 × 3 = 49153 bytes and deflate expands at most about 1032 times. A
    // file of 399 bytes could thus give 399 × 1032 / 49153 = 8 rows, plus one for rounding, out of
    // the 16384 claimed.
    EXPECT_LE(bitmap->height(), static_cast<int64_t>(bytes.size()) * 1032 / (1 + 16384 * 3) + 1);
    EXPECT_GE(bitmap->height(), 2);
    EXPECT_EQ(argb(bitmap, 16383, 1), 0xFF000000u);
}

// A flat 4096 × 8192 grey picture deflates into some 33 KB: decoding all of it would cost
// more than the file pays for, so rows past 16.7 megapixels stay black and are not even
// allocated. A private chunk that makes the file large enough pays for all of them.
TEST(Png, RowsPastWhatTheFileSizePaysForAreNotDecoded) {
    const int64_t width = 4096, height = 8192;
    std::string ihdr("\0\0\x10\0\0\0\x20\0\x08\0\0\0\0", 13);  // 8-bit grey
    // Filter byte 0, then 4096 grey samples of 0xC8. Grey rather than black lets the last check
    // tell decoded rows from unfilled ones.
    std::string row = '\0' + std::string(width, '\xC8');
    std::string rows;
    for (int64_t y = 0; y < height; ++y) rows += row;
    std::vector<Bytef> packed(compressBound(static_cast<uLong>(rows.size())));
    uLongf packed_size = static_cast<uLongf>(packed.size());
    ASSERT_EQ(
        compress2(packed.data(), &packed_size, bytes_of(rows), static_cast<uLong>(rows.size()), 9),
        Z_OK);
    const std::string idat =
        png_chunk("IDAT", std::string(packed.begin(), packed.begin() + packed_size));
    struct Case {
        size_t padding;
        int64_t rows;
    };
    // Both cases carry the same image data and differ just in file size. The lower-case first
    // letter of qvXx marks the chunk as ancillary, so a reader that does not know it may skip it.
    for (Case c : {Case{0, kAlwaysAffordablePixels / width}, Case{800 << 10, height}}) {
        std::string bytes = std::string("\x89PNG\r\n\x1A\n", 8) + png_chunk("IHDR", ihdr) +
                            (c.padding ? png_chunk("qvXx", std::string(c.padding, ' ')) : "") +
                            idat + png_chunk("IEND", "");
        auto bitmap = decoded(bytes);
        ASSERT_FALSE(bitmap.is_none()) << c.padding;
        EXPECT_EQ(bitmap->height(), c.rows) << c.padding;
        EXPECT_EQ(argb(bitmap, width - 1, c.rows - 1), 0xFFC8C8C8u) << c.padding;
    }
}

TEST(Png, GarbageAndDamageNeverCrash) {
    EXPECT_TRUE(C_Png::decode(nullptr, 0).is_none());
    EXPECT_TRUE(decoded("\x89PNG\r\n\x1A\n but nothing after").is_none());
    EXPECT_TRUE(C_Png::load("/nonexistent/file.png", reduce_size::FULL).is_none());
    test_support::Temp_dir dir;
    // Two kinds of file are damaged, one with alpha from our writer and one interlaced from
    // libpng, since they lead to different handling of rows.
    test_support::survives_damage(saved_png(test_support::gradient(20, 20, true), dir), decoded);
    test_support::survives_damage(libpng_file(interlaced_layout()), decoded);
}

TEST(Png, EmptyBitmapIsNotSaved) {
    test_support::Temp_dir dir;
    EXPECT_FALSE(C_Png::save(Ref<C_Bitmap>(), dir.path("none.png")));
    // A refused save must not leave an empty file behind either.
    EXPECT_FALSE(std::ifstream(dir.path("none.png")).good());
}

}  // namespace
}  // namespace quovex
