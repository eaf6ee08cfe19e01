#include <gtest/gtest.h>

#include <utime.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/exif_fixture.h"
#include "formats/image_fixtures.h"
#include "formats/jpeg.h"
#include "formats/thumbnail_cache.h"
#include "framework/colors.h"
#include "runtime/config.h"
#include "viewer/window_driver.h"

namespace quovex {
namespace {

using test_support::Exif_options;
using test_support::Window_driver;

// Decoding on the workers as the views see it: what a paint asks for and in which order, what
// shows first, what the cache gives a second visit, and what memory the window keeps.
class Decoding : public Window_driver {
protected:
    // A folder of `count` PNGs in the thumbnail view (one column of 256 × 192 tiles, four in a
    // 1000 × 700 view) or another, opened with the workers held back: nothing decodes until
    // resume.
    void open_held(int count, mode_view mode = mode_view::THUMB) {
        for (int i = 0; i < count; ++i) png("f/p" + std::to_string(100 + i) + ".png", 40, 30);
        C_Config::open_for_write("Vistrel", area::USER, "Main")
            ->write_int("Mode", static_cast<int64_t>(mode));
        open_with({});
        pool().pause();
        window->open_directory(Str(dir.path("f")));
        ASSERT_TRUE(tick_until([&] {
            return window->images.count() == count && window->dir_view.layout().built == count;
        }));
    }
    // The same folder's entries given to the window bare, as a list made elsewhere: nothing is
    // known of their files, so the views ask the workers for their headers.
    void open_unlisted(int count, mode_view mode) {
        for (int i = 0; i < count; ++i) png("f/p" + std::to_string(100 + i) + ".png", 40, 30);
        C_Config::open_for_write("Vistrel", area::USER, "Main")
            ->write_int("Mode", static_cast<int64_t>(mode));
        open_with({});
        pool().pause();
        Entry_list entries;
        for (int i = 0; i < count; ++i) {
            auto e = C_Image::create();
            e->file_name = Str(dir.path("f/p" + std::to_string(100 + i) + ".png"));
            e->start();
            entries.add(e);
        }
        show_entries(entries, dir.path("f"));
        ASSERT_TRUE(tick_until([&] { return window->dir_view.layout().built == count; }));
    }
    Decode_pool& pool() { return window->decoder->pool(); }
    std::string name(int64_t i) { return window->images.get(i)->file_name.text(); }
    std::vector<std::string> queued_of(Decode_lane lane) {
        std::vector<std::string> out;
        for (const auto& j : pool().queued())
            if (j.lane == lane) out.push_back(j.path);
        return out;
    }
    std::vector<std::string> names(std::initializer_list<int64_t> indexes) {
        std::vector<std::string> out;
        for (int64_t i : indexes) out.push_back(name(i));
        return out;
    }
    // A camera-like JPEG with the given EXIF thumbnail bytes ("" for none).
    std::string camera_photo(const std::string& relative, const std::string& thumbnail) {
        Exif_options o;
        o.thumbnail = thumbnail;
        o.with_thumbnail = !thumbnail.empty();
        return dir.write(relative,
                         test_support::jpeg_with_exif(test_support::gradient(1600, 1200), o, dir));
    }
};

TEST_F(Decoding, APaintDecodesNothingItselfAndAsksForVisibleTilesTopToBottomThenTheLookAhead) {
    open_held(20);
    window->pb->paint_now();
    for (const auto& e : window->images) EXPECT_FALSE(e->decoded()) << e->file_name.text();
    // The four tiles in view want their quick look first, then the ten below them.
    EXPECT_EQ(queued_of(Decode_lane::QUICK), names({0, 1, 2, 3}));
    EXPECT_EQ(queued_of(Decode_lane::LOOKAHEAD), names({4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    pool().resume();
    settle();
    for (int64_t i = 0; i < 14; ++i) EXPECT_TRUE(window->images.get(i)->decoded()) << i;
    EXPECT_FALSE(window->images.get(14)->decoded());  // beyond the look-ahead
    const rect& p = window->images.get(0)->place;
    EXPECT_NE(window->pb->buffer->pixel(static_cast<int64_t>(p.x + p.width / 2),
                                        static_cast<int64_t>(p.y + p.height / 2)),
              C_Colors::BLACK);
}

// A listed folder's captions show the sizes the listing read: nothing is asked of the workers.
TEST_F(Decoding, TheCaptionListOfAListedFolderHasItsSizesFromTheListing) {
    open_held(6, mode_view::CAPTIONS);
    window->pb->paint_now();
    EXPECT_TRUE(pool().queued().empty());
    for (const auto& e : window->images) {
        EXPECT_EQ(e->width, 40) << e->file_name.text();
        EXPECT_EQ(e->height, 30) << e->file_name.text();
        EXPECT_FALSE(e->decoded()) << e->file_name.text();
    }
}

TEST_F(Decoding, TheCaptionListReadsNoHeaderWhilePaintingAndShowsSizesOnceTheyAreRead) {
    open_unlisted(6, mode_view::CAPTIONS);
    window->pb->paint_now();
    std::vector<std::string> asked;
    for (const auto& j : pool().queued())
        if (j.kind == Decode_kind::PROBE) asked.push_back(j.path);
    EXPECT_EQ(asked, names({0, 1, 2, 3, 4, 5}));
    for (const auto& e : window->images) EXPECT_EQ(e->width, 0) << e->file_name.text();
    // The sizes that arrive ask for their lines to be painted again, the whole width of the view.
    pool().resume();
    ASSERT_TRUE(pool().wait_idle(10000));
    ASSERT_FALSE(window->pb->needs_paint);
    window->deliver_decodes();
    EXPECT_TRUE(window->pb->needs_paint);
    const rect last = window->images.get(5)->place;
    EXPECT_LE(window->pb->pending.y, window->images.get(0)->place.y);
    EXPECT_GE(window->pb->pending.bottom(), last.bottom());
    EXPECT_GE(window->pb->pending.width, window->view_width_px());
    settle();
    for (const auto& e : window->images) {
        EXPECT_EQ(e->width, 40) << e->file_name.text();
        EXPECT_EQ(e->height, 30) << e->file_name.text();
        EXPECT_FALSE(e->decoded()) << e->file_name.text();  // a caption needs no pixels
    }
    window->pb->paint_now();
    EXPECT_TRUE(pool().queued().empty());  // each header is read once
}

TEST_F(Decoding, TheThumbnailListRepaintsTheCaptionBesideEachThumbnailItsDecodeTold) {
    open_unlisted(3, mode_view::THUMB);
    window->pb->paint_now();
    for (const auto& e : window->images) EXPECT_EQ(e->width, 0) << e->file_name.text();
    pool().resume();
    ASSERT_TRUE(pool().wait_idle(10000));
    ASSERT_FALSE(window->pb->needs_paint);
    window->deliver_decodes();
    // The thumbnail and, right of it, the text with the size now known.
    const rect first = window->images.get(0)->place;
    EXPECT_LE(window->pb->pending.x, first.x);
    EXPECT_GE(window->pb->pending.right(), window->view_width_px());
    settle();
    for (const auto& e : window->images) EXPECT_EQ(e->width, 40) << e->file_name.text();
}

TEST_F(Decoding, TilesThatLeftTheViewAreDroppedAndTheLookAheadFollowsTheScroll) {
    open_held(40);
    window->pb->paint_now();
    ASSERT_FALSE(queued_of(Decode_lane::QUICK).empty());
    // Down to rows 20 to 23 (a pixel further, so that row 19 does not touch the view):
    // nothing above is still asked for.
    window->scroll_by(-20 * 192.0 - 1);
    window->pb->paint_now();
    EXPECT_EQ(queued_of(Decode_lane::QUICK), names({20, 21, 22, 23}));
    EXPECT_EQ(queued_of(Decode_lane::LOOKAHEAD), names({24, 25, 26, 27, 28, 29, 30, 31, 32, 33}));
    for (const auto& j : pool().queued()) EXPECT_GE(j.path, name(20)) << j.path;
    // Scrolling up, the look-ahead goes up too, nearest first.
    window->scroll_by(5 * 192.0);
    window->pb->paint_now();
    EXPECT_EQ(queued_of(Decode_lane::QUICK), names({15, 16, 17, 18}));
    EXPECT_EQ(queued_of(Decode_lane::LOOKAHEAD), names({14, 13, 12, 11, 10, 9, 8, 7, 6, 5}));
    pool().resume();
}

TEST_F(Decoding, TheEmbeddedThumbnailShowsFirstAndTheRealDecodeReplacesIt) {
    std::string thumbnail = test_support::jpeg_bytes(test_support::gradient(160, 120), dir);
    camera_photo("c/a.jpg", thumbnail);
    camera_photo("c/b.jpg", "");                       // no thumbnail
    camera_photo("c/c.jpg", thumbnail.substr(0, 50));  // a damaged one
    C_Config::open_for_write("Vistrel", area::USER, "Main")->write_int("Mode", 1);
    open_with({});
    pool().pause();
    window->open_directory(Str(dir.path("c")));
    ASSERT_TRUE(tick_until([&] { return window->dir_view.layout().built == 3; }));
    window->pb->paint_now();  // asks for the quick looks only
    pool().resume();
    ASSERT_TRUE(pool().wait_idle(10000));
    window->process_messages();  // the results come in as events
    Ref<C_Image> a = window->images.get(0);
    ASSERT_FALSE(a->thumb.is_none());
    EXPECT_TRUE(a->thumb_preliminary);
    EXPECT_EQ(a->thumb->width(), 160);
    for (int64_t i : {1, 2}) EXPECT_TRUE(window->images.get(i)->thumb.is_none()) << i;
    // Painted from the stand-in at once; the real decodes go to the tiles that show nothing
    // first.
    pool().pause();
    window->pb->paint_now();
    EXPECT_EQ(queued_of(Decode_lane::VISIBLE), names({1, 2, 0}));
    pool().resume();
    const rect& p = a->place;
    EXPECT_NE(window->pb->buffer->pixel(static_cast<int64_t>(p.x + p.width / 2),
                                        static_cast<int64_t>(p.y + p.height / 2)) &
                  0xFFFFFF,
              0);
    settle();
    for (const auto& e : window->images) {
        ASSERT_FALSE(e->thumb.is_none()) << e->file_name.text();
        EXPECT_FALSE(e->thumb_preliminary) << e->file_name.text();
        EXPECT_EQ(e->thumb->width(), 400) << e->file_name.text();  // 1/4 for a 256 × 192 tile
        EXPECT_FALSE(e->load_failed);
    }
}

TEST_F(Decoding, ASecondVisitPaintsFromTheSharedThumbnailCache) {
    std::vector<std::string> photos;
    for (const char* n : {"v/a.jpg", "v/b.jpg", "v/c.jpg"}) photos.push_back(camera_photo(n, ""));
    open_with({dir.path("v")});
    ASSERT_TRUE(tick_until([&] { return window->dir_view.layout().built == 3; }));
    settle();
    window->destroy();
    // The thumbnails are where every program looks for them.
    Thumbnail_cache shared(dir.path("cache/thumbnails"));
    for (const auto& photo : photos) {
        bool found = false;
        for (int size = 0; size < kThumbnailSizeCount; ++size)
            found = found || std::filesystem::exists(shared.path_of(photo, size));
        EXPECT_TRUE(found) << photo;
    }
    // The photos can no longer be decoded (cut before their image data; the header still
    // gives the size), but they have not changed as far as their times say: the tiles come
    // from the cache.
    for (const auto& photo : photos) {
        int64_t mtime = file_mtime_seconds(photo);
        std::string relative = photo.substr(dir.path().size() + 1);
        std::string bytes = dir.read(relative);
        dir.write(relative, bytes.substr(0, bytes.find("\xFF\xDA")));
        utimbuf same{static_cast<time_t>(mtime), static_cast<time_t>(mtime)};
        ASSERT_EQ(::utime(photo.c_str(), &same), 0);
    }
    open_with({dir.path("v")});
    ASSERT_TRUE(tick_until([&] { return window->dir_view.layout().built == 3; }));
    settle();
    for (const auto& e : window->images) {
        EXPECT_FALSE(e->load_failed) << e->file_name.text();
        EXPECT_FALSE(e->thumb.is_none()) << e->file_name.text();
    }
}

TEST_F(Decoding, OverTheMemoryBudgetTheLeastRecentlyDrawnGiveTheirPixelsBackFirst) {
    open_with({});
    pool().pause();  // nothing here is to be decoded
    // Five tiles in view, eight far below, each holding 100 × 100 pixels.
    double y = 0;
    Entry_list entries;
    for (int i = 0; i < 13; ++i) {
        auto e = C_Image::create();
        e->file_name = Str("/d/" + std::to_string(100 + i) + ".jpg");
        e->width = e->shown_width = e->height = e->shown_height = 100;
        e->place = {0, i < 5 ? y : 5000 + y, 100, 100};
        y += 100;
        e->bitmap = C_Bitmap::new_bitmap(32, 100, 100);
        entries.add(e);
    }
    show_entries(entries, "/d");
    window->pb->paint_now();
    // The ones below were drawn long ago, in this order of age.
    for (int i = 5; i < 13; ++i) window->images.get(i)->paint_mark = window->last_paint - 40 + i;
    const int64_t tile = 100 * 100 * 4;
    window->limit_memory(8 * tile);  // the five in view and three more
    window->pb->invalidate();
    window->pb->paint_now();
    int64_t total = 0;
    for (int i = 0; i < 13; ++i) {
        total += window->images.get(i)->decoded_bytes();
        bool kept = i < 5 || i >= 10;  // the visible ones and the three drawn most recently
        EXPECT_EQ(window->images.get(i)->decoded(), kept) << i;
    }
    EXPECT_LE(total, window->memory_budget());
    pool().resume();
}

TEST_F(Decoding, DownShowsTheNextPhotoFromItsPreloadWithoutWaiting) {
    for (const char* n : {"s/a.jpg", "s/b.jpg", "s/c.jpg"}) camera_photo(n, "");
    open_with({dir.path("s/a.jpg")}, 300, 200);
    ASSERT_TRUE(tick_until([&] { return window->images.count() == 3; }));
    move_to(2, 2);  // fitted
    settle();
    Ref<C_Image> next = window->images.get(1);
    // Read ahead at its fitted size (267 × 200 of 1600 × 1200: 2/8 in the DCT).
    ASSERT_FALSE(next->thumb.is_none());
    EXPECT_EQ(next->thumb->width(), 400);
    EXPECT_TRUE(next->bitmap.is_none());
    pool().pause();
    key(vk::DOWN);
    window->pb->paint_now();
    EXPECT_EQ(window->cur_file, next->file_name);
    EXPECT_EQ(window->single_view.image_rect().width, 266);
    EXPECT_NE(window->pb->buffer->pixel(150, 100) & 0xFFFFFF, 0);
    pool().resume();
}

}  // namespace
}  // namespace quovex
