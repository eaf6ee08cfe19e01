/*
 * Drives the move window by simulated keys and mouse events and checks what becomes of the files,
 * the host's list and the undo history. Ctrl with a digit gives a row its directory, the digit
 * alone moves the host's current picture there, and Backspace takes back the newest move. The
 * directory chooser is answered through a preset, and the clash dialog by a click queued before
 * the key is pressed. Rows are numbered from 1 to 9, and 0 stands for no row.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/host_form.h"
#include "dialogs/move_to_dirs.h"
#include "framework/probe_form.h"
#include "runtime/config.h"
#include "runtime/localize_str.h"

namespace quovex {
namespace {

namespace fs = std::filesystem;
using test_support::C_Host_form;
using test_support::press_key;
using test_support::write_png;

// A host with pictures a, b, c in src/ and the move window, in a settings store and trash of
// their own; messages are recorded, never shown.
class Move_window : public ::testing::Test {
protected:
    // Must come before the members below: they are built in the order of declaration and take
    // their paths from it.
    test_support::Temp_dir dir;
    test_support::Scoped_env config{"XDG_CONFIG_HOME", dir.path("config")};
    test_support::Scoped_env data{"XDG_DATA_HOME", dir.path("data")};
    // Thumbnails go to a cache of the test's own, never the user's.
    test_support::Scoped_env cache{"XDG_CACHE_HOME", dir.path("cache")};
    Ref<C_Host_form> host = C_Host_form::create();
    Ref<C_Move_to_dirs> window;

    void SetUp() override {
        C_Screen::current()->silent = true;
        for (const char* n : {"a.png", "b.png", "c.png"})
            add(write_png(dir, std::string("src/") + n, 40, 30));
        host->dir = Str(dir.path("src"));
        // The variables above must already point into the temporary directory here, since opening
        // the window reads the stored rows.
        window = C_Move_to_dirs::open_for(host);
        window->show();
    }
    void TearDown() override {
        // The window goes first because it was opened on the host.
        window->destroy();
        host->destroy();
        C_Screen::current()->silent = false;
    }
    void add(const std::string& path) {
        auto e = C_Image::create();
        e->file_name = Str(path);
        host->list.add(e);
    }
    // Moves the mouse onto the middle of row `row`, as the user points at it.
    void point_at_row(int64_t row) {
        window->ld->paint_now();  // the rows' outlines come from the paint
        const rect& o = window->dirs[static_cast<size_t>(row)].outline;
        // The outline is measured from the list's own corner, so the control's origin is added to
        // get a position in the window.
        native::Point origin = native::control_origin(window->ld->native_id);
        native::Simulated_input in;
        in.mouse = {origin.x + o.x + o.width / 2, origin.y + o.y + o.height / 2};
        native::simulate_event(window->native_id, event::MOUSE_MOVE, window->ld->native_id, in);
        ASSERT_EQ(window->hot_row, row);
    }
    // Ctrl+digit with the directory chooser's answer preset.
    void assign(int64_t row, const std::string& relative) {
        fs::create_directories(dir.path(relative));
        // Must be set before the key press, which asks the chooser for a directory and finds this
        // answer. It is cleared afterwards, so that a later question does not get a stale one.
        window->seld->preset_answer = Str(dir.path(relative));
        // Adding the row to '0' gives a digit's key code only for rows up to 9.
        press_key(window, '0' + row, true);
        window->seld->preset_answer = Str();
    }
    Str file_name_of_current() { return host->current_entry()->file_name; }
};

TEST_F(Move_window, DigitsFileTheCurrentPictureAndTheNextOneFollows) {
    assign(1, "one");
    assign(2, "two");
    EXPECT_EQ(window->dirs[1].path, Str(dir.path("one")));
    press_key(window, '1');
    EXPECT_TRUE(fs::exists(dir.path("one/a.png")));
    EXPECT_FALSE(fs::exists(dir.path("src/a.png")));
    EXPECT_EQ(file_name_of_current(), Str(dir.path("src/b.png")));
    // The list now holds b and c, so index 1 is c. Dropping it leaves one entry, and current falls
    // back to 0, which is b.
    host->current = 1;  // the last one
    press_key(window, vk::NUMPAD0 + 2);
    EXPECT_TRUE(fs::exists(dir.path("two/c.png")));
    EXPECT_EQ(file_name_of_current(), Str(dir.path("src/b.png")));  // the new last one
    EXPECT_EQ(window->history.count(), 2);
}

TEST_F(Move_window, KeysItHasNoUseForGoToTheMainWindow) {
    assign(1, "one");
    for (int64_t code : {vk::DOWN, vk::UP, vk::SPACE, vk::RETURN, int64_t{'Z'}, int64_t{'X'}})
        press_key(window, code);
    // The order counts as well: the host gets the keys one by one, as they were pressed.
    EXPECT_EQ(host->keys_taken,
              (std::vector<int64_t>{vk::DOWN, vk::UP, vk::SPACE, vk::RETURN, 'Z', 'X'}));
    // Its own keys stay here, and Escape does not end the program from a tool window.
    host->keys_taken.clear();
    press_key(window, '1');
    press_key(window, vk::BACK);
    press_key(window, vk::ESCAPE);
    EXPECT_TRUE(host->keys_taken.empty());
    EXPECT_TRUE(fs::exists(dir.path("src/a.png")));  // moved and brought back
    // Only the undo calls bring_back; the move itself does not.
    EXPECT_EQ(host->refreshed, 1);
}

TEST_F(Move_window, BackspaceUndoesThreeMovesNewestFirst) {
    assign(1, "one");
    assign(2, "two");
    // Each move drops the entry at index 0 and the next one takes its place, so a goes to one, b
    // to two and c to one. That is why c comes back first.
    for (int row : {1, 2, 1}) press_key(window, '0' + row);
    EXPECT_TRUE(host->list.empty());
    std::string expected_back[] = {"c.png", "b.png", "a.png"};
    for (int i = 0; i < 3; ++i) {
        press_key(window, vk::BACK);
        EXPECT_TRUE(fs::exists(dir.path("src/" + expected_back[i]))) << expected_back[i];
        EXPECT_EQ(host->refreshed, i + 1);
        EXPECT_EQ(host->brought_back, Str(dir.path("src/" + expected_back[i])));
    }
    EXPECT_TRUE(fs::is_empty(dir.path("one")));
    EXPECT_TRUE(fs::is_empty(dir.path("two")));
    press_key(window, vk::BACK);  // nothing left to undo
    // The count stays at 3 because an undo with an empty history does not reach the host.
    EXPECT_EQ(host->refreshed, 3);
}

TEST_F(Move_window, ClashDialogAnswers) {
    struct Case {
        const char* answer;
        bool a1_taken;
        const char* lands_as;  // in one/, "" when nothing moved
        bool source_in_trash;
    } cases[] = {
        {"RENAME", false, "a1.png", false},
        {"RENAME", true, "a2.png", false},
        {"DELETE_SOURCE", false, "", true},
        {"CANCEL", false, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.answer) + (c.a1_taken ? " with a1 taken" : ""));
        // Files left by the case before would change the free name: an old a1.png would turn the
        // expected a1.png into a2.png.
        fs::remove_all(dir.path("one"));
        // The trash lies under data, so a picture thrown away by DELETE_SOURCE would otherwise
        // still be found in the CANCEL case.
        fs::remove_all(dir.path("data"));
        write_png(dir, "src/a.png", 40, 30, 0xFF00FF00);
        write_png(dir, "one/a.png", 64, 48);
        if (c.a1_taken) write_png(dir, "one/a1.png", 8, 8);
        // With b and c gone the list holds one entry, so an empty list later means that this
        // picture was dropped.
        host->list.clear();
        add(dir.path("src/a.png"));
        host->current = 0;
        assign(1, "one");
        test_support::Modal_watchdog watchdog(window);
        Str seen_sizes;
        // Queued before the key press, because press_key does not return until the clash dialog is
        // answered. The click then runs inside the dialog's own loop.
        native::call_later(0, [&] {
            Ref<C_Dialog_replace> d = window->replace_dialog;
            // Both numbers are widths: 40 for the picture being moved and 64 for the one in the
            // way.
            seen_sizes = Str(std::to_string(d->source_entry->width) + "x" +
                             std::to_string(d->target_entry->width));
            Ref<C_Control> button = d->control_by_name(c.answer);
            d->native_event(event::CLICK, button->native_id);
        });
        press_key(window, '1');
        EXPECT_EQ(seen_sizes, "40x64");  // both pictures with their own sizes
        EXPECT_EQ(fs::exists(dir.path("src/a.png")), std::string(c.answer) == "CANCEL");
        if (*c.lands_as) {
            EXPECT_TRUE(fs::exists(dir.path(std::string("one/") + c.lands_as)));
        }
        EXPECT_EQ(fs::exists(dir.path("data/Trash/files/a.png")), c.source_in_trash);
        EXPECT_EQ(host->list.empty(), std::string(c.answer) != "CANCEL");
        EXPECT_TRUE(fs::exists(dir.path("one/a.png")));  // the file in the way is never touched
    }
}

TEST_F(Move_window, RefusalsChangeNothingAndSaySo) {
    assign(1, "src");  // the pictures' own directory
    assign(2, "gone");
    // Removed only after the assignment, since assign creates the directory. The row then points
    // at a path that no longer exists.
    fs::remove_all(dir.path("gone"));
    press_key(window, '1');
    EXPECT_EQ(window->last_message, tr(Txt::Move_to_dirs_Ignored));
    press_key(window, '2');
    // Only the beginning is compared, as more text may follow it.
    EXPECT_TRUE(window->last_message.starts_with(tr(Txt::Move_to_dirs_Move_failed).view()));
    EXPECT_TRUE(fs::exists(dir.path("src/a.png")));
    EXPECT_EQ(host->list.count(), 3);
    EXPECT_TRUE(window->history.empty());
    // An empty row asks for its directory instead of moving anywhere.
    window->seld->preset_answer = Str(dir.path("src"));
    // Pressed without Ctrl: the row takes the chosen directory, but the picture is not moved in
    // the same step.
    press_key(window, '5');
    EXPECT_EQ(window->dirs[5].path, Str(dir.path("src")));
    EXPECT_TRUE(fs::exists(dir.path("src/a.png")));
}

TEST_F(Move_window, TheNineDirectoriesAreFoundAgain) {
    assign(3, "three");
    assign(9, "nine");
    window->destroy();
    // The new window has only the settings store to learn its rows from. It replaces the old one
    // in the fixture, so TearDown destroys this one.
    window = C_Move_to_dirs::open_for(host);
    EXPECT_EQ(window->dirs[3].path, Str(dir.path("three")));
    EXPECT_EQ(window->dirs[9].path, Str(dir.path("nine")));
    EXPECT_TRUE(window->dirs[1].path.empty());
    EXPECT_TRUE(window->history.empty());  // the undo history is not kept
    // Each row is stored under its digit as the key, so row 9 is read back as "9".
    EXPECT_EQ(C_Config::open_for_read("Vistrel", area::USER, "Move_to_dirs")->read_string("9"),
              Str(dir.path("nine")));
}

TEST_F(Move_window, PopupOffersWhatCanBeDone) {
    assign(1, "one");
    point_at_row(2);
    Str empty_row = window->popup_text();
    // A result of -1 means the text was not found, so here both items must carry the ",d" mark.
    // Below, with a row that has a directory and a move to undo, the mark must be gone.
    EXPECT_NE(empty_row.index_of("EXPLORE,d"), -1);
    EXPECT_NE(empty_row.index_of("RESTORE,d"), -1);
    point_at_row(1);
    press_key(window, '1');
    Str after_move = window->popup_text();
    EXPECT_EQ(after_move.index_of("EXPLORE,d"), -1);
    EXPECT_EQ(after_move.index_of("RESTORE,d"), -1);
    EXPECT_NE(after_move.index_of("BACKSPACE"), -1);
}

TEST_F(Move_window, ThumbnailsArriveForEveryRowAndTheRepaintsStop) {
    // Adding 10 gives p10 to p21, all with two digits, so the order by text and by number is the
    // same.
    for (int i = 0; i < 12; ++i) write_png(dir, "many/p" + std::to_string(i + 10) + ".png", 30, 20);
    assign(1, "empty");  // rows below an empty one load too
    assign(4, "many");
    window->set_client_size(sizing::SIZE_AS_IS, 900, 450);
    window->layout_form();
    // The first pass runs whatever the timer's state, because painting may be what starts it.
    // After that the loop ends once the timer is off, and 40 passes bound it if the timer never
    // stops.
    for (int i = 0; i < 40 && (i == 0 || window->timer_3->enabled()); ++i) {
        window->ld->invalidate();
        window->ld->paint_now();
        window->deliver(event::TIMER, window->timer_3);
    }
    EXPECT_TRUE(window->settle_thumbs(10000));
    EXPECT_FALSE(window->timer_3->enabled());
    // The directory holds 12 pictures, but the row keeps no more than kThumbs of them.
    EXPECT_EQ(window->dirs[4].thumbs.count(), C_Move_to_dirs::kThumbs);
    int64_t decoded = 0;
    for (const auto& e : window->dirs[4].thumbs) decoded += e->decoded() ? 1 : 0;
    EXPECT_GT(decoded, 0);
    // Being listed and having thumbnails are separate: an empty directory counts as listed with
    // none.
    EXPECT_TRUE(window->dirs[1].listed);
    EXPECT_TRUE(window->dirs[1].thumbs.empty());
    // The row outlines answer the mouse: a point inside row 4 hits row 4.
    const rect& o = window->dirs[4].outline;
    EXPECT_EQ(window->row_at({o.x + o.width / 2, o.y + o.height / 2}), 4);
    // One unit above the row's top edge lies in the gap, and 0 is the answer for no row.
    EXPECT_EQ(window->row_at({o.x + o.width / 2, o.y - 1}), 0);  // between rows
    // A picture filed into the empty row shows there at the next paint, and goes with its undo.
    press_key(window, '1');
    window->ld->paint_now();
    ASSERT_EQ(window->dirs[1].thumbs.count(), 1);
    EXPECT_EQ(window->dirs[1].thumbs.get(0)->file_name, Str(dir.path("empty/a.png")));
    press_key(window, vk::BACK);
    window->ld->paint_now();
    EXPECT_TRUE(window->dirs[1].thumbs.empty());
}

TEST(Digit_row, DigitsFromTextOrKey) {
    // Text and key code each suffice: '9' with no text gives 9, and NUMPAD0 + 7 with no text gives
    // 7. The digit 0 gives 0, like a letter, because there is no row 0.
    struct Case {
        int64_t key;
        const char* text;
        int64_t row;
    } cases[] = {{'1', "1", 1},      {'9', "", 9},
                 {'0', "0", 0},      {vk::NUMPAD0 + 3, "3", 3},
                 {'A', "a", 0},      {vk::NUMPAD0 + 7, "", 7},
                 {vk::BACK, "\b", 0}};
    for (const auto& c : cases) {
        St_key_info key;
        key.key = c.key;
        key.text = Str(c.text);
        EXPECT_EQ(digit_row(key), c.row) << c.key;
    }
}

}  // namespace
}  // namespace quovex
