/*
 * Checks that moving a file or directory to the trash puts the data under "files" and a matching
 * .trashinfo under "info". The fixture builds a private home trash through XDG_DATA_HOME, and the
 * tests then read both halves back from disk. Between them they cover name clashes, missing
 * sources, semicolon lists and a file on another mount, which goes to a trash directory on that
 * mount instead.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "runtime/file_path.h"
#include "runtime/trash.h"
#include "support/temp_dir.h"

namespace quovex {
namespace {

namespace fs = std::filesystem;

std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// XDG_DATA_HOME points into a fresh directory, so the user's own trash is never touched.
class Trash : public ::testing::Test {
protected:
    // Members are initialised in this order, and each of the next three depends on an earlier one,
    // so they can't be rearranged freely.
    test_support::Temp_dir dir;
    // Symbolic links are resolved here and in make_file, so that the paths compared with the
    // recorded ones have the same spelling.
    fs::path root_ = fs::canonical(dir.path());
    fs::path home_trash_ = root_ / "data" / "Trash";
    test_support::Scoped_env data_home{"XDG_DATA_HOME", (root_ / "data").string()};

    fs::path make_file(const std::string& name, const std::string& bytes) const {
        return fs::canonical(dir.write(name, bytes));
    }
    std::string info(const std::string& name) const {
        return read_all(home_trash_ / "info" / (name + ".trashinfo"));
    }
    // The Path= line of a .trashinfo, checking the rest of its layout on the way.
    static std::string recorded_path(const std::string& info_text) {
        static const std::regex layout(
            R"(\[Trash Info\]\nPath=([^\n]*)\nDeletionDate=\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\n)");
        std::smatch m;
        // The whole text has to match, so an extra or missing line fails too. The marker text
        // returned then differs from any path expected here, and the comparison reports it.
        return std::regex_match(info_text, m, layout) ? m[1].str() : "<bad layout>";
    }
};

TEST_F(Trash, FileMovesIntoFilesWithItsInfo) {
    fs::path file = make_file("my photo#1.jpg", "picture");
    ASSERT_TRUE(move_to_trash(Str(file.string())));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(read_all(home_trash_ / "files" / "my photo#1.jpg"), "picture");
    // A space is recorded as %20 and "#" as %23, while slashes stay as they are. The name under
    // "files" isn't encoded.
    EXPECT_EQ(recorded_path(info("my photo#1.jpg")), root_.string() + "/my%20photo%231.jpg");
    for (const char* sub : {"", "files", "info"}) {
        struct stat st {};
        ASSERT_EQ(stat((home_trash_ / sub).c_str(), &st), 0);
        // The mask keeps the permission bits: the trash and both subdirectories are open to their
        // owner alone.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << sub;
    }
}

TEST_F(Trash, SameNamesGetDistinctEntries) {
    struct Case {
        const char* name;
        const char* second;
    } cases[] = {{"a.txt", "a.2.txt"}, {"notes", "notes.2"}, {".hidden", ".hidden.2"}};
    // The number goes before the extension, but the leading dot of ".hidden" doesn't start one.
    // The slash added to the second path must not reach the recorded path.
    for (const auto& c : cases) {
        fs::path one = make_file(std::string("one/") + c.name, "1");
        fs::path two = make_file(std::string("two/") + c.name, "2");
        ASSERT_TRUE(move_to_trash(Str(one.string())));
        ASSERT_TRUE(move_to_trash(Str(two.string()) + "/"));
        EXPECT_EQ(read_all(home_trash_ / "files" / c.name), "1");
        EXPECT_EQ(read_all(home_trash_ / "files" / c.second), "2");
        EXPECT_EQ(recorded_path(info(c.second)), two.string());
    }
}

TEST_F(Trash, DirectoryMovesWhole) {
    make_file("album/inside.jpg", "x");
    ASSERT_TRUE(move_to_trash(Str((root_ / "album").string())));
    EXPECT_EQ(read_all(home_trash_ / "files" / "album" / "inside.jpg"), "x");
    EXPECT_EQ(recorded_path(info("album")), (root_ / "album").string());
}

TEST_F(Trash, EntryWithoutInfoIsNeverOverwritten) {
    // Puts a file straight into the trash, so "a.txt" is taken under "files" but free under
    // "info". Checking the info names alone would overwrite it.
    make_file("data/Trash/files/a.txt", "orphan");
    fs::create_directories(home_trash_ / "info");
    ASSERT_TRUE(move_to_trash(Str(make_file("a.txt", "new").string())));
    EXPECT_EQ(read_all(home_trash_ / "files" / "a.txt"), "orphan");
    EXPECT_EQ(read_all(home_trash_ / "files" / "a.2.txt"), "new");
    EXPECT_FALSE(fs::exists(home_trash_ / "info" / "a.txt.trashinfo"));
}

TEST_F(Trash, MissingFileWritesNothing) {
    EXPECT_FALSE(move_to_trash(Str((root_ / "missing.jpg").string())));
    EXPECT_FALSE(move_to_trash(Str("")));
    // The source has to be checked before the trash directories are made, since a failed move
    // leaves none behind.
    EXPECT_FALSE(fs::exists(home_trash_));
}

TEST_F(Trash, RecycleTakesASemicolonList) {
    fs::path a = make_file("a.jpg", "a");
    make_file("sub/b.jpg", "b");
    // The list holds a file, a directory with a trailing slash and a missing path, which must not
    // leave an info entry.
    File_path::recycle(
        Str(a.string() + ";" + (root_ / "sub").string() + "/;" + (root_ / "missing").string()));
    EXPECT_FALSE(fs::exists(a));
    EXPECT_FALSE(fs::exists(root_ / "sub"));
    EXPECT_EQ(read_all(home_trash_ / "files" / "a.jpg"), "a");
    EXPECT_EQ(read_all(home_trash_ / "files" / "sub" / "b.jpg"), "b");
    EXPECT_FALSE(fs::exists(home_trash_ / "info" / "missing.trashinfo"));
}

// A file on another mount goes to that mount's .Trash-$uid with a relative path. Needs a
// writable tmpfs at /dev/shm that has no trash of its own yet (the test removes what it made).
TEST_F(Trash, OtherFileSystemUsesTheTopDirectoryTrash) {
    const fs::path shm = "/dev/shm";
    const fs::path own = shm / (".Trash-" + std::to_string(getuid()));
    struct stat here {
    }, there{};
    // A different st_dev proves that the two directories are on separate file systems. An existing
    // trash there also skips the test, because the clean-up below deletes the whole directory.
    if (stat(root_.c_str(), &here) != 0 || stat(shm.c_str(), &there) != 0 ||
        here.st_dev == there.st_dev || access(shm.c_str(), W_OK) != 0 ||
        fs::exists(shm / ".Trash") || fs::exists(own))
        GTEST_SKIP() << "no separate, trash-free /dev/shm";

    std::string tmpl = (shm / "quovex_trash_XXXXXX").string();
    // mkdtemp replaces the X characters in place, so tmpl holds the real directory name from here
    // on.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    fs::path file = fs::path(tmpl) / "on shm.png";
    std::ofstream(file) << "shm";
    bool moved = move_to_trash(Str(file.string()));
    // Results are gathered before both directories are removed, and the checks come last, so a
    // failing check can't leave anything in /dev/shm.
    std::string text = read_all(own / "info" / "on shm.png.trashinfo");
    std::string content = read_all(own / "files" / "on shm.png");
    struct stat st {};
    stat(own.c_str(), &st);
    std::error_code ignored;
    fs::remove_all(own, ignored);
    fs::remove_all(tmpl, ignored);

    EXPECT_TRUE(moved);
    EXPECT_EQ(content, "shm");
    // The path is relative to the top of the mount, so it starts with the temporary directory's
    // name and not with /dev/shm.
    EXPECT_EQ(recorded_path(text), fs::path(tmpl).filename().string() + "/on%20shm.png");
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_FALSE(fs::exists(home_trash_));
}

}  // namespace
}  // namespace quovex
