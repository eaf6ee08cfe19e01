/*
 * Checks that animated WebP files play through the same C_Gif object as GIFs. `animation` encodes
 * plain coloured frames with libwebp, C_WebP::decode_frames turns the bytes into full pictures
 * with delays, and C_Gif::from_frames takes these over for playing. The tests then look at single
 * pixels in the left and right halves, with and without a stored orientation, and end with still,
 * cut and damaged files.
 */
#include <gtest/gtest.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <string>
#include <vector>

#include "exif_fixture.h"
#include "formats/gif.h"
#include "formats/webp.h"
#include "image_fixtures.h"
#include "support/temp_dir.h"

namespace quovex {
namespace {

// The sides differ so that a turned picture can be told by its size, and the halves meet at x =
// 12.
constexpr int kWidth = 24, kHeight = 16;

struct Frame {
    // Red, green and blue only; the encoder loop adds full alpha, or writes 0 for a clear pixel.
    uint32_t rgb;
    int64_t show_ms;
    bool clear_right_half;  // the right half left clear
};

// An animated WebP written by libwebp's own encoder, lossless so colours come back exactly.
std::string animation(const std::vector<Frame>& frames) {
    WebPAnimEncoderOptions options;
    EXPECT_TRUE(WebPAnimEncoderOptionsInit(&options));
    WebPAnimEncoder* encoder = WebPAnimEncoderNew(kWidth, kHeight, &options);
    WebPConfig config;
    EXPECT_TRUE(WebPConfigInit(&config));
    config.lossless = 1;
    // The encoder wants the time at which each frame starts, not how long it lasts. Lengths of
    // 100, 250 and 40 give starts at 0, 100 and 350.
    int at = 0;
    for (const Frame& f : frames) {
        WebPPicture picture;
        EXPECT_TRUE(WebPPictureInit(&picture));
        // Has to be set before WebPPictureAlloc, which allocates either the ARGB plane written
        // below or YUV planes depending on it.
        picture.use_argb = 1;
        picture.width = kWidth;
        picture.height = kHeight;
        EXPECT_TRUE(WebPPictureAlloc(&picture));
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                picture.argb[y * picture.argb_stride + x] =
                    f.clear_right_half && x >= kWidth / 2 ? 0u : 0xFF000000u | f.rgb;
        EXPECT_TRUE(WebPAnimEncoderAdd(encoder, &picture, at, &config));
        WebPPictureFree(&picture);
        at += static_cast<int>(f.show_ms);
    }
    // A null picture marks the end of the animation. Its time gives the last frame its length: 390
    // - 350 = 40 ms.
    WebPAnimEncoderAdd(encoder, nullptr, at, nullptr);
    WebPData data;
    WebPDataInit(&data);
    EXPECT_TRUE(WebPAnimEncoderAssemble(encoder, &data));
    // Copied out before WebPDataClear frees the encoder's buffer.
    std::string bytes(reinterpret_cast<const char*>(data.bytes), data.size);
    WebPDataClear(&data);
    WebPAnimEncoderDelete(encoder);
    return bytes;
}

TEST(WebPAnimation, FramesPlayWithTheirOwnTimingLikeAGif) {
    std::string bytes =
        animation({{0xFF0000, 100, false}, {0x00FF00, 250, false}, {0x0000FF, 40, true}});
    const uint8_t* data = test_support::bytes_of(bytes);
    int64_t size = test_support::size_of(bytes);
    ASSERT_TRUE(C_WebP::is_animated(data, size));
    St_animation_frames frames = C_WebP::decode_frames(data, size, C_Gif::kMaxFrames, nullptr);
    ASSERT_EQ(frames.frames.size(), 3u);
    EXPECT_EQ(frames.delays_ms, (std::vector<int64_t>{100, 250, 40}));

    // The frames are moved out, so only the size and the delays of `frames` are of use afterwards.
    Ref<C_Gif> gif =
        C_Gif::from_frames(frames.width, frames.height, std::move(frames.frames), frames.delays_ms);
    ASSERT_FALSE(gif.is_none());
    EXPECT_EQ(gif->frame_count(), 3);
    EXPECT_EQ(gif->width(), kWidth);
    EXPECT_EQ(gif->height(), kHeight);
    // One position to show, with the colours expected in both halves. The last two steps go from 0
    // straight to 2, so a frame must come out right without the one before it having been shown.
    struct Step {
        int64_t frame;
        uint32_t left, right;
        int64_t delay;
    } steps[] = {
        {0, 0xFF0000, 0xFF0000, 100},
        {1, 0x00FF00, 0x00FF00, 250},
        // Each frame is the whole picture: its clear half shows the background (black), not
        // the frame before.
        {2, 0x0000FF, 0x000000, 40},
        {0, 0xFF0000, 0xFF0000, 100},  // round again
        {2, 0x0000FF, 0x000000, 40},   // and a jump
    };
    for (const auto& s : steps) {
        gif->set_frame(s.frame);
        Ref<C_Bitmap> shown = gif->frame_bitmap();
        ASSERT_FALSE(shown.is_none()) << s.frame;
        // (2, 2) lies in the left half and (21, 13) in the right, both away from the borders.
        EXPECT_EQ(test_support::rgb_at(shown, 2, 2), s.left) << s.frame;
        EXPECT_EQ(test_support::rgb_at(shown, kWidth - 3, kHeight - 3), s.right) << s.frame;
        EXPECT_EQ(gif->frame_delay(), s.delay) << s.frame;
    }
    // As a still picture (a tile, "save as"), an animation is its first frame.
    Ref<C_Bitmap> still = C_WebP::decode(data, size);
    ASSERT_FALSE(still.is_none());
    EXPECT_EQ(test_support::rgb_at(still, 2, 2), 0xFF0000u);
}

TEST(WebPAnimation, FramesTurnUprightByTheFilesOrientation) {
    // Orientation 6: stored turned a quarter anticlockwise, so the stored left half shows on
    // top once turned clockwise.
    std::string plain = animation({{0xFF0000, 100, false}, {0x0000FF, 40, true}});
    test_support::Exif_options o;
    o.orientation = 6;
    o.with_thumbnail = false;
    std::string exif = test_support::exif_segment(o).substr(10);  // marker, length, "Exif\0\0"
    WebPData in = {test_support::bytes_of(plain), plain.size()};
    // The 0 means the mux does not copy its input, so `plain` has to outlive it.
    WebPMux* mux = WebPMuxCreate(&in, 0);
    ASSERT_NE(mux, nullptr);
    WebPData chunk = {test_support::bytes_of(exif), exif.size()};
    // The last argument, 1, makes the mux keep its own copy of the chunk.
    ASSERT_EQ(WebPMuxSetChunk(mux, "EXIF", &chunk, 1), WEBP_MUX_OK);
    WebPData out;
    WebPDataInit(&out);
    ASSERT_EQ(WebPMuxAssemble(mux, &out), WEBP_MUX_OK);
    std::string bytes(reinterpret_cast<const char*>(out.bytes), out.size);
    WebPDataClear(&out);
    WebPMuxDelete(mux);

    St_animation_frames frames = C_WebP::decode_frames(
        test_support::bytes_of(bytes), test_support::size_of(bytes), C_Gif::kMaxFrames, nullptr);
    ASSERT_EQ(frames.frames.size(), 2u);
    // The canvas size is reported already turned, 16 × 24, so that it agrees with the frames
    // handed to from_frames.
    EXPECT_EQ(frames.width, kHeight);
    EXPECT_EQ(frames.height, kWidth);
    Ref<C_Gif> gif =
        C_Gif::from_frames(frames.width, frames.height, std::move(frames.frames), frames.delays_ms);
    // The second frame is the one with a clear half, so its two halves tell which way it was
    // turned.
    gif->set_frame(1);
    Ref<C_Bitmap> shown = gif->frame_bitmap();
    ASSERT_FALSE(shown.is_none());
    EXPECT_EQ(shown->width(), kHeight);
    EXPECT_EQ(shown->height(), kWidth);
    // Stored (x, y) shows at (15 - y, x): this pixel is stored (2, 7), in the blue left half, and
    // the next one, (8, 21), is stored (21, 7), in the clear half. A turn the other way would swap
    // the two colours.
    EXPECT_EQ(test_support::rgb_at(shown, kHeight / 2, 2), 0x0000FFu);
    EXPECT_EQ(test_support::rgb_at(shown, kHeight / 2, kWidth - 3), 0x000000u);
    // The still picture (the first frame) comes upright too.
    Ref<C_Bitmap> still =
        C_WebP::decode(test_support::bytes_of(bytes), test_support::size_of(bytes));
    EXPECT_EQ(still->width(), kHeight);
    EXPECT_EQ(still->height(), kWidth);
}

TEST(WebPAnimation, StillFilesAndDamageGiveNoAnimation) {
    auto picture = test_support::gradient(8, 8);
    test_support::Temp_dir dir;
    ASSERT_TRUE(C_WebP::save(picture, Str(dir.path("still.webp"))));
    std::string still = dir.read("still.webp");
    // A still WebP has to be turned down at each level: by the check, by the frame decoder with an
    // empty list, and by the file loader with no animation.
    EXPECT_FALSE(C_WebP::is_animated(test_support::bytes_of(still), test_support::size_of(still)));
    EXPECT_TRUE(C_WebP::decode_frames(test_support::bytes_of(still), test_support::size_of(still),
                                      10, nullptr)
                    .frames.empty());
    EXPECT_TRUE(load_animation(Str(dir.path("still.webp"))).is_none());

    std::string good = animation({{0xFF0000, 100, false}, {0x00FF00, 100, true}});
    // A frame count bound is kept.
    EXPECT_EQ(
        C_WebP::decode_frames(test_support::bytes_of(good), test_support::size_of(good), 1, nullptr)
            .frames.size(),
        1u);
    // Cut or damaged anywhere: the frames that decoded, or nothing; never more than the canvas.
    test_support::survives_damage(good, [](const std::string& bad) {
        St_animation_frames f = C_WebP::decode_frames(test_support::bytes_of(bad),
                                                      test_support::size_of(bad), 100, nullptr);
        // from_frames gets one size for all frames, so each frame must fill the canvas even when
        // the data is damaged.
        for (const auto& frame : f.frames) {
            EXPECT_EQ(frame.width, f.width);
            EXPECT_EQ(frame.height, f.height);
        }
        return C_Gif::from_frames(f.width, f.height, std::move(f.frames), f.delays_ms)
            ->frame_bitmap();
    });
}

}  // namespace
}  // namespace quovex
