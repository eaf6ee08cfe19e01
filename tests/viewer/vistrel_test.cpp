/*
 * Drives a whole main window through its public members and injected events, then checks the
 * caption, directory, current file, image list and settings it ends up with. Most tests start with
 * open_with, which sets the process arguments, creates the window, sizes the paint box and waits
 * for decoding; input or timer ticks follow. Settings tests write to the store behind the window's
 * back and then call load_settings, so store and window must name the same section. The last group
 * calls the caption functions directly and needs no window.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "formats/png.h"
#include "framework/screen.h"
#include "native/system.h"
#include "native/window.h"
#include "runtime/config.h"
#include "support/temp_dir.h"
#include "viewer/captions.h"
#include "viewer/vistrel.h"
#include "viewer/window_driver.h"

namespace quovex {
namespace {

using test_support::Scoped_env;
using test_support::Temp_dir;

// A main window opened with the given arguments, in a settings store of its own.
class MainWindow : public test_support::Window_driver {
protected:
    // Opens the store anew on each call, so a test sees what the window has written since and the
    // window's next load sees what the test wrote. It resolves under the fixture's own
    // XDG_CONFIG_HOME.
    Ref<C_Config> store() { return C_Config::open_for_write("Vistrel", area::USER, "Main"); }
};

TEST_F(MainWindow, NoArgumentsGiveTheEmptyWindow) {
    open_with({});
    EXPECT_TRUE(window->dir.empty());
    EXPECT_TRUE(window->cur_file.empty());
    EXPECT_EQ(window->base_caption, "Quovex v1.2 Solvane");
    EXPECT_TRUE(window->caption.starts_with("Quovex v1.2 Solvane - "));
    EXPECT_FALSE(window->placement_loading);
    EXPECT_FALSE(window->initialising);
    EXPECT_TRUE(window->timer_1->enabled());
    EXPECT_FALSE(window->timer_2->enabled());
    EXPECT_FALSE(window->timer_gif->enabled());
    // The fixture's resize_box depends on this: it changes the client area and expects the paint
    // box to follow.
    EXPECT_TRUE(window->pb->fill);
    EXPECT_EQ(window->pb->column, "COL_1");
}

TEST_F(MainWindow, OneFileOpensItAndItsDirectory) {
    // The content is no JPEG, yet the file still becomes the current one: the choice rests on the
    // path, not on a successful decode.
    std::string photo = dir.write("photos/cat.jpg", "x");
    open_with({photo});
    EXPECT_EQ(window->cur_file, photo);
    EXPECT_EQ(window->dir, dir.path("photos"));
    EXPECT_TRUE(window->single);
}

TEST_F(MainWindow, AnOpenedImageIsDescribedInTheCaption) {
    auto bitmap = C_Bitmap::new_bitmap(32, 10, 20);
    std::string photo = dir.path("shots/tall.png");
    std::filesystem::create_directories(dir.path("shots"));
    ASSERT_TRUE(C_Png::save(bitmap, Str(photo)));
    // Padding after the image's end makes the file exactly 1536 bytes.
    std::filesystem::resize_file(photo, 1536);
    open_with({photo});
    EXPECT_TRUE(window->single);
    // The size is in units of 1024 bytes: 1536 / 1024 = 1.5.
    EXPECT_EQ(window->caption, "Quovex v1.2 Solvane - " + photo + " 10x20 1.5 KBytes");
    ASSERT_EQ(window->images.count(), 1);
    // The bitmap is there because open_with has waited for the decoding workers.
    EXPECT_FALSE(window->images.get(0)->bitmap.is_none());
}

TEST_F(MainWindow, ADirectoryOpensTheDirectoryView) {
    dir.write("photos/cat.jpg", "x");
    dir.write("photos/dog.png", "x");
    dir.write("photos/notes.txt", "x");
    // The trailing slash must not survive into window->dir, or captions and path comparisons would
    // differ from those for the same directory without it.
    open_with({dir.path("photos") + "/"});
    EXPECT_EQ(window->dir, dir.path("photos"));
    EXPECT_FALSE(window->single);
    // Still true even if the worker has already finished, since open_with delivers no timer event
    // and the list is taken on a tick.
    EXPECT_TRUE(window->scanning);
    // The listing runs in the background; the housekeeping tick takes it when it is done.
    for (int i = 0; i < 500 && window->images.empty(); ++i) {
        if (window->caption.ends_with(" ... scanning")) {
            EXPECT_EQ(window->caption,
                      "Quovex v1.2 Solvane - " + dir.path("photos") + " ... scanning");
        }
        // Bounds the wait: 500 rounds of at least 2 ms give the listing a second or more before
        // the test fails.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        window->deliver(event::TIMER, window->timer_1);
    }
    // Two of the three files count, as notes.txt is left out. ASSERT stops here on a short list,
    // before get(0) reads from it.
    ASSERT_EQ(window->images.count(), 2);
    EXPECT_EQ(window->images.get(0)->file_name, dir.path("photos/cat.jpg"));
    EXPECT_EQ(window->caption, "Quovex v1.2 Solvane - " + dir.path("photos") + " [files:2]");
}

TEST_F(MainWindow, TheListSortsByTheChosenOrder) {
    open_with({});
    for (const char* name : {"/d/b.jpg", "/d/a.jpg", "/c/z.jpg"}) {
        auto entry = C_Image::create();
        entry->file_name = name;
        // Index 3 is the first letter of the file name, so /d/a.jpg gets 10 bytes and the other
        // two get 5.
        entry->file_size = name[3] == 'a' ? 10 : 5;
        window->images.add(entry);
    }
    auto names = [&] {
        std::string out;
        for (const auto& e : window->images) out += e->file_name.text() + " ";
        return out;
    };
    choose("SORT_BY_NAME");
    EXPECT_EQ(names(), "/c/z.jpg /d/a.jpg /d/b.jpg ");
    choose("SORT_BY_SIZE");
    // The ascending start is confirmed first, because the expected order below holds only if the
    // next choice turns descending on.
    ASSERT_FALSE(window->additional->descendant);
    choose("SORT_DESCENDANT");
    // Directory comes before size: /d precedes /c, and within /d the 10 bytes of a.jpg precede the
    // 5 of b.jpg.
    EXPECT_EQ(names(), "/d/a.jpg /d/b.jpg /c/z.jpg ");  // directories descending too
}

TEST_F(MainWindow, PathSplitAtABlankIsJoinedAgain) {
    std::string photo = dir.write("my photos/a cat.jpg", "x");
    // Two blanks in the path yield three arguments, as from an unquoted command line; no single
    // one of them names the file.
    open_with({dir.path("my"), "photos/a", "cat.jpg"});
    EXPECT_EQ(window->cur_file, photo);
}

TEST_F(MainWindow, MissingFileOpensItsParentDirectory) {
    dir.write("photos/cat.jpg", "x");
    // The extra argument makes joining possible too, but "gone.jpg x" exists no more than
    // "gone.jpg" does, so the parent directory is what remains.
    open_with({dir.path("photos/gone.jpg"), "x"});
    EXPECT_EQ(window->dir, dir.path("photos"));
    EXPECT_FALSE(window->single);
}

TEST_F(MainWindow, NothingOpensForAPathWithoutAnExistingParent) {
    open_with({dir.path("no/such/place.jpg")});
    EXPECT_TRUE(window->dir.empty());
}

TEST_F(MainWindow, SingleAlwaysKeepsDirectoriesClosed) {
    // The settings are read after the command line, so the window opens first and then
    // interprets the directory argument with Single_always in force.
    store()->write_bool("Single_always", true);
    dir.write("photos/cat.jpg", "x");
    DynAStr list{Str("/usr/bin/quovex"), Str(dir.path("photos"))};
    native::set_arguments(DynAStr{Str("/usr/bin/quovex")});
    // Created with the program name alone, so nothing opens yet; open_from_arguments then reads
    // the list set after it. The window goes into the fixture's member because TearDown destroys
    // it through that.
    window = C_Vistrel::create();
    native::set_arguments(list);
    window->open_from_arguments();
    EXPECT_TRUE(window->dir.empty());
}

TEST_F(MainWindow, DroppedFilesArriveAsACommand) {
    open_with({});
    std::string photo = dir.write("drop/dog.png", "x");
    // The command event carries no path itself: the window rereads the process arguments, whose
    // first element is the program.
    native::set_arguments(DynAStr{Str("/usr/bin/quovex"), Str(photo)});
    window->native_event(event::COMMAND, 0);
    EXPECT_EQ(window->cur_file, photo);
}

TEST_F(MainWindow, AClickIntoTheEmptyWindowOpensTheChosenFile) {
    open_with({});
    std::string photo = dir.write("chosen/bird.gif", "x");
    // Answers the file dialog in advance, so the click does not wait for a user.
    window->dialog_open->preset_answer = Str(photo);
    auto click = [&] {
        mouse(event::MOUSE_DOWN, 50, 50, button::LMB);
        mouse(event::MOUSE_UP, 50, 50, button::LMB);
    };
    click();
    EXPECT_EQ(window->cur_file, photo);
    // Once something is open a click no longer asks.
    window->dialog_open->preset_answer = Str(dir.write("chosen/other.gif", "x"));
    click();
    EXPECT_EQ(window->cur_file, photo);
}

TEST_F(MainWindow, SettingsAreClampedWhenRead) {
    // A size out of range falls back to 256 wide or 192 high instead of moving to the nearest
    // limit: 5 and 4000 both give 256. Height 1600 gives 192 although the case before left 100, so
    // the previous value is not kept. 8, 2047 and 1599 are still accepted.
    struct Case {
        int64_t stored_w, stored_h, want_w, want_h;
    } cases[] = {
        {5, 100, 256, 100}, {4000, 1600, 256, 192}, {2047, 8, 2047, 8}, {8, 1599, 8, 1599}};
    open_with({});
    for (const auto& c : cases) {
        store()->write_int("Thumb_w", c.stored_w);
        store()->write_int("Thumb_h", c.stored_h);
        window->additional->load_settings();
        EXPECT_EQ(window->additional->thumb_w, c.want_w) << c.stored_w;
        EXPECT_EQ(window->additional->thumb_h, c.want_h) << c.stored_h;
    }
    EXPECT_DOUBLE_EQ(window->dir_view.layout().collage_scale,
                     2.0);  // 1599 / 192 is past the upper limit
}

TEST_F(MainWindow, ModeAndOrderOutOfRangeKeepTheirValues) {
    open_with({});
    store()->write_int("Mode", 2);
    store()->write_int("Order", 4);
    // This first load accepts 2 and 4, giving the second load values to keep that differ from a
    // fallback to zero.
    window->additional->load_settings();
    store()->write_int("Mode", 3);
    store()->write_int("Order", -1);
    window->additional->load_settings();
    EXPECT_EQ(window->additional->mode, mode_view::CAPTIONS);
    EXPECT_EQ(window->additional->order, sort_by::BY_MODIFY);
}

TEST_F(MainWindow, SavedSettingsReadBack) {
    open_with({});
    auto& a = *window->additional;
    a.mode = mode_view::THUMB;
    a.order = sort_by::BY_SIZE;
    a.descendant = true;
    a.thumb_w = 300;
    a.thumb_h = 96;
    a.single_always = true;
    a.save_settings();
    // Mode and height are changed after saving, so their checks below pass only if load_settings
    // really restores them.
    a.mode = mode_view::COLLAGE;
    a.thumb_h = 192;
    a.load_settings();
    EXPECT_EQ(a.mode, mode_view::THUMB);
    EXPECT_EQ(a.order, sort_by::BY_SIZE);
    EXPECT_TRUE(a.descendant);
    EXPECT_EQ(a.thumb_w, 300);
    EXPECT_EQ(a.thumb_h, 96);
    EXPECT_TRUE(a.single_always);
    // Loading also updates the layout: the scale is the thumbnail height over 192, here 96 / 192 =
    // 0.5.
    EXPECT_DOUBLE_EQ(window->dir_view.layout().collage_scale, 0.5);
}

TEST_F(MainWindow, PlacementIsNotSavedWhileBorderless) {
    open_with({});
    window->restore_placement();  // a placement was restored: it may be saved from now on
    window->show();
    window->set_borderless(true);
    // Whatever showing stored, a move while borderless leaves it alone.
    store()->write_real("Left", -12345);
    window->on_moved();
    // The sentinel survives, so on_moved wrote nothing while borderless.
    EXPECT_EQ(store()->read_real("Left"), -12345);
    window->set_borderless(false);
    window->on_moved();
    // Tests for a changed value, not an exact one, since the real position depends on the desktop.
    EXPECT_NE(store()->read_real("Left"), -12345);
}

TEST(Captions, TextsOfTheMainWindow) {
    EXPECT_EQ(image_caption("Quovex v1.2", "/p/a.png", 10, 20, 1536),
              "Quovex v1.2 - /p/a.png 10x20 1.5 KBytes");
    // A size of 0 gives an empty size text, but the blank before it stays, hence the trailing
    // space.
    EXPECT_EQ(image_caption("Q", "/p/a.png", 10, 20, 0), "Q - /p/a.png 10x20 ");
    EXPECT_EQ(directory_caption("Q", "/p", "files", 12), "Q - /p [files:12]");
    EXPECT_EQ(scanning_caption("Q", "/p"), "Q - /p ... scanning");
    // A file that shows nothing says why in place of a size of 0x0.
    EXPECT_EQ(unreadable_caption("Q", "/p/a.png", unreadable::TRUNCATED, 1536),
              "Q - /p/a.png cannot be read: truncated 1.5 KBytes");
    EXPECT_EQ(unreadable_caption("Q", "/p/a.jpg", unreadable::EMPTY, 0),
              "Q - /p/a.jpg empty file ");
}

TEST(Captions, EachReasonForNoPictureHasItsOwnText) {
    std::set<std::string> texts;
    // Walks the enumerators by number, which needs them to run from 0 without gaps.
    for (int64_t i = 0; i < enum_count<unreadable>(); ++i)
        texts.insert(unreadable_text(static_cast<unreadable>(i)).text());
    // The set drops duplicates, so two reasons sharing a text would make it smaller than the enum.
    EXPECT_EQ(static_cast<int64_t>(texts.size()), enum_count<unreadable>());
    EXPECT_EQ(unreadable_text(unreadable::NOT_PICTURE), "not a picture");
    EXPECT_EQ(unreadable_text(unreadable::NOT_KNOWN), "cannot be read");
}

TEST(Captions, ProductWordFollowsTheProgramFile) {
    EXPECT_EQ(with_product_name("Quovex v1.2 - Quovex", "/usr/bin/quovex"), "Quovex v1.2 - Quovex");
    // The file name loses its extension, gets a capital first letter and replaces every occurrence
    // of the product word.
    EXPECT_EQ(with_product_name("Quovex v1.2 - Quovex", "/opt/bin/viewer.bin"),
              "Viewer v1.2 - Viewer");
    EXPECT_EQ(with_product_name("Quovex v1.2", "/home/me/bildwerk"), "Bildwerk v1.2");
    // With no program path there is no name to take, and the text stays as it is.
    EXPECT_EQ(with_product_name("Quovex", ""), "Quovex");
}

}  // namespace
}  // namespace quovex
