// The writers that carry a photo's metadata (JPEG, PNG, WebP, TIFF): what goes in comes back
// through the metadata reader, the colour profile goes with pixels that are its numbers, and
// what a container cannot hold is left out rather than breaking the file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/colour_profile.h"
#include "formats/exif_block.h"
#include "formats/image_files.h"
#include "formats/image_metadata.h"
#include "formats/probe.h"
#include "formats/tiff.h"
#include "image_fixtures.h"
#include "metadata_fixture.h"
#include "profile_fixture.h"
#include "support/temp_dir.h"

#ifdef QUOVEX_HAVE_TIFF
#include <tiffio.h>
#endif

namespace quovex {
namespace {

using test_support::Temp_dir;

std::vector<uint8_t> bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

std::string text_of(const std::vector<Exif_field>& fields, int64_t tag) {
    const Exif_field* f = find_exif_field(fields, tag);
    return f ? f->text : "(none)";
}

// The extensions written with metadata; TIFF where the build has libtiff.
std::vector<std::string> carrying_formats() {
    std::vector<std::string> formats = {".jpg", ".png", ".webp"};
    if (C_Tiff::available()) formats.push_back(".tif");
    return formats;
}

// The metadata of a shot whose pixels are written upright already: orientation 1.
St_image_metadata upright_shot(const std::string& icc) {
    test_support::Shot shot;
    shot.orientation = 1;
    return {bytes(test_support::exif_block(shot)), bytes(test_support::xmp_packet()), bytes(icc)};
}

#ifdef QUOVEX_HAVE_LCMS2
using test_support::profiles::kAdobe;
using test_support::profiles::profile_of;

TEST(MetadataWriters, EachFormatCarriesTheExifXmpAndProfile) {
    Temp_dir dir;
    const std::string icc = profile_of(kAdobe);
    const St_image_metadata written = upright_shot(icc);
    for (const std::string& ext : carrying_formats()) {
        std::string path = dir.path("out" + ext);
        ASSERT_TRUE(save_bitmap_file(test_support::gradient(48, 32), Str(path), written)) << ext;
        St_image_metadata back = read_image_metadata(Str(path));
        std::vector<Exif_field> fields =
            read_exif_fields(Byte_span(back.exif.data(), back.exif.size()));
        EXPECT_EQ(text_of(fields, EXIF_MAKE), "Quovex Optics") << ext;
        EXPECT_EQ(text_of(fields, EXIF_MODEL), "QX-100") << ext;
        EXPECT_EQ(text_of(fields, EXIF_DATE_TIME_ORIGINAL), "2021:07:04 10:30:15") << ext;
        EXPECT_EQ(exif_orientation(Byte_span(back.exif.data(), back.exif.size())), 1) << ext;
        // The containers that keep an EXIF block keep it as it was given.
        if (ext != ".tif") {
            EXPECT_EQ(back.exif, written.exif) << ext;
        }
        EXPECT_EQ(back.xmp, written.xmp) << ext;
        EXPECT_EQ(back.icc, written.icc) << ext;
    }
#ifdef QUOVEX_HAVE_TIFF
    // libtiff itself finds one picture, and the date taken in its EXIF directory.
    TIFF* tif = TIFFOpen(dir.path("out.tif").c_str(), "r");
    ASSERT_NE(tif, nullptr);
    EXPECT_EQ(TIFFNumberOfDirectories(tif), 1);
    char* make = nullptr;
    ASSERT_TRUE(TIFFGetField(tif, TIFFTAG_MAKE, &make));
    EXPECT_STREQ(make, "Quovex Optics");
    toff_t exif_at = 0;
    ASSERT_TRUE(TIFFGetField(tif, TIFFTAG_EXIFIFD, &exif_at));
    ASSERT_TRUE(TIFFReadEXIFDirectory(tif, exif_at));
    char* taken = nullptr;
    ASSERT_TRUE(TIFFGetField(tif, EXIFTAG_DATETIMEORIGINAL, &taken));
    EXPECT_STREQ(taken, "2021:07:04 10:30:15");
    TIFFClose(tif);
#endif
}

// The pixels are sRGB; written with an Adobe RGB profile they must be its numbers, so that the
// file read back (its profile converted to sRGB again) shows what was saved. Saturated colours
// move by tens of levels between the two spaces.
TEST(MetadataWriters, PixelsGoOutInTheColoursOfTheProfileTheyCarry) {
    Temp_dir dir;
    auto picture = test_support::gradient(64, 48);
    for (const std::string& ext : carrying_formats()) {
        std::string path = dir.path("adobe" + ext);
        ASSERT_TRUE(save_bitmap_file(picture, Str(path), upright_shot(profile_of(kAdobe))));
        auto back = load_bitmap_file(Str(path), reduce_size::FULL);
        bool lossy = ext == ".jpg" || ext == ".webp";
        EXPECT_LT(test_support::mean_difference(picture, back), lossy ? 4.0 : 1.0) << ext;
        // The picture given was not touched by the conversion.
        EXPECT_EQ(test_support::max_difference(picture, test_support::gradient(64, 48)), 0);
    }
}

// Profiles that cannot describe RGB pixels stay behind; the rest of the metadata goes.
TEST(MetadataWriters, AProfileThatIsNoRgbProfileIsLeftOut) {
    Temp_dir dir;
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    std::string grey_icc =
        test_support::profiles::saved_profile(cmsCreateGrayProfile(cmsD50_xyY(), curve));
    cmsFreeToneCurve(curve);
    for (const std::string& icc : {grey_icc, std::string(600, 'x')}) {
        for (const std::string& ext : carrying_formats()) {
            std::string path = dir.path("no-profile" + ext);
            ASSERT_TRUE(
                save_bitmap_file(test_support::gradient(16, 16), Str(path), upright_shot(icc)))
                << ext;
            St_image_metadata back = read_image_metadata(Str(path));
            EXPECT_TRUE(back.icc.empty()) << ext;
            EXPECT_FALSE(back.exif.empty()) << ext;
            EXPECT_FALSE(back.xmp.empty()) << ext;
        }
    }
}
#endif

// A JPEG segment holds 65533 bytes: a larger EXIF block (which a PNG could have held) is left
// out of a JPEG, not cut, and the file is whole. BMP carries nothing, and is written all the
// same.
TEST(MetadataWriters, WhatAContainerCannotHoldIsLeftOut) {
    Temp_dir dir;
    St_image_metadata large = upright_shot("");
    large.exif.resize(70000, 0);
    auto picture = test_support::gradient(16, 16);
    ASSERT_TRUE(save_bitmap_file(picture, Str(dir.path("large.jpg")), large));
    St_image_metadata back = read_image_metadata(Str(dir.path("large.jpg")));
    EXPECT_TRUE(back.exif.empty());
    EXPECT_EQ(back.xmp, large.xmp);
    EXPECT_LT(test_support::mean_difference(
                  picture, load_bitmap_file(Str(dir.path("large.jpg")), reduce_size::FULL)),
              4.0);
    ASSERT_TRUE(save_bitmap_file(picture, Str(dir.path("large.png")), large));
    EXPECT_EQ(read_image_metadata(Str(dir.path("large.png"))).exif, large.exif);
    ASSERT_TRUE(save_bitmap_file(picture, Str(dir.path("plain.bmp")), large));
    EXPECT_EQ(test_support::max_difference(
                  picture, load_bitmap_file(Str(dir.path("plain.bmp")), reduce_size::FULL)),
              0);
}

// TIFF is a format the program writes where it has libtiff; pixels come back exactly, alpha too.
TEST(MetadataWriters, TiffFilesAreWrittenExactly) {
    if (!C_Tiff::available()) GTEST_SKIP() << "no libtiff in this build";
    Temp_dir dir;
    auto opaque = test_support::gradient(37, 22);
    ASSERT_TRUE(save_bitmap_file(opaque, Str(dir.path("opaque.tif"))));
    EXPECT_EQ(test_support::max_difference(
                  opaque, load_bitmap_file(Str(dir.path("opaque.tif")), reduce_size::FULL)),
              0);
    // Alpha comes back exactly, and so does the colour of every opaque pixel (libtiff hands
    // colours out weighted by alpha, which loses the colour of a clear pixel).
    auto clear = test_support::gradient(37, 22, true);
    ASSERT_TRUE(save_bitmap_file(clear, Str(dir.path("alpha.tiff"))));
    auto back = load_bitmap_file(Str(dir.path("alpha.tiff")), reduce_size::FULL);
    ASSERT_EQ(back->width(), 37);
    ASSERT_EQ(back->height(), 22);
    for (int64_t y = 0; y < 22; ++y)
        for (int64_t x = 0; x < 37; ++x) {
            uint32_t was = test_support::argb(clear, x, y), got = test_support::argb(back, x, y);
            EXPECT_EQ(got >> 24, was >> 24) << x << "," << y;
            if (was >> 24 == 255) {
                EXPECT_EQ(got, was) << x << "," << y;
            }
        }
    EXPECT_FALSE(save_bitmap_file(test_support::gradient(4, 4), Str(dir.path("no/dir/a.tif"))));
}

}  // namespace
}  // namespace quovex
