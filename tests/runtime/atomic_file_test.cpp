/*
 * Replaces files through a temporary in the target's folder, so that the target holds either the
 * old or the new content whole. One path does it in a single write call; the other creates the
 * temporary, lets the caller fill it, and then commits or discards it. Each test works in its own
 * directory and compares both the contents and the full list of names, because a forgotten
 * temporary would show up only in the list.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "runtime/atomic_file.h"
#include "support/temp_dir.h"

namespace quovex {
namespace {

using test_support::Temp_dir;

// A set makes the comparison independent of the order in which the directory gives its entries.
// Subfolders are named but not entered.
std::set<std::string> names_in(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

// The mask drops the file type and keeps the permission, set-id and sticky bits. A path that
// cannot be examined gives -1, which equals no mode. Links are followed.
int permissions(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

TEST(AtomicFile, ReplacesTheFileWholeUnderItsNameAndLeavesNothingBeside) {
    Temp_dir dir;
    std::string target = dir.write("page.json", "old");
    // A second name for the old file: written in place, it would change too.
    ASSERT_EQ(::link(target.c_str(), dir.path("other name").c_str()), 0);
    ASSERT_TRUE(Atomic_file::write(Str(target), "new content"));
    EXPECT_EQ(dir.read("page.json"), "new content");
    EXPECT_EQ(dir.read("other name"), "old");
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"page.json", "other name"}));
}

TEST(AtomicFile, ANewFileTakesTheModeGivenAndAReplacedOneKeepsItsOwn) {
    Temp_dir dir;
    std::string fresh = dir.path("settings.conf");
    ASSERT_TRUE(Atomic_file::write(Str(fresh), "a=1", 0600));
    EXPECT_EQ(permissions(fresh), 0600);
    std::string shared = dir.write("shared.json", "old");
    // The mode is set outright because the one given at creation depends on the umask. It differs
    // from the 0600 passed below, so the result tells which of the two was used.
    ASSERT_EQ(::chmod(shared.c_str(), 0640), 0);
    ASSERT_TRUE(Atomic_file::write(Str(shared), "new", 0600));
    EXPECT_EQ(permissions(shared), 0640);
}

TEST(AtomicFile, ALinkStaysALinkAndItsFileIsReplaced) {
    Temp_dir dir;
    std::string real = dir.write("real/page.json", "old");
    std::string link = dir.path("page.json");
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
    ASSERT_TRUE(Atomic_file::write(Str(link), "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(dir.read("real/page.json"), "new");
    // Leftovers are looked for in the folder of the real file, not in that of the link.
    EXPECT_EQ(names_in(dir.path("real")), (std::set<std::string>{"page.json"}));
}

TEST(AtomicFile, AWriteThatCannotBeDoneSaysWhyAndChangesNothing) {
    Temp_dir dir;
    // Successful calls need not clear errno, so it is reset here to make sure the value checked
    // comes from this write.
    errno = 0;
    EXPECT_FALSE(Atomic_file::write(Str(dir.path("no such folder/page.json")), "x"));
    EXPECT_EQ(errno, ENOENT);
    std::filesystem::create_directories(dir.path("a folder"));
    errno = 0;
    EXPECT_FALSE(Atomic_file::write(Str(dir.path("a folder")), "x"));
    EXPECT_EQ(errno, EISDIR);
    // An empty path fails as well, and the last check shows that none of the three attempts left a
    // file.
    EXPECT_FALSE(Atomic_file::write(Str(), "x"));
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"a folder"}));
}

TEST(AtomicFile, ATemporaryFilledElsewhereIsCommittedOrDiscarded) {
    Temp_dir dir;
    std::string target = dir.write("poster.pdf", "old");
    Str temporary = Atomic_file::create_temporary(Str(target));
    ASSERT_FALSE(temporary.empty());
    // The temporary must share the target's folder, because a rename can replace a file only
    // within one file system.
    EXPECT_EQ(std::filesystem::path(temporary.text()).parent_path(),
              std::filesystem::path(target).parent_path());
    // The unnamed stream closes at the end of the statement, so the bytes are written out before
    // the temporary is discarded or, further down, committed.
    std::ofstream(temporary.text(), std::ios::binary) << "half";
    Atomic_file::discard(temporary);
    EXPECT_EQ(dir.read("poster.pdf"), "old");
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"poster.pdf"}));

    temporary = Atomic_file::create_temporary(Str(target));
    std::ofstream(temporary.text(), std::ios::binary) << "whole";
    ASSERT_TRUE(Atomic_file::commit(temporary, Str(target)));
    EXPECT_EQ(dir.read("poster.pdf"), "whole");
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"poster.pdf"}));

    // A commit that fails takes its temporary away too.
    temporary = Atomic_file::create_temporary(Str(target));
    EXPECT_FALSE(Atomic_file::commit(temporary, Str(dir.path("gone/poster.pdf"))));
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"poster.pdf"}));
    // Where no temporary can be made, the returned name is empty; callers must test for that
    // before they open it.
    EXPECT_TRUE(Atomic_file::create_temporary(Str(dir.path("gone/poster.pdf"))).empty());
}

}  // namespace
}  // namespace quovex
