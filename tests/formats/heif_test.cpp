/*
 * Checks HEIC and AVIF reading against a small two-colour picture that libheif encodes in memory
 * during the run. encoded() builds the file bytes, with append() collecting what libheif writes;
 * tests that need a path store them in a temporary folder first, and decode() takes them straight
 * from memory. The results of loading, probing and thumbnail reading are then compared with the
 * known size and colours. The grid test reads stored seed files instead. When QUOVEX_HAVE_HEIF is
 * not defined, the one test left checks that the reader reports itself unavailable.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "formats/heif.h"
#include "formats/image_files.h"
#include "formats/probe.h"
#include "framework/colors.h"
#include "image_fixtures.h"
#include "support/seed_files.h"
#include "support/temp_dir.h"

#ifdef QUOVEX_HAVE_HEIF
#include <libheif/heif.h>
#endif

namespace quovex {
namespace {

#ifdef QUOVEX_HAVE_HEIF

constexpr int kWidth = 64, kHeight = 48;
// Left half red, right half blue: large flat areas, which HEVC and AV1 keep close.
uint32_t colour_at(int x) {
    // Columns 0 to 31 are red and 32 to 63 blue; the tests call this again to get the colour they
    // expect.
    return x < kWidth / 2 ? 0xFF0000u : 0x0000FFu;
}

// Write callback for heif_context_write: `out` is the string passed there as user data. Appending
// keeps earlier bytes should the data come in more than one piece.
heif_error append(heif_context*, const void* data, size_t size, void* out) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

// A file written by libheif's own encoder for the format, shown turned by `orientation` (libheif
// writes the rotation and mirror boxes) and with a thumbnail fitting `thumbnail_box` when that
// is not 0; "" when this libheif has no encoder for the format.
std::string encoded(heif_compression_format format,
                    heif_orientation orientation = heif_orientation_normal, int thumbnail_box = 0) {
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    std::string bytes;
    if (heif_context_get_encoder_for_format(context, format, &encoder).code == heif_error_Ok) {
        heif_encoder_set_lossy_quality(encoder, 90);
        heif_image* image = nullptr;
        heif_image_create(kWidth, kHeight, heif_colorspace_RGB, heif_chroma_interleaved_RGB,
                          &image);
        heif_image_add_plane(image, heif_channel_interleaved, kWidth, kHeight, 8);
        int stride = 0;
        // Rows may be padded beyond the 192 bytes that 64 RGB pixels take, so each one is found
        // through `stride`, not through the width.
        uint8_t* rows = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        // The shift picks red, green, then blue: for c = 0, 1, 2 it is 16, 8, 0, so 0xFF0000 is
        // stored as 255, 0, 0.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (int c = 0; c < 3; ++c)
                    rows[y * stride + x * 3 + c] =
                        static_cast<uint8_t>(colour_at(x) >> (16 - 8 * c));
        heif_image_handle* handle = nullptr;
        heif_encoding_options* options = heif_encoding_options_alloc();
        // The pixels stay 64 x 48 as drawn; only this option tells the encoder how the picture is
        // to be shown.
        options->image_orientation = orientation;
        if (heif_context_encode_image(context, image, encoder, options, &handle).code ==
            heif_error_Ok) {
            // The thumbnail has to be in the context before the write below. Its handle is
            // released at once because the context keeps the image, and the null check covers a
            // call that succeeds without making one.
            heif_image_handle* thumbnail = nullptr;
            if (thumbnail_box > 0 &&
                heif_context_encode_thumbnail(context, image, handle, encoder, options,
                                              thumbnail_box, &thumbnail)
                        .code == heif_error_Ok &&
                thumbnail)
                heif_image_handle_release(thumbnail);
            heif_writer writer{1, append};
            heif_context_write(context, &writer, &bytes);
            heif_image_handle_release(handle);
        }
        // These are freed whether or not encoding worked, while `handle` exists only after a
        // success.
        heif_encoding_options_free(options);
        heif_image_release(image);
        heif_encoder_release(encoder);
    }
    heif_context_free(context);
    return bytes;
}

Ref<C_Bitmap> decode(const std::string& bytes) {
    return C_Bitmap::adopt(
        C_Heif::decode_pixels(test_support::bytes_of(bytes), test_support::size_of(bytes)));
}

TEST(Heif, HeicAndAvifOpenWithTheirSizeAndPixels) {
    test_support::Temp_dir dir;
    struct Case {
        const char* name;
        heif_compression_format format;
    } cases[] = {{"photo.heic", heif_compression_HEVC}, {"photo.avif", heif_compression_AV1}};
    for (const auto& c : cases) {
        std::string bytes = encoded(c.format);
        // A missing encoder fails the test but does not stop the loop, so the other format is
        // still checked.
        if (bytes.empty()) {
            ADD_FAILURE() << "libheif has no encoder for " << c.name;
            continue;
        }
        Ref<C_Bitmap> shown = load_bitmap_file(Str(dir.write(c.name, bytes)), reduce_size::FULL);
        ASSERT_FALSE(shown.is_none()) << c.name;
        EXPECT_EQ(shown->width(), kWidth) << c.name;
        EXPECT_EQ(shown->height(), kHeight) << c.name;
        // Both columns lie well away from the colour edge at 32, where lossy compression may blend
        // red and blue.
        for (int x : {8, 56}) {
            uint32_t got = test_support::argb(shown, x, kHeight / 2);
            for (int shift : {0, 8, 16})
                EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF),
                            static_cast<int>((colour_at(x) >> shift) & 0xFF), 12)
                    << c.name << " at " << x;
            // The source has no alpha, so it must come back exactly opaque, without the tolerance
            // given to colours.
            EXPECT_EQ(got >> 24, 0xFFu) << c.name;
        }
        test_support::survives_damage(bytes, decode);
    }
    EXPECT_TRUE(decode("").is_none());
    // This has the file type mark and brand at the usual offset 4 but no picture behind them, so
    // recognising the start must not be enough.
    EXPECT_TRUE(decode("....ftypheic but nothing else").is_none());
}

TEST(Heif, ProbeGivesTheUprightSizeFromTheBoxesAlone) {
    test_support::Temp_dir dir;
    struct Case {
        const char* name;
        heif_compression_format format;
        heif_orientation orientation;
        // The size as shown: a quarter turn swaps 64 x 48 to 48 x 64, a half turn keeps it.
        int64_t width, height;
    } cases[] = {
        {"plain.heic", heif_compression_HEVC, heif_orientation_normal, kWidth, kHeight},
        {"turned.heic", heif_compression_HEVC, heif_orientation_rotate_90_cw, kHeight, kWidth},
        {"turned.avif", heif_compression_AV1, heif_orientation_rotate_270_cw, kHeight, kWidth},
        {"upside_down.avif", heif_compression_AV1, heif_orientation_rotate_180, kWidth, kHeight},
    };
    for (const auto& c : cases) {
        std::string bytes = encoded(c.format, c.orientation);
        ASSERT_FALSE(bytes.empty()) << c.name;
        Probe_reads reads;
        Image_size size = probe_file(Str(dir.write(c.name, bytes)), &reads);
        EXPECT_EQ(size.width, c.width) << c.name;
        EXPECT_EQ(size.height, c.height) << c.name;
        // The head, then the "meta" box in one read.
        EXPECT_LE(reads.calls, 2) << c.name;
        // The decoder must apply the same turn as the probe, or the two would disagree about the
        // size.
        Ref<C_Bitmap> shown = decode(bytes);
        EXPECT_EQ(shown->width(), c.width) << c.name;
        EXPECT_EQ(shown->height(), c.height) << c.name;
        // Cut to its first 40 bytes, the file must give width 0 and not a guess.
        Image_size cut = probe_heif(Byte_span(test_support::bytes_of(bytes), 40));
        EXPECT_EQ(cut.width, 0) << c.name;
    }
}

TEST(Heif, TilesTakeTheEmbeddedThumbnail) {
    test_support::Temp_dir dir;
    std::string with =
        dir.write("with.heic", encoded(heif_compression_HEVC, heif_orientation_normal, 16));
    Image_size full;
    Pixel_buffer thumb = C_Heif::decode_thumbnail(with, &full);
    EXPECT_EQ(full.width, kWidth);
    EXPECT_EQ(full.height, kHeight);
    // Fitting 64 x 48 into a box of 16 divides both sides by 4, giving 16 x 12, while `full` still
    // reports the main picture.
    ASSERT_EQ(thumb.width, 16);
    ASSERT_EQ(thumb.height, 12);
    auto shown = C_Bitmap::adopt(std::move(thumb));
    for (int x : {2, 13}) {
        uint32_t got = test_support::argb(shown, x, 6);
        // Maps a thumbnail column back to the full picture: 2 becomes 8, in the red half, and 13
        // becomes 52, in the blue.
        uint32_t want = colour_at(x * kWidth / 16);
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(static_cast<int>(got >> shift & 0xFF),
                        static_cast<int>(want >> shift & 0xFF), 24)
                << x;
    }
    // With no embedded thumbnail the result is empty, not the main picture scaled down.
    std::string without = dir.write("without.heic", encoded(heif_compression_HEVC));
    EXPECT_TRUE(C_Heif::decode_thumbnail(without, &full).empty());
    EXPECT_EQ(full.width, kWidth);
    EXPECT_TRUE(C_Heif::decode_thumbnail(dir.path("missing.heic"), nullptr).empty());
}

// Grids of a few hundred bytes whose output (4096 x 15104, 14592 x 16381) is far larger than
// the item they make (16 x 12, 4096 x 12): libheif would decode them to that size, for seconds
// and up to a gigabyte, had the limit on a side stayed at its most.
TEST(Heif, AGridLargerThanItsItemIsRefused) {
    for (const char* name :
         {"grid_4096x15104_on_16x12_item.heic", "grid_14592x16381_on_4096x12_item.heic"}) {
        std::vector<uint8_t> bytes =
            test_support::read_seed(test_support::seed_folder("heif") / name);
        // An empty seed would also decode to nothing and let the check below pass without testing
        // the grid.
        ASSERT_FALSE(bytes.empty()) << name;
        EXPECT_TRUE(C_Heif::decode_pixels(bytes.data(), static_cast<int64_t>(bytes.size())).empty())
            << name;
    }
}

#else

TEST(Heif, WithoutLibheifNothingDecodes) {
    EXPECT_FALSE(C_Heif::available());
}

#endif

}  // namespace
}  // namespace quovex
