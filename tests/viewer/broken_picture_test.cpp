#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "formats/broken_files.h"
#include "formats/heif.h"
#include "framework/colors.h"
#include "runtime/config.h"
#include "runtime/file_path.h"
#include "viewer/captions.h"
#include "viewer/window_driver.h"

namespace quovex {
namespace {

using test_support::Window_driver;

// Files that give no picture, as the views show them: the reason their bytes tell, a mark in
// place of the picture, and the reason where the picture's size would be.
class Broken_pictures : public Window_driver {
protected:
    struct Broken {
        std::string name;
        std::string bytes;
        unreadable reason;
    };

    // Each of them decodes to nothing at all (none keeps a part of its picture).
    std::vector<Broken> broken_files() {
        std::string png = test_support::written_picture(dir, "a.png");
        std::string jpeg = test_support::written_picture(dir, "a.jpg");
        return {
            {"empty.jpg", "", unreadable::EMPTY},
            {"notes.jpg", "Shopping list:\n- milk\n", unreadable::NOT_PICTURE},
            {"header-cut.jpg", jpeg.substr(0, 100), unreadable::TRUNCATED},
            {"cut.png", png.substr(0, 100), unreadable::TRUNCATED},
            {"cut.gif", test_support::small_gif().substr(0, 10), unreadable::TRUNCATED},
            {"cut.heic", test_support::heif_cut(),
             C_Heif::available() ? unreadable::TRUNCATED : unreadable::UNSUPPORTED},
            {"garbled.png", test_support::png_garbled(png), unreadable::DAMAGED},
            {"huge.png", test_support::png_header_only(100000, 100000), unreadable::TOO_LARGE},
        };
    }

    // The folder "f" of the broken files and one picture that shows, in the collage.
    std::vector<Broken> open_folder(const std::vector<Broken>& files) {
        for (const Broken& b : files) dir.write("f/" + b.name, b.bytes);
        png("f/good.png", 40, 30);
        open_with({dir.path("f")});
        int64_t count = static_cast<int64_t>(files.size()) + 1;
        EXPECT_TRUE(tick_until([&] {
            return window->images.count() == count && window->dir_view.layout().built == count;
        }));
        settle();
        window->pb->paint_now();
        return files;
    }

    Ref<C_Image> entry(const std::string& name) {
        int64_t i = window->find_entry(Str(dir.path("f/" + name)));
        EXPECT_GE(i, 0) << name;
        return window->images.get(i);
    }

