/*
 * Checks what an image entry keeps, copies and reports about itself, and how a directory scan
 * hands over its results. Entry and scan share the same start and is_finished calls, but an entry
 * is done as soon as it is started, while a scan has to be waited for. Its files are taken after
 * that; before the start the list is empty.
 */
#include <gtest/gtest.h>

#include <set>

#include "browse/image.h"
#include "browse/rescan_dir.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace quovex {
namespace {

// A side below 16 is raised to 16 and the position stays. Width 0 is the exception and leaves the
// whole place untouched, even a height of 10, while height 0 beside a width of 5 is raised.
TEST(ImageEntry, PlaceIsNeverSmallerThanATile) {
    struct Case {
        rect in, out;
    } cases[] = {{{0, 0, 5, 0}, {0, 0, 16, 16}},
                 {{0, 0, 0, 10}, {0, 0, 0, 10}},
                 {{3, 4, 20, 8}, {3, 4, 20, 16}},
                 {{0, 0, 40, 30}, {0, 0, 40, 30}},
                 {{0, 0, 15.9, 15.9}, {0, 0, 16, 16}}};
    auto entry = C_Image::create();
    for (const auto& c : cases) {
        entry->set_place(c.in);
        EXPECT_EQ(entry->place, c.out) << c.in.width << "x" << c.in.height;
    }
}

TEST(ImageEntry, CopyKeepsWhatIsKnownAndReleasesWhatWasDecoded) {
    auto entry = C_Image::create();
    entry->file_name = "/p/a.jpg";
    entry->width = 4000;
    entry->height = 3000;
    entry->shown_width = 400;
    entry->shown_height = 300;
    entry->file_size = 123456;
    // Set directly, not through set_place, so 3 × 4 stays below the tile size and the copy must
    // take it over unchanged.
    entry->place = {1, 2, 3, 4};
    entry->rotation = 1;
    entry->flip_x = true;
    entry->inverted = true;
    entry->bitmap = C_Bitmap::new_bitmap(32, 2, 2);
    entry->thumb = C_Bitmap::new_bitmap(32, 1, 1);
    auto copy = entry->copy_entry();
    EXPECT_EQ(copy->file_name, "/p/a.jpg");
    EXPECT_EQ(copy->width, 4000);
    EXPECT_EQ(copy->shown_height, 300);
    EXPECT_EQ(copy->file_size, 123456);
    EXPECT_EQ(copy->place, (rect{1, 2, 3, 4}));
    EXPECT_EQ(copy->rotation, 1);
    EXPECT_TRUE(copy->flip_x);
    EXPECT_FALSE(copy->inverted);  // the copy does not carry the inversion request
    EXPECT_TRUE(copy->bitmap.is_none());
    // Copying changes the source too: its decoded bitmaps are dropped, not handed to the copy.
    EXPECT_TRUE(entry->bitmap.is_none());
    EXPECT_TRUE(entry->thumb.is_none());
    EXPECT_TRUE(copy->is_finished());  // started, and with nothing to do, done at once
}

// The name alone decides, in either case of letters. A .crdownload or .part ending is taken off
// first and the extension under it counts, so c.png.crdownload is an image and c.crdownload is
// not.
TEST(ImageEntry, WhichFilesAreImages) {
    struct Case {
        const char* name;
        bool image;
    } cases[] = {
        {"/d/a.JPG", true},         {"/d/b.txt", false},        {"/d/c.png.crdownload", true},
        {"/d/c.crdownload", false}, {"/d/x.y/.part", false},    {"/d/z.tiff", true},
        {"/d/photo.jpeg", true},    {"/d/anim.gif.part", true}, {"/d/no_extension", false},
        {"/d/m.jpe", true},         {"/d/m.JFIF", true}};
    for (const auto& c : cases) EXPECT_EQ(is_image_file(c.name), c.image) << c.name;
}

TEST(Threads, AnEntryStartsOnceAndFinishesWithoutAThread) {
    auto entry = C_Image::create();
    entry->start();
    int64_t first = entry->handle;
    entry->start();
    EXPECT_EQ(entry->handle, first);
    EXPECT_TRUE(entry->is_finished());
    EXPECT_FALSE(entry->is_running());
}

TEST(Threads, ADirectoryIsListedOffTheMainThread) {
    test_support::Temp_dir dir;
    dir.write("a.jpg", "x");
    dir.write("b.txt", "x");
    dir.write("sub/c.png", "x");
    auto scan = C_Rescan_dir::create();
    scan->directory = Str(dir.path());
    scan->start();
    auto watcher = scan->detach();
    // The wait has to come before take_files, which has nothing to give until the scan is
    // finished.
    ASSERT_TRUE(test_support::wait_until([&] { return watcher->is_finished(); }));
    EXPECT_TRUE(watcher->detached);
    std::set<std::string> got;
    for (const auto& f : scan->take_files()) got.insert(f.text());
    std::string base = dir.path() + "/";
    // Every file is listed, image or not. A subfolder appears as one path ending in a slash, and
    // its contents stay out.
    EXPECT_EQ(got, (std::set<std::string>{base + "a.jpg", base + "b.txt", base + "sub/"}));
}

// An empty list can mean not started or nothing readable, so callers need is_finished to tell
// these apart.
TEST(Threads, ResultsAppearOnlyOnceFinished) {
    auto scan = C_Rescan_dir::create();
    scan->directory = "/no/such/directory";
    EXPECT_TRUE(scan->take_files().empty());  // not started: nothing
    scan->start();
    ASSERT_TRUE(test_support::wait_until([&] { return scan->is_finished(); }));
    EXPECT_TRUE(scan->take_files().empty());  // an unreadable directory lists nothing
}

}  // namespace
}  // namespace quovex
