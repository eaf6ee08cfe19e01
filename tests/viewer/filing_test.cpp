/*
 * Tests the filing of pictures into numbered directories: a digit moves the current picture into
 * its directory and shows the next one, Backspace takes moves back. The tests make a folder, open
 * one picture, bring up the move window and assign directories through its chooser, since a digit
 * files nothing before that. They then follow the picture through three places that must agree:
 * the files on disk, the window's list and its current file. The list is filled in the background,
 * so tests that rely on the neighbours tick until it is complete.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "framework/screen.h"
#include "viewer/vistrel.h"
#include "viewer/window_driver.h"

namespace quovex {
namespace {

namespace fs = std::filesystem;

// The main window on src/a.png of four pictures, filing them through its own keys.
class Filing : public test_support::Window_driver {
protected:
    void open_folder() {
        for (const char* n : {"a", "b", "c", "d"}) png(std::string("src/") + n + ".png", 40, 30);
        open_with({dir.path("src/a.png")});
        ASSERT_TRUE(tick_until([&] { return window->images.count() == 4; }));
    }
    // Ctrl+digit in the main window, with the chooser's answer preset.
    void assign(int64_t row, const std::string& relative) {
        // The directory is made first, as the chooser's answer stands for one that exists. Ctrl
        // with the digit assigns it, the digit alone files into it. The answer is emptied
        // afterwards so that no later chooser picks it up.
        fs::create_directories(dir.path(relative));
        window->move_window->seld->preset_answer = Str(dir.path(relative));
        key('0' + row, false, true);
        window->move_window->seld->preset_answer = Str();
    }
    Str src(const char* name) { return Str(dir.path(std::string("src/") + name)); }
};

TEST_F(Filing, DigitsInTheMainWindowFileThePictureAndShowTheNext) {
    open_folder();
    key('1');  // the move window is not there yet: "1" only resets the scale
    EXPECT_TRUE(fs::exists(dir.path("src/a.png")));
    key(vk::F1 + 5);
    ASSERT_TRUE(window->move_window_visible());
    assign(1, "one");
    assign(2, "two");
    // `dirs` is indexed by the digit itself: key 2 goes with dirs[2], not with dirs[1].
    EXPECT_EQ(window->move_window->dirs[2].path, Str(dir.path("two")));
    key('1');
    EXPECT_TRUE(fs::exists(dir.path("one/a.png")));
    EXPECT_EQ(window->cur_file, src("b.png"));
    settle();
    EXPECT_TRUE(window->current_entry()->decoded());  // shown, not only named
    EXPECT_EQ(window->images.count(), 3);
    key('2');
    EXPECT_TRUE(fs::exists(dir.path("two/b.png")));
    EXPECT_EQ(window->cur_file, src("c.png"));
    key(vk::DOWN);  // to the last
    EXPECT_EQ(window->cur_file, src("d.png"));
    // d is the last picture, so none follows it and the one before is shown. With a, b and d filed
    // only c is left, hence the count of 1.
    key('1');
    EXPECT_EQ(window->cur_file, src("c.png"));  // the new last one
    EXPECT_EQ(window->images.count(), 1);
}

TEST_F(Filing, AMoveBeforeTheFolderIsListedStillShowsTheNextAndNeverTheMovedOne) {
    for (const char* n : {"a", "b", "c"}) png(std::string("src/") + n + ".png", 40, 30);
    open_with({dir.path("src/a.png")});
    key(vk::F1 + 5);
    assign(1, "one");
    // The test is about this very moment. If the folder were listed already, the move below would
    // have its neighbours in the list and prove nothing about an early one.
    ASSERT_EQ(window->images.count(), 1);  // the listing has not arrived
    key('1');
    EXPECT_TRUE(fs::exists(dir.path("one/a.png")));
    EXPECT_EQ(window->cur_file.text(), src("b.png").text());
    // Whatever the background listing found before the move, a.png does not come back.
    for (int i = 0; i < 50; ++i) tick(window->timer_1);
    EXPECT_EQ(window->images.count(), 2);
    EXPECT_LT(window->find_entry(src("a.png")), 0);
}

TEST_F(Filing, BackspaceUndoesThreeMovesNewestFirst) {
    open_folder();
    ac->command("MOVETO");
    ASSERT_TRUE(window->move_window_visible());
    assign(1, "one");
    // Files a, b and c in this order, each digit acting on the picture that the move before it
    // brought up; d stays behind.
    for (int i = 0; i < 3; ++i) key('1');
    EXPECT_EQ(window->images.count(), 1);
    // The reverse of the order of filing. An undo that began with the oldest move would bring
    // a.png back first and fail in the first round.
    const char* back[] = {"c.png", "b.png", "a.png"};
    for (const char* name : back) {
        key(vk::BACK);
        EXPECT_TRUE(fs::exists(dir.path(std::string("src/") + name))) << name;
        EXPECT_FALSE(fs::exists(dir.path(std::string("one/") + name))) << name;
        // The picture taken back is the one shown, still one at a time.
        EXPECT_EQ(window->cur_file.text(), src(name).text());
        EXPECT_TRUE(window->single);
        settle();
        EXPECT_TRUE(window->current_entry()->decoded());
    }
    ASSERT_TRUE(tick_until([&] { return window->images.count() == 4; }));
}

TEST_F(Filing, KeysInTheMoveWindowStepAndViewAsInTheMainWindow) {
    open_folder();
    key(vk::F1 + 5);
    assign(1, "one");
    Ref<C_Move_to_dirs> moves = window->move_window;
    // Sends the key to the move window's own handle, unlike key(), which goes to the main window.
    // Press and release are both sent, as for a real key.
    auto press = [&](int64_t code) {
        native::Simulated_input in;
        set_key_from_virtual(in.key, code);
        native::simulate_event(moves->native_id, event::KEY_DOWN, 0, in);
        native::simulate_event(moves->native_id, event::KEY_UP, 0, in);
    };
    press(vk::DOWN);
    EXPECT_EQ(window->cur_file, src("b.png"));
    press('1');  // the picture stepped to is the one filed
    EXPECT_TRUE(fs::exists(dir.path("one/b.png")));
    EXPECT_TRUE(fs::exists(dir.path("src/a.png")));
    EXPECT_EQ(window->cur_file, src("c.png"));
    // With b filed the list is a, c, d. Z steps back from c to a, and X forward to c again, both
    // passing over the gap that b left.
    press('Z');
    EXPECT_EQ(window->cur_file, src("a.png"));
    press('X');
    EXPECT_EQ(window->cur_file, src("c.png"));
    press(vk::RETURN);
    EXPECT_FALSE(window->single);
}

TEST_F(Filing, MovingTheOnlyPictureLeavesTheEmptyWindowsCaption) {
    open_with({});
    // Taken before a picture is opened; the caption after the last move has to be the same again,
    // in the viewer's own field and in the native window.
    const Str empty_caption = ac->caption;
    std::string only = png("src/a.png", 40, 30);
    open(only);
    ASSERT_TRUE(tick_until([&] { return window->names_dir == Str(dir.path("src")); }));
    ASSERT_NE(ac->caption.view().find("a.png"), std::string_view::npos);
    key(vk::F1 + 5);
    assign(1, "one");
    key('1');
    EXPECT_TRUE(fs::exists(dir.path("one/a.png")));
    EXPECT_TRUE(window->images.empty());
    EXPECT_EQ(ac->caption, empty_caption);
    EXPECT_EQ(native::window_caption(window->native_id), empty_caption);
}

TEST_F(Filing, APictureWithALessThanSignInItsNameIsFiled) {
    for (const char* n : {"a<1>", "b"}) png(std::string("src/") + n + ".png", 40, 30);
    open_with({dir.path("src/a<1>.png")});
    // The wait makes sure that b.png is listed, since it is the picture expected after the move.
    ASSERT_TRUE(tick_until([&] { return window->images.count() == 2; }));
    key(vk::F1 + 5);
    assign(1, "one");
    key('1');
    EXPECT_TRUE(fs::exists(dir.path("one/a<1>.png")));
    EXPECT_EQ(window->cur_file, src("b.png"));
}

TEST_F(Filing, TheNineDirectoriesAreFoundAgainAfterARestart) {
    open_folder();
    key(vk::F1 + 5);
    assign(4, "four");
    // Ends the first window; open_with() then makes a second one. No chooser answer is given to
    // it, so dirs[4] can be filled only from what the first window stored.
    window->destroy();
    open_with({dir.path("src/b.png")});
    ASSERT_TRUE(tick_until([&] { return window->images.count() == 4; }));
    key(vk::F1 + 5);
    EXPECT_EQ(window->move_window->dirs[4].path, Str(dir.path("four")));
    key('4');
    EXPECT_TRUE(fs::exists(dir.path("four/b.png")));
}

}  // namespace
}  // namespace quovex