    // The colours inside the entry's tile, frame left out.
    std::set<int64_t> tile_colours(const std::string& name) {
        rect p = offset_rect(entry(name)->place, 0, -window->dir_view.scroll_y());
        std::set<int64_t> colours;
        for (auto y = static_cast<int64_t>(p.y) + 3; y < static_cast<int64_t>(p.bottom()) - 3; ++y)
            for (auto x = static_cast<int64_t>(p.x) + 3; x < static_cast<int64_t>(p.right()) - 3;
                 ++x)
                colours.insert(window->pb->buffer->pixel(x, y) & 0xFFFFFF);
        return colours;
    }
};

TEST_F(Broken_pictures, EachBrokenFileOfAFolderGetsTheReasonItsBytesShow) {
    std::vector<Broken> files = open_folder(broken_files());
    for (const Broken& b : files) {
        EXPECT_TRUE(entry(b.name)->broken()) << b.name;
        EXPECT_EQ(enum_name(entry(b.name)->why_unreadable), enum_name(b.reason)) << b.name;
    }
    EXPECT_FALSE(entry("good.png")->broken());
    EXPECT_EQ(entry("good.png")->why_unreadable, unreadable::NOT_KNOWN);

    // A second visit learns from the thumbnail cache that they do not decode, and still says why.
    window->open_directory(Str(dir.path("f")));
    int64_t count = static_cast<int64_t>(files.size()) + 1;
    ASSERT_TRUE(tick_until([&] {
        return window->images.count() == count && window->dir_view.layout().built == count;
    }));
    settle();
    for (const Broken& b : files)
        EXPECT_EQ(enum_name(entry(b.name)->why_unreadable), enum_name(b.reason)) << b.name;
}

TEST_F(Broken_pictures, ABrokenTileShowsTheMarkWhileATileStillLoadingStaysBlack) {
    dir.write("f/notes.jpg", "Shopping list:\n- milk\n");
    png("f/good.png", 40, 30);
    open_with({});
    window->decoder->pool().pause();
    window->open_directory(Str(dir.path("f")));
    ASSERT_TRUE(tick_until(
        [&] { return window->images.count() == 2 && window->dir_view.layout().built == 2; }));
    window->pb->paint_now();
    // Nothing decoded yet: both tiles are loading, and look it.
    EXPECT_EQ(tile_colours("notes.jpg"), std::set<int64_t>{0});
    EXPECT_EQ(tile_colours("good.png"), std::set<int64_t>{0});

    window->decoder->pool().resume();
    settle();
    window->pb->paint_now();
    ASSERT_TRUE(entry("notes.jpg")->broken());
    // The broken tile is no longer plain black: a picture torn in two on its own background.
    std::set<int64_t> colours = tile_colours("notes.jpg");
    EXPECT_EQ(colours.count(0), 0u);
    EXPECT_GE(colours.size(), 3u);
    EXPECT_NE(tile_colours("good.png"), colours);
}

TEST_F(Broken_pictures, AloneABrokenFileShowsTheMarkAndSaysWhyInTheCaption) {
    std::string path = dir.write("f/notes.jpg", "Shopping list:\n- milk\n");
    open_with({path});
    ASSERT_TRUE(window->single);
    window->pb->paint_now();
    ASSERT_TRUE(window->images.get(window->find_entry(Str(path)))->broken());
    EXPECT_EQ(ac->caption,
              unreadable_caption(window->base_caption, Str(path), unreadable::NOT_PICTURE, 22));
    EXPECT_NE(ac->caption.view().find("not a picture"), std::string_view::npos);
    EXPECT_EQ(ac->caption.view().find("0x0"), std::string_view::npos);
    // The middle of the view is not the black of a window with nothing in it.
    double u = window->view_width_px(), h = window->view_height_px();
    std::set<int64_t> colours;
    for (int64_t y = static_cast<int64_t>(h / 2) - 60; y < static_cast<int64_t>(h / 2) + 60; ++y)
        for (int64_t x = static_cast<int64_t>(u / 2) - 80; x < static_cast<int64_t>(u / 2) + 80;
             ++x)
            colours.insert(window->pb->buffer->pixel(x, y) & 0xFFFFFF);
    EXPECT_EQ(colours.count(0), 0u);
    EXPECT_GE(colours.size(), 3u);
}

TEST_F(Broken_pictures, TheThumbnailListSaysWhyWhereThePictureSizeWouldBe) {
    C_Config::open_for_write("Vistrel", area::USER, "Main")
        ->write_int("Mode", static_cast<int64_t>(mode_view::THUMB));
    open_folder({{"notes.jpg", "Shopping list:\n- milk\n", unreadable::NOT_PICTURE},
                 {"empty.jpg", "", unreadable::EMPTY}});
    EXPECT_EQ(ac->caption_lines(*entry("notes.jpg")).get(1),
              "not a picture [" + File_path::size_text(22) + "]");
    EXPECT_EQ(ac->caption_lines(*entry("empty.jpg")).get(1),
              "empty file [" + File_path::size_text(0) + "]");
    EXPECT_EQ(ac->caption_lines(*entry("good.png")).get(1),
              "40 x 30 [" + File_path::size_text(entry("good.png")->file_size) + "]");
}

}  // namespace
}  // namespace quovex
