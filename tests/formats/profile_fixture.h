#pragma once
// RGB colour spaces (Adobe RGB, Display P3, sRGB) as ICC profiles made by Little CMS, and what
// a colour of each is in sRGB or another, worked out from the definitions, for the tests of the
// decoders that convert embedded profiles and of the monitor's profile.

#ifdef QUOVEX_HAVE_LCMS2

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>

#include "formats/colour_profile.h"

namespace quovex::test_support::profiles {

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
inline const Rgb_space kAdobe = {"Adobe RGB",
                                 {{0.64, 0.33}, {0.21, 0.71}, {0.15, 0.06}},
                                 {0.3127, 0.3290},
                                 false,
                                 563.0 / 256.0};
inline const Rgb_space kP3 = {
    "Display P3", {{0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}}, {0.3127, 0.3290}, true, 0};
inline const Rgb_space kSrgb = {
    "sRGB", {{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}}, {0.3127, 0.3290}, true, 0};
// A monitor whose red and blue are exchanged: as far from sRGB as a profile gets, so that a
// picture shown through it cannot pass for one shown without (sRGB red is its pure blue).
inline const Rgb_space kSwapped = {
    "Swapped test monitor", {{0.15, 0.06}, {0.30, 0.60}, {0.64, 0.33}}, {0.3127, 0.3290}, true, 0};

inline Matrix inverse(const Matrix& m) {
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

inline std::array<double, 3> times(const Matrix& m, const std::array<double, 3>& v) {
    std::array<double, 3> r{};
    for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    return r;
}

// Linear RGB to XYZ, from the primaries scaled so that (1, 1, 1) is the white.
inline Matrix to_xyz(const Rgb_space& s) {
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

inline double decode_curve(const Rgb_space& s, double v) {
    if (!s.srgb_curve) return std::pow(v, s.gamma);
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

inline double encode_srgb(double v) {
    v = std::clamp(v, 0.0, 1.0);
    return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}

inline double encode_curve(const Rgb_space& s, double v) {
    if (s.srgb_curve) return encode_srgb(v);
    return std::pow(std::clamp(v, 0.0, 1.0), 1 / s.gamma);
}

// What a colour of space `from` is in space `to`, worked out from the definitions.
inline std::array<int, 3> in_space(const Rgb_space& from, const Rgb_space& to,
                                   std::array<int, 3> rgb) {
    std::array<double, 3> linear;
    for (int c = 0; c < 3; ++c) linear[c] = decode_curve(from, rgb[c] / 255.0);
    std::array<double, 3> out = times(inverse(to_xyz(to)), times(to_xyz(from), linear));
    std::array<int, 3> result;
    for (int c = 0; c < 3; ++c)
        result[c] = static_cast<int>(std::lround(encode_curve(to, out[c]) * 255));
    return result;
}

inline std::array<int, 3> in_srgb(const Rgb_space& s, std::array<int, 3> rgb) {
    return in_space(s, kSrgb, rgb);
}

// The space as an ICC profile, made by Little CMS.
// The profile as an ICC file's bytes; the profile is closed.
inline std::string saved_profile(cmsHPROFILE profile) {
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::string bytes(size, '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

inline std::string profile_of(const Rgb_space& s) {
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
    std::string bytes = saved_profile(profile);
    cmsFreeToneCurve(curve);
    return bytes;
}

inline std::span<const uint8_t> icc_span(const std::string& icc) {
    return {reinterpret_cast<const uint8_t*>(icc.data()), icc.size()};
}

// A JPEG file with the profile in its APP2 segment.
inline std::string jpeg_with_profile(const std::string& jpeg, const std::string& icc) {
    std::string body = std::string("ICC_PROFILE\0\x01\x01", 14) + icc;
    size_t length = body.size() + 2;
    return jpeg.substr(0, 2) + "\xFF\xE2" + static_cast<char>(length >> 8) +
           static_cast<char>(length & 0xFF) + body + jpeg.substr(2);
}

// The monitor's profile of a test: the space's, from construction to the end of the scope.
class Display_profile_for_test {
public:
    explicit Display_profile_for_test(const Rgb_space& s) : icc_(profile_of(s)) {
        taken_ = set_display_profile(icc_span(icc_));
    }
    ~Display_profile_for_test() { set_display_profile({}); }
    Display_profile_for_test(const Display_profile_for_test&) = delete;
    Display_profile_for_test& operator=(const Display_profile_for_test&) = delete;

    bool taken() const { return taken_; }

private:
    std::string icc_;
    bool taken_ = false;
};

}  // namespace quovex::test_support::profiles

#endif
