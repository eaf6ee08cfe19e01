/*
 * Moves a file by renaming it or, where source and target lie on different file systems, by
 * copying it and removing the source. The result tells the outcome, the error and whether a copy
 * was made. A process-wide test seam can force the copy path and break it after a number of bytes,
 * so both paths run on a single disk. After each attempt the tests look at source, target and
 * folder listing, because a failed or cancelled move must leave the source whole and no partial
 * copy.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/exceptions.h"
#include "runtime/file_move.h"
#include "support/temp_dir.h"

namespace quovex {
namespace {

namespace fs = std::filesystem;

// Bytes that differ at every position of a piece, so a shifted or short copy shows.
std::string pattern(size_t size) {
    std::string bytes(size, '\0');
    // The first term alone would repeat every 256 bytes; the second shifts it by one every 977. So
    // byte 256 is 0 like byte 0, but byte 1024 is 1.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 977) & 0xFF);
    return bytes;
}

// Anything left in the directory besides the named files (a partial copy, say).
std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // Directory order is unspecified, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
}

// The members depend on their order: the directory must exist before the source file is written
// into it.
class File_move : public ::testing::Test {
protected:
    test_support::Temp_dir dir;
    const std::string bytes = pattern(2500 * 1000);  // more than two pieces of the copy
    std::string from = dir.write("from/photo.jpg", bytes);
    // The comma operator creates the folder first and then yields its path as the value of the
    // member.
    std::string to_dir = (fs::create_directories(dir.path("to")), dir.path("to"));
    // The seam outlives a test, so it is reset here, which also happens when an ASSERT ends the
    // test early; otherwise the next test would move under forced conditions.
    void TearDown() override { move_test_seam() = Move_test_seam{}; }
};

TEST_F(File_move, EachWayKeepsEveryByteOrChangesNothing) {
    struct Case {
        const char* what;
        bool cross_device;
        // Bytes copied before the forced failure: -1 never fails, 0 fails at once, and 1250 * 1000
        // is half of the source.
        int64_t fail_after;
        bool target_exists;
        move_outcome expected;
    } cases[] = {
        {"rename", false, -1, false, move_outcome::MOVED},
        {"copy across file systems", true, -1, false, move_outcome::MOVED},
        {"copy breaking half way", true, 1250 * 1000, false, move_outcome::FAILED},
        {"copy breaking at once", true, 0, false, move_outcome::FAILED},
        {"rename onto a file", false, -1, true, move_outcome::TARGET_EXISTS},
        {"copy onto a file", true, -1, true, move_outcome::TARGET_EXISTS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A case that succeeds uses up the source and fills the target, so both are set up anew
        // each time.
        fs::remove_all(to_dir);
        fs::create_directories(to_dir);
        dir.write("from/photo.jpg", bytes);
        if (c.target_exists) dir.write("to/photo.jpg", "in the way");
        ::utimensat(AT_FDCWD, from.c_str(),
                    std::array<timespec, 2>{timespec{1000000, 0}, timespec{1000000, 0}}.data(), 0);
        move_test_seam() = Move_test_seam{c.cross_device, c.fail_after};

        Move_result r = move_file(Str(from), Str(dir.path("to/photo.jpg")));
        EXPECT_EQ(r.outcome, c.expected);
        if (c.expected == move_outcome::MOVED) {
            EXPECT_FALSE(fs::exists(from));
            EXPECT_EQ(dir.read("to/photo.jpg"), bytes);
            // The source was given a modification time of 1000000 seconds. A copy is a new file
            // with the current time unless the move carries the old one over.
            struct stat st {};
            ASSERT_EQ(::stat(dir.path("to/photo.jpg").c_str(), &st), 0);
            EXPECT_EQ(st.st_mtim.tv_sec, 1000000);  // the date sorts by stays
            EXPECT_EQ(r.copied, c.cross_device);
        } else {
            EXPECT_EQ(dir.read("from/photo.jpg"), bytes);
            // A target that does not exist reads as empty text here; the listing below tells it
            // from an empty file.
            EXPECT_EQ(dir.read("to/photo.jpg"), c.target_exists ? "in the way" : "");
        }
        std::vector<std::string> expected_names;
        // The target folder holds one name after a success or when a file was already in the way,
        // and is empty otherwise.
        if (c.expected == move_outcome::MOVED || c.target_exists) expected_names = {"photo.jpg"};
        EXPECT_EQ(names_in(to_dir), expected_names);  // no partial copy left behind
    }
}

TEST_F(File_move, NothingToMoveOrNowhereToGo) {
    EXPECT_EQ(move_file(Str(dir.path("from/none.jpg")), Str(dir.path("to/none.jpg"))).outcome,
              move_outcome::SOURCE_MISSING);
    Move_result r = move_file(Str(from), Str(dir.path("gone/photo.jpg")));
    EXPECT_EQ(r.outcome, move_outcome::FAILED);
    EXPECT_EQ(r.error, ENOENT);
    // The same missing folder is tried again on the copy path, which opens the target itself
    // instead of failing in a rename.
    move_test_seam().force_cross_device = true;
    EXPECT_EQ(move_file(Str(from), Str(dir.path("gone/photo.jpg"))).outcome, move_outcome::FAILED);
    EXPECT_EQ(dir.read("from/photo.jpg"), bytes);
}

// Both characters are legal in file names, so the move must not take them as separators between
// names.
TEST_F(File_move, NamesWithSemicolonsAndNewlinesMoveAsThemselves) {
    std::string odd = dir.write("from/a;b\nc.jpg", "odd");
    ASSERT_TRUE(move_file(Str(odd), Str(dir.path("to/a;b\nc.jpg"))).ok());
    EXPECT_EQ(dir.read("to/a;b\nc.jpg"), "odd");
    EXPECT_FALSE(fs::exists(odd));
}

TEST_F(File_move, CancelledCopyLeavesTheSourceAndNoPart) {
    move_test_seam().force_cross_device = true;
    int beats = 0;
    auto heartbeat = [&beats] {
        // The source is longer than two pieces, so the copy is under way when the second beat
        // throws. The exception passes through move_file, which has to remove the partial copy on
        // its way out.
        if (++beats == 2) stop("Long operation is cancelled");
    };
    EXPECT_THROW(move_file(Str(from), Str(dir.path("to/photo.jpg")), heartbeat), Stop_exception);
    EXPECT_EQ(dir.read("from/photo.jpg"), bytes);
    EXPECT_TRUE(names_in(to_dir).empty());
}

// A real second file system where the machine has one: /dev/shm is a tmpfs on most systems.
TEST_F(File_move, AcrossARealFileSystemBoundary) {
    struct stat here {
    }, there{};
    // The device numbers are compared only once both stat calls have succeeded. If they are equal,
    // the move would be a plain rename and prove nothing.
    if (::stat(dir.path().c_str(), &here) != 0 || ::stat("/dev/shm", &there) != 0 ||
        here.st_dev == there.st_dev || ::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second file system to move across";
    // The process number keeps test runs going on at the same time out of each other's folder.
    std::string shm_dir = "/dev/shm/quovex-move-" + std::to_string(::getpid());
    fs::create_directories(shm_dir);
    Move_result r = move_file(Str(from), Str(shm_dir + "/photo.jpg"));
    EXPECT_TRUE(r.ok());
    // The seam is not set here, so the copy must have been chosen because a real rename could not
    // cross.
    EXPECT_TRUE(r.copied);
    EXPECT_FALSE(fs::exists(from));
    std::ifstream in(shm_dir + "/photo.jpg", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
    // And back, as an undo does.
    EXPECT_TRUE(move_file(Str(shm_dir + "/photo.jpg"), Str(from)).ok());
    EXPECT_EQ(dir.read("from/photo.jpg"), bytes);
    // This folder lies outside the temporary directory of the fixture and has to be removed by
    // hand.
    fs::remove_all(shm_dir);
}

}  // namespace
}  // namespace quovex
