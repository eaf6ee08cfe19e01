#include <gtest/gtest.h>

#include <utime.h>

#include <array>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>

#include "browse/decode_work.h"
#include "browse/entry_decoding.h"
#include "browse/image_loading.h"
#include "formats/exif_fixture.h"
#include "formats/gif.h"
#include "formats/image_fixtures.h"
#include "formats/jpeg.h"
#include "formats/png.h"
#include "formats/profile_fixture.h"
#include "formats/thumbnail_cache.h"
#include "framework/colors.h"
#include "support/seed_files.h"
#include "support/temp_dir.h"

namespace quovex {
namespace {

using test_support::Exif_options;
using test_support::Temp_dir;

class DecodeWork : public ::testing::Test {
protected:
    Temp_dir dir;
    std::atomic<bool> keep_going{false};

    // A camera-like photo: `thumbnail` is what its EXIF block carries ("" for no EXIF block).
    std::string photo(const std::string& name, int64_t w, int64_t h, const std::string& thumbnail,
                      bool with_exif = true) {
        std::string bytes;
        if (with_exif) {
            Exif_options o;
            o.thumbnail = thumbnail;
            o.with_thumbnail = !thumbnail.empty();
            bytes = test_support::jpeg_with_exif(test_support::gradient(w, h), o, dir);
        } else {
            bytes = test_support::jpeg_bytes(test_support::gradient(w, h), dir);
        }
        return dir.write(name, bytes);
    }
    std::string good_thumbnail() {
        return test_support::jpeg_bytes(test_support::gradient(160, 120), dir);
    }
    Decode_result run(const std::string& path, Decode_kind kind, int64_t box_w, int64_t box_h,
                      bool cache = false) {
        Decode_job job;
        job.path = path;
        job.kind = kind;
        job.box_width = box_w;
        job.box_height = box_h;
        if (cache) job.cache_root = dir.path("cache/thumbnails");
        return run_decode_job(job, keep_going);
    }
};

TEST_F(DecodeWork, TheQuickLookShowsTheEmbeddedThumbnailAsAStandIn) {
    std::string path = photo("a.jpg", 1600, 1200, good_thumbnail());
    Decode_result r = run(path, Decode_kind::QUICK, 300, 200);
    EXPECT_TRUE(r.preliminary);
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.pixels.width, 160);
    EXPECT_EQ(r.pixels.height, 120);
    EXPECT_EQ(r.width, 1600);  // the header came with it
    EXPECT_EQ(r.orientation, 1);
}

TEST_F(DecodeWork, BlackBarsOfAThumbnailInAnotherShapeAreCutAway) {
    // A 3:2 photo whose camera filled its 160 × 120 thumbnail with bars above and below.
    auto thumb = C_Bitmap::new_bitmap(32, 160, 120);  // black
    for (int64_t y = 6; y < 114; ++y)
        for (int64_t x = 0; x < 160; ++x) thumb->set_pixel(x, y, C_Colors::GREEN);
    std::string path = photo("bars.jpg", 1500, 1000, test_support::jpeg_bytes(thumb, dir));
    Decode_result r = run(path, Decode_kind::QUICK, 300, 200);
    ASSERT_EQ(r.pixels.width, 160);
    EXPECT_EQ(r.pixels.height, 107);
    Ref<C_Bitmap> seen = C_Bitmap::adopt(std::move(r.pixels));
    for (int64_t y : {1, 53, 105})  // no bar left, top to bottom
        EXPECT_GT(seen->pixel(80, y) & 0xFF00, 0xA000) << y;
}

TEST_F(DecodeWork, WithoutAUsableEmbeddedThumbnailTheRealDecodeStillComes) {
    struct Case {
        const char* what;
        std::string thumbnail;
        bool exif;
    } cases[] = {
        {"no EXIF block", "", false},
        {"an EXIF block without thumbnail", "", true},
        {"a thumbnail cut short", good_thumbnail().substr(0, 40), true},
        {"a thumbnail that is no JPEG", "\xFF\xD8 but nothing after", true},
    };
    for (const auto& c : cases) {
        std::string path = photo("b.jpg", 1600, 1200, c.thumbnail, c.exif);
        Decode_result quick = run(path, Decode_kind::QUICK, 300, 200);
        EXPECT_TRUE(quick.pixels.empty()) << c.what;
        EXPECT_FALSE(quick.failed) << c.what;  // nothing at once is not a broken file
        Decode_result tile = run(path, Decode_kind::TILE, 300, 200);
        EXPECT_FALSE(tile.failed) << c.what;
        EXPECT_FALSE(tile.preliminary) << c.what;
        EXPECT_TRUE(tile.reduced) << c.what;
        EXPECT_EQ(tile.pixels.width, 400) << c.what;  // 1/4: 1/8 would not fill 300 × 200
    }
}

TEST_F(DecodeWork, TilesDecodeReducedOrWholeAsTheBoxAsks) {
    struct Case {
        int64_t w, h, box_w, box_h;
        int64_t out_w;
        bool reduced;
    } cases[] = {
        {4000, 3000, 300, 200, 500, true},  // 1/8
        {100, 100, 60, 60, 100, false},     // half would not fill the box: the whole image
        {1600, 1200, 700, 500, 800, true},  // 1/2
    };
    for (const auto& c : cases) {
        std::string path = photo("t.jpg", c.w, c.h, "", false);
        Decode_result r = run(path, Decode_kind::TILE, c.box_w, c.box_h);
        EXPECT_EQ(r.pixels.width, c.out_w) << c.w;
        EXPECT_EQ(r.reduced, c.reduced) << c.w;
        EXPECT_EQ(r.width, c.w);
        EXPECT_EQ(r.height, c.h);
    }
}

TEST_F(DecodeWork, TheViewIsScaledInTheDctToItsSizeAndFullIsWhole) {
    std::string path = photo("v.jpg", 2400, 1600, "", false);
    Decode_result view = run(path, Decode_kind::VIEW, 600, 400);
    EXPECT_EQ(view.pixels.width, 600);  // 2/8
    EXPECT_EQ(view.pixels.height, 400);
    EXPECT_TRUE(view.reduced);
    Decode_result full = run(path, Decode_kind::FULL, 0, 0);
    EXPECT_EQ(full.pixels.width, 2400);
    EXPECT_FALSE(full.reduced);
    keep_going = true;  // cancelled before it ran
    EXPECT_TRUE(run(path, Decode_kind::FULL, 0, 0).cancelled);
}

// A phone held upright stores a landscape picture and orientation 6: every decode of it, the
// embedded thumbnail too, comes upright, with the upright size.
TEST_F(DecodeWork, APortraitPhonePhotoComesUprightFromEveryKindOfDecode) {
    Exif_options o;
    o.orientation = 6;
    o.thumbnail = good_thumbnail();
    std::string path = dir.write(
        "portrait.jpg", test_support::jpeg_with_exif(test_support::gradient(1600, 1200), o, dir));
    struct Case {
        Decode_kind kind;
        int64_t box_w, box_h;
        int64_t out_w, out_h;
    } cases[] = {
        {Decode_kind::QUICK, 150, 200, 120, 160},  // the thumbnail
        {Decode_kind::TILE, 150, 200, 150, 200},   // 1/8
        {Decode_kind::VIEW, 300, 400, 300, 400},   // 2/8
        {Decode_kind::FULL, 0, 0, 1200, 1600},
    };
    for (const auto& c : cases) {
        Decode_result r = run(path, c.kind, c.box_w, c.box_h);
        int kind = static_cast<int>(c.kind);
        ASSERT_EQ(r.pixels.width, c.out_w) << kind;
        ASSERT_EQ(r.pixels.height, c.out_h) << kind;
        if (c.kind != Decode_kind::FULL) {
            EXPECT_EQ(r.width, 1200) << kind;
            EXPECT_EQ(r.height, 1600) << kind;
        }
        // Stored red rises to the right and green downwards; turned a quarter clockwise,
        // the top left corner was the stored bottom left (green), the top right the stored
        // top left (black), the bottom left the stored bottom right (yellow).
        Ref<C_Bitmap> shown = C_Bitmap::adopt(std::move(r.pixels));
        int64_t w = shown->width(), h = shown->height();
        auto near = [&](int64_t x, int64_t y, int want_r, int want_g) {
            int64_t p = shown->pixel(x, y);
            EXPECT_NEAR(p & 0xFF, want_r, 40) << kind << " at " << x << "," << y;
            EXPECT_NEAR((p >> 8) & 0xFF, want_g, 40) << kind << " at " << x << "," << y;
        };
        near(2, 2, 0, 255);
        near(w - 3, 2, 0, 0);
        near(2, h - 3, 255, 255);
    }
}

// A cached thumbnail made from a portrait photo as stored (landscape) is not shown: the
// quick look falls back to the embedded thumbnail, turned upright, and the tile makes a new one.
TEST_F(DecodeWork, ACachedThumbnailLyingOnItsSideIsNotUsed) {
    Exif_options o;
    o.orientation = 6;
    o.thumbnail = good_thumbnail();
    std::string path = dir.write(
        "side.jpg", test_support::jpeg_with_exif(test_support::gradient(2400, 1600), o, dir));
    Thumbnail_cache cache(dir.path("cache/thumbnails"));
    Pixel_buffer stored_way = Pixel_buffer::black(256, 171);
    ASSERT_TRUE(cache.store(path, file_mtime_seconds(path), 1, stored_way, 2400, 1600));
    Decode_result quick = run(path, Decode_kind::QUICK, 150, 220, true);
    EXPECT_FALSE(quick.from_cache);
    // The embedded thumbnail, upright, its bars cut to the photo's 2:3.
    EXPECT_EQ(quick.pixels.width, 107);
    EXPECT_EQ(quick.pixels.height, 160);
    Decode_result tile = run(path, Decode_kind::TILE, 150, 220, true);
    EXPECT_FALSE(tile.from_cache);
    EXPECT_EQ(tile.pixels.width, 200);  // 1/8, upright
    EXPECT_EQ(tile.pixels.height, 300);
    Decode_result again = run(path, Decode_kind::QUICK, 150, 220, true);
    EXPECT_TRUE(again.from_cache);
    EXPECT_LT(again.pixels.width, again.pixels.height);
}

TEST_F(DecodeWork, ATileWritesTheCacheAndTheNextQuickLookPaintsFromIt) {
    std::string path = photo("c.jpg", 2400, 1600, good_thumbnail());
    Decode_result tile = run(path, Decode_kind::TILE, 300, 200, true);
    ASSERT_FALSE(tile.failed);
    Thumbnail_cache cache(dir.path("cache/thumbnails"));
    std::string stored = cache.path_of(path, 2);  // x-large covers 300 × 200
    ASSERT_TRUE(std::filesystem::exists(stored));
    Decode_result quick = run(path, Decode_kind::QUICK, 300, 200, true);
    EXPECT_TRUE(quick.from_cache);
    EXPECT_FALSE(quick.preliminary);
    // The 1/8 decode already was smaller than an x-large thumbnail: it is kept as it is.
    EXPECT_EQ(quick.pixels.width, 300);
    EXPECT_EQ(quick.pixels.height, 200);
    // The photo changed since: the cached thumbnail is not used, the embedded one stands in.
    utimbuf later{file_mtime_seconds(path) + 60, file_mtime_seconds(path) + 60};
    ASSERT_EQ(::utime(path.c_str(), &later), 0);
    Decode_result after = run(path, Decode_kind::QUICK, 300, 200, true);
    EXPECT_FALSE(after.from_cache);
    EXPECT_TRUE(after.preliminary);
    EXPECT_EQ(after.pixels.width, 160);
}

TEST_F(DecodeWork, AFileThatDoesNotDecodeIsRecordedAndNotTriedAgain) {
    std::string path = dir.write("broken.jpg", "\xFF\xD8\xFF\xE0 this is no photo");
    Decode_result tile = run(path, Decode_kind::TILE, 300, 200, true);
    EXPECT_TRUE(tile.failed);
    Thumbnail_cache cache(dir.path("cache/thumbnails"));
    EXPECT_TRUE(cache.failed_before(path, file_mtime_seconds(path)));
    EXPECT_TRUE(run(path, Decode_kind::QUICK, 300, 200, true).failed);
}

TEST_F(DecodeWork, TheHeaderProbeGivesTheSizeOnceWithoutPixels) {
    struct Case {
        std::string name, bytes;
        int64_t width, height;
        bool full_load;  // the header gives no size to trust: only a decode tells it
    };
    const Case cases[] = {
        {"photo.jpg", test_support::jpeg_bytes(test_support::gradient(64, 48), dir), 64, 48, false},
        {"text.png", "this is no picture", 0, 0, true},
        // A header cut short tells no size.
        {"still.webp", "RIFF\x1a\0\0\0WEBPVP8L", 0, 0, true},
    };
    for (const Case& c : cases) {
        Decode_result r = run(dir.write(c.name, c.bytes), Decode_kind::PROBE, 0, 0);
        r.kind = Decode_kind::PROBE;  // as the pool hands it on
        EXPECT_TRUE(r.pixels.empty()) << c.name;
        auto entry = C_Image::create();
        entry->start();
        entry->file_name = Str(dir.path(c.name));
        EXPECT_TRUE(install_result(*entry, r)) << c.name;
        EXPECT_EQ(entry->width, c.width) << c.name;
        EXPECT_EQ(entry->height, c.height) << c.name;
        EXPECT_EQ(entry->needs_full_load, c.full_load) << c.name;
        EXPECT_TRUE(entry->header_read) << c.name;
        EXPECT_FALSE(install_result(*entry, r)) << c.name;  // taken once
    }
}

// The worker parses a GIF; the main thread only makes the animation of it. What it installs
// plays like the file read on the main thread; a file that is no GIF fails on the worker.
TEST_F(DecodeWork, AGifIsParsedOnTheWorker) {
    std::filesystem::path seed = test_support::seed_folder("gif") / "anim_disposals.gif";
    std::string path = dir.write("a.gif", test_support::file_bytes(seed.string()));
    Decode_result r = run(path, Decode_kind::FULL, 0, 0);
    ASSERT_TRUE(r.gif);
    EXPECT_TRUE(r.file_bytes.empty());
    EXPECT_TRUE(r.pixels.empty());
    auto entry = C_Image::create();
    entry->start();
    entry->file_name = Str(path);
    ASSERT_TRUE(install_result(*entry, r));
    Ref<C_Gif> direct = C_Gif::load(Str(path));
    ASSERT_FALSE(direct.is_none());
    ASSERT_FALSE(entry->gif.is_none());
    EXPECT_EQ(entry->gif->frame_count(), direct->frame_count());
    EXPECT_EQ(entry->width, direct->width());
    EXPECT_EQ(entry->height, direct->height());
    for (int64_t k = 0; k < direct->frame_count(); ++k) {
        entry->gif->set_frame(k);
        direct->set_frame(k);
        Ref<C_Bitmap> a = entry->gif->frame_bitmap(), b = direct->frame_bitmap();
        ASSERT_EQ(a->width() * a->height(), b->width() * b->height()) << k;
        EXPECT_EQ(
            std::memcmp(a->data(), b->data(), static_cast<size_t>(4 * a->width() * a->height())), 0)
            << "frame " << k;
    }

    // A screen and no frame, and no GIF at all.
    for (const std::string& bytes :
         {std::string("GIF89a\x02\x00\x02\x00\x00\x00\x00;", 14), std::string("GIF89a")}) {
        Decode_result bad = run(dir.write("b.gif", bytes), Decode_kind::FULL, 0, 0);
        EXPECT_FALSE(bad.gif);
        EXPECT_TRUE(bad.failed);
    }
}

#ifdef QUOVEX_HAVE_LCMS2

std::array<int, 3> rgb_at(const uint8_t* bgra) {
    return {bgra[2], bgra[1], bgra[0]};
}

void expect_near(std::array<int, 3> got, std::array<int, 3> want, const std::string& what) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 2) << what << " channel " << c;
}

