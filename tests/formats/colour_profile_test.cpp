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
#include "formats/jpeg.h"
#include "formats/png.h"
#include "formats/webp.h"
#include "framework/colors.h"
#include "image_fixtures.h"
#include "support/temp_dir.h"

#ifdef QUOVEX_HAVE_LCMS2
#include <lcms2.h>
#endif

namespace quovex {
namespace {

#ifdef QUOVEX_HAVE_LCMS2

using Matrix = std::array<std::array<double, 3>, 3>;

// An RGB space: its primaries and white point (x, y) and its transfer curve.
struct Rgb_space {
    const char* name;
    double primaries[3][2];
    double white[2];
    bool srgb_curve;  // else a pure power of `gamma`
    double gamma;
};

// Adobe RGB (1998): power 563/256. Display P3: P3 primaries with the sRGB curve. Both D65.
const Rgb_space kAdobe = {"Adobe RGB",
                          {{0.64, 0.33}, {0.21, 0.71}, {0.15, 0.06}},
                          {0.3127, 0.3290},
                          false,
                          563.0 / 256.0};
const Rgb_space kP3 = {
    "Display P3", {{0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}}, {0.3127, 0.3290}, true, 0};
const Rgb_space kSrgb = {
    "sRGB", {{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}}, {0.3127, 0.3290}, true, 0};

Matrix inverse(const Matrix& m) {
    double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                 m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                 m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    Matrix r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            int a = (j + 1) % 3, b = (j + 2) % 3, c = (i + 1) % 3, d = (i + 2) % 3;
            r[i][j] = (m[a][c] * m[b][d] - m[a][d] * m[b][c]) / det;
        }
    return r;
}

std::array<double, 3> times(const Matrix& m, const std::array<double, 3>& v) {
    std::array<double, 3> r{};
    for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    return r;
}

// Linear RGB to XYZ, from the primaries scaled so that (1, 1, 1) is the white.
Matrix to_xyz(const Rgb_space& s) {
    Matrix p;
    for (int c = 0; c < 3; ++c) {
        double x = s.primaries[c][0], y = s.primaries[c][1];
        p[0][c] = x / y;
        p[1][c] = 1;
        p[2][c] = (1 - x - y) / y;
    }
    std::array<double, 3> white = {s.white[0] / s.white[1], 1,
                                   (1 - s.white[0] - s.white[1]) / s.white[1]};
    std::array<double, 3> scale = times(inverse(p), white);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) p[r][c] *= scale[c];
    return p;
}

double decode_curve(const Rgb_space& s, double v) {
    if (!s.srgb_curve) return std::pow(v, s.gamma);
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double encode_srgb(double v) {
    v = std::clamp(v, 0.0, 1.0);
    return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}

// What a colour of the space is in sRGB, worked out from the definitions.
std::array<int, 3> in_srgb(const Rgb_space& s, std::array<int, 3> rgb) {
    std::array<double, 3> linear;
    for (int c = 0; c < 3; ++c) linear[c] = decode_curve(s, rgb[c] / 255.0);
    std::array<double, 3> out = times(inverse(to_xyz(kSrgb)), times(to_xyz(s), linear));
    std::array<int, 3> result;
    for (int c = 0; c < 3; ++c)
        result[c] = static_cast<int>(std::lround(encode_srgb(out[c]) * 255));
    return result;
}

// The space as an ICC profile, made by Little CMS.
std::string profile_of(const Rgb_space& s) {
    cmsCIExyY white = {s.white[0], s.white[1], 1};
    cmsCIExyYTRIPLE primaries = {{s.primaries[0][0], s.primaries[0][1], 1},
                                 {s.primaries[1][0], s.primaries[1][1], 1},
                                 {s.primaries[2][0], s.primaries[2][1], 1}};
    cmsToneCurve* curve;
    if (s.srgb_curve) {
        double params[] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
        curve = cmsBuildParametricToneCurve(nullptr, 4, params);
    } else {
        curve = cmsBuildGamma(nullptr, s.gamma);
    }
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsMLU* description = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(description, "en", "US", s.name);
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, description);
    cmsMLUfree(description);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::string bytes(size, '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    cmsFreeToneCurve(curve);
    return bytes;
}

// The file formats' ways of carrying a profile, patched into files our writers made.
std::string jpeg_with_profile(const std::string& jpeg, const std::string& icc) {
    std::string body = std::string("ICC_PROFILE\0\x01\x01", 14) + icc;
    size_t length = body.size() + 2;
    return jpeg.substr(0, 2) + "\xFF\xE2" + static_cast<char>(length >> 8) +
           static_cast<char>(length & 0xFF) + body + jpeg.substr(2);
}

std::string png_with_profile(const std::string& png, const std::string& icc) {
    uLongf packed_size = compressBound(static_cast<uLong>(icc.size()));
    std::string packed(packed_size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
             reinterpret_cast<const Bytef*>(icc.data()), static_cast<uLong>(icc.size()));
    packed.resize(packed_size);
    // The profile's name, its end, the compression method, the deflated profile.
    return test_support::png_with_chunk(png, "iCCP", std::string("test\0\0", 6) + packed);
}

std::string webp_with_profile(const std::string& webp, int64_t w, int64_t h,
                              const std::string& icc) {
    return test_support::webp_extended(webp, w, h, 0x20, test_support::webp_chunk("ICCP", icc), "");
}

Ref<C_Bitmap> flat(std::array<int, 3> rgb) {
    auto b = C_Bitmap::new_bitmap(32, 16, 16);
    b->fill(C_Colors::from_bits(0xFF000000u | static_cast<uint32_t>(rgb[2]) << 16 |
                                static_cast<uint32_t>(rgb[1]) << 8 |
                                static_cast<uint32_t>(rgb[0])));
    return b;
}

std::array<int, 3> centre_rgb(const Ref<C_Bitmap>& b) {
    uint32_t p = test_support::argb(b, 8, 8);
    return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
            static_cast<int>(p & 0xFF)};
}

