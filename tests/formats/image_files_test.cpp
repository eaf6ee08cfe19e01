#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "formats/camera_raw.h"
#include "formats/image_files.h"
#include "formats/png.h"
#include "formats/probe.h"
#include "formats/tiff.h"
#include "image_fixtures.h"
#include "support/temp_dir.h"

namespace quovex {
namespace {

using test_support::argb;

bool exists(const std::string& path) {
    return std::filesystem::exists(path);
}

TEST(FormatLoad, ChoosesTheReaderByEffectiveExtension) {
    test_support::Temp_dir dir;
    auto original = test_support::gradient(12, 8);
    ASSERT_TRUE(save_bitmap_file(original, dir.path("a.png")));
    std::string png = dir.read("a.png");
    // An unfinished download still loads by the extension before the suffix.
    auto partial = load_bitmap_file(dir.write("b.PNG.part", png), reduce_size::FULL);
    EXPECT_EQ(test_support::max_difference(original, partial), 0);
    // No extension once the suffix is gone, and an unknown one, load nothing.
    EXPECT_TRUE(load_bitmap_file(dir.write("b.part", png), reduce_size::FULL).is_none());
    EXPECT_TRUE(load_bitmap_file(dir.write("b.xyz", png), reduce_size::FULL).is_none());
    EXPECT_TRUE(load_bitmap_file(dir.write("noextension", png), reduce_size::FULL).is_none());
    // PNG content under a JPEG name is not guessed at.
    EXPECT_TRUE(load_bitmap_file(dir.write("b.jpg", png), reduce_size::FULL).is_none());
    EXPECT_TRUE(load_bitmap_file(dir.path("missing.png"), reduce_size::FULL).is_none());
}

TEST(FormatLoad, ReductionReachesJpegOnly) {
    test_support::Temp_dir dir;
    auto original = test_support::gradient(400, 300);
    ASSERT_TRUE(save_bitmap_file(original, dir.path("big.jpg")));
    std::filesystem::copy_file(dir.path("big.jpg"), dir.path("big.jpeg"));
    ASSERT_TRUE(save_bitmap_file(original, dir.path("big.png")));
    for (const char* name : {"big.jpg", "big.jpeg"}) {
        auto reduced = load_bitmap_file(dir.path(name), reduce_size::EIGH);
        EXPECT_EQ(reduced->width(), 50) << name;
        EXPECT_EQ(reduced->height(), 38) << name;
    }
    EXPECT_EQ(load_bitmap_file(dir.path("big.png"), reduce_size::EIGH)->width(), 400);
}

TEST(FormatLoad, ATiffWithoutAPageAndPcdLoadNothing) {
    test_support::Temp_dir dir;
    std::string tiff("II*\0\x08\0\0\0\0\0", 10);
    for (const char* name : {"a.tif", "a.tiff", "a.pcd"})
        EXPECT_TRUE(load_bitmap_file(dir.write(name, tiff), reduce_size::FULL).is_none()) << name;
}

TEST(FormatLoad, EmptyAndGarbageFilesLoadNothing) {
    test_support::Temp_dir dir;
    for (const char* ext :
         {".jpg", ".jpeg", ".png", ".bmp", ".ico", ".cur", ".psd", ".tga", ".webp", ".xpm"}) {
        std::string name = std::string("x") + ext;
        EXPECT_TRUE(load_bitmap_file(dir.write("empty" + name, ""), reduce_size::FULL).is_none())
            << ext;
        std::string garbage(333, '\x5A');
        EXPECT_TRUE(
            load_bitmap_file(dir.write("junk" + name, garbage), reduce_size::FULL).is_none())
            << ext;
    }
}

TEST(FormatLoad, FlattenOnBlackWeighsColoursByAlpha) {
    auto bitmap = C_Bitmap::new_bitmap(32, 3, 1);
    uint8_t* p = bitmap->row(0);
    const uint8_t pixels[] = {50, 100, 200, 128,   // half transparent
                              9,  9,   9,   0,     // fully transparent
                              1,  2,   3,   255};  // opaque
    std::copy(std::begin(pixels), std::end(pixels), p);
    uint64_t before = bitmap->generation();
    flatten_on_black(*bitmap.get());
    EXPECT_EQ(argb(bitmap, 0, 0), 0xFF643219u);  // 200, 100, 50 times 128 / 255
    EXPECT_EQ(argb(bitmap, 1, 0), 0xFF000000u);
    EXPECT_EQ(argb(bitmap, 2, 0), 0xFF030201u);
    EXPECT_NE(bitmap->generation(), before);
}

TEST(FormatSave, EachWritableFormatRoundTrips) {
    test_support::Temp_dir dir;
    auto alpha = test_support::gradient(30, 20, true);
    auto opaque = test_support::gradient(30, 20);
    for (const char* name : {"exact.bmp", "exact.png"}) {
        ASSERT_TRUE(save_bitmap_file(alpha, dir.path(name))) << name;
        EXPECT_EQ(test_support::max_difference(alpha,
                                               load_bitmap_file(dir.path(name), reduce_size::FULL)),
                  0)
            << name;
    }
    for (const char* name : {"close.jpg", "close.jpeg", "close.JFIF", "close.webp"}) {
        ASSERT_TRUE(save_bitmap_file(opaque, dir.path(name))) << name;
        auto back = load_bitmap_file(dir.path(name), reduce_size::FULL);
        EXPECT_LT(test_support::mean_difference(opaque, back), 4.0) << name;
    }
}

TEST(FormatSave, OtherExtensionsWriteNothing) {
    test_support::Temp_dir dir;
    auto bitmap = test_support::gradient(4, 4);
    for (const char* name : {"a.gif", "a.tga", "a.pcx", "noextension"}) {
        EXPECT_FALSE(save_bitmap_file(bitmap, dir.path(name))) << name;
        EXPECT_FALSE(exists(dir.path(name))) << name;
    }
    // TIFF is written only where the build has libtiff.
    EXPECT_EQ(save_bitmap_file(bitmap, dir.path("a.tif")), C_Tiff::available());
    EXPECT_EQ(exists(dir.path("a.tif")), C_Tiff::available());
    EXPECT_FALSE(save_bitmap_file(Ref<C_Bitmap>(), dir.path("empty.png")));
    EXPECT_FALSE(exists(dir.path("empty.png")));
}

TEST(FormatSave, UnwritablePlaceFailsAndLeavesNothing) {
    test_support::Temp_dir dir;
    auto bitmap = test_support::gradient(4, 4);
    for (const char* name :
         {"no/such/dir/a.png", "no/such/dir/a.jpg", "no/such/dir/a.bmp", "no/such/dir/a.webp"})
        EXPECT_FALSE(save_bitmap_file(bitmap, dir.path(name))) << name;
    // Upper-case extensions are the same formats.
    EXPECT_TRUE(save_bitmap_file(bitmap, dir.path("UPPER.PNG")));
    EXPECT_FALSE(C_Png::load(dir.path("UPPER.PNG"), reduce_size::FULL).is_none());
}

// The file system refuses the write halfway (a full disk, a quota): the file the save was to
// replace is still there as it was, and nothing half-written is left beside it.
TEST(FormatSave, AWriteThatFailsHalfwayKeepsTheFileItWasToReplace) {
    test_support::Temp_dir dir;
    auto picture = test_support::noise(200, 200, 7);  // 160 KB of pixels no codec shrinks much
    const std::string kept = "the photo that was here";
    struct rlimit old_limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    auto old_signal = std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
    std::vector<std::string> names = {"a.jpg", "a.png", "a.webp", "a.bmp"};
    if (C_Tiff::available()) names.push_back("a.tif");
    for (const std::string& name : names) {
        dir.write(name, kept);
        struct rlimit small = old_limit;
        small.rlim_cur = 4096;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        bool saved = save_bitmap_file(picture, dir.path(name));
        ::setrlimit(RLIMIT_FSIZE, &old_limit);
        EXPECT_FALSE(saved) << name;
        EXPECT_EQ(dir.read(name), kept) << name;
    }
    std::signal(SIGXFSZ, old_signal);
    int64_t files = std::distance(std::filesystem::directory_iterator(dir.path()), {});
    EXPECT_EQ(files, static_cast<int64_t>(names.size())) << "temporaries were left behind";
}

// A sparse file one byte past the read limit, starting with a real PNG: no loader reads it
// (reading it would take over a gigabyte), and one byte less is read as a whole.
TEST(FormatLoad, FilesPastTheReadLimitAreNotRead) {
    test_support::Temp_dir dir;
    ASSERT_TRUE(save_bitmap_file(test_support::gradient(4, 4), dir.path("a.png")));
    for (const char* name : {"big.png", "big.jpg", "big.webp", "big.bmp", "big.gif"}) {
        std::string path = dir.write(name, dir.read("a.png"));
        std::filesystem::resize_file(path, static_cast<uintmax_t>(kMaxImageFileBytes + 1));
        EXPECT_TRUE(read_image_file(path)->size() == 0) << name;
        EXPECT_TRUE(load_bitmap_file(path, reduce_size::FULL).is_none()) << name;
        std::filesystem::remove(path);
    }
    std::string small = dir.write("small.png", dir.read("a.png"));
    EXPECT_EQ(read_image_file(small)->size(), static_cast<int64_t>(dir.read("a.png").size()));
    EXPECT_FALSE(load_bitmap_file(small, reduce_size::FULL).is_none());
}

// One buffer reads file after file (as a decode worker does): each read holds exactly that
// file's bytes, whether it is smaller or larger than the one before; a file it cannot read, a
// folder or one over the limit reads as nothing and says so; an empty file reads as empty.
TEST(FileBuffer, ReadsFileAfterFileIntoTheSameMemory) {
    test_support::Temp_dir dir;
    const std::string medium(5000, 'm'), small = "tiny", large(70000, 'L');
    File_buffer buffer;
    auto bytes = [&] {
        return std::string(reinterpret_cast<const char*>(buffer.data()),
                           static_cast<size_t>(buffer.size()));
    };
    for (const std::string* content : {&medium, &small, &large, &medium}) {
        ASSERT_TRUE(buffer.read(dir.write("f", *content), 1 << 20));
        EXPECT_EQ(bytes(), *content);
    }
    EXPECT_FALSE(buffer.read(dir.path("missing"), 1 << 20));
    EXPECT_EQ(buffer.size(), 0);
    EXPECT_FALSE(buffer.read(dir.path(), 1 << 20));
    EXPECT_FALSE(buffer.read(dir.write("f", large), 69999));
    EXPECT_EQ(buffer.size(), 0);
    EXPECT_TRUE(buffer.read(dir.write("empty", ""), 1 << 20));
    EXPECT_EQ(buffer.size(), 0);
    // Trimmed below what it holds, it lets its memory go and still reads.
    buffer.trim(1000);
    ASSERT_TRUE(buffer.read(dir.write("f", small), 1 << 20));
    EXPECT_EQ(bytes(), small);
}

// A pipe with a picture's name: no writer will come, and no reader waits for one (a worker
// stuck in the open kept the program from ever quitting).
TEST(FileBuffer, APipeWithAPicturesNameIsNotWaitedFor) {
    test_support::Temp_dir dir;
    std::string pipe = dir.path("pipe.jpg");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    File_buffer buffer;
    EXPECT_FALSE(buffer.read(pipe, 1 << 20));
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(read_file_bytes(pipe, 1 << 20, bytes));
    EXPECT_EQ(probe_jpeg_file(pipe, true).size.width, 0);
    EXPECT_EQ(probe_image_file(Str(pipe)).width, 0);
    // The readers that open files by name themselves.
    std::string raw_pipe = dir.path("pipe.dng"), heif_pipe = dir.path("pipe.heic");
    ASSERT_EQ(mkfifo(raw_pipe.c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(heif_pipe.c_str(), 0600), 0);
    EXPECT_EQ(probe_image_file(Str(raw_pipe)).width, 0);
    EXPECT_TRUE(load_bitmap_file(Str(raw_pipe), reduce_size::FULL).is_none());
    EXPECT_TRUE(load_bitmap_file(Str(heif_pipe), reduce_size::FULL).is_none());
    EXPECT_TRUE(load_bitmap_file(Str(pipe), reduce_size::FULL).is_none());
}

}  // namespace
}  // namespace quovex
