// Replays the fuzzers' seed files (tests/fuzz_seeds/), including inputs that once crashed,
// through the same entry points, so the normal test run keeps them fixed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "formats/animation.h"
#include "formats/avif.h"
#include "formats/bmp.h"
#include "formats/camera_raw.h"
#include "formats/exif_block.h"
#include "formats/gif.h"
#include "formats/heif.h"
#include "formats/image_metadata.h"
#include "formats/jpeg.h"
#include "formats/jxl.h"
#include "formats/lzw.h"
#include "formats/pcx.h"
#include "formats/platform_formats.h"
#include "formats/png.h"
#include "formats/probe.h"
#include "formats/tga_psd.h"
#include "formats/tiff.h"
#include "formats/webp.h"
#include "fuzz/lzw_input.h"
#include "support/seed_files.h"

namespace quovex {
namespace {

namespace fs = std::filesystem;
using test_support::read_seed;
using test_support::seed_files;
using Byte_list = std::vector<uint8_t>;

// A decoded bitmap has a real size within the pixel budget.
void expect_sane(const Ref<C_Bitmap>& bitmap, const fs::path& file) {
    // A refused seed is a valid outcome here; the callers count the decoded ones.
    if (bitmap.is_none()) return;
    EXPECT_GE(bitmap->width(), 1) << file;
    EXPECT_GE(bitmap->height(), 1) << file;
    // Dividing the budget by the height avoids a width × height product that could overflow. The
    // height is raised to at least 1 because a failed EXPECT_GE does not stop the function, and a
    // zero height would then divide by zero.
    EXPECT_LE(bitmap->width(), C_Bitmap::kMaxPixels / std::max<int64_t>(bitmap->height(), 1))
        << file;
}

using Decode = std::function<Ref<C_Bitmap>(const Byte_list&)>;

// Every seed of `target` through `decode`: each result sane, and the folder's well-formed
// seeds decoded (each folder holds some), so a reader that refuses everything fails here.
void replay_bitmaps(const char* target, const Decode& decode) {
    auto files = seed_files(target);
    // A failed assert leaves only this helper, so a test that calls it twice still makes its
    // second call.
    ASSERT_FALSE(files.empty()) << target;
    int decoded = 0;
    for (const auto& file : files) {
        auto bitmap = decode(read_seed(file));
        decoded += bitmap.is_none() ? 0 : 1;
        expect_sane(bitmap, file);
    }
    EXPECT_GT(decoded, 0) << target;
}

int64_t size_of(const Byte_list& bytes) {
    return static_cast<int64_t>(bytes.size());
}

TEST(FuzzSeedsTest, GifSeedsDecodeAndCompose) {
    auto files = seed_files("gif");
    ASSERT_FALSE(files.empty());
    int decoded = 0;
    for (const auto& file : files) {
        auto bytes = read_seed(file);
        auto gif = C_Gif::load_own(bytes);
        if (gif.is_none()) continue;
        ++decoded;
        EXPECT_GE(gif->frame_count(), 1) << file;
        EXPECT_LE(gif->frame_count(), C_Gif::kMaxFrames) << file;
        // At most 64 frames are composed for each seed, which bounds the run: a GIF of 1000 frames
        // is checked through index 63.
        const int64_t frames = std::min<int64_t>(gif->frame_count(), 64);
        for (int64_t i = 0; i < frames; ++i) {
            // set_frame chooses the frame that frame_bitmap then returns, so it has to come first.
            gif->set_frame(i);
            expect_sane(gif->frame_bitmap(), file);
        }
    }
    EXPECT_GT(decoded, 0);
}

TEST(FuzzSeedsTest, PcxSeedsDecode) {
    replay_bitmaps("pcx", [](const Byte_list& b) { return C_Pcx::decode(b); });
}

TEST(FuzzSeedsTest, TgaAndPsdSeedsDecode) {
    replay_bitmaps("tga", [](const Byte_list& b) { return C_Tga::decode(b).bitmap; });
    replay_bitmaps("psd", [](const Byte_list& b) { return C_Psd::decode(b).bitmap; });
}

TEST(FuzzSeedsTest, JpegSeedsDecodeFullAndReduced) {
    replay_bitmaps("jpeg", [](const Byte_list& b) {
        return C_Jpeg::decode(b.data(), size_of(b), reduce_size::FULL);
    });
    // The reduced decode is a replay of its own, so at least one seed has to decode at this size
    // too; a success at full size does not count for it.
    replay_bitmaps("jpeg", [](const Byte_list& b) {
        return C_Jpeg::decode(b.data(), size_of(b), reduce_size::EIGH);
    });
}

TEST(FuzzSeedsTest, PngSeedsDecode) {
    replay_bitmaps("png", [](const Byte_list& b) { return C_Png::decode(b.data(), size_of(b)); });
}

TEST(FuzzSeedsTest, WebPSeedsDecode) {
    replay_bitmaps("webp", [](const Byte_list& b) { return C_WebP::decode(b.data(), size_of(b)); });
}

// Lossless WebP codes a one-colour picture in no bits a pixel: the same 40 bytes that give
// the small picture may claim 16383 × 16383, which is refused rather than allocated.
TEST(FuzzSeedsTest, FlatLosslessWebPDecodesOnlyAtAPlausibleSize) {
    auto small = read_seed(test_support::seed_folder("webp") / "lossless_flat_7x5.webp");
    auto bitmap = C_WebP::decode(small.data(), size_of(small));
    ASSERT_FALSE(bitmap.is_none());
    EXPECT_EQ(bitmap->width(), 7);
    EXPECT_EQ(bitmap->height(), 5);
    // Row 4 and column 6 are the last of 5 rows and 7 columns. At four bytes a pixel, column 6
    // starts 24 bytes into the row.
    const uint8_t* last = bitmap->row(4) + 6 * 4;
    EXPECT_EQ((std::vector<int>{last[0], last[1], last[2], last[3]}),
              (std::vector<int>{30, 20, 10, 200}));

    auto huge = read_seed(test_support::seed_folder("webp") / "lossless_flat_16383x16383.webp");
    // Equal file sizes show that only the claim grew, not the data. At four bytes a pixel, 16383 ×
    // 16383 would need about 1.07 GB.
    EXPECT_EQ(huge.size(), small.size());
    EXPECT_TRUE(C_WebP::decode(huge.data(), size_of(huge)).is_none());
}

TEST(FuzzSeedsTest, TiffSeedsDecode) {
    // The skip leaves the test before the replay, whose demand for at least one decoded seed could
    // not be met without the library.
    if (!C_Tiff::available()) GTEST_SKIP() << "built without libtiff";
    replay_bitmaps("tiff", [](const Byte_list& b) {
        // decode_pixels gives a pixel buffer, and adopt turns it into the bitmap that
        // replay_bitmaps checks.
        return C_Bitmap::adopt(C_Tiff::decode_pixels(b.data(), size_of(b)));
    });
}

TEST(FuzzSeedsTest, HeifSeedsDecode) {
    if (!C_Heif::available()) GTEST_SKIP() << "built without libheif";
    replay_bitmaps("heif", [](const Byte_list& b) {
        return C_Bitmap::adopt(C_Heif::decode_pixels(b.data(), size_of(b)));
    });
}

TEST(FuzzSeedsTest, JxlSeedsDecode) {
    if (!C_Jxl::available()) GTEST_SKIP() << "built without libjxl";
    replay_bitmaps("jxl", [](const Byte_list& b) {
        return C_Bitmap::adopt(C_Jxl::decode_pixels(b.data(), size_of(b)));
    });
}

// The animation of a seed as a player shows its last frame: each frame the canvas's size.
Ref<C_Bitmap> last_frame(St_animation_frames frames) {
    // One frame of another size rejects the whole animation, and the null result counts as a seed
    // that did not decode.
    for (const Pixel_buffer& frame : frames.frames)
        if (frame.width != frames.width || frame.height != frames.height) return {};
    // Only the frame list is moved from; the width, height and delays are separate members and
    // stay readable, whatever order the arguments are evaluated in.
    Ref<C_Gif> gif =
        C_Gif::from_frames(frames.width, frames.height, std::move(frames.frames), frames.delays_ms);
    gif->set_frame(gif->frame_count() - 1);
    return gif->frame_bitmap();
}

// The jxl folder also goes through the still-picture test above, so it has to hold at least one
// seed that this frame reader can play.
TEST(FuzzSeedsTest, JxlAnimationSeedsPlay) {
    if (!C_Jxl::available()) GTEST_SKIP() << "built without libjxl";
    replay_bitmaps("jxl", [](const Byte_list& b) {
        return last_frame(C_Jxl::decode_frames(b.data(), size_of(b), 64, nullptr));
    });
}

TEST(FuzzSeedsTest, AvifSequenceSeedsPlay) {
    if (!C_Avif::available()) GTEST_SKIP() << "built without libavif";
    replay_bitmaps("avif", [](const Byte_list& b) {
        return last_frame(C_Avif::decode_frames(b.data(), size_of(b), 64, nullptr));
    });
}

TEST(FuzzSeedsTest, CameraRawSeedsDecode) {
    if (!C_Camera_raw::available()) GTEST_SKIP() << "built without libraw";
    replay_bitmaps("camera_raw", [](const Byte_list& b) {
        return C_Bitmap::adopt(C_Camera_raw::decode_pixels(b.data(), size_of(b), 64, 64, nullptr));
    });
}

TEST(FuzzSeedsTest, BmpSeedsDecode) {
    replay_bitmaps("bmp", [](const Byte_list& b) { return C_Bmp::decode(b.data(), size_of(b)); });
}

TEST(FuzzSeedsTest, IcoSeedsDecodeAsIconsAndCursors) {
    // The folder is replayed once for each value of the last argument, and each replay needs a
    // decoded seed of its own.
    replay_bitmaps("ico",
                   [](const Byte_list& b) { return C_Ico::decode(b.data(), size_of(b), false); });
    replay_bitmaps("ico",
                   [](const Byte_list& b) { return C_Ico::decode(b.data(), size_of(b), true); });
}

TEST(FuzzSeedsTest, XpmSeedsDecode) {
    replay_bitmaps("xpm", [](const Byte_list& b) { return C_Xpm::decode(b.data(), size_of(b)); });
}

TEST(FuzzSeedsTest, LzwSeedsStayInsideTheirRows) {
    auto files = seed_files("lzw");
    ASSERT_FALSE(files.empty());
    int done = 0;
    for (const auto& file : files) {
        auto bytes = read_seed(file);
        // The first two bytes choose the frame's parameters and the rest is the code stream. A
        // shorter seed has no parameters, and subspan(2) on it would be undefined.
        if (bytes.size() < 2) continue;
        const auto f = fuzz::lzw_frame(bytes[0], bytes[1]);
        // The buffer holds exactly stride × rows bytes with no slack, so a write past the last row
        // leaves the allocation, where a memory checker can notice it.
        Byte_list out(static_cast<size_t>(C_Lzw::stride(f.bits, f.columns) * f.rows));
        // Each seed gets a new decoder, so no state carries over from the seed before.
        auto lzw = std::make_unique<C_Lzw>();
        auto status =
            lzw->decode(std::span<const uint8_t>(bytes).subspan(2), f.min_code_size, f.interlaced,
                        f.bits, f.width, f.height, out.data(), f.columns, f.rows);
        // A finished frame may have rows_done equal to its height. The pixel count within a row
        // has to stay below the width, because a full row counts as done and the next starts from
        // zero.
        EXPECT_LE(lzw->rows_done(), f.height) << file;
        EXPECT_LT(lzw->row_pixels(), f.width) << file;
        // Seeds may end with another status, but at least one has to decode to the end.
        done += status == lzw_status::DONE ? 1 : 0;
    }
    EXPECT_GT(done, 0);
}

TEST(FuzzSeedsTest, ProbeSeedsStayInsideTheirBytes) {
    auto files = seed_files("probe");
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        auto bytes = read_seed(file);
        const Byte_span span(bytes);
        // Each probe sees every seed, so it also meets bytes of formats that are not its own. The
        // functions need one common signature, or the type of the braced list cannot be deduced.
        for (auto probe : {probe_jpeg, probe_gif, probe_bmp, probe_ico, probe_png, probe_pcx,
                           probe_psd, probe_tga, probe_tiff, probe_jxl, probe_heif}) {
            Image_size size = probe(span);
            // Zero is allowed, as the answer of a probe that finds no size.
            EXPECT_GE(size.width, 0) << file;
            EXPECT_GE(size.height, 0) << file;
        }
    }
}

// Every container's reader over every seed: each piece found lies inside the seed (the TIFF
// reader makes its EXIF block anew), and the seeds of the four containers give all three.
TEST(FuzzSeedsTest, MetadataSeedsStayInsideTheirBytes) {
    auto files = seed_files("metadata");
    ASSERT_FALSE(files.empty());
    int complete = 0;
    for (const auto& file : files) {
        auto bytes = read_seed(file);
        const Byte_span span(bytes);
        for (const char* extension : {".jpg", ".png", ".webp", ".tif"}) {
            St_image_metadata m = read_image_metadata(Str(extension), span);
            if (std::string(extension) != ".tif") {
                EXPECT_LE(m.exif.size(), bytes.size()) << file;
            }
            // The bound is on both pieces together: a seed of 1000 bytes may give up to 4000 bytes
            // of XMP and ICC.
            EXPECT_LE(m.xmp.size() + m.icc.size(), bytes.size() * 4) << file;  // PNG inflates
            // This counts pairs of seed and reader, not seeds: a seed adds one for each extension
            // under which all three pieces are found.
            complete += !m.exif.empty() && !m.xmp.empty() && !m.icc.empty() ? 1 : 0;
        }
        // The result is dropped on purpose; the call is here to run the reader over bytes that
        // need not be an EXIF block at all.
        read_exif_fields(span);
        std::vector<uint8_t> upright = exif_for_upright_pixels(span, 300, 200, false);
        // Making a block upright changes values in place, so the result has the input's length or
        // is empty when the block is refused.
        EXPECT_TRUE(upright.empty() || upright.size() == bytes.size()) << file;
    }
    EXPECT_GE(complete, 4);
}

}  // namespace
}  // namespace quovex
