/*
 * Takes an image entry from its file header to a saved copy, using files written into a temporary
 * directory. probe_image fills in the size, the shown size and the file details; load_image and
 * load_image_fitting decode into the entry's bitmap or thumb; save_image picks a writer by the
 * target's extension. The entry holds all the state between these calls, and what it already knows
 * decides what a later call does: a known size, a loaded bitmap or a failed load is left as it is.
 * The probe tests manage with bare header bytes, while the fixture further down encodes real
 * pictures.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include "browse/image_loading.h"

#include "support/temp_dir.h"

namespace quovex {
namespace {

// A GIF header is enough for the probe: "GIF89a", then width and height little-endian.
std::string gif_header(int w, int h) {
    std::string bytes = "GIF89a";
    for (int v : {w, h}) {
        // The low byte goes first: 2000 is 0x07D0 and becomes D0 07. Two bytes hold at most 65535
        // a side.
        bytes += static_cast<char>(v & 0xFF);
        bytes += static_cast<char>(v >> 8);
    }
    return bytes + std::string(20, '\0');
}

TEST(ProbeImage, SizesAreFittedIntoTheBox) {
    test_support::Temp_dir dir;
    std::string file = dir.write("wide.gif", gif_header(2000, 1000));
    // The smaller ratio wins and never enlarges: 200 / 2000 = 0.1 against 200 / 1000 = 0.2 gives
    // 200 × 100, and a 4000 box leaves the size alone. A 1 × 1 box means no fitting at all, not a
    // one-pixel picture.
    struct Case {
        int64_t box_w, box_h, shown_w, shown_h;
    } cases[] = {{200, 200, 200, 100}, {1, 1, 2000, 1000}, {4000, 4000, 2000, 1000}};
    for (const auto& c : cases) {
        // Each case needs a new entry, since the probe keeps a size that is already known.
        auto entry = C_Image::create();
        entry->file_name = Str(file);
        probe_image(*entry, c.box_w, c.box_h);
        EXPECT_EQ(entry->width, 2000);
        EXPECT_EQ(entry->height, 1000);
        EXPECT_EQ(entry->shown_width, c.shown_w) << c.box_w;
        EXPECT_EQ(entry->shown_height, c.shown_h) << c.box_w;
        EXPECT_FALSE(entry->needs_full_load);
        EXPECT_GT(entry->file_size, 0);
    }
}

TEST(ProbeImage, ImplausibleHeadersAskForAFullLoad) {
    test_support::Temp_dir dir;
    for (const auto& bytes : {gif_header(0, 0), std::string("GIF")}) {
        auto entry = C_Image::create();
        entry->file_name = Str(dir.write("bad.gif", bytes));
        probe_image(*entry, 300, 200);
        EXPECT_TRUE(entry->needs_full_load);
        EXPECT_EQ(entry->shown_width, 100);
        EXPECT_EQ(entry->shown_height, 100);
        EXPECT_EQ(entry->width, 0);
    }
}

TEST(ProbeImage, KnownSizesAndEmptyBoxesOnlyReadTheDetails) {
    test_support::Temp_dir dir;
    auto entry = C_Image::create();
    entry->file_name = Str(dir.write("wide.gif", gif_header(2000, 1000)));
    // An empty box skips the size but still fills in the file size. Below, the preset 5 × 5
    // outlives a header that says 2000 × 1000.
    probe_image(*entry, 0, 0);
    EXPECT_EQ(entry->width, 0);
    EXPECT_GT(entry->file_size, 0);
    entry->width = 5;
    entry->height = 5;
    probe_image(*entry, 100, 100);
    EXPECT_EQ(entry->width, 5);
}

}  // namespace
}  // namespace quovex

#include "formats/exif_fixture.h"
#include "formats/image_fixtures.h"
#include "formats/jpeg.h"
#include "formats/png.h"
#include "framework/colors.h"
#include "framework/screen.h"
#include "support/seed_files.h"

namespace quovex {
namespace {

class LoadImage : public ::testing::Test {
protected:
    test_support::Temp_dir dir;

    Str picture(const std::string& name, int64_t w, int64_t h) {
        auto bitmap = C_Bitmap::new_bitmap(32, w, h);
        bitmap->fill(C_Colors::RED);
        Str path(dir.path(name));
        // Any name not ending in .png is written as a JPEG. The check is an EXPECT because an
        // ASSERT cannot be used in a function that returns a value.
        bool saved =
            name.ends_with(".png") ? C_Png::save(bitmap, path) : C_Jpeg::save(bitmap, path, 80);
        EXPECT_TRUE(saved) << name;
        return path;
    }
    Ref<C_Image> entry_for(const Str& path) {
        auto entry = C_Image::create();
        entry->file_name = path;
        // The 1 × 1 box keeps the shown size equal to the picture's own, which the reduced loads
        // below compare against.
        probe_image(*entry, 1, 1);
        return entry;
    }
};

TEST_F(LoadImage, FullLoadSetsTheSizeAndFlattens) {
    auto entry = entry_for(picture("a.png", 30, 20));
    load_image(*entry);
    ASSERT_FALSE(entry->bitmap.is_none());
    EXPECT_EQ(entry->width, 30);
    EXPECT_EQ(entry->height, 20);
    EXPECT_EQ(entry->bitmap->pixel(5, 5), C_Colors::RED);
    Ref<C_Bitmap> first = entry->bitmap;
    load_image(*entry);  // already loaded: nothing happens
    // Compares the objects, not the pixels: a second decode would give equal pixels in another
    // bitmap.
    EXPECT_EQ(entry->bitmap.get(), first.get());
}

TEST_F(LoadImage, ReducedLoadsPickTheLargestUsefulReduction) {
    // A reduction has to cover the box on both sides. For wide.jpg 1/4 gives 400 × 300, high
    // enough but narrower than 500, so 1/2 is taken.
    struct Case {
        const char* name;
        int64_t w, h, box_w, box_h;
        bool thumb;
        int64_t got_w, got_h;
    } cases[] = {
        {"small.jpg", 100, 100, 60, 60, false, 100, 100},    // half would not fill the box
        {"big.jpg", 1600, 1200, 150, 100, true, 200, 150},   // 1/8
        {"mid.jpg", 1600, 1200, 350, 250, true, 400, 300},   // 1/4 (1/8 is too small)
        {"wide.jpg", 1600, 1200, 500, 300, true, 800, 600},  // 1/2
        {"big.png", 400, 300, 50, 30, true, 400, 300},       // PNG always decodes whole
    };
    for (const auto& c : cases) {
        auto entry = entry_for(picture(c.name, c.w, c.h));
        load_image_fitting(*entry, c.box_w, c.box_h);
        // A full decode of the small JPEG lands in bitmap, whereas the PNG lands in thumb even at
        // its full 400 × 300.
        Ref<C_Bitmap> got = c.thumb ? entry->thumb : entry->bitmap;
        ASSERT_FALSE(got.is_none()) << c.name;
        EXPECT_EQ(got->width(), c.got_w) << c.name;
        EXPECT_EQ(got->height(), c.got_h) << c.name;
        EXPECT_EQ(entry->thumb.is_none(), !c.thumb) << c.name;
        EXPECT_EQ(entry->shown_width, c.w) << c.name;
    }
}

TEST_F(LoadImage, FilesWithoutDecoderLoadNothingAndAreNotReadAgain) {
    for (const char* name : {"a.tif", "a.pcd", "a.part", "broken.jpg"}) {
        auto entry = C_Image::create();
        entry->file_name = Str(dir.write(name, "II*\0garbage"));
        load_image(*entry);
        EXPECT_TRUE(entry->bitmap.is_none()) << name;
        EXPECT_TRUE(entry->gif.is_none()) << name;
        EXPECT_TRUE(entry->load_failed) << name;
        // Mended meanwhile, the same entry does not look again; a fresh one does.
        std::filesystem::copy_file(picture("good.png", 4, 4).text(), entry->file_name.text(),
                                   std::filesystem::copy_options::overwrite_existing);
        load_image(*entry);
        EXPECT_TRUE(entry->bitmap.is_none()) << name;
        // load_failed is not copied, so a copy of the entry is the way to give the file another
        // try.
        Ref<C_Image> fresh = entry->copy_entry();
        EXPECT_FALSE(fresh->load_failed);
    }
}

TEST_F(LoadImage, SavingChoosesTheWriterAndRefusesOthers) {
    auto entry = entry_for(picture("a.png", 8, 8));
    Ref<C_Form> form = C_Form::create();
    // The flag sits on the current screen and outlasts this test unless put back. The checks up to
    // the reset are EXPECTs, which carry on after a failure, so the reset and the form's destroy
    // still run.
    C_Screen::current()->silent = true;
    EXPECT_TRUE(save_image(*entry, form, Str(dir.path("out.bmp")), 0));
    EXPECT_TRUE(save_image(*entry, form, Str(dir.path("out.webp")), 0));
    EXPECT_FALSE(save_image(*entry, form, Str(dir.path("out.gif")), 0));
    EXPECT_FALSE(std::filesystem::exists(dir.path("out.gif")));
    auto missing = C_Image::create();
    missing->file_name = Str(dir.path("gone.png"));
    EXPECT_FALSE(save_image(*missing, form, Str(dir.path("x.png")), 0));
    C_Screen::current()->silent = false;
    form->destroy();
}

// A photo stored on its side is laid out and saved upright: "save as" writes what is shown.
TEST_F(LoadImage, APhotoStoredOnItsSideIsProbedLoadedAndSavedUpright) {
    test_support::Exif_options o;
    o.orientation = 8;
    o.with_thumbnail = false;
    Str path(dir.write("side.jpg",
                       test_support::jpeg_with_exif(test_support::gradient(64, 32), o, dir)));
    auto entry = entry_for(path);
    // The probe already swaps the sides: stored as 64 × 32, reported as 32 × 64.
    EXPECT_EQ(entry->width, 32);
    EXPECT_EQ(entry->height, 64);
    Ref<C_Form> form = C_Form::create();
    C_Screen::current()->silent = true;
    ASSERT_TRUE(save_image(*entry, form, Str(dir.path("upright.png")), 0));
    C_Screen::current()->silent = false;
    form->destroy();
    Ref<C_Bitmap> saved = C_Png::load(Str(dir.path("upright.png")), reduce_size::FULL);
    ASSERT_EQ(saved->width(), 32);
    ASSERT_EQ(saved->height(), 64);
    // Turned a quarter anticlockwise: the stored top right corner (red) is now the top left.
    EXPECT_GT(saved->pixel(1, 1) & 0xFF, 200);
    // Red is the low byte and green the next. The limits leave room for JPEG loss, but the PNG
    // must match the decoded bitmap itself, as PNG loses nothing.
    EXPECT_LT((saved->pixel(1, 1) >> 8) & 0xFF, 60);
    EXPECT_LT(test_support::max_difference(saved, entry->bitmap), 1);
}

}  // namespace
}  // namespace quovex
