#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "exif_fixture.h"
#include "formats/camera_raw.h"
#include "formats/image_files.h"
#include "image_fixtures.h"
#include "orientation_fixture.h"
#include "support/temp_dir.h"

#if defined(QUOVEX_HAVE_LIBRAW) && defined(QUOVEX_HAVE_TIFF)
#include <libraw.h>
#include <tiffio.h>
#endif

namespace quovex {
namespace {

#if defined(QUOVEX_HAVE_LIBRAW) && defined(QUOVEX_HAVE_TIFF)

using test_support::Temp_dir;

// How a DNG's preview is stored: a JPEG in one strip, as most cameras write it, or plain
// samples of 8 or 16 bits, RGB or grey, as some others do.
enum class Preview { JPEG, RGB8, RGB16, GREY8 };

// A minimal DNG as a camera writes one, by libtiff: IFD0 holds the preview and the orientation,
// its one sub-directory a tiny linear raw image.
std::string dng_with_preview(const Temp_dir& dir, const Ref<C_Bitmap>& preview,
                             uint16_t orientation, Preview coding = Preview::JPEG,
                             const char* make = "Quovex") {
    std::string path = dir.path("written.dng");
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif) return "";
    auto w = static_cast<uint32_t>(preview->width()), h = static_cast<uint32_t>(preview->height());
    static const uint8_t kDngVersion[4] = {1, 4, 0, 0};
    const uint16_t channels = coding == Preview::GREY8 ? 1 : 3;
    const uint16_t bits = coding == Preview::RGB16 ? 16 : 8;
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_REDUCEDIMAGE);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, channels);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    if (coding == Preview::JPEG) {
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 95);
        // Tables in the strip itself: the strip is then a JPEG file of its own, as previews are.
        TIFFSetField(tif, TIFFTAG_JPEGTABLESMODE, 0);
    } else {
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
                     channels == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    }
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, h);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, orientation);
    TIFFSetField(tif, TIFFTAG_MAKE, make);
    TIFFSetField(tif, TIFFTAG_MODEL, "Test camera");
    TIFFSetField(tif, TIFFTAG_UNIQUECAMERAMODEL, "Quovex Test camera");
    TIFFSetField(tif, TIFFTAG_DNGVERSION, kDngVersion);
    toff_t sub_offsets[1] = {0};
    TIFFSetField(tif, TIFFTAG_SUBIFD, 1, sub_offsets);
    std::vector<uint8_t> row(w * 3);
    std::vector<uint16_t> row16(w * 3);
    std::vector<uint8_t> grey(w);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            uint32_t p = test_support::argb(preview, x, y);
            uint8_t rgb[3] = {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                              static_cast<uint8_t>(p)};
            for (int c = 0; c < 3; ++c) {
                row[x * 3 + c] = rgb[c];
                // The low byte differs from the high one, so only the high one may show.
                row16[x * 3 + c] = static_cast<uint16_t>(rgb[c] << 8 | (255 - rgb[c]));
            }
            grey[x] = rgb[1];
        }
        void* samples = bits == 16      ? static_cast<void*>(row16.data())
                        : channels == 1 ? grey.data()
                                        : row.data();
        TIFFWriteScanline(tif, samples, y, 0);
    }
    TIFFWriteDirectory(tif);
    // The raw image: 24 × 24 samples of 16 bits, stored plainly; linear RGB, or behind a Bayer
    // pattern for a grey preview (libraw takes a preview with fewer samples a pixel than the
    // raw image's for none).
    constexpr uint32_t kRawSide = 24;  // libraw takes nothing under 22 a side for a photo
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kRawSide);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kRawSide);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, channels);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    if (channels == 1) {
        static const uint16_t kPatternSize[2] = {2, 2};
        static const uint8_t kPattern[4] = {0, 1, 1, 2};  // red, green / green, blue
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, 32803);    // colour filter array
        TIFFSetField(tif, TIFFTAG_CFAREPEATPATTERNDIM, kPatternSize);
        TIFFSetField(tif, TIFFTAG_CFAPATTERN, 4, kPattern);
    } else {
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, 34892);  // linear raw
    }
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kRawSide);
    std::vector<uint16_t> raw_row(kRawSide * channels, 0x4000);
    for (uint32_t y = 0; y < kRawSide; ++y) TIFFWriteScanline(tif, raw_row.data(), y, 0);
    TIFFWriteDirectory(tif);
    TIFFClose(tif);
    return dir.read("written.dng");
}

