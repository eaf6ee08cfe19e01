// Replays the fuzzers' seed files (tests/fuzz_seeds/), including inputs that once crashed,
// through the same entry points, so the normal test run keeps them fixed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/gif.h"
#include "formats/pcx.h"
#include "formats/probe.h"

namespace quovex {
namespace {

namespace fs = std::filesystem;
using Byte_list = std::vector<uint8_t>;

// The folder sits next to this file's folder; the build tree has no copy of it.
fs::path seed_folder(const char* name) {
    return fs::path(__FILE__).parent_path().parent_path() / "fuzz_seeds" / name;
}

std::vector<fs::path> seed_files(const char* name) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(seed_folder(name)))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

Byte_list read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Byte_list(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A decoded bitmap has a real size within the pixel budget.
void expect_sane(const Ref<C_Bitmap>& bitmap, const fs::path& file) {
    if (bitmap.is_none()) return;
    EXPECT_GE(bitmap->width(), 1) << file;
    EXPECT_GE(bitmap->height(), 1) << file;
    EXPECT_LE(bitmap->width(), C_Bitmap::kMaxPixels / std::max<int64_t>(bitmap->height(), 1))
        << file;
}

TEST(FuzzSeedsTest, GifSeedsDecodeAndCompose) {
    auto files = seed_files("gif");
    ASSERT_FALSE(files.empty());
    int decoded = 0;
    for (const auto& file : files) {
        auto bytes = read_all(file);
        auto gif = C_Gif::load_own(bytes);
        if (gif.is_none()) continue;
        ++decoded;
        EXPECT_GE(gif->frame_count(), 1) << file;
        EXPECT_LE(gif->frame_count(), C_Gif::kMaxFrames) << file;
        const int64_t frames = std::min<int64_t>(gif->frame_count(), 64);
        for (int64_t i = 0; i < frames; ++i) {
            gif->set_frame(i);
            expect_sane(gif->frame_bitmap(), file);
        }
    }
    EXPECT_GT(decoded, 0);
}

TEST(FuzzSeedsTest, PcxSeedsDecode) {
    auto files = seed_files("pcx");
    ASSERT_FALSE(files.empty());
    int decoded = 0;
    for (const auto& file : files) {
        auto bytes = read_all(file);
        auto bitmap = C_Pcx::decode(bytes);
        decoded += bitmap.is_none() ? 0 : 1;
        expect_sane(bitmap, file);
    }
    EXPECT_GT(decoded, 0);
}

TEST(FuzzSeedsTest, ProbeSeedsStayInsideTheirBytes) {
    auto files = seed_files("probe");
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        auto bytes = read_all(file);
        const Byte_span span(bytes);
        for (auto probe : {probe_jpeg, probe_gif, probe_bmp, probe_ico, probe_png, probe_pcx,
                           probe_psd, probe_tga, probe_tiff}) {
            Image_size size = probe(span);
            EXPECT_GE(size.width, 0) << file;
            EXPECT_GE(size.height, 0) << file;
        }
    }
}

}  // namespace
}  // namespace quovex
