// "Save as" of a photo keeps what the photo carries: the camera and the date taken (EXIF), the
// XMP packet and the colour profile go into each format that holds them, with the orientation 1
// of pixels written upright; an unchanged JPEG saved as a JPEG is its own bytes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browse/image_loading.h"
#include "formats/exif_block.h"
#include "formats/exif_fixture.h"
#include "formats/image_files.h"
#include "formats/image_fixtures.h"
#include "formats/image_metadata.h"
#include "formats/metadata_fixture.h"
#include "formats/png.h"
#include "formats/probe.h"
#include "formats/profile_fixture.h"
#include "formats/tiff.h"
#include "framework/form.h"
#include "framework/screen.h"
#include "support/temp_dir.h"

namespace quovex {
namespace {

// The photo as stored: 48 × 32, on its side (orientation 6), so upright it is 32 × 48.
constexpr int64_t kStoredWidth = 48, kStoredHeight = 32;

// Made once: a profile's header holds the time it was made.
const std::string& icc_for_test() {
#ifdef QUOVEX_HAVE_LCMS2
    static const std::string icc =
        test_support::profiles::profile_of(test_support::profiles::kAdobe);
#else
    static const std::string icc;
#endif
    return icc;
}

std::vector<std::string> written_formats() {
    std::vector<std::string> formats = {".jpg", ".png", ".webp"};
    if (C_Tiff::available()) formats.push_back(".tif");
    return formats;
}

class SaveMetadata : public ::testing::Test {
protected:
    test_support::Temp_dir dir;
    Ref<C_Form> form = C_Form::create();

    void SetUp() override { C_Screen::current()->silent = true; }
    void TearDown() override {
        C_Screen::current()->silent = false;
        form->destroy();
    }

