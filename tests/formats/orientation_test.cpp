/*
 * Stores one picture in each of the eight EXIF orientations as JPEG, PNG and WebP and checks that
 * decoding turns it back. Each format test loops over kOrientations: stored_picture lays out the
 * pixels, a helper adds the matching tag to the file, and expect_upright compares the result. The
 * JPEG and PNG tests also require probed sizes to be the upright ones. The last test calls
 * exif_orientation, make_upright and upright_size directly.
 */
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
#include "orientation_fixture.h"
#include "support/temp_dir.h"

namespace quovex {
namespace {

using test_support::Exif_options;
using test_support::Temp_dir;
using namespace test_support::oriented;

// The EXIF block's TIFF structure alone, as PNG and WebP carry it.
std::string exif_tiff(int64_t orientation) {
    Exif_options o;
    o.orientation = static_cast<int>(orientation);
    o.with_thumbnail = false;
    return test_support::exif_segment(o).substr(10);  // marker, length, "Exif\0\0"
}

// A PNG of the picture with an eXIf chunk right after IHDR.
std::string png_with_exif(const Ref<C_Bitmap>& picture, int64_t orientation, const Temp_dir& dir) {
    // Saving and reading back yields the encoded bytes. The name is the same on each call, so the
    // read has to follow its own save.
    C_Png::save(picture, Str(dir.path("plain.png")));
    return test_support::png_with_chunk(dir.read("plain.png"), "eXIf", exif_tiff(orientation));
}

// A WebP of the picture in the extended layout: VP8X saying an EXIF chunk follows the image.
std::string webp_with_exif(const Ref<C_Bitmap>& picture, int64_t orientation, const Temp_dir& dir) {
    C_WebP::save(picture, Str(dir.path("plain.webp")));
    // The size passed here is the stored one, 32 × 48 for orientations 5 to 8, not the upright 48
    // × 32.
    return test_support::webp_extended(dir.read("plain.webp"), picture->width(), picture->height(),
                                       0x08, "",
                                       test_support::webp_chunk("EXIF", exif_tiff(orientation)));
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
        // A probe must report the size after the turn: orientation 6 is stored as 32 × 48 but has
        // to come out as 48 × 32, like the decode.
        Image_size probed = probe_jpeg(span_of(bytes));
        EXPECT_EQ(probed.width, kWidth) << what;
        EXPECT_EQ(probed.height, kHeight) << what;
        Image_size from_file = probe_file(Str(dir.write("photo.jpg", bytes)));
        EXPECT_EQ(from_file.width, kWidth) << what;
        EXPECT_EQ(from_file.height, kHeight) << what;
        // A decode scaled in the DCT comes upright as well: a quarter of the upright sides.
        Pixel_buffer quarter = C_Jpeg::decode_pixels(test_support::bytes_of(bytes),
                                                     test_support::size_of(bytes), 2, nullptr);
        // The argument 2 stands for two halvings, so 48 × 32 becomes 12 × 8; a missed turn would
        // give 8 × 12 for orientations 5 to 8.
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
        // PNG is lossless and a turn only moves pixels, so the tolerance is 0.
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
        // Lossy coding can blur colour across block edges; expect_upright samples block centres, 8
        // pixels in, where that matters least.
        expect_upright(C_WebP::decode(test_support::bytes_of(bytes), test_support::size_of(bytes)),
                       40, what);
    }
}

TEST(Orientation, ExifBlocksThatSayNothingUsableLeaveThePixelsAsStored) {
    // An expected orientation of 0 means none was found. Fourteen bytes cover the 8-byte TIFF
    // header but not one whole 12-byte entry. The explicit length 6 keeps the two NULs, which a
    // plain literal would lose.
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
    // The sides differ, so a sideways turn would show as 2 × 3.
    for (int64_t o : {0, 1, 9, -1}) {
        make_upright(pixels, o);
        EXPECT_EQ(pixels.width, 3) << o;
        EXPECT_EQ(pixels.height, 2) << o;
    }
    // Orientation 6 swaps the sides, so 3 × 2 gets width 2; 4 only mirrors and keeps width 3.
    EXPECT_EQ(upright_size({3, 2}, 6).width, 2);
    EXPECT_EQ(upright_size({3, 2}, 4).width, 3);
}

}  // namespace
}  // namespace quovex
