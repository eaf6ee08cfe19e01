#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "exif_fixture.h"
#include "formats/camera_raw.h"
#include "formats/image_files.h"
#include "image_fixtures.h"
#include "orientation_fixture.h"
#include "support/temp_dir.h"

#if defined(QUOVEX_HAVE_LIBRAW) && defined(QUOVEX_HAVE_TIFF)
#include <tiffio.h>
#endif

namespace quovex {
namespace {

#if defined(QUOVEX_HAVE_LIBRAW) && defined(QUOVEX_HAVE_TIFF)

using test_support::Temp_dir;

// A minimal DNG as a camera writes one, by libtiff: IFD0 holds the preview (a JPEG in one
// self-contained strip) and the orientation, its one sub-directory a tiny linear raw image.
std::string dng_with_preview(const Temp_dir& dir, const Ref<C_Bitmap>& preview,
                             uint16_t orientation) {
    std::string path = dir.path("written.dng");
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif) return "";
    auto w = static_cast<uint32_t>(preview->width()), h = static_cast<uint32_t>(preview->height());
    static const uint8_t kDngVersion[4] = {1, 4, 0, 0};
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_REDUCEDIMAGE);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
    TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 95);
    // Tables in the strip itself: the strip is then a JPEG file of its own, as previews are.
    TIFFSetField(tif, TIFFTAG_JPEGTABLESMODE, 0);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, h);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, orientation);
    TIFFSetField(tif, TIFFTAG_MAKE, "Quovex");
    TIFFSetField(tif, TIFFTAG_MODEL, "Test camera");
    TIFFSetField(tif, TIFFTAG_UNIQUECAMERAMODEL, "Quovex Test camera");
    TIFFSetField(tif, TIFFTAG_DNGVERSION, kDngVersion);
    toff_t sub_offsets[1] = {0};
    TIFFSetField(tif, TIFFTAG_SUBIFD, 1, sub_offsets);
    std::vector<uint8_t> row(w * 3);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            uint32_t p = test_support::argb(preview, x, y);
            row[x * 3] = static_cast<uint8_t>(p >> 16);
            row[x * 3 + 1] = static_cast<uint8_t>(p >> 8);
            row[x * 3 + 2] = static_cast<uint8_t>(p);
        }
        TIFFWriteScanline(tif, row.data(), y, 0);
    }
    TIFFWriteDirectory(tif);
    // The raw image: 24 × 24 linear RGB samples of 16 bits, stored plainly.
    constexpr uint32_t kRawSide = 24;  // libraw takes nothing under 22 a side for a photo
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kRawSide);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kRawSide);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, 34892);  // linear raw
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kRawSide);
    std::vector<uint16_t> raw_row(kRawSide * 3, 0x4000);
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
