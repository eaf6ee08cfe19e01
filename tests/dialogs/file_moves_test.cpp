/*
 * Exercises the choice of a free file name and the undo of file moves on real files in a temporary
 * directory. The fixture's move helper does a real move and then records both paths, and
 * restore_last takes the newest record and tries to bring that file back. The tests read outcome
 * and file contents together, so a file that was overwritten would show.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dialogs/file_moves.h"
#include "runtime/file_move.h"
#include "support/temp_dir.h"

namespace quovex {
namespace {

namespace fs = std::filesystem;

TEST(Next_free_name, CountsOnFromTheNumberAtTheEndOfTheName) {
    test_support::Temp_dir dir;
    dir.write("taken/photo8.jpg", "x");
    dir.write("taken/a1.jpg", "x");
    // The number at the end goes up until a name is free: photo7 gives photo8, and if that exists,
    // photo9. Leading zeros are not kept, so img009 becomes img10.
    struct Case {
        std::string target, expected;
    } cases[] = {
        {"d/photo.jpg", "d/photo1.jpg"},
        {"d/photo7.jpg", "d/photo8.jpg"},
        {"d/photo (12).jpg", "d/photo (13).jpg"},
        {"taken/photo7.jpg", "taken/photo9.jpg"},  // photo8 exists
        {"taken/a.jpg", "taken/a2.jpg"},           // a1 exists
        {"d/img009.png", "d/img10.png"},
        {"d/v1.2/shot", "d/v1.2/shot1"},  // a dot in a directory is no extension
        {"d/2024.jpg", "d/2025.jpg"},     // the name may be all number
        {"d/big2147483646.jpg", ""},      // no number left
        {"d/x99999999999999999999.jpg", ""},
    };
    for (const auto& c : cases) {
        // An empty name is the answer when counting on is impossible, so it must not be joined to
        // the directory.
        Str expected = c.expected.empty() ? Str() : Str(dir.path(c.expected));
        EXPECT_EQ(next_free_name(Str(dir.path(c.target))), expected) << c.target;
    }
}

class History : public ::testing::Test {
protected:
    test_support::Temp_dir dir;
    Move_history history;
    // The seam is shared by the whole process; without this reset a forced cross-device move would
    // leak into later tests.
    void TearDown() override { move_test_seam() = Move_test_seam{}; }
    // Moves `name` from src/ into `target_dir`/ and records it.
    void move(const std::string& name, const std::string& target_dir) {
        fs::create_directories(dir.path(target_dir));
        Str from(dir.path("src/" + name)), to(dir.path(target_dir + "/" + name));
        // ASSERT_TRUE leaves this helper on a failed move, so a move that did not happen is never
        // recorded.
        ASSERT_TRUE(move_file(from, to).ok());
        history.record(from, to);
    }
};

TEST_F(History, ThreeMovesComeBackNewestFirst) {
    for (const char* n : {"a.jpg", "b.jpg", "c.jpg"}) dir.write(std::string("src/") + n, n);
    move("a.jpg", "one");
    move("b.jpg", "two");
    move("c.jpg", "one");
    const char* order[] = {"c.jpg", "b.jpg", "a.jpg"};
    for (const char* n : order) {
        Restore_result r = history.restore_last();
        EXPECT_EQ(r.outcome, restore_outcome::RESTORED) << n;
        EXPECT_EQ(r.from, Str(dir.path(std::string("src/") + n)));
        EXPECT_EQ(dir.read(std::string("src/") + n), n);
    }
    EXPECT_EQ(history.restore_last().outcome, restore_outcome::NOTHING);
    EXPECT_TRUE(fs::is_empty(dir.path("one")));
}

TEST_F(History, UndoNeverReplacesAndTellsWhatStoodInTheWay) {
    struct Case {
        const char* what;
        bool cross_device;
        bool new_file_at_old_name;
        bool moved_file_gone;
        restore_outcome expected;
    } cases[] = {
        {"back across file systems", true, false, false, restore_outcome::RESTORED},
        {"a new file has the old name", false, true, false, restore_outcome::NAME_TAKEN},
        {"the moved file was deleted", false, false, true, restore_outcome::NOT_FOUND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with an empty directory but the same history, so the case before must
        // have used up its record.
        fs::remove_all(dir.path());
        fs::create_directories(dir.path());
        dir.write("src/a.jpg", "moved");
        // Set before the move, so both the way out and the way back run with it.
        move_test_seam().force_cross_device = c.cross_device;
        move("a.jpg", "one");
        if (c.new_file_at_old_name) dir.write("src/a.jpg", "newcomer");
        if (c.moved_file_gone) fs::remove(dir.path("one/a.jpg"));
        EXPECT_EQ(history.restore_last().outcome, c.expected);
        // The record is gone after a refused undo too; a second try would not find it.
        EXPECT_TRUE(history.empty());
        if (c.expected == restore_outcome::RESTORED) {
            EXPECT_EQ(dir.read("src/a.jpg"), "moved");
        }
        if (c.new_file_at_old_name) {
            EXPECT_EQ(dir.read("src/a.jpg"), "newcomer");
            EXPECT_EQ(dir.read("one/a.jpg"), "moved");
        }
    }
}

}  // namespace
}  // namespace quovex
