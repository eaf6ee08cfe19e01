#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "chunk_fixture.h"
#include "exif_fixture.h"
#include "formats/jpeg.h"
#include "formats/orientation.h"
#include "formats/png.h"
#include "formats/probe.h"
#include "formats/webp.h"
#include "framework/colors.h"
#include "image_fixtures.h"
#include "support/temp_dir.h"

namespace quovex {
namespace {

using test_support::Exif_options;
using test_support::Temp_dir;

constexpr int64_t kWidth = 48, kHeight = 32, kBlock = 16;
// Six blocks of 16 × 16 that no turn or mirror maps onto one another.
constexpr int64_t kBlockColours[2][3] = {
    {C_Colors::RED, C_Colors::GREEN, C_Colors::BLUE},
    {C_Colors::YELLOW, C_Colors::WHITE, C_Colors::BLACK},
};

int64_t upright_colour(int64_t x, int64_t y) {
    return kBlockColours[y / kBlock][x / kBlock];
}

// Where the pixel (x, y) of the stored picture belongs in the upright one, as the EXIF tag
// describes it ("row 0 is the visual right-hand side, column 0 the visual top" for 6, ...).
struct Stored_as {
    int64_t orientation;
    std::function<std::pair<int64_t, int64_t>(int64_t x, int64_t y)> upright_of;
};

const Stored_as kOrientations[] = {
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
Ref<C_Bitmap> stored_picture(const Stored_as& s) {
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

// The EXIF block's TIFF structure alone, as PNG and WebP carry it.
std::string exif_tiff(int64_t orientation) {
    Exif_options o;
    o.orientation = static_cast<int>(orientation);
    o.with_thumbnail = false;
    return test_support::exif_segment(o).substr(10);  // marker, length, "Exif\0\0"
}

// A PNG of the picture with an eXIf chunk right after IHDR.
std::string png_with_exif(const Ref<C_Bitmap>& picture, int64_t orientation, const Temp_dir& dir) {
    C_Png::save(picture, Str(dir.path("plain.png")));
    return test_support::png_with_chunk(dir.read("plain.png"), "eXIf", exif_tiff(orientation));
}

// A WebP of the picture in the extended layout: VP8X saying an EXIF chunk follows the image.
std::string webp_with_exif(const Ref<C_Bitmap>& picture, int64_t orientation, const Temp_dir& dir) {
    C_WebP::save(picture, Str(dir.path("plain.webp")));
    return test_support::webp_extended(dir.read("plain.webp"), picture->width(), picture->height(),
                                       0x08, "",
                                       test_support::webp_chunk("EXIF", exif_tiff(orientation)));
}

// The centre of every block shows its upright colour; lossy codecs may stray by `tolerance`.
void expect_upright(const Ref<C_Bitmap>& shown, int tolerance, const std::string& what) {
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

Byte_span span_of(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST(Orientation, AllEightJpegOrientationsDecodeToTheSameUprightPicture) {
    Temp_dir dir;
    for (const auto& s : kOrientations) {
        Exif_options o;
        o.orientation = static_cast<int>(s.orientation);
        o.with_thumbnail = false;
        std::string bytes = test_support::jpeg_with_exif(stored_picture(s), o, dir);
        std::string what = "orientation " + std::to_string(s.orientation);
        expect_upright(C_Jpeg::decode(test_support::bytes_of(bytes), test_support::size_of(bytes),
                                      reduce_size::FULL),
                       24, what);
        Image_size probed = probe_jpeg(span_of(bytes));
        EXPECT_EQ(probed.width, kWidth) << what;
        EXPECT_EQ(probed.height, kHeight) << what;
        Image_size from_file = probe_file(Str(dir.write("photo.jpg", bytes)));
        EXPECT_EQ(from_file.width, kWidth) << what;
        EXPECT_EQ(from_file.height, kHeight) << what;
        // A decode scaled in the DCT comes upright as well: a quarter of the upright sides.
        Pixel_buffer quarter = C_Jpeg::decode_pixels(test_support::bytes_of(bytes),
                                                     test_support::size_of(bytes), 2, nullptr);
        EXPECT_EQ(quarter.width, kWidth / 4) << what;
        EXPECT_EQ(quarter.height, kHeight / 4) << what;
    }
}

TEST(Orientation, PngEXifChunkTurnsThePixelsExactly) {
    Temp_dir dir;
    for (const auto& s : kOrientations) {
        std::string bytes = png_with_exif(stored_picture(s), s.orientation, dir);
        std::string what = "orientation " + std::to_string(s.orientation);
        Ref<C_Bitmap> shown =
            C_Png::decode(test_support::bytes_of(bytes), test_support::size_of(bytes));
        expect_upright(shown, 0, what);
        Image_size from_file = probe_file(Str(dir.write("photo.png", bytes)));
        EXPECT_EQ(from_file.width, kWidth) << what;
        EXPECT_EQ(from_file.height, kHeight) << what;
    }
}

TEST(Orientation, WebPExifChunkTurnsThePixels) {
    Temp_dir dir;
    for (const auto& s : kOrientations) {
        std::string bytes = webp_with_exif(stored_picture(s), s.orientation, dir);
        std::string what = "orientation " + std::to_string(s.orientation);
        expect_upright(C_WebP::decode(test_support::bytes_of(bytes), test_support::size_of(bytes)),
                       40, what);
    }
}

TEST(Orientation, ExifBlocksThatSayNothingUsableLeaveThePixelsAsStored) {
    struct Case {
        const char* what;
        std::string exif;
        int64_t orientation;
    } cases[] = {
        {"no TIFF header", "not an EXIF block at all", 0},
        {"cut inside IFD0", exif_tiff(6).substr(0, 14), 0},
        {"with the name in front", std::string("Exif\0\0", 6) + exif_tiff(8), 8},
        {"big-endian",
         test_support::exif_segment([] {
             Exif_options o;
             o.big_endian = true;
             o.orientation = 5;
             o.with_thumbnail = false;
             return o;
         }())
             .substr(10),
         5},
        {"a value outside 1 to 8", exif_tiff(9), 0},
        {"empty", "", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(exif_orientation(span_of(c.exif)), c.orientation) << c.what;
    // An orientation the decoders do not know leaves the picture as it is.
    Pixel_buffer pixels = Pixel_buffer::black(3, 2);
    for (int64_t o : {0, 1, 9, -1}) {
        make_upright(pixels, o);
        EXPECT_EQ(pixels.width, 3) << o;
        EXPECT_EQ(pixels.height, 2) << o;
    }
    EXPECT_EQ(upright_size({3, 2}, 6).width, 2);
    EXPECT_EQ(upright_size({3, 2}, 4).width, 3);
}

}  // namespace
}  // namespace quovex