TEST_F(DecodeWork, UnderAMonitorProfileShownPicturesTakeItsColoursAndWhatIsKeptStaysSrgb) {
    using namespace test_support::profiles;
    const std::array<int, 3> red = {255, 0, 0};
    auto flat_red = C_Bitmap::new_bitmap(32, 1200, 800);
    flat_red->fill(C_Colors::from_bits(0xFF0000FF));
    std::string path = dir.path("red.png");
    ASSERT_TRUE(C_Png::save(flat_red, Str(path)));
    // A photo tagged Adobe RGB: its numbers as stored, and what the monitor makes of them.
    auto leaf = C_Bitmap::new_bitmap(32, 64, 48);
    leaf->fill(C_Colors::from_bits(0xFF6EA05A));  // 90, 160, 110
    std::string jpeg = test_support::jpeg_bytes(leaf, dir);
    Ref<C_Bitmap> as_stored = C_Jpeg::decode(test_support::bytes_of(jpeg),
                                             test_support::size_of(jpeg), reduce_size::FULL);
    ASSERT_FALSE(as_stored.is_none());
    std::array<int, 3> stored_leaf = rgb_at(as_stored->row(24) + 32 * 4);
    std::string tagged = dir.write("adobe.jpg", jpeg_with_profile(jpeg, profile_of(kAdobe)));

    Display_profile_for_test display(kSwapped);
    ASSERT_TRUE(display.taken());
    const std::array<int, 3> shown_red = in_space(kSrgb, kSwapped, red);
    // A tile comes in the monitor's colours; the thumbnail it left in the cache is sRGB, as
    // other programs read it.
    Decode_result tile = run(path, Decode_kind::TILE, 300, 200, true);
    ASSERT_FALSE(tile.pixels.empty());
    EXPECT_TRUE(tile.display_colours);
    expect_near(rgb_at(tile.pixels.row(0)), shown_red, "tile");
    Thumbnail_cache cache(dir.path("cache/thumbnails"));
    std::string stored = test_support::file_bytes(
        cache.path_of(path, Thumbnail_cache::size_for_box(1200, 800, 300, 200)));
    Ref<C_Bitmap> thumbnail =
        C_Png::decode(test_support::bytes_of(stored), test_support::size_of(stored));
    ASSERT_FALSE(thumbnail.is_none());
    EXPECT_EQ(rgb_at(thumbnail->row(0)), red);
    // The cached thumbnail is shown converted too.
    Decode_result quick = run(path, Decode_kind::QUICK, 300, 200, true);
    EXPECT_TRUE(quick.from_cache);
    expect_near(rgb_at(quick.pixels.row(0)), shown_red, "cached");
    // The tagged photo goes to the monitor from its own profile.
    Decode_result photo_view = run(tagged, Decode_kind::VIEW, 64, 48);
    ASSERT_FALSE(photo_view.pixels.empty());
    expect_near(rgb_at(photo_view.pixels.row(24) + 32 * 4), in_space(kAdobe, kSwapped, stored_leaf),
                "tagged");

    // Installed, the bitmap says whose colours it holds, and what writes the picture out gets
    // the file's colours.
    Ref<C_Image> entry = C_Image::create();
    entry->file_name = Str(path);
    Decode_result full = run(path, Decode_kind::FULL, 0, 0);
    ASSERT_TRUE(install_result(*entry, full));
    ASSERT_FALSE(entry->bitmap.is_none());
    EXPECT_TRUE(entry->bitmap->display_colours);
    expect_near(rgb_at(entry->bitmap->row(0)), shown_red, "installed");
    Ref<C_Bitmap> for_file = file_colours_picture(*entry, entry->bitmap);
    ASSERT_FALSE(for_file.is_none());
    EXPECT_FALSE(for_file->display_colours);
    EXPECT_EQ(rgb_at(for_file->row(0)), red);
    // A GIF's colour table is converted when it is parsed on the main thread.
    std::string gif = test_support::one_pixel_gif(255, 0, 0);
    Ref<C_Image> animation = C_Image::create();
    animation->file_name = Str(dir.write("red.gif", gif));
    Decode_result read = run(animation->file_name.text(), Decode_kind::FULL, 0, 0);
    ASSERT_TRUE(install_result(*animation, read));
    ASSERT_FALSE(animation->gif.is_none());
    Ref<C_Bitmap> frame = animation->gif->frame_bitmap();
    ASSERT_FALSE(frame.is_none());
    expect_near(rgb_at(frame->row(0)), shown_red, "GIF");
    EXPECT_EQ(rgb_at(file_colours_picture(*animation, frame)->row(0)), red);
}

#endif

}  // namespace
}  // namespace quovex
