/*
 * Checks colour conversion against reference values: pictures tagged with an ICC profile must come
 * out in sRGB, or in the monitor's colours once a display profile is set. The helpers patch
 * profiles into written files or fill pixel buffers with one colour, so that a single pixel shows
 * the outcome. The display profile is shared state that outlasts the call setting it, so the tests
 * check that none stays active. Most results are compared with in_srgb or in_space, and a grid of
 * colours with Little CMS's own transform. Without QUOVEX_HAVE_LCMS2 one test remains, in which a
 * profile is refused.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "chunk_fixture.h"
#include "exif_fixture.h"
#include "formats/colour_profile.h"
#include "formats/gif.h"
#include "formats/jpeg.h"
#include "formats/png.h"
#include "formats/webp.h"
#include "framework/colors.h"
#include "image_fixtures.h"
#include "profile_fixture.h"
#include "support/temp_dir.h"

#ifdef QUOVEX_HAVE_LCMS2
#include <lcms2.h>
#endif

namespace quovex {
namespace {

#ifdef QUOVEX_HAVE_LCMS2

using namespace test_support::profiles;

// The file formats' ways of carrying a profile, patched into files our writers made.
std::string png_with_profile(const std::string& png, const std::string& icc) {
    // compressBound gives only an upper limit for the buffer. compress then overwrites packed_size
    // with the real length, and the resize drops the unused tail, which would otherwise end up in
    // the chunk as stray zero bytes.
    uLongf packed_size = compressBound(static_cast<uLong>(icc.size()));
    std::string packed(packed_size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
             reinterpret_cast<const Bytef*>(icc.data()), static_cast<uLong>(icc.size()));
    packed.resize(packed_size);
    // The profile's name, its end, the compression method, the deflated profile.
    return test_support::png_with_chunk(png, "iCCP", std::string("test\0\0", 6) + packed);
}

// The flag 0x20 in VP8X announces an ICC profile, and the ICCP chunk has to stand before the image
// data, hence the `before` argument. w and h must be the picture's real size, because they are
// written into the new header.
std::string webp_with_profile(const std::string& webp, int64_t w, int64_t h,
                              const std::string& icc) {
    return test_support::webp_extended(webp, w, h, 0x20, test_support::webp_chunk("ICCP", icc), "");
}

Ref<C_Bitmap> flat(std::array<int, 3> rgb) {
    auto b = C_Bitmap::new_bitmap(32, 16, 16);
    // from_bits takes red in the lowest byte, the reverse of the words that argb returns: {200,
    // 120, 80} goes in as 0xFF5078C8 and is read back as 0xFFC87850.
    b->fill(C_Colors::from_bits(0xFF000000u | static_cast<uint32_t>(rgb[2]) << 16 |
                                static_cast<uint32_t>(rgb[1]) << 8 |
                                static_cast<uint32_t>(rgb[0])));
    return b;
}

// Reads the pixel at (8, 8), so the bitmap needs at least 9 pixels a side; those from flat have
// 16.
std::array<int, 3> centre_rgb(const Ref<C_Bitmap>& b) {
    uint32_t p = test_support::argb(b, 8, 8);
    return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
            static_cast<int>(p & 0xFF)};
}

// Allows two steps of 255 either way on each channel, for rounding: a wanted 120 accepts 118 to
// 122.
void expect_near(std::array<int, 3> got, std::array<int, 3> want, const std::string& what) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 2) << what << " channel " << c;
}

// Each colour goes through PNG, JPEG and WebP with the same profile, so a failure in one format
// alone points at how that format's reader finds the profile, and a failure in all three at the
// conversion.
TEST(ColourProfile, AdobeRgbAndDisplayP3PhotosLandOnTheirSrgbValues) {
    test_support::Temp_dir dir;
    struct Case {
        const Rgb_space* space;
        std::array<int, 3> colour;
    } cases[] = {
        {&kAdobe, {200, 120, 80}},
        {&kAdobe, {90, 160, 110}},
        {&kP3, {180, 90, 200}},
        {&kP3, {230, 200, 60}},
    };
    for (const auto& c : cases) {
        std::string icc = profile_of(*c.space);
        // The red value tells the two cases of one space apart, such as 200 and 90 for kAdobe.
        std::string what = std::string(c.space->name) + " " + std::to_string(c.colour[0]);
        // PNG keeps the numbers exactly: the result is the conversion alone.
        C_Png::save(flat(c.colour), Str(dir.path("flat.png")));
        std::string png = png_with_profile(dir.read("flat.png"), icc);
        expect_near(
            centre_rgb(C_Png::decode(test_support::bytes_of(png), test_support::size_of(png))),
            in_srgb(*c.space, c.colour), what + " PNG");
        // Lossy files: the numbers as stored (read without the profile), then converted.
        std::string jpeg = test_support::jpeg_bytes(flat(c.colour), dir);
        // Lossy coding can shift the colour a little. Starting the reference from c.colour would
        // count that shift as a conversion error.
        auto stored = centre_rgb(C_Jpeg::decode(test_support::bytes_of(jpeg),
                                                test_support::size_of(jpeg), reduce_size::FULL));
        std::string tagged = jpeg_with_profile(jpeg, icc);
        expect_near(centre_rgb(C_Jpeg::decode(test_support::bytes_of(tagged),
                                              test_support::size_of(tagged), reduce_size::FULL)),
                    in_srgb(*c.space, stored), what + " JPEG");
        C_WebP::save(flat(c.colour), Str(dir.path("flat.webp")));
        std::string webp = dir.read("flat.webp");
        // WebP loses precision in its own way, so the JPEG's stored value cannot serve here and is
        // replaced.
        stored =
            centre_rgb(C_WebP::decode(test_support::bytes_of(webp), test_support::size_of(webp)));
        std::string tagged_webp = webp_with_profile(webp, 16, 16, icc);
        expect_near(centre_rgb(C_WebP::decode(test_support::bytes_of(tagged_webp),
                                              test_support::size_of(tagged_webp))),
                    in_srgb(*c.space, stored), what + " WebP");
    }
}

// Takes over the profile and closes it, so the caller must not use the handle afterwards. The
// first call, with a null buffer, only reports the size; the second fills the string.
std::string saved(cmsHPROFILE profile) {
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::string bytes(size, '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

std::string srgb_profile() {
    return saved(cmsCreate_sRGBProfile());
}

// A valid profile, but for one grey channel, so it cannot describe pixels of three colours.
std::string grey_profile() {
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE grey = cmsCreateGrayProfile(cmsD50_xyY(), gamma);
    cmsFreeToneCurve(gamma);  // the profile keeps a copy
    return saved(grey);
}

// The comparison is exact, not expect_near: a profile that is refused, or that amounts to sRGB,
// must not cost even one rounding step.
TEST(ColourProfile, SrgbBrokenAndForeignProfilesLeaveThePixelsAlone) {
    std::string srgb_bytes = srgb_profile();
    std::string grey_bytes = grey_profile();
    std::string adobe = profile_of(kAdobe);
    struct Case {
        const char* what;
        std::string icc;
    } cases[] = {
        {"sRGB", srgb_bytes},
        {"grey", grey_bytes},
        {"cut short", adobe.substr(0, adobe.size() / 2)},
        {"not a profile", "just some bytes, not a profile at all"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        Pixel_buffer pixels = Pixel_buffer::black(4, 2);
        for (int64_t i = 0; i < 8; ++i) pixels.pixels[static_cast<size_t>(i)] = 0xFF336699u;
        convert_to_srgb(pixels, std::span<const uint8_t>(
                                    reinterpret_cast<const uint8_t*>(c.icc.data()), c.icc.size()));
        for (int64_t i = 0; i < 8; ++i)
            EXPECT_EQ(pixels.pixels[static_cast<size_t>(i)], 0xFF336699u) << c.what;
    }
    // Alpha passes through a real conversion untouched.
    Pixel_buffer pixels = Pixel_buffer::black(2, 1);
    pixels.pixels[0] = 0x80336699u;
    convert_to_srgb(pixels, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(adobe.data()),
                                                     adobe.size()));
    EXPECT_EQ(pixels.pixels[0] >> 24, 0x80u);
    // Without this check a call that did nothing at all would pass the alpha check as well.
    EXPECT_NE(pixels.pixels[0] & 0xFFFFFF, 0x336699u);
}

// Builds the pixel words directly, with red at bit 16, unlike the argument of from_bits in flat:
// {90, 160, 110} becomes 0xFF5AA06E.
Pixel_buffer flat_pixels(std::array<int, 3> rgb) {
    Pixel_buffer p = Pixel_buffer::black(4, 2);
    for (int64_t i = 0; i < 8; ++i)
        p.pixels[static_cast<size_t>(i)] = 0xFF000000u | static_cast<uint32_t>(rgb[0]) << 16 |
                                           static_cast<uint32_t>(rgb[1]) << 8 |
                                           static_cast<uint32_t>(rgb[2]);
    return p;
}

std::array<int, 3> rgb_of(uint32_t word) {
    return {static_cast<int>((word >> 16) & 0xFF), static_cast<int>((word >> 8) & 0xFF),
            static_cast<int>(word & 0xFF)};
}

std::array<int, 3> first_rgb(const Pixel_buffer& p) {
    return rgb_of(p.pixels[0]);
}

// With a monitor profile set, the target of a conversion depends on whether a Display_decode is
// alive: the monitor's space while there is one, sRGB otherwise. The test goes through both, and
// through the GIF path, for each monitor.
TEST(ColourProfile, AMonitorProfileTakesSrgbAndTaggedPicturesToItsOwnValues) {
    const std::string adobe = profile_of(kAdobe);
    const std::array<int, 3> red = {255, 0, 0}, warm = {200, 120, 80}, leaf = {90, 160, 110};
    for (const Rgb_space* monitor : {&kP3, &kSwapped}) {
        std::string what = monitor->name;
        Display_profile_for_test display(*monitor);
        ASSERT_TRUE(display.taken()) << what;
        EXPECT_TRUE(display_profile_active());
        // Untagged pixels are sRGB.
        for (const auto& colour : {red, warm}) {
            Pixel_buffer p = flat_pixels(colour);
            convert_srgb_to_display(p);
            expect_near(first_rgb(p), in_space(kSrgb, *monitor, colour), what + " untagged");
        }
        // A tagged picture decoded for showing goes to the monitor in one step; an untagged
        // one is converted when the decode finishes.
        {
            // The braces end this decode before the next one starts, and before the conversion for
            // a file below, which has to find none alive.
            Display_decode decode;
            Pixel_buffer tagged = flat_pixels(leaf);
            convert_to_srgb(tagged, icc_span(adobe));
            EXPECT_TRUE(decode.converted_directly()) << what;
            // finish returns true here although the pixels were already converted: it reports that
            // they are in the monitor's colours. It must not convert them again, or the value
            // below would be off.
            EXPECT_TRUE(decode.finish(tagged));
            expect_near(first_rgb(tagged), in_space(kAdobe, *monitor, leaf), what + " tagged");
        }
        {
            Display_decode decode;
            Pixel_buffer untagged = flat_pixels(red);
            // No profile was applied during this decode, so finish itself does the conversion from
            // sRGB.
            EXPECT_TRUE(decode.finish(untagged));
            EXPECT_FALSE(decode.converted_directly());
            expect_near(first_rgb(untagged), in_space(kSrgb, *monitor, red), what + " finished");
        }
        // Outside a decode for showing, pictures still come in sRGB (what gets written out).
        Pixel_buffer for_file = flat_pixels(leaf);
        // The monitor profile is still active here; only the missing Display_decode makes the
        // result sRGB.
        convert_to_srgb(for_file, icc_span(adobe));
        expect_near(first_rgb(for_file), in_srgb(kAdobe, leaf), what + " for a file");
        // A GIF converts its colour table, and marks what it shows.
        std::string gif_bytes = test_support::one_pixel_gif(255, 0, 0);
        Ref<C_Gif> gif = C_Gif::load_bytes(icc_span(gif_bytes));
        ASSERT_FALSE(gif.is_none());
        gif->convert_to_display();
        Ref<C_Bitmap> frame = gif->frame_bitmap();
        ASSERT_FALSE(frame.is_none());
        EXPECT_TRUE(frame->display_colours);
        expect_near(rgb_of(test_support::argb(frame, 0, 0)), in_space(kSrgb, *monitor, red),
                    what + " GIF");
    }
    // Each display has gone out of scope with its turn of the loop, and no profile may stay behind
    // to colour the tests that follow.
    EXPECT_FALSE(display_profile_active());
}

// Colours every 5 steps of each channel, as pixels.
Pixel_buffer colour_grid() {
    // The values 0, 5 and so on to 255 make 52 steps a channel, so 52 × 52 × 52 = 140608 pixels.
    // The size must match the loops below, which write through a bare pointer without a bounds
    // check.
    Pixel_buffer p = Pixel_buffer::black(52 * 52, 52);
    uint32_t* out = p.pixels.get();
    for (uint32_t r = 0; r < 256; r += 5)
        for (uint32_t g = 0; g < 256; g += 5)
            for (uint32_t b = 0; b < 256; b += 5) *out++ = 0xFF000000u | r << 16 | g << 8 | b;
    return p;
}

// Both sides start from the same grid: ours goes through the program's functions, theirs through a
// plain Little CMS transform between the same two profiles.
TEST(ColourProfile, ConversionsAgreeWithLittleCmsOwnTransformToOneStep) {
    struct Case {
        const char* what;
        const Rgb_space* from;  // null: an untagged picture
        const Rgb_space* to;    // null: sRGB, no monitor profile
    } cases[] = {
        {"Adobe RGB to sRGB", &kAdobe, nullptr},
        {"Display P3 to sRGB", &kP3, nullptr},
        {"sRGB to a P3 monitor", nullptr, &kP3},
        {"Adobe RGB to a swapped monitor", &kAdobe, &kSwapped},
    };
    for (const auto& c : cases) {
        // An untagged source becomes an empty string: convert_to_srgb gets an empty span, and
        // `open` below puts Little CMS's built-in sRGB profile in its place. A missing monitor
        // profile is handled the same way.
        std::string from = c.from ? profile_of(*c.from) : std::string();
        std::string to = c.to ? profile_of(*c.to) : std::string();
        Pixel_buffer ours = colour_grid();
        if (!c.to) {
            convert_to_srgb(ours, icc_span(from));
        } else {
            Display_profile_for_test display(*c.to);
            Display_decode decode;
            convert_to_srgb(ours, icc_span(from));
            // The untagged case is converted here; the Adobe RGB case was already taken to the
            // monitor by the call before.
            decode.finish(ours);
        }
        auto open = [](const std::string& icc) {
            return icc.empty() ? cmsCreate_sRGBProfile()
                               : cmsOpenProfileFromMem(icc.data(),
                                                       static_cast<cmsUInt32Number>(icc.size()));
        };
        cmsHPROFILE source = open(from), destination = open(to);
        // A word 0xAARRGGBB lies in memory as B, G, R, A on a little-endian machine, hence
        // TYPE_BGRA_8 on both sides.
        cmsHTRANSFORM lcms = cmsCreateTransform(source, TYPE_BGRA_8, destination, TYPE_BGRA_8,
                                                INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
        ASSERT_NE(lcms, nullptr) << c.what;
        Pixel_buffer theirs = colour_grid();
        cmsDoTransform(lcms, theirs.pixels.get(), theirs.pixels.get(),
                       static_cast<cmsUInt32Number>(theirs.width * theirs.height));
        cmsDeleteTransform(lcms);
        cmsCloseProfile(source);
        cmsCloseProfile(destination);
        // Keeps the largest difference of any colour channel over the whole grid, so one pixel
        // that is two steps off fails the case.
        int worst = 0;
        for (int64_t i = 0; i < ours.width * ours.height; ++i) {
            auto a = rgb_of(ours.pixels[static_cast<size_t>(i)]);
            auto b = rgb_of(theirs.pixels[static_cast<size_t>(i)]);
            for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(a[k] - b[k]));
        }
        EXPECT_LE(worst, 1) << c.what;
    }
}

// A refused profile must leave every path as if there were no monitor profile: untagged pixels
// keep their exact values, and tagged ones still go to sRGB.
TEST(ColourProfile, MonitorProfilesThatChangeNothingAreNotTaken) {
    std::string adobe = profile_of(kAdobe);
    struct Case {
        const char* what;
        std::string icc;
    } cases[] = {
        {"sRGB", srgb_profile()},
        {"grey", grey_profile()},
        {"cut short", adobe.substr(0, adobe.size() / 2)},
        {"not a profile", "just some bytes, not a profile at all"},
        {"empty", ""},
    };
    const std::array<int, 3> leaf = {90, 160, 110};
    for (const auto& c : cases) {
        EXPECT_FALSE(set_display_profile(icc_span(c.icc))) << c.what;
        EXPECT_FALSE(display_profile_active()) << c.what;
        Display_decode decode;
        Pixel_buffer untagged = flat_pixels(leaf);
        convert_srgb_to_display(untagged);
        // False tells the caller that the pixels are not in a monitor's colours, even though the
        // decode was meant for showing.
        EXPECT_FALSE(decode.finish(untagged)) << c.what;
        EXPECT_EQ(first_rgb(untagged), leaf) << c.what;
        Pixel_buffer tagged = flat_pixels(leaf);
        convert_to_srgb(tagged, icc_span(adobe));
        EXPECT_FALSE(decode.converted_directly()) << c.what;
        expect_near(first_rgb(tagged), in_srgb(kAdobe, leaf), c.what);
    }
    // A usable profile is replaced by one that is not: nothing is converted any more.
    ASSERT_TRUE(set_display_profile(icc_span(profile_of(kP3))));
    // The return value is false, yet the call has an effect: it drops the P3 profile set just
    // before. Keeping the old one would go on converting for a monitor profile that no longer
    // applies.
    EXPECT_FALSE(set_display_profile(icc_span(srgb_profile())));
    Pixel_buffer p = flat_pixels(leaf);
    convert_srgb_to_display(p);
    EXPECT_EQ(first_rgb(p), leaf);
}

#else

// Stands in for all the tests above when Little CMS is not built in: setting a profile reports
// failure, and none becomes active.
TEST(ColourProfile, WithoutLittleCmsPixelsStayAsStored) {
    EXPECT_FALSE(colour_profiles_available());
    const uint8_t some_profile[] = {0, 0, 1, 0, 'a', 'c', 's', 'p'};
    EXPECT_FALSE(set_display_profile(some_profile));
    EXPECT_FALSE(display_profile_active());
}

#endif

}  // namespace
}  // namespace quovex
