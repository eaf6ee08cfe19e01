/*
 * Encodes small pictures with libjxl and checks what the decoder, the size probe and the animation
 * reader make of them. encoded_frames does all the encoding and encoded calls it for stills;
 * decode, probed and frames_of are the matching ways back in. Most sources are lossless, so
 * colours can be compared exactly or within the rounding of a profile conversion. Orientation,
 * profile and container vary through Jxl_options, tick rate and loops through Jxl_animation.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "formats/animation.h"
#include "formats/image_files.h"
#include "formats/jxl.h"
#include "formats/probe.h"
#include "image_fixtures.h"
#include "orientation_fixture.h"
#include "profile_fixture.h"
#include "support/seed_files.h"
#include "support/temp_dir.h"

#ifdef QUOVEX_HAVE_JXL
#include <jxl/encode.h>
#endif

namespace quovex {
namespace {

#ifdef QUOVEX_HAVE_JXL

using test_support::Temp_dir;

// The defaults give an upright, lossless sRGB picture as a bare codestream, so a test sets only
// what it is about. Orientation uses the EXIF numbers 1 to 8.
struct Jxl_options {
    int orientation = 1;
    std::string icc;  // sRGB when empty
    bool lossless = true;
    bool container = false;  // boxes around the codestream, else the bare codestream
    int effort = 3;          // 1 for the large flat pictures, which only the header matters for
};

// An animation's header and its frames' durations, in ticks of tps_numerator / tps_denominator
// a second.
struct Jxl_animation {
    // A frame lasts duration * tps_denominator / tps_numerator seconds. The default makes a tick
    // one millisecond; at 30 / 1, three ticks are 100 ms.
    uint32_t tps_numerator = 1000, tps_denominator = 1;
    // Zero means that the animation repeats forever.
    uint32_t num_loops = 0;
    std::vector<uint32_t> durations;  // one a frame
};

// The frames written by libjxl's own encoder, as an animation when `animation` is given, else
// the first as a still picture; "" when it refuses.
std::string encoded_frames(const std::vector<Ref<C_Bitmap>>& pictures, const Jxl_options& o,
                           const Jxl_animation* animation) {
    // The first picture sets the size for all, and the loop below reads w × h pixels from each
    // one. The list must not be empty and no picture may be smaller than the first.
    int64_t w = pictures.front()->width(), h = pictures.front()->height();
    JxlEncoder* encoder = JxlEncoderCreate(nullptr);
    JxlEncoderUseContainer(encoder, o.container ? JXL_TRUE : JXL_FALSE);
    JxlBasicInfo info;
    // Fills every field with libjxl's defaults, so it has to come before the assignments below.
    JxlEncoderInitBasicInfo(&info);
    info.xsize = static_cast<uint32_t>(w);
    info.ysize = static_cast<uint32_t>(h);
    info.bits_per_sample = 8;
    info.num_color_channels = 3;
    // Lossless coding needs the original colour space kept. When this is false libjxl converts to
    // its own XYB space, which cannot return exact values.
    info.uses_original_profile = o.lossless ? JXL_TRUE : JXL_FALSE;
    info.orientation = static_cast<JxlOrientation>(o.orientation);
    if (animation) {
        info.have_animation = JXL_TRUE;
        info.animation.tps_numerator = animation->tps_numerator;
        info.animation.tps_denominator = animation->tps_denominator;
        info.animation.num_loops = animation->num_loops;
    }
    // ok gathers the outcome of the calls that matter. After a failure the && chains skip further
    // ones, yet control still reaches JxlEncoderDestroy, so a refusal does not leak the encoder.
    bool ok = JxlEncoderSetBasicInfo(encoder, &info) == JXL_ENC_SUCCESS;
    if (o.icc.empty()) {
        JxlColorEncoding srgb;
        JxlColorEncodingSetToSRGB(&srgb, JXL_FALSE);
        ok = ok && JxlEncoderSetColorEncoding(encoder, &srgb) == JXL_ENC_SUCCESS;
    } else {
        ok = ok && JxlEncoderSetICCProfile(encoder, test_support::bytes_of(o.icc), o.icc.size()) ==
                       JXL_ENC_SUCCESS;
    }
    // The settings belong to the encoder and are released with it.
    JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(encoder, nullptr);
    JxlEncoderFrameSettingsSetOption(settings, JXL_ENC_FRAME_SETTING_EFFORT, o.effort);
    if (o.lossless) {
        JxlEncoderSetFrameLossless(settings, JXL_TRUE);
    } else {
        JxlEncoderSetFrameDistance(settings, 1.0f);
    }
    // A still takes only the first picture, however many are passed.
    size_t frames = animation ? pictures.size() : 1;
    for (size_t i = 0; i < frames; ++i) {
        std::vector<uint8_t> rgb;
        rgb.reserve(static_cast<size_t>(w * h * 3));
        for (int64_t y = 0; y < h; ++y)
            for (int64_t x = 0; x < w; ++x) {
                uint32_t p = test_support::argb(pictures[i], x, y);
                // Takes red, green and blue from 0xAARRGGBB and drops alpha: 0xFF336699 gives 33,
                // 66, 99.
                for (int shift : {16, 8, 0}) rgb.push_back(static_cast<uint8_t>(p >> shift));
            }
        if (animation) {
            JxlFrameHeader header;
            JxlEncoderInitFrameHeader(&header);
            // Frames beyond the end of the durations list get 0 ticks.
            header.duration = i < animation->durations.size() ? animation->durations[i] : 0;
            ok = ok && JxlEncoderSetFrameHeader(settings, &header) == JXL_ENC_SUCCESS;
        }
        // Three 8-bit channels with no row alignment, matching the tightly packed rgb buffer of w
        // * h * 3 bytes.
        JxlPixelFormat format = {3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
        ok = ok &&
             JxlEncoderAddImageFrame(settings, &format, rgb.data(), rgb.size()) == JXL_ENC_SUCCESS;
    }
    // Tells the encoder that no more frames will come; the stream cannot be finished until it
    // knows that.
    JxlEncoderCloseInput(encoder);
    std::string bytes(4096, '\0');
    size_t used = 0;
    JxlEncoderStatus status = JXL_ENC_NEED_MORE_OUTPUT;
    while (ok && status == JXL_ENC_NEED_MORE_OUTPUT) {
        // The pointer is worked out anew on each pass because the resize below may move the
        // string's storage.
        auto* next = reinterpret_cast<uint8_t*>(bytes.data()) + used;
        size_t room = bytes.size() - used;
        status = JxlEncoderProcessOutput(encoder, &next, &room);
        // libjxl lowers room by what it wrote, so used is the total so far. With 4096 bytes and 96
        // left over, used is 4000, and the next pass continues there in a buffer of 8192.
        used = bytes.size() - room;
        if (status == JXL_ENC_NEED_MORE_OUTPUT) bytes.resize(bytes.size() * 2);
    }
    JxlEncoderDestroy(encoder);
    if (!ok || status != JXL_ENC_SUCCESS) return "";
    // Trims the unused tail, which would otherwise follow the codestream as NUL bytes.
    bytes.resize(used);
    return bytes;
}

// The picture written by libjxl's own encoder; "" when it refuses.
std::string encoded(const Ref<C_Bitmap>& picture, const Jxl_options& o) {
    return encoded_frames({picture}, o, nullptr);
}

Ref<C_Bitmap> decode(const std::string& bytes) {
    return C_Bitmap::adopt(
        C_Jxl::decode_pixels(test_support::bytes_of(bytes), test_support::size_of(bytes)));
}

Image_size probed(const std::string& bytes) {
    return probe_jxl(Byte_span(test_support::bytes_of(bytes), bytes.size()));
}

// rgb is 0xRRGGBB. Red and blue trade places for the fill and alpha is set to opaque, so 0x336699
// is passed on as 0xFF996633.
Ref<C_Bitmap> flat(int64_t width, int64_t height, uint32_t rgb) {
    auto b = C_Bitmap::new_bitmap(32, width, height);
    // The framework's colours keep red in the low byte.
    b->fill(C_Colors::from_bits(0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) |
                                (rgb >> 16 & 0xFF)));
    return b;
}

TEST(Jxl, AllEightOrientationsOpenUprightAndProbeUpright) {
    using namespace test_support::oriented;
    Temp_dir dir;
    for (const auto& s : kOrientations) {
        Jxl_options o;
        o.orientation = static_cast<int>(s.orientation);
        // Even orientations are wrapped in boxes and odd ones are bare, so one loop covers both
        // layouts for the loader and the probe.
        o.container = s.orientation % 2 == 0;
        std::string bytes = encoded(stored_picture(s), o);
        std::string what = "orientation " + std::to_string(s.orientation);
        ASSERT_FALSE(bytes.empty()) << what;
        std::string path = dir.write("photo.jxl", bytes);
        expect_upright(load_bitmap_file(Str(path), reduce_size::FULL), 0, what);
        Probe_reads reads;
        Image_size size = probe_file(Str(path), &reads);
        // The probe has to report the upright size. Orientations 5 to 8 swap the sides, so the
        // size stored in the header would be wrong for them.
        EXPECT_EQ(size.width, kWidth) << what;
        EXPECT_EQ(size.height, kHeight) << what;
        // The header lies in the first read, after the container's few small boxes.
        EXPECT_EQ(reads.calls, 1) << what;
    }
}

TEST(Jxl, ProbeReadsEveryKindOfSizeHeader) {
    // Small sides (multiples of 8 up to 256), sides given as a ratio of the height, and sides
    // of each of the four widths the header can code.
    struct Case {
        // Examples of the codings: 320 × 180 is the ratio 16:9; 513 is one more than the nine-bit
        // field can hold, as sides are stored less one; 9000 is past the 8192 of the thirteen-bit
        // field.
        int64_t width, height;
    } cases[] = {{64, 64},    {40, 16}, {37, 22},  {320, 180}, {300, 200},
                 {1000, 800}, {513, 9}, {9000, 2}, {120, 100}, {2, 20000}};
    for (const auto& c : cases) {
        Jxl_options o;
        o.effort = 1;
        std::string bytes = encoded(flat(c.width, c.height, 0x336699), o);
        ASSERT_FALSE(bytes.empty()) << c.width << "x" << c.height;
        Image_size size = probed(bytes);
        EXPECT_EQ(size.width, c.width) << c.width << "x" << c.height;
        EXPECT_EQ(size.height, c.height) << c.width << "x" << c.height;
    }
    // A width of 0 is how the probe says that it found no size.
    Image_size none = probed("");
    EXPECT_EQ(none.width, 0);
    none = probed(std::string("\xFF\x0A", 2));  // the signature and nothing after it
    EXPECT_EQ(none.width, 0);
    // The length 20 is needed because the string starts with a NUL. Twelve bytes are the signature
    // box; the other eight are a jxlc box whose size of 8 covers nothing but its own header.
    none = probed(std::string("\0\0\0\x0CJXL \r\n\x87\n\0\0\0\x08jxlc", 20));  // an empty box
    EXPECT_EQ(none.width, 0);
}

TEST(Jxl, AdobeRgbAndDisplayP3PicturesLandOnTheirSrgbValues) {
#ifdef QUOVEX_HAVE_LCMS2
    using namespace test_support::profiles;
    struct Case {
        const Rgb_space* space;
        std::array<int, 3> colour;
    } cases[] = {{&kAdobe, {200, 120, 80}}, {&kP3, {180, 90, 200}}, {&kP3, {230, 200, 60}}};
    for (const auto& c : cases) {
        Jxl_options o;
        o.icc = profile_of(*c.space);
        // Packs the channels as 0xRRGGBB, so {200, 120, 80} becomes 0xC87850.
        auto colour = static_cast<uint32_t>(c.colour[0] << 16 | c.colour[1] << 8 | c.colour[2]);
        Ref<C_Bitmap> shown = decode(encoded(flat(16, 16, colour), o));
        ASSERT_FALSE(shown.is_none()) << c.space->name;
        uint32_t p = test_support::argb(shown, 8, 8);
        std::array<int, 3> want = in_srgb(*c.space, c.colour);
        // The shift runs 16, 8, 0 for red, green, blue. The file is lossless, so the tolerance of
        // 2 is there for the rounding of the colour conversion alone.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(static_cast<int>(p >> (16 - 8 * i) & 0xFF), want[i], 2)
                << c.space->name << " channel " << i;
    }
#else
    GTEST_SKIP() << "built without Little CMS";
#endif
}

TEST(Jxl, LossyPictureOpensWithItsSizeAndPixels) {
    // Neither 61 nor 33 is a multiple of 8, so padding added for the codec's blocks would show up
    // as a wrong size.
    Ref<C_Bitmap> picture = test_support::gradient(61, 33);
    Jxl_options o;
    o.lossless = false;
    std::string bytes = encoded(picture, o);
    Ref<C_Bitmap> shown = decode(bytes);
    ASSERT_FALSE(shown.is_none());
    EXPECT_EQ(shown->width(), 61);
    EXPECT_EQ(shown->height(), 33);
    EXPECT_LT(test_support::mean_difference(shown, picture), 3.0);
    test_support::survives_damage(bytes, decode);
    EXPECT_TRUE(decode("").is_none());
    EXPECT_TRUE(decode(std::string("\xFF\x0A but nothing more", 20)).is_none());
}

TEST(Jxl, FlatPictureFarLargerThanItsDataIsRefusedBeforeDecoding) {
    // 4 million pixels of one colour in 377 bytes (cjxl -d 1 -e 1): what a hostile file would
    // ask for, kept as a fuzz seed because encoding it takes seconds.
    std::vector<uint8_t> seed =
        test_support::read_seed(test_support::seed_folder("jxl") / "flat_2048x2048_lossy.jxl");
    std::string bytes(seed.begin(), seed.end());
    // Pins the seed file: the refusal below depends on how few bytes stand behind 2048 × 2048
    // pixels, here about 11000 pixels a byte.
    ASSERT_EQ(bytes.size(), 377u);
    // The header itself is sound and the probe reads it, so the refusal that follows is the
    // decoder's own decision.
    EXPECT_EQ(probed(bytes).width, 2048);
    EXPECT_TRUE(decode(bytes).is_none());
    // The same kind of picture at a size its data can describe decodes.
    Jxl_options o;
    o.effort = 1;
    EXPECT_FALSE(decode(encoded(flat(256, 256, 0x804020), o)).is_none());
}

// The default bound is the GIF reader's frame limit; a test passes a smaller one to see the list
// cut short.
St_animation_frames frames_of(const std::string& bytes, int64_t max_frames = C_Gif::kMaxFrames) {
    return test_support::animation_frames(".jxl", bytes, max_frames);
}

TEST(JxlAnimation, FramesPlayWithTheDurationsOfTheirTickRateAndTheLoopCount) {
    // Red, green, then blue on the left with white on the right; lossless, so exact.
    auto last = flat(24, 16, 0x0000FF);
    for (int64_t y = 0; y < 16; ++y)
        for (int64_t x = 12; x < 24; ++x) std::memset(last->row(y) + x * 4, 0xFF, 4);
    // The white half was written straight into the rows, so the bitmap is told once all of them
    // are done.
    last->changed();
    const std::vector<Ref<C_Bitmap>> pictures = {flat(24, 16, 0xFF0000), flat(24, 16, 0x00FF00),
                                                 last};
    struct Case {
        Jxl_animation animation;
        // The expected delay is ticks * 1000 * denominator / numerator. One tick at 30 a second is
        // 33.3 ms and gives 33. With ticks of 1024 s, one tick is 1024000 ms and stays below the
        // cap, while 20000 ticks are 20480000 s and are cut to kMaxFrameDelayMs. The largest
        // product needs 64-bit arithmetic.
        std::vector<int64_t> delays_ms;
    } cases[] = {
        {{1000, 1, 0, {100, 250, 40}}, {100, 250, 40}},
        {{30, 1, 2, {3, 6, 1}}, {100, 200, 33}},     // 30 ticks a second
        {{1, 2, 1, {1, 2, 3}}, {2000, 4000, 6000}},  // a tick of two seconds
        // A tick of 1024 seconds: a thousand years, and six hours, capped.
        {{1, 1024, 3, {4000000000u, 1, 20000}}, {kMaxFrameDelayMs, 1024000, kMaxFrameDelayMs}},
    };
    Temp_dir dir;
    for (const auto& c : cases) {
        std::string what = std::to_string(c.animation.tps_numerator) + "/" +
                           std::to_string(c.animation.tps_denominator);
        std::string bytes = encoded_frames(pictures, Jxl_options{}, &c.animation);
        ASSERT_FALSE(bytes.empty()) << what;
        St_animation_frames frames = frames_of(bytes);
        ASSERT_EQ(frames.frames.size(), 3u) << what;
        EXPECT_EQ(frames.width, 24) << what;
        EXPECT_EQ(frames.height, 16) << what;
        EXPECT_EQ(frames.delays_ms, c.delays_ms) << what;
        EXPECT_EQ(frames.loop_count, c.animation.num_loops) << what;
        EXPECT_EQ(test_support::rgb_at(frames.frames[0], 3, 3), 0xFF0000u) << what;
        EXPECT_EQ(test_support::rgb_at(frames.frames[2], 3, 3), 0x0000FFu) << what;
        // x = 20 lies in the white part of the last frame, which starts at x = 12, and x = 3 above
        // in the blue part. Together they show that the frame was not mirrored or filled flat.
        EXPECT_EQ(test_support::rgb_at(frames.frames[2], 20, 10), 0xFFFFFFu) << what;

        // The file plays as an animation like a GIF; the still decode shows its first frame.
        std::string path = dir.write("moving.jxl", bytes);
        Ref<C_Gif> gif = load_animation(Str(path));
        ASSERT_FALSE(gif.is_none()) << what;
        EXPECT_EQ(gif->frame_count(), 3) << what;
        EXPECT_EQ(gif->loop_count, c.animation.num_loops) << what;
        // Selects the second frame. Both the bitmap and the delay read below belong to the
        // selected frame, so they should be green and the second delay.
        gif->set_frame(1);
        EXPECT_EQ(test_support::argb(gif->frame_bitmap(), 5, 5) & 0xFFFFFF, 0x00FF00u) << what;
        EXPECT_EQ(gif->frame_delay(), c.delays_ms[1]) << what;
        EXPECT_EQ(test_support::argb(decode(bytes), 5, 5) & 0xFFFFFF, 0xFF0000u) << what;
    }
    // A frame count bound is kept.
    Jxl_animation three{1000, 1, 0, {100, 100, 100}};
    EXPECT_EQ(frames_of(encoded_frames(pictures, Jxl_options{}, &three), 2).frames.size(), 2u);
}

TEST(JxlAnimation, FramesComeUprightAndInSrgbLikeTheStillPicture) {
    using namespace test_support::oriented;
    Jxl_animation two{100, 1, 0, {5, 5}};
    // Orientation 3 is a half turn; 6 and 7 swap width and height, 7 with mirroring as well. The
    // table starts at orientation 1, hence the index less one.
    for (int64_t orientation : {3, 6, 7}) {
        const Stored_as& s = kOrientations[orientation - 1];
        Jxl_options o;
        o.orientation = static_cast<int>(orientation);
        std::string bytes = encoded_frames({stored_picture(s), stored_picture(s)}, o, &two);
        std::string what = "orientation " + std::to_string(orientation);
        St_animation_frames frames = frames_of(bytes);
        ASSERT_EQ(frames.frames.size(), 2u) << what;
        EXPECT_EQ(frames.width, kWidth) << what;
        EXPECT_EQ(frames.height, kHeight) << what;
        // The reference is not const because each frame's pixels are moved into a bitmap, after
        // which the frame must not be read again.
        for (Pixel_buffer& frame : frames.frames)
            expect_upright(C_Bitmap::adopt(std::move(frame)), 0, what);
    }
#ifdef QUOVEX_HAVE_LCMS2
    using namespace test_support::profiles;
    Jxl_options o;
    o.icc = profile_of(kAdobe);
    // 0xC87850 is the same colour as the {200, 120, 80} converted below for comparison. Both
    // frames carry it, so a conversion applied to the first frame alone would fail.
    std::string bytes = encoded_frames({flat(16, 16, 0xC87850), flat(16, 16, 0xC87850)}, o, &two);
    St_animation_frames frames = frames_of(bytes);
    ASSERT_EQ(frames.frames.size(), 2u);
    std::array<int, 3> want = in_srgb(kAdobe, {200, 120, 80});
    for (const Pixel_buffer& frame : frames.frames) {
        uint32_t p = test_support::rgb_at(frame, 8, 8);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(static_cast<int>(p >> (16 - 8 * i) & 0xFF), want[i], 2) << "channel " << i;
    }
#endif
}

TEST(JxlAnimation, StillPicturesAndDamageGiveNoAnimation) {
    Temp_dir dir;
    std::string still = encoded(test_support::gradient(16, 16), Jxl_options{});
    ASSERT_FALSE(still.empty());
    EXPECT_TRUE(frames_of(still).frames.empty());
    EXPECT_TRUE(load_animation(Str(dir.write("still.jxl", still))).is_none());
    // Opens the file that the previous line wrote, showing that it is a good picture and was
    // turned away only as an animation.
    EXPECT_FALSE(load_bitmap_file(Str(dir.path("still.jxl")), reduce_size::FULL).is_none());

    Jxl_animation two{1000, 1, 0, {50, 50}};
    std::string good = encoded_frames(
        {test_support::gradient(20, 12), test_support::noise(20, 12, 7)}, Jxl_options{}, &two);
    // The undamaged file has to give both frames first; otherwise the damage check could pass on
    // input that never decoded.
    ASSERT_EQ(frames_of(good).frames.size(), 2u);
    // Cut or damaged anywhere: the frames that decoded, or nothing; never another size.
    test_support::animation_survives_damage(good,
                                            [](const std::string& bad) { return frames_of(bad); });
}

#else

// The one test built without QUOVEX_HAVE_JXL, since the others need libjxl's encoder to make their
// input.
TEST(Jxl, WithoutLibjxlNothingDecodes) {
    EXPECT_FALSE(C_Jxl::available());
}

#endif

}  // namespace
}  // namespace quovex
