#include <gtest/gtest.h>

#include <cmath>

#include "formats/jpeg.h"
#include "framework/colors.h"
#include "runtime/config.h"
#include "viewer/window_driver.h"

namespace quovex {
namespace {

using test_support::Window_driver;

class DirectoryView : public Window_driver {
protected:
    double u() const { return window->view_width_px(); }
    double h() const { return window->view_height_px(); }

    // Entries with known sizes and places, one column of 100-pixel tiles per directory.
    void add_entries(std::initializer_list<const char*> names, double tile = 100) {
        double y = 0;
        Entry_list entries;
        for (const char* name : names) {
            auto e = C_Image::create();
            e->file_name = name;
            e->width = e->shown_width = 100;
            e->height = e->shown_height = 100;
            e->place = {0, y, tile, tile};
            y += tile;
            entries.add(e);
        }
        show_entries(entries, "/d");
    }

    // With the mouse at the bottom the three buttons down are drawn; a click on the middle one.
    void click_middle_scroll_button() {
        move_to(u() / 2, h() - 5);
        window->pb->paint_now();
        ASSERT_EQ(window->dir_view.buttons_drawn(), 3);
        const scroll_button& b = window->dir_view.buttons()[1];
        double x = native::points_to_pixels(b.x), y = native::points_to_pixels(b.y);
        mouse(event::MOUSE_DOWN, x, y, button::LMB);
        mouse(event::MOUSE_UP, x, y, button::LMB);
    }
};

TEST(DrawTile, CropsToTheTileUnlessTheAspectIsWithinTenPercent) {
    struct Case {
        double bw, bh;
        rect expected;
    } cases[] = {
        {1000, 100, {450, 0, 100, 100}},  // centre part of a wide image
        {100, 95, {0, 0, 100, 95}},       // close enough: stretched
        {100, 1000, {0, 450, 100, 100}},
        {200, 200, {0, 0, 200, 200}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tile_source({0, 0, 100, 100}, c.bw, c.bh), c.expected) << c.bw;
}

TEST_F(DirectoryView, ACroppedTileIsFilledFromTheImageCentre) {
    open_with({});
    auto canvas_bitmap = C_Bitmap::new_bitmap(32, 100, 100);
    auto wide = C_Bitmap::new_bitmap(32, 1000, 100);
    wide->fill(C_Colors::RED);
    for (int64_t y = 0; y < 100; ++y)
        for (int64_t x = 450; x < 550; ++x) wide->set_pixel(x, y, C_Colors::BLUE);
    draw_tile(canvas_bitmap->canvas(), {0, 0, 100, 100}, wide);
    EXPECT_EQ(canvas_bitmap->pixel(1, 1), C_Colors::BLUE);
    EXPECT_EQ(canvas_bitmap->pixel(98, 98), C_Colors::BLUE);
}

TEST_F(DirectoryView, AFolderOpensAsACollageThatFillsInAsTilesDecode) {
    for (int i = 0; i < 12; ++i) png("f/p" + std::to_string(10 + i) + ".png", 64 + 8 * i, 48);
    open_with({dir.path("f")});
    ASSERT_TRUE(tick_until(
        [&] { return window->images.count() == 12 && window->dir_view.layout().built == 12; }));
    EXPECT_EQ(window->caption, "Quovex v1.2 Solvane - " + dir.path("f") + " [files:12]");
    for (const auto& e : window->images) EXPECT_GT(e->place.width, 0) << e->file_name.text();
    // Each paint asks the workers for what it draws and for the ten entries beyond it; what
    // they deliver is painted, so the folder fills in without any input.
    settle();
    window->pb->paint_now();
    for (const auto& e : window->images) EXPECT_FALSE(e->bitmap.is_none() && e->thumb.is_none());
    // The tiles are in the buffer: the first tile's middle is not the black background.
    const rect& p = window->images.get(0)->place;
    EXPECT_NE(window->pb->buffer->pixel(static_cast<int64_t>(p.x + p.width / 2),
                                        static_cast<int64_t>(p.y + p.height / 2)),
              C_Colors::BLACK);
}

TEST_F(DirectoryView, ABrokenFileKeepsAFramedTileWithTheBrokenMarkAndHoldsNothingUp) {
    png("b/a.png", 30, 20);
    dir.write("b/b.png", "not a png at all");
    open_with({dir.path("b")});
    ASSERT_TRUE(tick_until(
        [&] { return window->images.count() == 2 && window->dir_view.layout().built == 2; }));
    settle();
    window->pb->paint_now();
    EXPECT_TRUE(window->images.get(1)->load_failed);
    EXPECT_TRUE(window->dir_view.loading_allowed());  // smooth scrolling is not held back by it
    // Not the black of a tile still loading: the broken mark.
    const rect& p = window->images.get(1)->place;
    EXPECT_NE(window->pb->buffer->pixel(static_cast<int64_t>(p.x + p.width / 2),
                                        static_cast<int64_t>(p.y + p.height / 2)),
              C_Colors::BLACK);
}

TEST_F(DirectoryView, AFolderOfDamagedFilesIsShownInEveryViewWithoutHarm) {
    // Random bytes and cut-off pictures under every extension the viewer lists.
    std::string png_bytes = dir.read(png("src.png", 40, 30).substr(dir.path().size() + 1));
    auto jpeg = C_Bitmap::new_bitmap(32, 40, 30);
    ASSERT_TRUE(C_Jpeg::save(jpeg, Str(dir.path("src.jpg")), 80));
    std::string jpeg_bytes = dir.read("src.jpg");
    uint32_t seed = 12345;
    auto noise = [&](size_t n) {
        std::string out(n, '\0');
        for (auto& c : out) c = static_cast<char>((seed = seed * 1103515245 + 12345) >> 16);
        return out;
    };
    int count = 0;
    for (const char* ext :
         {".jpg", ".png", ".gif", ".bmp", ".webp", ".tga", ".psd", ".pcx", ".ico"}) {
        dir.write("bad/noise" + std::string(ext), noise(300));
        dir.write("bad/empty" + std::string(ext), "");
        count += 2;
    }
    dir.write("bad/cut.png", png_bytes.substr(0, png_bytes.size() / 2));
    dir.write("bad/cut.jpg", jpeg_bytes.substr(0, jpeg_bytes.size() / 2));
    count += 2;
    open_with({dir.path("bad")});
    ASSERT_TRUE(tick_until([&] {
        return window->images.count() == count && window->dir_view.layout().built == count;
    }));
    for (const char* view : {"VIEW_THUM", "VIEW_TEXT", "VIEW_COLL"}) {
        choose(view);
        for (int i = 0; i < 3; ++i) {
            window->pb->invalidate();
            window->pb->paint_now();
            window->process_messages();
        }
        settle();  // the workers have tried every file
        window->pb->paint_now();
        EXPECT_TRUE(window->dir_view.loading_allowed()) << view;
    }
    select(window->images.get(0)->file_name);
    key(vk::RETURN);
    ASSERT_TRUE(window->single);
    for (int i = 0; i < count; ++i) {
        key(vk::RIGHT);
        window->pb->paint_now();
        key(vk::DOWN);
    }
    EXPECT_EQ(window->cur_file, window->images.get(count - 1)->file_name);
}

TEST_F(DirectoryView, ATilesShownSizeIsTheCollageProbesWhicheverViewReadTheHeaderFirst) {
    std::filesystem::create_directories(dir.path("c"));
    for (const char* name : {"c/p1.jpg", "c/p2.jpg", "c/p3.jpg", "c/p4.jpg", "c/q.jpg"}) {
        auto photo = C_Bitmap::new_bitmap(32, 1200, 900);
        ASSERT_TRUE(C_Jpeg::save(photo, Str(dir.path(name)), 80));
    }
    png("c/r.png", 400, 300);
    // In a 1000 × 700 view the probe box is 512 × 512: photos are 512 × 384, the small PNG
    // keeps its size.
    auto expected_shown = [](const C_Image& e) {
        return e.file_name.ends_with("r.png") ? std::pair<int64_t, int64_t>{400, 300}
                                              : std::pair<int64_t, int64_t>{512, 384};
    };
    struct Case {
        const char* what;
        int64_t first_mode;  // the stored view the folder opens in
        const char* opened;  // or a file opened alone, then RETURN to the folder
    } cases[] = {{"thumbnails first", 1, nullptr},
                 {"captions first", 2, nullptr},
                 {"the PNG opened alone", 0, "c/r.png"},
                 {"a photo opened alone", 0, "c/q.jpg"}};
    double collage_height = -1;
    for (const auto& c : cases) {
        if (!window.is_none()) window->destroy();
        C_Config::open_for_write("Vistrel", area::USER, "Main")->write_int("Mode", c.first_mode);
        open_with({c.opened ? dir.path(c.opened) : dir.path("c")});
        ASSERT_TRUE(tick_until([&] {
            return window->images.count() == 6 && window->dir_view.layout().built == 6;
        })) << c.what;
        for (int i = 0; i < 3; ++i) window->pb->paint_now();  // the first view reads what it draws
        if (c.opened) {
            key(vk::RETURN);
        } else {
            choose("VIEW_COLL");
        }
        ASSERT_FALSE(window->single) << c.what;
        ASSERT_TRUE(tick_until([&] { return window->dir_view.layout().built == 6; })) << c.what;
        for (const auto& e : window->images)
            EXPECT_EQ((std::pair<int64_t, int64_t>{e->shown_width, e->shown_height}),
                      expected_shown(*e))
                << c.what << ": " << e->file_name.text();
        // The same list gives the same collage, however it was first seen.
        if (collage_height < 0) collage_height = window->dir_view.layout().content_height;
        EXPECT_DOUBLE_EQ(window->dir_view.layout().content_height, collage_height) << c.what;
    }
    EXPECT_LT(collage_height, 700);  // two rows, not a row for each photo
}

TEST_F(DirectoryView, ThumbnailsOfLargePhotosAreDecodedReduced) {
    std::filesystem::create_directories(dir.path("t"));
    for (const char* name : {"t/a.jpg", "t/b.jpg"}) {
        auto b = C_Bitmap::new_bitmap(32, 1600, 1200);
        ASSERT_TRUE(C_Jpeg::save(b, Str(dir.path(name)), 80));
    }
    // The thumbnail view from the start: its list is placed without reading any file.
    C_Config::open_for_write("Vistrel", area::USER, "Main")->write_int("Mode", 1);
    open_with({dir.path("t")});
    ASSERT_TRUE(tick_until(
        [&] { return window->images.count() == 2 && window->dir_view.layout().built == 2; }));
    settle();
    for (const auto& e : window->images) {
        EXPECT_EQ(e->width, 1600);
        EXPECT_TRUE(e->bitmap.is_none());  // never the whole photo for a 256-pixel tile
        ASSERT_FALSE(e->thumb.is_none());
        EXPECT_EQ(e->thumb->width(), 400);
    }
}

TEST_F(DirectoryView, ThumbnailAndCaptionViewsLayOutInOneColumn) {
    png("g/a.png", 10, 10);
    png("g/b.png", 10, 10);
    open_with({dir.path("g")});
    ASSERT_TRUE(tick_until([&] { return window->images.count() == 2; }));
    choose("VIEW_THUM");
    EXPECT_EQ(window->additional->mode, mode_view::THUMB);
    EXPECT_EQ(window->images.get(1)->place, (rect{0, 192, 256, 192}));
    EXPECT_EQ(window->dir_view.layout().content_height, 384);
    choose("VIEW_TEXT");
    double row = static_cast<double>(window->px(10)), gap = static_cast<double>(window->px(3));
    EXPECT_EQ(window->images.get(1)->place, (rect{0, row + gap, 0, row}));
    // Captions are drawn beside the tiles; with CONTROL and SHIFT the sizes and names too.
    move_to(5, 5, /*ctrl=*/true);
    window->pb->paint_now();
    EXPECT_TRUE(window->dir_view.loading_allowed());
}

TEST_F(DirectoryView, HeadersNameEachNewDirectoryButNotTheFirstOnTop) {
    struct Case {
        const char* second;
        bool header;
    } cases[] = {{"/d/a/2.jpg", false}, {"/d/b/1.jpg", true}};
    for (const auto& c : cases) {
        open_with({});
        add_entries({"/d/a/1.jpg", c.second}, 192);
        window->pb->paint_now();
        // The band just above the second tile, inside the first one, away from the frames.
        bool lit = false;
        for (int64_t y = 192 - window->px(15) + 2; y < 188; ++y)
            for (int64_t x = window->px(10); x < 180; ++x)
                lit = lit || (window->pb->buffer->pixel(x, y) & 0xFFFFFF) != 0;
        EXPECT_EQ(lit, c.header) << c.second;
        window->destroy();
    }
    open_with({});
}

// Neighbouring tiles are parted by their silver frames and one black pixel between them, and
// each picture stays inside its frame, wherever the layout put the edges between pixels.
TEST_F(DirectoryView, TilesArePartedByTheirFramesAloneWhereverTheirEdgesFall) {
    const int64_t colours[] = {0xFF2050E0, 0xFF40C030, 0xFFE06030, 0xFF20B0B0};
    struct Case {
        double left, width, top, height;  // of every tile, in pixels
    };
    const Case cases[] = {
        {0, 100.6, 0, 100},          // a picture of 99 pixels drawn at 101.6 passed its frame
        {0.5, 99.5, 0.5, 99.5},      // edges on halves
        {3.3, 120.45, 10.7, 80.35},  // nothing whole
        {0, 100, 0, 100},            // all whole
    };
    for (const Case& c : cases) {
        open_with({});
        Entry_list entries;
        for (int i = 0; i < 4; ++i) {
            auto e = C_Image::create();
            e->file_name = Str("/d/" + std::to_string(i) + ".png");
            e->width = e->shown_width = 100;
            e->height = e->shown_height = 100;
            e->bitmap = C_Bitmap::new_bitmap(32, 100, 100);
            e->bitmap->fill(colours[i]);
            e->place = {c.left + c.width * (i % 2), c.top + c.height * (i / 2), c.width, c.height};
            entries.add(e);
        }
        show_entries(entries, "/d");
        move_to(u() - 5, h() / 2);  // away from the tiles: no tile is the mouse's
        window->pb->paint_now();
        const Ref<C_Bitmap>& b = window->pb->buffer;
        // Runs of one colour along a line across both columns (or both rows) of tiles.
        auto runs = [&](bool down, int64_t at) {
            std::vector<std::pair<int64_t, int64_t>> out;  // colour, length
            for (int64_t k = 0; k < 260; ++k) {
                int64_t p = (down ? b->pixel(at, k) : b->pixel(k, at)) & 0xFFFFFF;
                if (out.empty() || out.back().first != p) out.emplace_back(p, 0);
                ++out.back().second;
            }
            return out;
        };
        for (bool down : {false, true}) {
            int64_t at = static_cast<int64_t>(down ? c.left + c.width / 2 : c.top + c.height / 2);
            auto seen = runs(down, at);
            // Black before the first frame, then frame, picture, frame, black pixel, frame,
            // picture, frame, black after.
            ASSERT_GE(seen.size(), 8u) << c.left << (down ? " down" : " across");
            size_t first = seen[0].first == 0 ? 1 : 0;
            std::vector<int64_t> kinds, gaps;
            for (size_t k = first; k < first + 7; ++k) kinds.push_back(seen[k].first);
            int64_t a = colours[0] & 0xFFFFFF, z = colours[down ? 2 : 1] & 0xFFFFFF;
            EXPECT_EQ(kinds,
                      (std::vector<int64_t>{0xC0C0C0, a, 0xC0C0C0, 0, 0xC0C0C0, z, 0xC0C0C0}))
                << c.left << ", " << c.top << (down ? " down" : " across");
            for (size_t k : {first, first + 2, first + 3, first + 4, first + 6})
                gaps.push_back(seen[k].second);
            EXPECT_EQ(gaps, (std::vector<int64_t>{1, 1, 1, 1, 1}))
                << c.left << ", " << c.top << (down ? " down" : " across");
        }
        window->destroy();
    }
    open_with({});
}

TEST_F(DirectoryView, KeysScrollAFixedStepAndTheWheelAUsefulOneAnywhereMoreNearTheEdges) {
    open_with({});
    add_entries({"/d/a.jpg", "/d/b.jpg"}, 2000);
    struct Case {
        const char* what;
        double x, y;     // the mouse, in pixels
        double wheel;    // one notch, or 0 for the DOWN key
        double of_view;  // how far it scrolls down, as a part of the view's height
    } cases[] = {
        {"DOWN, mouse in the centre", 0.5, 0.5, 0, 0.1},
        {"DOWN, mouse near an edge", 0.5, 0.02, 0, 0.1},
        {"a notch, mouse in the centre", 0.5, 0.5, -0.25, 0.1},
        {"a notch, mouse halfway to the side", 0.75, 0.5, -0.25, 0.1 * 1.5},
        {"a notch, mouse at the side", 0.999, 0.5, -0.25, 0.3},
    };
    for (const auto& c : cases) {
        scroll_to(1000);
        ASSERT_EQ(window->dir_view.scroll_y(), 1000);
        move_to(u() * c.x, h() * c.y);
        if (c.wheel != 0) {
            mouse(event::MOUSE_WHEEL, u() * c.x, h() * c.y, button::NO_B, c.wheel);
        } else {
            key(vk::DOWN);
        }
        EXPECT_EQ(window->dir_view.scroll_y(), 1000) << c.what << ": it waits for the scroll timer";
        tick(window->timer_2);
        EXPECT_NEAR(window->dir_view.scroll_y(), 1000 + h() * c.of_view, 0.01 * h()) << c.what;
    }
    // Clamped at both ends.
    window->scroll_by(-100000);
    EXPECT_EQ(window->dir_view.scroll_y(), window->dir_view.layout().content_height - h());
    window->scroll_by(100000);
    EXPECT_EQ(window->dir_view.scroll_y(), 0);
}

TEST_F(DirectoryView, ShortContentHasNoScrollButtonsOrOffset) {
    open_with({});
    add_entries({"/d/a.jpg", "/d/b.jpg"});
    scroll_to(50);  // the content is shorter than the view: no offset
    EXPECT_EQ(window->dir_view.scroll_y(), 0);
    move_to(u() / 2, h() - 5);
    window->scroll_by(-1);
    EXPECT_EQ(window->dir_view.scroll_y(), 0);
    window->pb->paint_now();
    EXPECT_EQ(window->dir_view.buttons_drawn(), 0);
    EXPECT_EQ(window->dir_view.buttons().size(), 3u);  // they exist, but nothing is drawn

    resize_box(200, 50);  // 37 points high: no buttons at all
    window->pb->paint_now();
    EXPECT_TRUE(window->dir_view.buttons().empty());
}

TEST_F(DirectoryView, ScrollButtonsAppearAtTheBottomWhenThereIsMoreBelow) {
    open_with({});
    add_entries({"/d/a.jpg", "/d/b.jpg"}, 2000);
    // Tiles with pixels: a fast glide does not wait for them.
    for (const auto& e : window->images) e->bitmap = C_Bitmap::new_bitmap(32, 4, 4);
    move_to(u() / 2, h() - 5);
    window->pb->paint_now();
    EXPECT_EQ(window->dir_view.buttons_drawn(), 3);
    // The mouse on the middle button: the tick starts smooth scrolling.
    const scroll_button& b = window->dir_view.buttons()[1];
    native::Point origin = native::control_origin(window->pb->native_id);
    native::Simulated_input in;
    in.mouse = {origin.x + b.x, origin.y + b.y};
    native::simulate_event(window->native_id, event::MOUSE_MOVE, window->pb->native_id, in);
    tick(window->timer_1);
    EXPECT_TRUE(window->dir_view.gliding());
    EXPECT_TRUE(window->timer_2->enabled());
    // A step moves by whole pixels, in proportion to the time since the last one.
    rest(160);
    tick(window->timer_2);
    EXPECT_GT(window->dir_view.scroll_y(), 0);
    EXPECT_EQ(window->dir_view.scroll_y(), std::round(window->dir_view.scroll_y()));
    // The mouse leaves the buttons: gliding stops.
    move_to(u() / 2, h() / 2);
    tick(window->timer_2);
    EXPECT_FALSE(window->dir_view.gliding());
    EXPECT_FALSE(window->timer_2->enabled());
}

TEST_F(DirectoryView, AClickOnAScrollButtonScrollsAndOpensNothing) {
    open_with({});
    add_entries({"/d/a.jpg", "/d/b.jpg"}, 2000);  // a tile under every button
    ASSERT_NO_FATAL_FAILURE(click_middle_scroll_button());
    EXPECT_FALSE(window->single);
    EXPECT_TRUE(window->dir_view.gliding());
    EXPECT_TRUE(window->timer_2->enabled());
}

TEST_F(DirectoryView, OpeningAnImageStopsTheGlide) {
    png("s/a.png", 30, 20);
    open_with({});
    add_entries({"/d/a.jpg", "/d/b.jpg"}, 2000);
    window->images.get(0)->file_name = Str(dir.path("s/a.png"));
    select(window->images.get(0)->file_name);
    // Gliding from the middle scroll button, with a DOWN not taken yet.
    ASSERT_NO_FATAL_FAILURE(click_middle_scroll_button());
    key(vk::DOWN);
    ASSERT_TRUE(window->dir_view.gliding());
    ASSERT_TRUE(window->timer_2->enabled());
    ASSERT_NE(window->dir_view.pending(), 0);
    key(vk::RETURN);
    EXPECT_TRUE(window->single);
    EXPECT_FALSE(window->dir_view.gliding());
    EXPECT_FALSE(window->timer_2->enabled());
    EXPECT_EQ(window->dir_view.pending(), 0);
}

TEST_F(DirectoryView, AShiftDoubleClickEmptiesTheWindowForGood) {
    png("e/a.png", 30, 20);
    open_with({dir.path("e")});
    ASSERT_TRUE(tick_until([&] { return window->images.count() == 1; }));
    window->dialog_open->preset_answer = Str(png("e/other.png", 4, 4));  // must not be asked
    mouse(event::MOUSE_DOWN, 10, 10, button::LMB);
    mouse(event::MOUSE_UP, 10, 10, button::LMB);
    mouse(event::MOUSE_DOUBLE_CLICK, 10, 10, button::LMB, 0, false, /*shift=*/true);
    mouse(event::MOUSE_UP, 10, 10, button::LMB);
    EXPECT_TRUE(window->cur_file.empty());
    EXPECT_TRUE(window->dir.empty());
    for (int i = 0; i < 20; ++i) tick(window->timer_1);
    EXPECT_TRUE(window->images.empty());  // the old folder does not come back
    EXPECT_TRUE(window->cur_file.empty());
}

TEST_F(DirectoryView, EntriesNotDrawnForFiftyPaintsAreReleased) {
    open_with({});
    add_entries({"/d/a.jpg", "/d/b.jpg", "/d/c.jpg"}, 2000);
    for (const auto& e : window->images) e->bitmap = C_Bitmap::new_bitmap(32, 4, 4);
    window->images.get(2)->paint_mark = 1;  // drawn once, long ago
    while (window->last_paint < 51) {       // drawn again and again, entry 2 never
        window->pb->invalidate();
        window->pb->paint_now();
    }
    window->pb->invalidate();
    window->pb->paint_now();  // paint 52: entry 2 is 51 paints old and off screen
    EXPECT_FALSE(window->images.get(0)->bitmap.is_none());          // visible
    EXPECT_TRUE(window->images.get(1)->bitmap.is_none() == false);  // never drawn: kept
    EXPECT_TRUE(window->images.get(2)->bitmap.is_none());
    EXPECT_EQ(window->images.get(2)->file_name, "/d/c.jpg");
}

TEST_F(DirectoryView, PageKeysJumpBetweenDirectoryGroups) {
    open_with({});
    add_entries({"/d/a/1.jpg", "/d/a/2.jpg", "/d/b/1.jpg", "/d/b/2.jpg", "/d/c/1.jpg"}, 300);
    select("/d/a/2.jpg");
    double gap = static_cast<double>(window->px(20));
    key(vk::NEXT);
    EXPECT_EQ(window->cur_file, "/d/b/1.jpg");
    EXPECT_EQ(window->dir_view.scroll_y(), 600 - gap);
    key(vk::NEXT);
    EXPECT_EQ(window->cur_file, "/d/c/1.jpg");
    key(vk::NEXT);
    EXPECT_EQ(window->cur_file, "/d/c/1.jpg");  // no further group
    key(vk::PRIOR);
    EXPECT_EQ(window->cur_file, "/d/b/1.jpg");
    key(vk::PRIOR);
    EXPECT_EQ(window->cur_file, "/d/a/1.jpg");
    key(vk::PRIOR);
    EXPECT_EQ(window->dir_view.scroll_y(), 0);
}

TEST_F(DirectoryView, TheTickSelectsByHoverOnlyAfterTheMouseMoved) {
    open_with({});
    add_entries({"/d/a/1.jpg", "/d/a/2.jpg", "/d/b/1.jpg", "/d/b/2.jpg"});
    struct Step {
        const char* what;
        double mouse_y;  // pixels, or < 0 for PAGE DOWN
        const char* current;
    } steps[] = {
        {"the mouse rests on the first tile", 50, "/d/a/1.jpg"},
        {"PAGE DOWN", -1, "/d/b/1.jpg"},
        {"the mouse has not moved", 50, "/d/b/1.jpg"},
        {"the mouse moved to the second tile", 150, "/d/a/2.jpg"},
    };
    for (const auto& s : steps) {
        if (s.mouse_y < 0) {
            key(vk::NEXT);
        } else {
            move_to(50, s.mouse_y);
            rest(250);  // resting longer than a hover takes
            tick(window->timer_1);
        }
        EXPECT_EQ(window->cur_file.text(), s.current) << s.what;
    }
}

TEST_F(DirectoryView, HoverAndClickOpenTheTileUnderTheMouse) {
    png("h/a.png", 30, 20);
    png("h/b.png", 30, 20);
    open_with({dir.path("h")});
    ASSERT_TRUE(tick_until(
        [&] { return window->images.count() == 2 && window->dir_view.layout().built == 2; }));
    const rect& second = window->images.get(1)->place;
    double x = second.x + second.width / 2, y = second.y + second.height / 2;
    move_to(x, y);
    EXPECT_TRUE(window->hover_select());
    EXPECT_EQ(window->cur_file, window->images.get(1)->file_name);
    mouse(event::MOUSE_DOWN, x, y, button::LMB);
    mouse(event::MOUSE_UP, x, y, button::LMB);
    EXPECT_TRUE(window->single);
    EXPECT_EQ(window->cur_file, window->images.get(1)->file_name);
    // A click in the single image returns to the folder.
    mouse(event::MOUSE_DOWN, x, y, button::LMB);
    mouse(event::MOUSE_UP, x, y, button::LMB);
    EXPECT_FALSE(window->single);
}

TEST_F(DirectoryView, ALeftDragAtTheRightEdgeJumpsLikeAScrollBar) {
    open_with({});
    add_entries({"/d/a.jpg", "/d/b.jpg", "/d/c.jpg"}, 1000);
    select("/d/a.jpg");
    double x = u() - 5;
    mouse(event::MOUSE_DOWN, x, 10, button::LMB);
    move_to(x, h() / 2);
    EXPECT_NEAR(window->dir_view.scroll_y(), 0.5 * 3000,
                2);  // half way down the view, half the content
    move_to(x, h());
    EXPECT_EQ(window->dir_view.scroll_y(), 3000 - h());  // clamped
    mouse(event::MOUSE_UP, x, h() / 4, button::LMB);
    EXPECT_NEAR(window->dir_view.scroll_y(), 0.25 * 3000, 2);
    EXPECT_FALSE(window->single);  // the release opens nothing
}

TEST_F(DirectoryView, ARightDragResizesThumbnails) {
    open_with({});
    add_entries({"/d/a.jpg"});
    choose("VIEW_THUM");
    ASSERT_EQ(window->additional->mode, mode_view::THUMB);
    // Two drags of 800 pixels make the thumbnails wide; the next one reaches the limit.
    for (int i = 0; i < 2; ++i) {
        mouse(event::MOUSE_DOWN, 100, 100, button::RMB);
        move_to(100 + 800, 100);
        mouse(event::MOUSE_UP, 900, 100, button::RMB);
    }
    ASSERT_GT(window->additional->thumb_w, 2048 - 400);
    mouse(event::MOUSE_DOWN, 100, 100, button::RMB);
    move_to(100 + 400, 100);
    EXPECT_EQ(window->additional->thumb_w, 2048);
    EXPECT_EQ(window->images.get(0)->place.width, 2048);
    mouse(event::MOUSE_UP, 500, 100, button::RMB);
    EXPECT_EQ(window->additional->resize_start_w, 0);
    window->additional->load_settings();
    EXPECT_EQ(window->additional->thumb_w, 256);  // 2048 is outside what is read back
}

}  // namespace
}  // namespace quovex
