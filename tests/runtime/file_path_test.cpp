/*
 * Covers path handling in two groups. The text functions split paths, change extensions and word
 * sizes without touching the disk, so plain tests with tables suffice. The others list, rename,
 * remove and inspect real entries in a fresh directory for each test, and are mostly judged by the
 * listing afterwards. One convention runs through both: "/" at the end marks a directory, in the
 * names that listing returns as well as in paths passed in.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <string>
#include <vector>

#include "runtime/file_path.h"
#include "support/temp_dir.h"

namespace quovex {
namespace {

using test_support::Temp_dir;

// Every test works in a fresh directory of its own.
class FilePath : public ::testing::Test {
protected:
    Str at(const std::string& name) const { return Str(dir.path(name)); }
    // Sorted, because a directory lists its entries in no fixed order.
    std::vector<std::string> entries() const {
        DynAStr out;
        File_path::list(Str(dir.path()), out);
        std::vector<std::string> names;
        for (const Str& s : out) names.push_back(s.text());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The struct starts zeroed, so a name that is missing gives mode 0.
    mode_t mode_of(const std::string& name) const {
        struct stat st {};
        stat(dir.path(name).c_str(), &st);
        return st.st_mode & 07777;
    }
    void make_dir(const std::string& name) const { mkdir(dir.path(name).c_str(), 0755); }

    Temp_dir dir;
};

// Stands in a suite of its own, since googletest does not let TEST and TEST_F share a suite name.
// Directory and file name put together always give back the path, in each of these cases.
TEST(FilePathText, PartsOfAPath) {
    struct Case {
        const char *path, *dir, *name, *ext;
    } cases[] = {
        {"/home/u/img.jpg", "/home/u/", "img.jpg", ".jpg"},
        {"img", "", "img", ""},
        {"/home/u/", "/home/u/", "", ""},
        {"/a/b.c/d", "/a/b.c/", "d", ".c/d"},  // the last "." of the whole path
        {"a\\b.png", "", "a\\b.png", ".png"},  // only "/" separates
        {"c:x", "", "c:x", ""},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(File_path::directory_of(c.path), c.dir) << c.path;
        EXPECT_EQ(File_path::file_name_of(c.path), c.name) << c.path;
        EXPECT_EQ(File_path::extension_of(c.path), c.ext) << c.path;
    }
}

// The cut is made at the last "." of the whole path, and with no "." the extension is appended. An
// empty extension removes the old one along with its dot.
TEST(FilePathText, ChangeExtensionAndTrailingSeparator) {
    struct Change {
        const char *path, *ext, *expected;
    } changes[] = {
        {"/p/img.jpg", ".png", "/p/img.png"},
        {"/p/img", ".png", "/p/img.png"},
        {"/p/dir.d/img", ".png", "/p/dir.png"},  // cuts inside the directory name
        {"a.b.c", "", "a.b"},
    };
    for (const auto& c : changes)
        EXPECT_EQ(File_path::change_extension(c.path, c.ext), c.expected) << c.path;

    // An empty path stays empty; adding the separator would turn "no path" into the root
    // directory.
    for (auto [path, expected] : {std::pair{"", ""}, {"/", "/"}, {"a", "a/"}, {"a/", "a/"}})
        EXPECT_EQ(File_path::with_trailing_separator(path), expected) << path;
}

// Bytes change to KBytes at 1024, but KBytes and MBytes give way at 0.9 of the next unit: 0.9 *
// 1048576 is 943718.4, so 943718 is still in KBytes. From GBytes on the change comes at 0.75.
// Digits are cut, not rounded: 2047 / 1024 is 1.999 and shows as 1.9. KBytes have one decimal,
// larger units two, and HBytes, the last unit, just keep growing.
TEST(FilePathText, SizeTextThresholdsCutDigits) {
    const double k = 1024, m = k * k, g = m * k, t = g * k, p = t * k;
    struct Case {
        double bytes;
        const char* expected;
    } cases[] = {
        {0, "0 Bytes"},
        {1023, "1023 Bytes"},
        {1023.9, "1023 Bytes"},
        {1024, "1.0 KBytes"},
        {1536, "1.5 KBytes"},
        {2047, "1.9 KBytes"},
        {943718, "921.5 KBytes"},
        {943719, "0.90 MBytes"},
        {2 * m - 1, "1.99 MBytes"},
        {966367641, "921.59 MBytes"},
        {966367642, "0.90 GBytes"},
        {0.75 * t - 1, "767.99 GBytes"},
        {0.75 * t, "0.75 TBytes"},
        {0.75 * p, "0.75 PBytes"},
        {0.75 * p * k, "0.75 HBytes"},
        {5 * p * k * k, "5120.00 HBytes"},
    };
    for (const auto& c : cases) EXPECT_EQ(File_path::size_text(c.bytes), c.expected) << c.bytes;
}

TEST_F(FilePath, ExistenceTellsFilesFromDirectories) {
    dir.write("f.txt", "x");
    make_dir("d");
    // A link to nothing still takes up its name in the folder, so it counts as a file. A file with
    // "/" after its name is neither file nor directory.
    symlink(dir.path("gone").c_str(), dir.path("dangling").c_str());
    struct Case {
        Str name;
        bool file, dir;
    } cases[] = {
        {at("f.txt"), true, false},    {at("d"), false, true},        {at("d") + "/", false, true},
        {at("f.txt/"), false, false},  {at("missing"), false, false}, {"", false, false},
        {at("dangling"), true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(File_path::file_exists(c.name), c.file) << c.name.text();
        EXPECT_EQ(File_path::dir_exists(c.name), c.dir) << c.name.text();
    }
}

TEST_F(FilePath, ListGivesNamesWithDirectoriesMarked) {
    dir.write("file", "x");
    make_dir("sub");
    // A pipe (opening it to read waits for a writer), and a link to one, are no files.
    ASSERT_EQ(mkfifo(dir.path("pipe.jpg").c_str(), 0600), 0);
    ASSERT_EQ(symlink(dir.path("pipe.jpg").c_str(), dir.path("link.jpg").c_str()), 0);
    ASSERT_EQ(symlink(dir.path("gone.jpg").c_str(), dir.path("dangling.jpg").c_str()), 0);
    EXPECT_EQ(entries(), (std::vector<std::string>{"dangling.jpg", "file", "sub/"}));

    // Listing replaces what the array held, even when the directory is missing; otherwise old
    // names could pass for its contents.
    DynAStr out{"stale"};
    File_path::list(at("missing"), out);
    EXPECT_TRUE(out.empty());
}

// The listing must show the new spelling alone, with the content intact: treating the two names as
// the same file and doing nothing would fail.
TEST_F(FilePath, RenameInLetterCaseOnlyRenamesInPlace) {
    dir.write("Photo.JPG", "picture");
    File_path::rename(at("Photo.JPG"), at("photo.jpg"));
    EXPECT_EQ(entries(), (std::vector<std::string>{"photo.jpg"}));
    EXPECT_EQ(dir.read("photo.jpg"), "picture");
}

// Needs a file system that tells letter case apart, as otherwise the second write would land in
// the first file. Unlike an ordinary rename, which replaces its target, one that differs only in
// case leaves an existing other file alone.
TEST_F(FilePath, RenameInLetterCaseKeepsADistinctFile) {
    dir.write("A.txt", "upper");
    dir.write("a.txt", "lower");
    File_path::rename(at("A.txt"), at("a.txt"));
    EXPECT_EQ(dir.read("A.txt"), "upper");
    EXPECT_EQ(dir.read("a.txt"), "lower");
}

TEST_F(FilePath, RenameReplacesAnExistingFile) {
    dir.write("new.jpg", "new");
    dir.write("old.jpg", "old");
    File_path::rename(at("new.jpg"), at("old.jpg"));
    EXPECT_EQ(entries(), (std::vector<std::string>{"old.jpg"}));
    EXPECT_EQ(dir.read("old.jpg"), "new");
}

TEST_F(FilePath, RenameOddCases) {
    dir.write("keep.txt", "kept");
    File_path::rename(at("keep.txt"), at("./keep.txt"));  // same file, other spelling
    // A missing source must be noticed before the target is cleared away, or keep.txt would be
    // lost for nothing.
    File_path::rename(at("missing"), at("keep.txt"));
    EXPECT_EQ(dir.read("keep.txt"), "kept");

    make_dir("dir");
    make_dir("busy");
    // The separator at the end is accepted on both names of a directory.
    File_path::rename(at("dir/"), at("moved/"));
    File_path::rename(at("moved"), at("busy"));  // a directory is never replaced
    EXPECT_EQ(entries(), (std::vector<std::string>{"busy/", "keep.txt", "moved/"}));

    File_path::rename(at("moved"), at("keep.txt"));  // the file gives way to the directory
    EXPECT_EQ(entries(), (std::vector<std::string>{"busy/", "keep.txt/"}));
}

TEST_F(FilePath, RemoveTakesFilesAndEmptyDirectoriesOnly) {
    dir.write("f", "x");
    make_dir("empty");
    make_dir("full");
    dir.write("full/inside", "x");
    // The full directory stays together with its content, and a missing name is passed over
    // quietly.
    for (const char* name : {"f", "empty", "full", "missing"}) File_path::remove(at(name));
    EXPECT_EQ(entries(), (std::vector<std::string>{"full/"}));
}

TEST_F(FilePath, DetailsOfMissingAreZeroAndOfAFileReal) {
    // An empty name is treated like a missing file: every field is zero, so zero attributes can be
    // read as "not there".
    for (const Str& name : {at("missing"), Str()}) {
        file_detail d = File_path::details(name);
        EXPECT_EQ(d.attributes, 0);
        EXPECT_EQ(d.size, 0);
        EXPECT_EQ(d.created, 0);
        EXPECT_EQ(d.modified, 0);
        EXPECT_EQ(d.accessed, 0);
    }
    dir.write("five", "12345");
    file_detail d = File_path::details(at("five"));
    EXPECT_TRUE(S_ISREG(d.attributes));
    EXPECT_EQ(d.size, 5);
    // The times are date values in milliseconds, so this allows five seconds between creating the
    // file and asking.
    EXPECT_NEAR(d.modified, now_date_time(), 5000);
    EXPECT_NEAR(d.created, d.modified, 5000);
    EXPECT_GT(d.accessed, 0);
}

// Without "|", "R" takes all write bits away (0664 becomes 0444), and its absence gives the
// owner's back (0444 becomes 0644). With "|", the groups set owner, group and others in turn,
// whatever the mode was before. Dashes add nothing and groups left out get no rights, so "R|"
// gives 0400.
TEST_F(FilePath, SetAttributesMapsOntoPermissions) {
    dir.write("f", "x");
    struct Case {
        mode_t before;
        const char* flags;
        mode_t after;
    } cases[] = {
        {0664, "R", 0444},           {0444, "", 0644},          {0444, "H", 0644},
        {0600, "RW-|R--|R--", 0644}, {0644, "RWX|RX|RX", 0755}, {0, "RWX|RWX|RWX", 0777},
        {0777, "R|", 0400},
    };
    for (const auto& c : cases) {
        // Changing the mode takes ownership, not read or write permission, so this works on the
        // file even after a case that left it read-only.
        chmod(dir.path("f").c_str(), c.before);
        File_path::set_attributes(at("f"), c.flags);
        EXPECT_EQ(mode_of("f"), c.after) << c.flags;
    }

    make_dir("d");
    chmod(dir.path("d").c_str(), 0755);
    File_path::set_attributes(at("d"), "R");  // a directory only counts with its "/"
    EXPECT_EQ(mode_of("d"), 0755);
    File_path::set_attributes(at("d/"), "R");
    // Only the write bits go, 0755 becoming 0555; the execute bits stay, without which the
    // directory could not be entered.
    EXPECT_EQ(mode_of("d"), 0555);
}

}  // namespace
}  // namespace quovex