void expect_near(std::array<int, 3> got, std::array<int, 3> want, const std::string& what) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 2) << what << " channel " << c;
}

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
        std::string what = std::string(c.space->name) + " " + std::to_string(c.colour[0]);
        // PNG keeps the numbers exactly: the result is the conversion alone.
        C_Png::save(flat(c.colour), Str(dir.path("flat.png")));
        std::string png = png_with_profile(dir.read("flat.png"), icc);
        expect_near(
            centre_rgb(C_Png::decode(test_support::bytes_of(png), test_support::size_of(png))),
            in_srgb(*c.space, c.colour), what + " PNG");
        // Lossy files: the numbers as stored (read without the profile), then converted.
        std::string jpeg = test_support::jpeg_bytes(flat(c.colour), dir);
        auto stored = centre_rgb(C_Jpeg::decode(test_support::bytes_of(jpeg),
                                                test_support::size_of(jpeg), reduce_size::FULL));
        std::string tagged = jpeg_with_profile(jpeg, icc);
        expect_near(centre_rgb(C_Jpeg::decode(test_support::bytes_of(tagged),
                                              test_support::size_of(tagged), reduce_size::FULL)),
                    in_srgb(*c.space, stored), what + " JPEG");
        C_WebP::save(flat(c.colour), Str(dir.path("flat.webp")));
        std::string webp = dir.read("flat.webp");
        stored =
            centre_rgb(C_WebP::decode(test_support::bytes_of(webp), test_support::size_of(webp)));
        std::string tagged_webp = webp_with_profile(webp, 16, 16, icc);
        expect_near(centre_rgb(C_WebP::decode(test_support::bytes_of(tagged_webp),
                                              test_support::size_of(tagged_webp))),
                    in_srgb(*c.space, stored), what + " WebP");
    }
}

TEST(ColourProfile, SrgbBrokenAndForeignProfilesLeaveThePixelsAlone) {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(srgb, nullptr, &size);
    std::string srgb_bytes(size, '\0');
    cmsSaveProfileToMem(srgb, srgb_bytes.data(), &size);
    cmsCloseProfile(srgb);
    cmsHPROFILE grey = cmsCreateGrayProfile(cmsD50_xyY(), cmsBuildGamma(nullptr, 2.2));
    cmsSaveProfileToMem(grey, nullptr, &size);
    std::string grey_bytes(size, '\0');
    cmsSaveProfileToMem(grey, grey_bytes.data(), &size);
    cmsCloseProfile(grey);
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
    EXPECT_NE(pixels.pixels[0] & 0xFFFFFF, 0x336699u);
}

#else

TEST(ColourProfile, WithoutLittleCmsPixelsStayAsStored) {
    EXPECT_FALSE(colour_profiles_available());
}

#endif

}  // namespace
}  // namespace quovex