    // A photo with EXIF (camera, date, orientation, thumbnail), XMP and a profile, as a JPEG
    // or a PNG.
    Str photo(const std::string& name) {
        test_support::Shot shot;
        shot.thumbnail = test_support::jpeg_bytes(test_support::gradient(16, 12), dir);
        std::string exif = test_support::exif_block(shot);
        auto stored = test_support::gradient(kStoredWidth, kStoredHeight);
        std::string bytes;
        if (name.ends_with(".png")) {
            C_Png::save(stored, Str(dir.path("plain.png")));
            bytes = test_support::png_with_metadata(dir.read("plain.png"), exif,
                                                    test_support::xmp_packet(), icc_for_test());
        } else {
            bytes = test_support::jpeg_with_metadata(test_support::jpeg_bytes(stored, dir), exif,
                                                     test_support::xmp_packet(), icc_for_test());
        }
        return Str(dir.write(name, bytes));
    }
    Ref<C_Image> loaded(const Str& path) {
        auto entry = C_Image::create();
        entry->file_name = path;
        probe_image(*entry, 1, 1);
        load_image(*entry);
        return entry;
    }
    // The entry as the viewer leaves it after the user's turn, mirror or inversion: done to the
    // bitmap when the view painted it, or only asked for (the view showed a reduced decode).
    static void change(C_Image& e, int64_t rotation, bool flip_x, bool inverted,
                       bool painted = true) {
        e.rotation = rotation;
        e.flip_x = flip_x;
        e.inverted = inverted;
        if (!painted) return;
        e.applied_rotation = rotation;
        e.applied_flip_x = flip_x;
        e.applied_inverted = inverted;
        e.bitmap = e.bitmap->rotated(flip_x, false, 90 * rotation);
        if (inverted) e.bitmap = e.bitmap->inverted();
    }
};

std::string text_of(const St_image_metadata& m, int64_t tag) {
    std::vector<Exif_field> fields = read_exif_fields(Byte_span(m.exif.data(), m.exif.size()));
    const Exif_field* f = find_exif_field(fields, tag);
    return f ? f->text : "(none)";
}

int64_t orientation_of(const St_image_metadata& m) {
    return exif_orientation(Byte_span(m.exif.data(), m.exif.size()));
}

TEST_F(SaveMetadata, EachFormatKeepsTheCameraTheDateXmpAndProfileWithPixelsUpright) {
    const St_image_metadata source = read_image_metadata(photo("source.jpg"));
    ASSERT_EQ(orientation_of(source), 6);
    for (const char* from : {"photo.jpg", "photo.png"}) {
        for (const std::string& ext : written_formats()) {
            Str path = photo(from);
            auto entry = loaded(path);
            ASSERT_EQ(entry->bitmap->width(), kStoredHeight) << "shown upright";
            // A JPEG saved as a JPEG unchanged is its own bytes, stored on its side as before.
            bool copied = std::string(from).ends_with(".jpg") && ext == ".jpg";
            std::string target = dir.path(std::string("saved-from-") + from + ext);
            ASSERT_TRUE(save_image(*entry, form, Str(target), 0)) << from << ext;

            St_image_metadata m = read_image_metadata(Str(target));
            std::string what = std::string(from) + " as " + ext;
            EXPECT_EQ(text_of(m, EXIF_MAKE), "Quovex Optics") << what;
            EXPECT_EQ(text_of(m, EXIF_MODEL), "QX-100") << what;
            EXPECT_EQ(text_of(m, EXIF_DATE_TIME_ORIGINAL), "2021:07:04 10:30:15") << what;
            EXPECT_EQ(orientation_of(m), copied ? 6 : 1) << what;
            EXPECT_EQ(m.xmp, source.xmp) << what;
            EXPECT_EQ(m.icc, source.icc) << what;
            // Read back, the picture is what was shown, upright and in its colours.
            auto back = load_bitmap_file(Str(target), reduce_size::FULL);
            EXPECT_LT(test_support::mean_difference(back, entry->bitmap), 5.0) << what;
        }
    }
}

TEST_F(SaveMetadata, AnUnchangedJpegIsCopiedByteForByte) {
    Str path = photo("photo.jpg");
    const std::string original = dir.read("photo.jpg");
    C_Jpeg::save(test_support::gradient(20, 10), Str(dir.path("bare.jpg")), 80);
    const std::string bare = dir.read("bare.jpg");
    struct Case {
        const char* source;
        const char* target;
    } cases[] = {
        {"photo.jpg", "copy.jpg"},     {"photo.jpg", "copy.JPEG"}, {"photo.jpg", "copy.jpe"},
        {"bare.jpg", "bare copy.jpg"}, {"photo.jpg", "photo.jpg"},  // saved over itself
    };
    for (const auto& c : cases) {
        auto entry = loaded(Str(dir.path(c.source)));
        ASSERT_TRUE(save_image(*entry, form, Str(dir.path(c.target)), 0)) << c.target;
        EXPECT_TRUE(dir.read(c.target) == (std::string(c.source) == "bare.jpg" ? bare : original))
            << c.target;
    }
}

TEST_F(SaveMetadata, ATurnedMirroredOrInvertedJpegIsEncodedAgainWithOrientationOne) {
    struct Case {
        int64_t rotation;
        bool flip_x, inverted;
        bool painted;
        int64_t width, height;  // saved: the upright 32 × 48, turned or not
    } cases[] = {
        {1, false, false, true, 48, 32}, {2, false, false, true, 32, 48},
        {0, true, false, true, 32, 48},  {0, false, true, true, 32, 48},
        {3, true, true, true, 48, 32},   {1, false, false, false, 48, 32},
        {3, true, true, false, 48, 32},
    };
    for (const auto& c : cases) {
        auto entry = loaded(photo("turned.jpg"));
        // What the view shows: the upright picture mirrored, turned and inverted as asked.
        Ref<C_Bitmap> shown = entry->bitmap->rotated(c.flip_x, false, 90 * c.rotation);
        if (c.inverted) shown = shown->inverted();
        change(*entry, c.rotation, c.flip_x, c.inverted, c.painted);
        std::string target = dir.path("turned-saved.jpg");
        ASSERT_TRUE(save_image(*entry, form, Str(target), 0)) << c.rotation;
        EXPECT_NE(dir.read("turned-saved.jpg"), dir.read("turned.jpg")) << c.rotation;
        St_image_metadata m = read_image_metadata(Str(target));
        EXPECT_EQ(orientation_of(m), 1) << c.rotation;
        EXPECT_EQ(text_of(m, EXIF_MAKE), "Quovex Optics") << c.rotation;
        EXPECT_EQ(text_of(m, EXIF_DATE_TIME_ORIGINAL), "2021:07:04 10:30:15") << c.rotation;
        // The thumbnail showed the stored picture: it does not come along.
        std::string saved = dir.read("turned-saved.jpg");
        EXPECT_TRUE(probe_jpeg_header(Byte_span(test_support::bytes_of(saved), saved.size()), true)
                        .thumbnail.empty())
            << c.rotation;
        auto back = load_bitmap_file(Str(target), reduce_size::FULL);
        ASSERT_EQ(back->width(), c.width) << c.rotation;
        ASSERT_EQ(back->height(), c.height) << c.rotation;
        EXPECT_LT(test_support::mean_difference(back, shown), 5.0) << c.rotation;
    }
}

// A photo stored upright and saved unturned into another format keeps its thumbnail too.
TEST_F(SaveMetadata, AnUprightPhotoKeepsItsThumbnail) {
    test_support::Shot shot;
    shot.orientation = 1;
    shot.thumbnail = test_support::jpeg_bytes(test_support::gradient(16, 12), dir);
    Str path(
        dir.write("upright.jpg", test_support::jpeg_with_metadata(
                                     test_support::jpeg_bytes(test_support::gradient(48, 32), dir),
                                     test_support::exif_block(shot), "", "")));
    auto entry = loaded(path);
    ASSERT_TRUE(save_image(*entry, form, Str(dir.path("upright.png")), 0));
    St_image_metadata m = read_image_metadata(Str(dir.path("upright.png")));
    std::string segment = "\xFF\xD8" + test_support::jpeg_segment(
                                           0xE1, std::string("Exif\0\0", 6) +
                                                     std::string(m.exif.begin(), m.exif.end()));
    EXPECT_EQ(probe_jpeg_header(Byte_span(test_support::bytes_of(segment), segment.size()), true)
                  .thumbnail,
              std::vector<uint8_t>(shot.thumbnail.begin(), shot.thumbnail.end()));
}

// Metadata that does not parse is left behind; the picture is saved all the same.
TEST_F(SaveMetadata, DamagedMetadataStaysBehindAndThePictureIsSaved) {
    std::string jpeg = test_support::jpeg_bytes(test_support::gradient(48, 32), dir);
    // The first directory lies far past the block.
    std::string exif("MM\0*\x7F\xFF\xFF\xFF garbage", 16);
    std::string broken =
        test_support::jpeg_with_metadata(jpeg, exif, "", std::string(300, 'p'), 100);
    // The profile's second part of three is missing.
    size_t second = broken.find("ICC_PROFILE", broken.find("ICC_PROFILE") + 1);
    broken[second + 12] = 3;
    Str path(dir.write("broken.jpg", broken));
    for (const std::string& ext : written_formats()) {
        auto entry = loaded(path);
        change(*entry, 1, false, false);
        std::string target = dir.path("from-broken" + ext);
        ASSERT_TRUE(save_image(*entry, form, Str(target), 0)) << ext;
        St_image_metadata m = read_image_metadata(Str(target));
        // (A TIFF states its orientation, 1, among its own tags.)
        EXPECT_EQ(text_of(m, EXIF_MAKE), "(none)") << ext;
        EXPECT_TRUE(m.exif.empty() || ext == ".tif") << ext;
        EXPECT_TRUE(m.icc.empty()) << ext;
        EXPECT_EQ(load_bitmap_file(Str(target), reduce_size::FULL)->width(), 32) << ext;
    }
}

}  // namespace
}  // namespace quovex
