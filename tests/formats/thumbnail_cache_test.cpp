/*
 * Tests the thumbnail cache against real files in temporary folders: how a photo's path becomes a
 * URI and then an MD5 file name, which of the four sizes suits a box, and what is stored, found
 * again or refused. Most tests store a thumbnail with a chosen modification time and then ask for
 * it under the same or a changed path, time or size. The stored PNG is also read directly, so its
 * text entries are checked without going through the cache.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <string>

#include "formats/png.h"
#include "formats/thumbnail_cache.h"
#include "image_fixtures.h"
#include "support/temp_dir.h"

namespace quovex {
namespace {

using test_support::Scoped_env;
using test_support::Temp_dir;

// The tests look at sizes, texts and whether file bytes changed, not at particular pixels, so a
// gradient of the wanted size will do.
Pixel_buffer picture(int64_t w, int64_t h) {
    auto b = test_support::gradient(w, h);
    return b->take_pixels();
}

// Reads at most 16 MB and decodes the PNG only for its texts; the pixels are dropped. EXPECT is
// used because ASSERT needs a function that returns void.
Png_texts texts_of(const std::string& file) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(read_file_bytes(file, 1 << 24, bytes));
    Png_texts texts;
    C_Png::decode_pixels(bytes.data(), static_cast<int64_t>(bytes.size()), &texts);
    return texts;
}

// The first entry with the key wins. A missing key gives "(none)", so the comparison fails with a
// readable value.
std::string text(const Png_texts& texts, const std::string& key) {
    for (const auto& [k, v] : texts)
        if (k == key) return v;
    return "(none)";
}

// Sets the access time as well, since utime takes both. A failed ASSERT here leaves only this
// helper, and the calling test goes on.
void set_mtime(const std::string& path, int64_t seconds) {
    utimbuf times{static_cast<time_t>(seconds), static_cast<time_t>(seconds)};
    ASSERT_EQ(::utime(path.c_str(), &times), 0);
}

TEST(ThumbnailCache, UrisEscapeWhatGLibEscapesSoEveryProgramGetsTheSameName) {
    // The URI is what gets hashed, so one character escaped differently would give another file
    // name. The last two rows split the punctuation into what is escaped and what stays as it is.
    struct Case {
        const char* path;
        const char* uri;
    } cases[] = {
        {"/home/jens/photos/me.png", "file:///home/jens/photos/me.png"},
        {"/tmp/a b.jpg", "file:///tmp/a%20b.jpg"},
        {"/tmp/\xC3\xBC.jpg", "file:///tmp/%C3%BC.jpg"},  // UTF-8 bytes each escaped
        {"/x/#%?;[]^`{|}\"<>\\", "file:///x/%23%25%3F%3B%5B%5D%5E%60%7B%7C%7D%22%3C%3E%5C"},
        {"/x/!$&'()*+,-.:=@_~", "file:///x/!$&'()*+,-.:=@_~"},
    };
    for (const auto& c : cases) EXPECT_EQ(file_uri(c.path), c.uri) << c.path;
}

TEST(ThumbnailCache, FileNamesAreTheMd5OfTheUri) {
    // The example of the Thumbnail Managing Standard.
    EXPECT_EQ(thumbnail_file_name("file:///home/jens/photos/me.png"),
              "c6ee772d9e49320e97ec29a7eb5b1697.png");
    // Only paths are asked for, so the folder need not exist. Size 1 is the "large" folder, and a
    // failure entry has the same file name in a folder of its own.
    Thumbnail_cache cache("/cache/thumbnails");
    EXPECT_EQ(cache.path_of("/home/jens/photos/me.png", 1),
              "/cache/thumbnails/large/c6ee772d9e49320e97ec29a7eb5b1697.png");
    EXPECT_EQ(cache.failure_path_of("/home/jens/photos/me.png"),
              "/cache/thumbnails/fail/quovex/c6ee772d9e49320e97ec29a7eb5b1697.png");
}

TEST(ThumbnailCache, TheRootFollowsXdgCacheHomeThenHome) {
    {
        // The inner block ends this override before the next one for the same variable begins.
        Scoped_env cache("XDG_CACHE_HOME", "/c");
        EXPECT_EQ(thumbnail_cache_root(), "/c/thumbnails");
    }
    Scoped_env cache("XDG_CACHE_HOME", "");
    Scoped_env home("HOME", "/h");
    EXPECT_EQ(thumbnail_cache_root(), "/h/.cache/thumbnails");
}

TEST(ThumbnailCache, TheSizeIsTheSmallestWhoseThumbnailCoversTheBox) {
    // Sizes 0 to 3 fit the picture into 128, 256, 512 and 1024 pixels, and both sides must cover
    // the box. For 4000 x 6000 in 300 x 600, x-large gives 341 × 512, wide enough but too low, so
    // the answer is 3. For 1600 x 1000 even 1024 × 683 is too small, hence -1.
    struct Case {
        int64_t w, h, box_w, box_h;
        int size;
    } cases[] = {
        {6000, 4000, 100, 60, 0},                            // normal: 128 × 85
        {6000, 4000, 200, 120, 1},                           // large: 256 × 171
        {6000, 4000, 300, 200, 2},                           // x-large: 512 × 341
        {4000, 6000, 300, 600, 3},                           // xx-large: 683 × 1024
        {6000, 4000, 1600, 1000, -1}, {100, 80, 90, 70, 0},  // small images keep their size
    };
    for (const auto& c : cases)
        EXPECT_EQ(Thumbnail_cache::size_for_box(c.w, c.h, c.box_w, c.box_h), c.size)
            << c.w << "x" << c.h << " in " << c.box_w << "x" << c.box_h;
}

TEST(ThumbnailCache, AStoredThumbnailCarriesUriAndMtimeAndIsPrivateToTheUser) {
    Temp_dir dir;
    // The text is 13 bytes long, which is the Thumb::Size expected below. It is no JPEG, so
    // storing must work from the pixels passed in.
    std::string photo = dir.write("photos/a b.jpg", "not read here");
    set_mtime(photo, 1700000000);
    Thumbnail_cache cache(dir.path("cache/thumbnails"));
    ASSERT_TRUE(cache.store(photo, 1700000000, 2, picture(512, 341), 6000, 4000));
    std::string stored = cache.path_of(photo, 2);
    ASSERT_TRUE(std::filesystem::exists(stored));
    Png_texts texts = texts_of(stored);
    EXPECT_EQ(text(texts, "Thumb::URI"), file_uri(photo));
    EXPECT_EQ(text(texts, "Thumb::MTime"), "1700000000");
    EXPECT_EQ(text(texts, "Thumb::Image::Width"), "6000");
    EXPECT_EQ(text(texts, "Thumb::Size"), "13");
    struct stat st {};
    ASSERT_EQ(::stat(stored.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(dir.path("cache/thumbnails/x-large").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Nothing but the thumbnail is left in its folder: the temporary file was renamed.
    int files = 0;
    for (const auto& e :
         std::filesystem::directory_iterator(dir.path("cache/thumbnails/x-large"))) {
        EXPECT_EQ(e.path().string(), stored);
        ++files;
    }
    EXPECT_EQ(files, 1);
    Pixel_buffer found = cache.find(photo, 1700000000, 2);
    EXPECT_EQ(found.width, 512);
    EXPECT_EQ(found.height, 341);
}

TEST(ThumbnailCache, ARewriteReplacesTheFileWholeNeverInPlace) {
    Temp_dir dir;
    std::string photo = dir.write("p.jpg", "x");
    Thumbnail_cache cache(dir.path("thumbnails"));
    ASSERT_TRUE(cache.store(photo, 10, 1, picture(256, 171), 6000, 4000));
    std::string stored = cache.path_of(photo, 1);
    // A reader that opened the old file keeps reading the old file.
    std::filesystem::create_hard_link(stored, dir.path("reader-holds-this"));
    // The hard link is a second name for the same file. Writing in place would change what is read
    // through it, while renaming a new file over the old name leaves it alone.
    std::string before = dir.read("reader-holds-this");
    ASSERT_TRUE(cache.store(photo, 20, 1, picture(200, 100), 6000, 3000));
    EXPECT_EQ(dir.read("reader-holds-this"), before);
    // dir.read takes a path relative to the folder, so the folder and the slash after it are cut
    // off.
    EXPECT_NE(dir.read(stored.substr(dir.path().size() + 1)), before);
    EXPECT_EQ(text(texts_of(stored), "Thumb::MTime"), "20");
}

TEST(ThumbnailCache, AThumbnailOfAnotherVersionOrFileOrADamagedOneIsNotUsed) {
    Temp_dir dir;
    std::string photo = dir.write("p.jpg", "x");
    std::string other = dir.write("q.jpg", "x");
    Thumbnail_cache cache(dir.path("thumbnails"));
    // Only x-large is stored, so the lookup for size 0 can succeed only by taking a larger
    // thumbnail, and the one for size 3 has nothing to take.
    ASSERT_TRUE(cache.store(photo, 100, 2, picture(512, 384), 4000, 3000));
    struct Case {
        const char* what;
        std::string path;
        int64_t mtime;
        int size;
        bool found;
    } cases[] = {
        {"same file and version", photo, 100, 2, true},
        {"a smaller size asked for takes the larger thumbnail", photo, 100, 0, true},
        {"the file changed since", photo, 101, 2, false},
        {"a larger size than there is", photo, 100, 3, false},
        {"another file", other, 100, 2, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!cache.find(c.path, c.mtime, c.size).empty(), c.found) << c.what;
    // A thumbnail written under q's name but naming p is not q's.
    std::filesystem::create_directories(dir.path("thumbnails/x-large"));
    // The time and size match what is asked for, so only the URI inside the PNG can tell that the
    // copy belongs to p.
    std::filesystem::copy_file(cache.path_of(photo, 2), cache.path_of(other, 2));
    EXPECT_TRUE(cache.find(other, 100, 2).empty());
    // Bytes that are no PNG, or a PNG cut short, are no thumbnail.
    std::string bytes = dir.read(cache.path_of(photo, 2).substr(dir.path().size() + 1));
    // `bytes` was read before the first overwrite, so the second round halves the good PNG, not
    // the garbage. The stored thumbnail is ruined from here on, so lookups that need it must come
    // earlier.
    for (const std::string& damaged : {std::string("garbage"), bytes.substr(0, bytes.size() / 2)}) {
        dir.write(cache.path_of(photo, 2).substr(dir.path().size() + 1), damaged);
        EXPECT_TRUE(cache.find(photo, 100, 2).empty());
    }
}

TEST(ThumbnailCache, FailureEntriesRecordAVersionThatDoesNotDecode) {
    Temp_dir dir;
    std::string broken = dir.write("broken.jpg", "not a jpeg");
    Thumbnail_cache cache(dir.path("thumbnails"));
    EXPECT_FALSE(cache.failed_before(broken, 5));
    ASSERT_TRUE(cache.store_failure(broken, 5));
    EXPECT_TRUE(std::filesystem::exists(dir.path("thumbnails/fail/quovex")));
    EXPECT_TRUE(cache.failed_before(broken, 5));
    EXPECT_FALSE(cache.failed_before(broken, 6));  // repaired since: tried again
    // A failure entry is a PNG too, with the same texts. The 5 is the time given to store_failure,
    // not the file's own.
    Png_texts texts = texts_of(cache.failure_path_of(broken));
    EXPECT_EQ(text(texts, "Thumb::URI"), file_uri(broken));
    EXPECT_EQ(text(texts, "Thumb::MTime"), "5");
}

TEST(ThumbnailCache, NothingIsWrittenForFilesInsideTheCacheOrWithoutARoot) {
    Temp_dir dir;
    Thumbnail_cache cache(dir.path("thumbnails"));
    std::string inner = dir.write("thumbnails/large/x.png", "x");
    EXPECT_TRUE(cache.inside(inner));
    EXPECT_FALSE(cache.store(inner, 1, 0, picture(10, 10), 100, 100));
    // This folder's name begins with the root's name, so comparing leading characters without the
    // slash would wrongly count it as inside.
    EXPECT_FALSE(cache.inside(dir.path("thumbnails-not/x.png")));
    Thumbnail_cache none("");
    EXPECT_FALSE(none.enabled());
    EXPECT_FALSE(none.store(dir.write("p.jpg", "x"), 1, 0, picture(10, 10), 100, 100));
    EXPECT_TRUE(none.find(dir.path("p.jpg"), 1, 0).empty());
}

TEST(ThumbnailCache, TheMtimeIsTheFilesInWholeSeconds) {
    Temp_dir dir;
    std::string photo = dir.write("p.jpg", "x");
    set_mtime(photo, 1234567890);
    EXPECT_EQ(file_mtime_seconds(photo), 1234567890);
    // A missing file gives -1 in place of a time.
    EXPECT_EQ(file_mtime_seconds(dir.path("missing.jpg")), -1);
}

}  // namespace
}  // namespace quovex
