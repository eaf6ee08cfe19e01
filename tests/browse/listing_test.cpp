// The window's listing on its thread: the batches' order and contents, and the header cache
// that spares a second visit the header reads.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "browse/header_cache.h"
#include "browse/rescan_dir.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace quovex {
namespace {

// A PNG's signature and IHDR: all the probe reads of it.
std::string png_header(uint32_t w, uint32_t h, size_t padding = 0) {
    std::string b = "\x89PNG\r\n\x1a\n";
    auto be32 = [&](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) b += static_cast<char>((v >> s) & 0xFF);
    };
    be32(13);
    b += "IHDR";
    be32(w);
    be32(h);
    b += std::string(5 + padding, '\0');
    return b;
}

class Listing : public ::testing::Test {
protected:
    test_support::Temp_dir dir;
    std::string cache_file = dir.path("cache/headers.sqlite");

    // Everything the listing hands over, in the order it came.
    std::vector<Listed_file> list(const std::string& folder, sort_by order = sort_by::BY_NAME,
                                  bool descending = false, const DynAStr& given = {}) {
        auto scan = C_Rescan_dir::create();
        scan->directory = Str(folder);
        scan->read_headers = true;
        scan->order = order;
        scan->descending = descending;
        scan->given = given;
        scan->header_cache_file = cache_file;
        scan->start();
        std::vector<Listed_file> all;
        EXPECT_TRUE(test_support::wait_until([&] {
            for (auto& f : scan->take_listed(7)) all.push_back(std::move(f));
            return scan->all_taken();
        }));
        // The cache is written after the last batch.
        EXPECT_TRUE(test_support::wait_until([&] { return !scan->is_running(); }));
        return all;
    }
    static std::vector<std::string> names(const std::vector<Listed_file>& files) {
        std::vector<std::string> out;
        for (const auto& f : files) out.push_back(f.path.substr(f.path.rfind('/') + 1));
        return out;
    }
};

TEST_F(Listing, PicturesComeInTheWindowsOrderWithTheirDetailsAndHeaderSizes) {
    dir.write("f/b.png", png_header(30, 20, 100));
    dir.write("f/a.png", png_header(10, 40, 300));
    dir.write("f/c.png.crdownload", png_header(5, 5, 200));
    dir.write("f/notes.txt", "not a picture");
    dir.write("f/broken.png", "no header at all");
    dir.write("f/sub/d.png", png_header(1, 1));
    std::string f = dir.path("f");
    std::vector<Listed_file> got = list(f);
    EXPECT_EQ(names(got),
              (std::vector<std::string>{"a.png", "b.png", "broken.png", "c.png.crdownload"}));
    EXPECT_EQ(got[0].width, 10);
    EXPECT_EQ(got[0].height, 40);
    EXPECT_EQ(got[0].file_size, static_cast<double>(png_header(10, 40, 300).size()));
    EXPECT_GT(got[0].modified, 0);
    EXPECT_EQ(got[2].width, 0);  // the header tells nothing
    EXPECT_EQ(names(list(f, sort_by::BY_NAME, true)),
              (std::vector<std::string>{"c.png.crdownload", "broken.png", "b.png", "a.png"}));
    // By size, within the folder; descending, the largest first.
    EXPECT_EQ(names(list(f, sort_by::BY_SIZE, true)),
              (std::vector<std::string>{"a.png", "c.png.crdownload", "b.png", "broken.png"}));
    // A given list: only those files that are there, each once.
    DynAStr given{Str(f + "/b.png"), Str(f + "/gone.png"), Str(f + "/a.png"), Str(f + "/b.png")};
    EXPECT_EQ(names(list(f, sort_by::BY_NAME, false, given)),
              (std::vector<std::string>{"a.png", "b.png"}));
    // A folder given among them stands for its pictures (not its subfolders').
    dir.write("g/x.png", png_header(2, 2));
    dir.write("g/deeper/y.png", png_header(2, 2));
    DynAStr with_folder{Str(f + "/b.png"), Str(dir.path("g") + "/")};
    EXPECT_EQ(names(list(f, sort_by::BY_NAME, false, with_folder)),
              (std::vector<std::string>{"b.png", "x.png"}));
    // An unreadable folder lists nothing.
    EXPECT_TRUE(list(dir.path("missing")).empty());
}

// A record counts while the file's size and modification time are those it was made from: a
// planted record shows the listing took it, a new time or a new size sends it to the header.
TEST_F(Listing, TheHeaderCacheAnswersUntilTheFileChanges) {
    std::string path = dir.write("f/a.png", png_header(30, 20));
    std::string folder = dir.path("f") + "/";
    ASSERT_EQ(list(dir.path("f"))[0].width, 30);
    Listed_file first = list(dir.path("f"))[0];
    {
        Header_cache cache(cache_file);
        auto records = cache.load(folder);
        ASSERT_EQ(records.count("a.png"), 1u);
        EXPECT_EQ(records["a.png"].width, 30);
        // What only the cache can say.
        ASSERT_TRUE(
            cache.replace(folder, {{"a.png", {first.file_size, first.modified, 777, 555}}}));
    }
    EXPECT_EQ(list(dir.path("f"))[0].width, 777);

    std::filesystem::last_write_time(
        path, std::filesystem::last_write_time(path) + std::chrono::seconds(5));
    EXPECT_EQ(list(dir.path("f"))[0].width, 30);  // a new time: the header again

    Listed_file now = list(dir.path("f"))[0];
    {
        Header_cache cache(cache_file);
        ASSERT_TRUE(cache.replace(folder, {{"a.png", {now.file_size, now.modified, 777, 555}}}));
    }
    auto mtime = std::filesystem::last_write_time(path);
    dir.write("f/a.png", png_header(30, 20, 50));  // a new size, the same time
    std::filesystem::last_write_time(path, mtime);
    EXPECT_EQ(list(dir.path("f"))[0].width, 30);

    // A file gone from the folder leaves the cache with it.
    std::filesystem::remove(path);
    dir.write("f/b.png", png_header(8, 8));
    list(dir.path("f"));
    Header_cache cache(cache_file);
    auto records = cache.load(folder);
    EXPECT_EQ(records.count("a.png"), 0u);
    EXPECT_EQ(records.count("b.png"), 1u);
}

// A damaged file, or another program's SQLite file in its place, is put aside and made anew;
// the listing reads the headers meanwhile.
TEST_F(Listing, ADamagedOrForeignCacheIsMadeAnew) {
    dir.write("f/a.png", png_header(30, 20));
    std::string folder = dir.path("f") + "/";
    for (const char* kind : {"damaged", "foreign"}) {
        std::filesystem::create_directories(dir.path("cache"));
        std::filesystem::remove(cache_file);
        if (std::string(kind) == "damaged") {
            std::ofstream(cache_file) << "SQLite format 3" << std::string(5000, '\x7f');
        } else {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(cache_file.c_str(), &db), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE notes(text); INSERT INTO notes VALUES('x')",
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK);
            sqlite3_close(db);
        }
        EXPECT_EQ(list(dir.path("f"))[0].width, 30) << kind;
        Header_cache cache(cache_file);
        EXPECT_TRUE(cache.open()) << kind;
        EXPECT_EQ(cache.load(folder).count("a.png"), 1u) << kind;
    }
    // No place for it: nothing is cached, nothing fails.
    Header_cache none("");
    EXPECT_FALSE(none.open());
    EXPECT_TRUE(none.load(folder).empty());
    EXPECT_FALSE(none.replace(folder, {}));
}

}  // namespace
}  // namespace quovex