TEST(CameraRaw, PreviewShowsUprightInAllEightOrientations) {
    using namespace test_support::oriented;
    Temp_dir dir;
    for (const auto& s : kOrientations) {
        std::string what = "orientation " + std::to_string(s.orientation);
        std::string bytes =
            dng_with_preview(dir, stored_picture(s), static_cast<uint16_t>(s.orientation));
        ASSERT_FALSE(bytes.empty()) << what;
        expect_upright(load_bitmap_file(Str(dir.write("photo.dng", bytes)), reduce_size::FULL), 24,
                       what);
    }
}

TEST(CameraRaw, EveryRawExtensionReachesThePreviewAndTilesDecodeItSmaller) {
    using namespace test_support::oriented;
    Temp_dir dir;
    const Stored_as& turned = kOrientations[5];  // 6: stored on its side
    std::string bytes = dng_with_preview(dir, stored_picture(turned), 6);
    ASSERT_FALSE(bytes.empty());
    for (const char* name :
         {"a.dng", "a.CR2", "a.nef", "a.arw", "a.orf", "a.rw2", "a.raf", "a.cr3", "a.dng.part"}) {
        std::string path = dir.write(name, bytes);
        Ref<C_Bitmap> shown = load_bitmap_file(Str(path), reduce_size::FULL);
        EXPECT_EQ(shown->width(), kWidth) << name;
        EXPECT_EQ(shown->height(), kHeight) << name;
        // The header probe gives the same upright size without decoding.
        Image_size probed = probe_image_file(Str(path));
        EXPECT_EQ(probed.width, kWidth) << name;
        EXPECT_EQ(probed.height, kHeight) << name;
    }
    // A tile of a quarter of the sides gets the preview decoded at a quarter, with the full
    // size beside it.
    Image_size full;
    Pixel_buffer tile =
        C_Camera_raw::decode_pixels(test_support::bytes_of(bytes), test_support::size_of(bytes),
                                    kWidth / 4, kHeight / 4, nullptr, &full);
    EXPECT_EQ(full.width, kWidth);
    EXPECT_EQ(full.height, kHeight);
    EXPECT_EQ(tile.width, kWidth / 4);
    EXPECT_EQ(tile.height, kHeight / 4);
}

TEST(CameraRaw, DamagedAndForeignFilesShowNothingAndNeverCrash) {
    using namespace test_support::oriented;
    Temp_dir dir;
    std::string bytes = dng_with_preview(dir, stored_picture(kOrientations[0]), 1);
    ASSERT_FALSE(bytes.empty());
    test_support::survives_damage(bytes, [](const std::string& b) {
        return C_Bitmap::adopt(C_Camera_raw::decode_pixels(
            test_support::bytes_of(b), test_support::size_of(b), 0, 0, nullptr));
    });
    for (const std::string& foreign :
         {std::string(), std::string("not a raw file at all"),
          test_support::jpeg_bytes(stored_picture(kOrientations[0]), dir)})
        EXPECT_TRUE(C_Camera_raw::decode_pixels(test_support::bytes_of(foreign),
                                                test_support::size_of(foreign), 0, 0, nullptr)
                        .empty());
}

