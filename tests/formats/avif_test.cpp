/*
 * Makes small AVIF files in memory with libavif's encoder and checks what the loaders return for
 * them. Test bitmaps go through encoded() to a byte string; frames_of() turns that back into
 * frames, or a test writes it to a temporary folder and loads it by path. The encoding is
 * lossless, so colours can be compared closely. Without libavif a single test takes the place of
 * the others, and without an AV1 encoder those others are skipped.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/animation.h"
#include "formats/avif.h"
#include "formats/image_files.h"
#include "image_fixtures.h"
#include "orientation_fixture.h"
#include "profile_fixture.h"
#include "support/temp_dir.h"

#ifdef QUOVEX_HAVE_AVIF
#include <avif/avif.h>
#endif

namespace quovex {
namespace {

#ifdef QUOVEX_HAVE_AVIF

using test_support::Temp_dir;

struct Avif_options {
    uint64_t timescale = 1000;  // ticks a second
    // The EXIF orientation the file's rotation (irot) and mirror (imir) boxes stand for.
    int64_t orientation = 1;
    // Raw ICC profile to embed in the pictures; when empty they carry none.
    std::string icc;
};

// The HEIF transforms, rotation first, that show a picture stored as EXIF orientation `o` says:
// counter-clockwise quarter turns and the mirror's mode (0 top and bottom, 1 left and right),
// -1 for none.
struct Heif_transforms {
    int irot, imir;
};
// The index is the orientation itself, so it must stay within 0 to 8; entry 0 repeats entry 1.
// Orientation 6, for example, is {3, -1}: three quarter turns counter-clockwise, which equal one
// clockwise, and no mirror.
constexpr Heif_transforms kTransformsOfOrientation[9] = {
    {-1, -1}, {-1, -1}, {-1, 1}, {2, -1}, {-1, 0}, {1, 0}, {3, -1}, {1, 1}, {1, -1}};

// The pictures written by libavif's own AV1 encoder, losslessly (RGB kept as it is, no chroma
// subsampling, quantizer 0): one picture as a still image, more as an image sequence whose
// frames last `durations` ticks each. "" when the encoder refuses.
std::string encoded(const std::vector<Ref<C_Bitmap>>& pictures,
                    const std::vector<uint64_t>& durations, const Avif_options& o) {
    avifEncoder* encoder = avifEncoderCreate();
    encoder->maxThreads = 1;
    encoder->speed = AVIF_SPEED_FASTEST;
    encoder->minQuantizer = encoder->maxQuantizer = AVIF_QUANTIZER_LOSSLESS;
    encoder->timescale = o.timescale;
    bool ok = true;
    // The first failure ends the loop, but that round's image is still destroyed, and so is the
    // encoder further down.
    for (size_t i = 0; ok && i < pictures.size(); ++i) {
        const Ref<C_Bitmap>& picture = pictures[i];
        avifImage* image =
            avifImageCreate(static_cast<uint32_t>(picture->width()),
                            static_cast<uint32_t>(picture->height()), 8, AVIF_PIXEL_FORMAT_YUV444);
        // Identity coefficients store green, blue and red as they are, where a real YUV conversion
        // would round. They need the 4:4:4 format chosen above.
        image->matrixCoefficients = AVIF_MATRIX_COEFFICIENTS_IDENTITY;
        Heif_transforms t = kTransformsOfOrientation[o.orientation];
        if (t.irot >= 0) {
            image->transformFlags |= AVIF_TRANSFORM_IROT;
            image->irot.angle = static_cast<uint8_t>(t.irot);
        }
        // 0 is a real mirror mode, top and bottom, so a negative value has to stand for no box.
        if (t.imir >= 0) {
            image->transformFlags |= AVIF_TRANSFORM_IMIR;
            image->imir.mode = static_cast<uint8_t>(t.imir);
        }
        if (!o.icc.empty())
            avifImageSetProfileICC(image, test_support::bytes_of(o.icc), o.icc.size());
        avifRGBImage rgb;
        // The defaults come first because they would overwrite the settings below. BGRA is the
        // byte order flat() writes, and the pixels are borrowed, so the picture must outlive the
        // conversion.
        avifRGBImageSetDefaults(&rgb, image);
        rgb.format = AVIF_RGB_FORMAT_BGRA;
        rgb.ignoreAlpha = AVIF_TRUE;
        rgb.pixels = picture->data();
        rgb.rowBytes = static_cast<uint32_t>(picture->stride());
        ok = avifImageRGBToYUV(image, &rgb) == AVIF_RESULT_OK;
        avifAddImageFlags flags =
            pictures.size() == 1 ? AVIF_ADD_IMAGE_FLAG_SINGLE : AVIF_ADD_IMAGE_FLAG_NONE;
        // Still pictures are encoded with an empty list of durations, so a missing one counts as 1
        // tick.
        ok = ok && avifEncoderAddImage(encoder, image, i < durations.size() ? durations[i] : 1,
                                       flags) == AVIF_RESULT_OK;
        avifImageDestroy(image);
    }
    avifRWData output = AVIF_DATA_EMPTY;
    ok = ok && avifEncoderFinish(encoder, &output) == AVIF_RESULT_OK;
    // Copied by length, because the data can hold zero bytes, and before the buffer is freed.
    std::string bytes =
        ok ? std::string(reinterpret_cast<const char*>(output.data), output.size) : std::string();
    avifRWDataFree(&output);
    avifEncoderDestroy(encoder);
    return bytes;
}

// libavif can be built with a decoder alone; the tests then have no files to work on and skip.
bool have_encoder() {
    return avifCodecName(AVIF_CODEC_CHOICE_AUTO, AVIF_CODEC_FLAG_CAN_ENCODE) != nullptr;
}

Ref<C_Bitmap> flat(int64_t width, int64_t height, uint32_t rgb) {
    auto b = C_Bitmap::new_bitmap(32, width, height);
    for (int64_t y = 0; y < height; ++y)
        for (int64_t x = 0; x < width; ++x) {
            // `rgb` is 0xRRGGBB while the bytes lie as blue, green, red, alpha: 0xFF0000 becomes
            // 0, 0, 255, 255.
            uint8_t* p = b->row(y) + x * 4;
            p[0] = static_cast<uint8_t>(rgb);
            p[1] = static_cast<uint8_t>(rgb >> 8);
            p[2] = static_cast<uint8_t>(rgb >> 16);
            p[3] = 255;
        }
    b->changed();
    return b;
}

St_animation_frames frames_of(const std::string& bytes, int64_t max_frames = C_Gif::kMaxFrames) {
    return test_support::animation_frames(".avif", bytes, max_frames);
}

TEST(AvifSequence, FramesPlayWithTheirTimingLikeAGif) {
    if (!have_encoder()) GTEST_SKIP() << "this libavif has no AV1 encoder";
    // Red, green, then blue on the left with white on the right; lossless, so exact.
    auto last = flat(32, 24, 0x0000FF);
    for (int64_t y = 0; y < 24; ++y)
        for (int64_t x = 16; x < 32; ++x) std::fill_n(last->row(y) + x * 4, 4, uint8_t{255});
    last->changed();
    const std::vector<Ref<C_Bitmap>> pictures = {flat(32, 24, 0xFF0000), flat(32, 24, 0x00FF00),
                                                 last};
    // Delays are ticks * 1000 / timescale in whole milliseconds: at 30 ticks a second, 3 ticks are
    // 100 ms, and 1 tick is 33.3 ms, expected as 33.
    struct Case {
        uint64_t timescale;
        std::vector<uint64_t> durations;
        std::vector<int64_t> delays_ms;
    } cases[] = {
        {1000, {100, 250, 40}, {100, 250, 40}},
        {30, {3, 6, 1}, {100, 200, 33}},
    };
    Temp_dir dir;
    for (const auto& c : cases) {
        std::string what = "timescale " + std::to_string(c.timescale);
        Avif_options o;
        o.timescale = c.timescale;
        std::string bytes = encoded(pictures, c.durations, o);
        ASSERT_FALSE(bytes.empty()) << what;
        St_animation_frames frames = frames_of(bytes);
        ASSERT_EQ(frames.frames.size(), 3u) << what;
        EXPECT_EQ(frames.width, 32) << what;
        EXPECT_EQ(frames.height, 24) << what;
        EXPECT_EQ(frames.delays_ms, c.delays_ms) << what;
        EXPECT_EQ(test_support::rgb_at(frames.frames[0], 3, 3), 0xFF0000u) << what;
        EXPECT_EQ(test_support::rgb_at(frames.frames[2], 3, 3), 0x0000FFu) << what;
        EXPECT_EQ(test_support::rgb_at(frames.frames[2], 28, 20), 0xFFFFFFu) << what;

        // The file plays as an animation like a GIF.
        std::string path = dir.write("moving.avif", bytes);
        Ref<C_Gif> gif = load_animation(Str(path));
        ASSERT_FALSE(gif.is_none()) << what;
        EXPECT_EQ(gif->frame_count(), 3) << what;
        // Frame numbers start at 0, so this is the green picture, whose delay is the second in the
        // list.
        gif->set_frame(1);
        EXPECT_EQ(test_support::argb(gif->frame_bitmap(), 5, 5) & 0xFFFFFF, 0x00FF00u) << what;
        EXPECT_EQ(gif->frame_delay(), c.delays_ms[1]) << what;
    }
    // A frame count bound is kept.
    EXPECT_EQ(frames_of(encoded(pictures, {1, 1, 1}, Avif_options{}), 2).frames.size(), 2u);
}

TEST(AvifSequence, FramesComeUprightAndInSrgbLikeTheStillPicture) {
    if (!have_encoder()) GTEST_SKIP() << "this libavif has no AV1 encoder";
    using namespace test_support::oriented;
    Temp_dir dir;
    for (const auto& s : kOrientations) {
        std::string what = "orientation " + std::to_string(s.orientation);
        Avif_options o;
        o.orientation = s.orientation;
        // The boxes in the file must undo the way the picture was stored, so the frames are
        // expected at the same upright size for each orientation.
        St_animation_frames frames =
            frames_of(encoded({stored_picture(s), stored_picture(s)}, {10, 10}, o));
        ASSERT_EQ(frames.frames.size(), 2u) << what;
        EXPECT_EQ(frames.width, kWidth) << what;
        EXPECT_EQ(frames.height, kHeight) << what;
        for (Pixel_buffer& frame : frames.frames)
            expect_upright(C_Bitmap::adopt(std::move(frame)), 0, what);
#ifdef QUOVEX_HAVE_HEIF
        // The still picture with the same boxes, through libheif, turns the same way.
        std::string still = encoded({stored_picture(s)}, {}, o);
        expect_upright(load_bitmap_file(Str(dir.write("still.avif", still)), reduce_size::FULL), 0,
                       what + ", still");
#endif
    }
#ifdef QUOVEX_HAVE_LCMS2
    using namespace test_support::profiles;
    Avif_options o;
    o.icc = profile_of(kAdobe);
    St_animation_frames frames =
        frames_of(encoded({flat(16, 16, 0xC87850), flat(16, 16, 0xC87850)}, {10, 10}, o));
    ASSERT_EQ(frames.frames.size(), 2u);
    // The stored 0xC87850 is the same colour as {200, 120, 80}. Both frames are checked, with a
    // tolerance of 2 for rounding in the conversion.
    std::array<int, 3> want = in_srgb(kAdobe, {200, 120, 80});
    for (const Pixel_buffer& frame : frames.frames) {
        uint32_t p = test_support::rgb_at(frame, 8, 8);
        // Channel 0 is red: the shifts are 16, 8 and 0, and >> binds tighter than &, so the mask
        // applies to the shifted value.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(static_cast<int>(p >> (16 - 8 * i) & 0xFF), want[i], 2) << "channel " << i;
    }
#endif
}

TEST(AvifSequence, StillPicturesStayWithLibheifAndDamageGivesNoAnimation) {
    if (!have_encoder()) GTEST_SKIP() << "this libavif has no AV1 encoder";
    Temp_dir dir;
    std::string still = encoded({test_support::gradient(16, 16)}, {}, Avif_options{});
    ASSERT_FALSE(still.empty());
    EXPECT_TRUE(frames_of(still).frames.empty());
    // The file written here is read again below by load_bitmap_file(), so this step must come
    // first.
    EXPECT_TRUE(load_animation(Str(dir.write("still.avif", still))).is_none());
#ifdef QUOVEX_HAVE_HEIF
    EXPECT_LT(test_support::mean_difference(
                  load_bitmap_file(Str(dir.path("still.avif")), reduce_size::FULL),
                  test_support::gradient(16, 16)),
              1.0);
#endif

    std::string good = encoded({test_support::gradient(20, 12), test_support::noise(20, 12, 7)},
                               {50, 50}, Avif_options{});
    // The undamaged file has to give its 2 frames first; otherwise the damage check could pass on
    // a file that did not decode at all.
    ASSERT_EQ(frames_of(good).frames.size(), 2u);
    // Cut or damaged anywhere: the frames that decoded, or nothing; never another size.
    test_support::animation_survives_damage(good,
                                            [](const std::string& bad) { return frames_of(bad); });
}

#else

// may_be_animated() has to agree with available(): claiming the extension would promise frames
// this build cannot decode.
TEST(AvifSequence, WithoutLibavifNothingPlays) {
    EXPECT_FALSE(C_Avif::available());
    EXPECT_FALSE(may_be_animated(Str(".avif")));
}

#endif

}  // namespace
}  // namespace quovex
