/*
 * Builds JPEG files in a temporary folder with an EXIF block laid out by Exif_options, probes
 * them, and checks the thumbnail, orientation and size that come back. A good thumbnail has to
 * match byte for byte and decode, while one with a wrong offset, length or start has to come back
 * empty without costing the picture its size. The last two tests call C_Jpeg::decode_pixels
 * directly, for its scale in eighths and its cancel flag.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "exif_fixture.h"
#include "formats/jpeg.h"
#include "formats/probe.h"
#include "image_fixtures.h"
#include "support/temp_dir.h"

namespace quovex {
namespace {

using test_support::Exif_options;
using test_support::Temp_dir;

// The span points into the string, so the string must outlive its use.
Byte_span span_of(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST(EmbeddedThumbnail, TheExifThumbnailAndOrientationComeWithTheSizeInOnePass) {
    Temp_dir dir;
    std::string thumb = test_support::jpeg_bytes(test_support::gradient(160, 120), dir);
    for (bool big_endian : {false, true}) {
        Exif_options o;
        o.big_endian = big_endian;
        // Orientation 6 means a quarter turn, but the size expected below is the stored 640 × 480,
        // not the turned 480 × 640.
        o.orientation = 6;
        o.thumbnail = thumb;
        std::string file = dir.write(
            "photo.jpg", test_support::jpeg_with_exif(test_support::gradient(640, 480), o, dir));
        Probe_reads reads;
        Jpeg_header header = probe_jpeg_file(file, true, &reads);
        EXPECT_EQ(header.size.width, 640) << big_endian;
        EXPECT_EQ(header.size.height, 480);
        EXPECT_EQ(header.orientation, 6);
        ASSERT_EQ(header.thumbnail.size(), thumb.size());
        EXPECT_EQ(std::string(header.thumbnail.begin(), header.thumbnail.end()), thumb);
        EXPECT_LE(reads.calls, 4);  // the head, the thumbnail, the frame header: never the file
        // Scale 8 means 8/8, the full size, and the null pointer stands for no cancel flag.
        Pixel_buffer pixels = C_Jpeg::decode_pixels(
            header.thumbnail.data(), static_cast<int64_t>(header.thumbnail.size()), 8, nullptr);
        EXPECT_EQ(pixels.width, 160);
        EXPECT_EQ(pixels.height, 120);
        // The same from bytes in memory.
        std::string bytes = dir.read("photo.jpg");
        EXPECT_EQ(probe_jpeg_header(span_of(bytes), true).thumbnail.size(), thumb.size());
    }
}

TEST(EmbeddedThumbnail, AMissingOrDamagedThumbnailGivesNoneAndTheSizeStill) {
    Temp_dir dir;
    std::string thumb = test_support::jpeg_bytes(test_support::gradient(160, 120), dir);
    // The segment's length is a 16-bit number, so an offset shifted by 70000 points past any
    // block. The thumbnail is the last thing in the block, so a length 100 too great runs off its
    // end.
    struct Case {
        const char* what;
        Exif_options o;
    } cases[] = {
        {"no IFD1",
         [] {
             Exif_options o;
             o.with_thumbnail = false;
             return o;
         }()},
        {"offset past the EXIF block",
         [&] {
             Exif_options o;
             o.thumbnail = thumb;
             o.offset_shift = 70000;
             return o;
         }()},
        {"length past the EXIF block",
         [&] {
             Exif_options o;
             o.thumbnail = thumb;
             o.length_shift = 100;
             return o;
         }()},
        {"no JPEG where it points",
         [&] {
             Exif_options o;
             o.thumbnail = "garbage, not a JPEG at all";
             return o;
         }()},
        {"empty",
         [&] {
             Exif_options o;
             o.thumbnail = "";
             return o;
         }()},
    };
    for (const auto& c : cases) {
        std::string bytes = test_support::jpeg_with_exif(test_support::gradient(64, 48), c.o, dir);
        Jpeg_header header = probe_jpeg_header(span_of(bytes), true);
        EXPECT_TRUE(header.thumbnail.empty()) << c.what;
        EXPECT_EQ(header.size.width, 64) << c.what;
        EXPECT_EQ(header.orientation, 1) << c.what;
    }
    // Thumbnail bytes that start like a JPEG and then break decode to nothing, not a crash.
    Exif_options broken;
    // Thirty bytes keep the JPEG start marker, which is enough for the probe to offer them, so the
    // refusal has to come from the decoder.
    broken.thumbnail = thumb.substr(0, 30);
    std::string bytes = test_support::jpeg_with_exif(test_support::gradient(64, 48), broken, dir);
    Jpeg_header header = probe_jpeg_header(span_of(bytes), true);
    ASSERT_FALSE(header.thumbnail.empty());
    EXPECT_TRUE(C_Jpeg::decode_pixels(header.thumbnail.data(),
                                      static_cast<int64_t>(header.thumbnail.size()), 8, nullptr)
                    .empty());
    // A file cut inside its EXIF block: no size, no thumbnail, no harm.
    std::string whole = test_support::jpeg_with_exif(
        test_support::gradient(64, 48),
        [&] {
            Exif_options o;
            o.thumbnail = thumb;
            return o;
        }(),
        dir);
    // The thumbnail begins at byte 68 of the file, so 200 bytes hold both directories but not the
    // whole thumbnail, and the frame header after the segment is gone.
    Jpeg_header cut = probe_jpeg_header(span_of(whole.substr(0, 200)), true);
    EXPECT_TRUE(cut.thumbnail.empty());
    EXPECT_EQ(cut.size.width, 0);
}

TEST(JpegScaledDecode, EveryEighthScaleRoundsUpAsLibjpegDoes) {
    Temp_dir dir;
    std::string bytes = test_support::jpeg_bytes(test_support::gradient(300, 201), dir);
    for (int m = 1; m <= 8; ++m) {
        Pixel_buffer p = C_Jpeg::decode_pixels(reinterpret_cast<const uint8_t*>(bytes.data()),
                                               static_cast<int64_t>(bytes.size()), m, nullptr);
        // Adding 7 before the division rounds up: at 1/8, 300 gives 307 / 8 = 38 and 201 gives 208
        // / 8 = 26.
        EXPECT_EQ(p.width, (300 * m + 7) / 8) << m;
        EXPECT_EQ(p.height, (201 * m + 7) / 8) << m;
    }
    // The answer is the smallest scale that covers the box on both sides. 2/8 of 6000 is exactly
    // 1500, so a box 1501 wide takes 3. For 5000 × 100 the width decides: 6/8 gives 4500, 7/8
    // gives 5250.
    struct Case {
        int64_t w, h, box_w, box_h;
        int eighths;
    } cases[] = {{6000, 4000, 1500, 1000, 2},
                 {6000, 4000, 1501, 1000, 3},
                 {6000, 4000, 700, 300, 1},
                 {800, 600, 800, 600, 8},
                 {6000, 4000, 5000, 100, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(C_Jpeg::eighths_for_box(c.w, c.h, c.box_w, c.box_h), c.eighths) << c.box_w;
}

TEST(JpegScaledDecode, ACancelledDecodeGivesNothing) {
    Temp_dir dir;
    std::string bytes = test_support::jpeg_bytes(test_support::noise(512, 512, 3), dir);
    std::atomic<bool> cancel{true};
    EXPECT_TRUE(C_Jpeg::decode_pixels(reinterpret_cast<const uint8_t*>(bytes.data()),
                                      static_cast<int64_t>(bytes.size()), 8, &cancel)
                    .empty());
    // The same bytes decode in full once the flag is cleared, so the empty result above came from
    // the flag and not from the picture.
    cancel = false;
    EXPECT_EQ(C_Jpeg::decode_pixels(reinterpret_cast<const uint8_t*>(bytes.data()),
                                    static_cast<int64_t>(bytes.size()), 8, &cancel)
                  .width,
              512);
}

}  // namespace
}  // namespace quovex
