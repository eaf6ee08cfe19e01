#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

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

struct Jxl_options {
    int orientation = 1;
    std::string icc;  // sRGB when empty
    bool lossless = true;
    bool container = false;  // boxes around the codestream, else the bare codestream
    int effort = 3;          // 1 for the large flat pictures, which only the header matters for
};

// The picture written by libjxl's own encoder; "" when it refuses.
std::string encoded(const Ref<C_Bitmap>& picture, const Jxl_options& o) {
    int64_t w = picture->width(), h = picture->height();
    std::vector<uint8_t> rgb;
    rgb.reserve(static_cast<size_t>(w * h * 3));
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x) {
            uint32_t p = test_support::argb(picture, x, y);
            for (int shift : {16, 8, 0}) rgb.push_back(static_cast<uint8_t>(p >> shift));
        }
    JxlEncoder* encoder = JxlEncoderCreate(nullptr);
    JxlEncoderUseContainer(encoder, o.container ? JXL_TRUE : JXL_FALSE);
    JxlBasicInfo info;
    JxlEncoderInitBasicInfo(&info);
    info.xsize = static_cast<uint32_t>(w);
    info.ysize = static_cast<uint32_t>(h);
    info.bits_per_sample = 8;
    info.num_color_channels = 3;
    info.uses_original_profile = o.lossless ? JXL_TRUE : JXL_FALSE;
    info.orientation = static_cast<JxlOrientation>(o.orientation);
    bool ok = JxlEncoderSetBasicInfo(encoder, &info) == JXL_ENC_SUCCESS;
    if (o.icc.empty()) {
        JxlColorEncoding srgb;
        JxlColorEncodingSetToSRGB(&srgb, JXL_FALSE);
        ok = ok && JxlEncoderSetColorEncoding(encoder, &srgb) == JXL_ENC_SUCCESS;
    } else {
        ok = ok && JxlEncoderSetICCProfile(encoder, test_support::bytes_of(o.icc), o.icc.size()) ==
                       JXL_ENC_SUCCESS;
    }
    JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(encoder, nullptr);
    JxlEncoderFrameSettingsSetOption(settings, JXL_ENC_FRAME_SETTING_EFFORT, o.effort);
    if (o.lossless) {
        JxlEncoderSetFrameLossless(settings, JXL_TRUE);
    } else {
        JxlEncoderSetFrameDistance(settings, 1.0f);
    }
    JxlPixelFormat format = {3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    ok =
        ok && JxlEncoderAddImageFrame(settings, &format, rgb.data(), rgb.size()) == JXL_ENC_SUCCESS;
    JxlEncoderCloseInput(encoder);
    std::string bytes(4096, '\0');
    size_t used = 0;
    JxlEncoderStatus status = JXL_ENC_NEED_MORE_OUTPUT;
    while (ok && status == JXL_ENC_NEED_MORE_OUTPUT) {
        auto* next = reinterpret_cast<uint8_t*>(bytes.data()) + used;
        size_t room = bytes.size() - used;
        status = JxlEncoderProcessOutput(encoder, &next, &room);
        used = bytes.size() - room;
        if (status == JXL_ENC_NEED_MORE_OUTPUT) bytes.resize(bytes.size() * 2);
    }
    JxlEncoderDestroy(encoder);
    if (!ok || status != JXL_ENC_SUCCESS) return "";
    bytes.resize(used);
    return bytes;
}

Ref<C_Bitmap> decode(const std::string& bytes) {
    return C_Bitmap::adopt(
        C_Jxl::decode_pixels(test_support::bytes_of(bytes), test_support::size_of(bytes)));
}

Image_size probed(const std::string& bytes) {
    return probe_jxl(Byte_span(test_support::bytes_of(bytes), bytes.size()));
}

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
        o.container = s.orientation % 2 == 0;
        std::string bytes = encoded(stored_picture(s), o);
        std::string what = "orientation " + std::to_string(s.orientation);
        ASSERT_FALSE(bytes.empty()) << what;
        std::string path = dir.write("photo.jxl", bytes);
        expect_upright(load_bitmap_file(Str(path), reduce_size::FULL), 0, what);
        Probe_reads reads;
        Image_size size = probe_file(Str(path), &reads);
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
    Image_size none = probed("");
    EXPECT_EQ(none.width, 0);
    none = probed(std::string("\xFF\x0A", 2));  // the signature and nothing after it
    EXPECT_EQ(none.width, 0);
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
        auto colour = static_cast<uint32_t>(c.colour[0] << 16 | c.colour[1] << 8 | c.colour[2]);
        Ref<C_Bitmap> shown = decode(encoded(flat(16, 16, colour), o));
        ASSERT_FALSE(shown.is_none()) << c.space->name;
        uint32_t p = test_support::argb(shown, 8, 8);
        std::array<int, 3> want = in_srgb(*c.space, c.colour);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(static_cast<int>(p >> (16 - 8 * i) & 0xFF), want[i], 2)
                << c.space->name << " channel " << i;
    }
#else
    GTEST_SKIP() << "built without Little CMS";
#endif
}

TEST(Jxl, LossyPictureOpensWithItsSizeAndPixels) {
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
    ASSERT_EQ(bytes.size(), 377u);
    EXPECT_EQ(probed(bytes).width, 2048);
    EXPECT_TRUE(decode(bytes).is_none());
    // The same kind of picture at a size its data can describe decodes.
    Jxl_options o;
    o.effort = 1;
    EXPECT_FALSE(decode(encoded(flat(256, 256, 0x804020), o)).is_none());
}

#else

TEST(Jxl, WithoutLibjxlNothingDecodes) {
    EXPECT_FALSE(C_Jxl::available());
}

#endif

}  // namespace
}  // namespace quovex