TEST(CameraRaw, PlainBitmapPreviewsShowUprightLikeJpegOnes) {
    using namespace test_support::oriented;
    Temp_dir dir;
    // libraw reads 8-bit samples as they are and, from this one make, 16-bit samples as their
    // high bytes: a bitmap either way.
    struct Case {
        Preview coding;
        const char* make;
        const char* name;
    } codings[] = {{Preview::RGB8, "Quovex", "8-bit RGB"},
                   {Preview::RGB16, "Imacon", "16-bit RGB"}};
    for (const auto& c : codings) {
        for (const auto& s : kOrientations) {
            std::string what =
                std::string(c.name) + ", orientation " + std::to_string(s.orientation);
            std::string bytes = dng_with_preview(
                dir, stored_picture(s), static_cast<uint16_t>(s.orientation), c.coding, c.make);
            ASSERT_FALSE(bytes.empty()) << what;
            std::string path = dir.write("photo.dng", bytes);
            if (s.orientation == 1) {
                libraw_data_t* raw = libraw_init(0);
                ASSERT_EQ(libraw_open_file(raw, path.c_str()), LIBRAW_SUCCESS) << what;
                ASSERT_EQ(libraw_unpack_thumb(raw), LIBRAW_SUCCESS) << what;
                EXPECT_EQ(raw->thumbnail.tformat, LIBRAW_THUMBNAIL_BITMAP) << what;
                libraw_close(raw);
            }
            // Plain samples come back exactly, whatever box a tile asks for.
            expect_upright(load_bitmap_file(Str(path), reduce_size::FULL), 0, what);
            Image_size full;
            Pixel_buffer tile =
                C_Camera_raw::decode_file(path, kWidth / 4, kHeight / 4, nullptr, &full);
            EXPECT_EQ(tile.width, kWidth) << what;
            EXPECT_EQ(tile.height, kHeight) << what;
            EXPECT_EQ(full.width, kWidth) << what;
            EXPECT_EQ(full.height, kHeight) << what;
            EXPECT_EQ(probe_image_file(Str(path)).width, kWidth) << what;
        }
    }
    // A grey preview shows grey: each colour takes the one sample.
    std::string grey = dng_with_preview(dir, test_support::gradient(40, 30), 1, Preview::GREY8);
    Ref<C_Bitmap> shown = C_Bitmap::adopt(C_Camera_raw::decode_pixels(
        test_support::bytes_of(grey), test_support::size_of(grey), 0, 0, nullptr));
    ASSERT_EQ(shown->width(), 40);
    ASSERT_EQ(shown->height(), 30);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{39, 29}, std::pair{13, 17}}) {
        uint32_t g = test_support::argb(test_support::gradient(40, 30), x, y) >> 8 & 0xFF;
        EXPECT_EQ(test_support::argb(shown, x, y), 0xFF000000u | g << 16 | g << 8 | g)
            << x << "," << y;
    }
    // Damage never crashes, nor gives more than the preview.
    std::string good = dng_with_preview(dir, test_support::gradient(40, 30), 1, Preview::RGB8);
    test_support::survives_damage(good, [](const std::string& b) {
        return C_Bitmap::adopt(C_Camera_raw::decode_pixels(
            test_support::bytes_of(b), test_support::size_of(b), 0, 0, nullptr));
    });
}

// The file with IFD0's compression (a short, so its value sits in the entry) made `value`.
std::string with_preview_compression(std::string bytes, uint16_t value) {
    auto u16 = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at]) |
                                     static_cast<uint8_t>(bytes[at + 1]) << 8);
    };
    size_t ifd = u16(4) | u16(6) << 16;
    for (size_t i = 0, n = u16(ifd); i < n; ++i) {
        size_t entry = ifd + 2 + 12 * i;
        if (u16(entry) != 259) continue;
        bytes[entry + 8] = static_cast<char>(value & 0xFF);
        bytes[entry + 9] = static_cast<char>(value >> 8);
    }
    return bytes;
}

TEST(CameraRaw, PreviewsLibrawWouldRemakeShowNothingAndNeverCrash) {
    // libraw 0.20 writes past the end of its buffers turning these into bitmaps (valgrind shows
    // it; the heap checks abort the process): 16-bit samples from any make but one, which it
    // develops like raw data, and a preview whose compression says 0, which it takes for
    // planar layers.
    Temp_dir dir;
    auto picture = test_support::gradient(40, 30);
    for (const auto& [what, bytes] :
         {std::pair{"16-bit RGB", dng_with_preview(dir, picture, 1, Preview::RGB16)},
          std::pair{"compression 0", with_preview_compression(
                                         dng_with_preview(dir, picture, 1, Preview::RGB8), 0)}}) {
        ASSERT_FALSE(bytes.empty()) << what;
        EXPECT_TRUE(C_Camera_raw::decode_pixels(test_support::bytes_of(bytes),
                                                test_support::size_of(bytes), 0, 0, nullptr)
                        .empty())
            << what;
        EXPECT_TRUE(
            load_bitmap_file(Str(dir.write("photo.dng", bytes)), reduce_size::FULL).is_none())
            << what;
    }
}

#else

TEST(CameraRaw, WithoutLibrawNothingDecodes) {
#ifndef QUOVEX_HAVE_LIBRAW
    EXPECT_FALSE(C_Camera_raw::available());
#else
    GTEST_SKIP() << "the test files are written with libtiff";
#endif
}

#endif

}  // namespace
}  // namespace quovex
