#include "formats/colour_profile.h"

#ifdef QUOVEX_HAVE_LCMS2
#include <lcms2.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>
#endif

namespace quovex {

#ifdef QUOVEX_HAVE_LCMS2

namespace {

// A folder of photos holds one or two profiles; a few cover a mixed one.
constexpr size_t kKeptTransforms = 8;
// No real profile comes near this; a larger "profile" is not worth parsing.
constexpr size_t kMaxProfileBytes = 4 << 20;

using Transform = std::shared_ptr<void>;  // a cmsHTRANSFORM, deleted with its last user

struct Kept {
    std::string profile;
    Transform transform;  // null: nothing to convert (sRGB, or a profile we do not use)
};

std::mutex kept_mutex;
std::vector<Kept> kept;  // most recently used last

bool is_srgb(cmsHPROFILE profile) {
    char description[256] = {};
    cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", description,
                           sizeof description);
    return std::strstr(description, "sRGB") != nullptr;
}

Transform make_transform(std::span<const uint8_t> icc) {
    // A context of our own per transform, so that a profile's errors stay quiet and never
    // reach another thread's handler.
    cmsContext context = cmsCreateContext(nullptr, nullptr);
    if (!context) return {};
    cmsSetLogErrorHandlerTHR(context, [](cmsContext, cmsUInt32Number, const char*) {});
    Transform out;
    cmsHPROFILE source =
        cmsOpenProfileFromMemTHR(context, icc.data(), static_cast<cmsUInt32Number>(icc.size()));
    cmsHPROFILE srgb = cmsCreate_sRGBProfileTHR(context);
    if (source && srgb && cmsGetColorSpace(source) == cmsSigRgbData && !is_srgb(source)) {
        // Without the one-pixel cache a transform holds no state, so workers share it.
        cmsHTRANSFORM t =
            cmsCreateTransformTHR(context, source, TYPE_BGRA_8, srgb, TYPE_BGRA_8,
                                  INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE | cmsFLAGS_COPY_ALPHA);
        if (t)
            out = Transform(t, [context](void* p) {
                cmsDeleteTransform(p);
                cmsDeleteContext(context);
            });
    }
    if (source) cmsCloseProfile(source);
    if (srgb) cmsCloseProfile(srgb);
    if (!out) cmsDeleteContext(context);
    return out;
}

Transform transform_for(std::span<const uint8_t> icc) {
    std::string key(reinterpret_cast<const char*>(icc.data()), icc.size());
    {
        std::lock_guard lock(kept_mutex);
        auto found =
            std::find_if(kept.begin(), kept.end(), [&](const Kept& k) { return k.profile == key; });
        if (found != kept.end()) {
            Kept k = std::move(*found);
            kept.erase(found);
            kept.push_back(std::move(k));
            return kept.back().transform;
        }
    }
    // Made outside the lock: two workers meeting a new profile at once both make it, and
    // one of the two is kept.
    Transform made = make_transform(icc);
    std::lock_guard lock(kept_mutex);
    if (kept.size() >= kKeptTransforms) kept.erase(kept.begin());
    kept.push_back({std::move(key), made});
    return made;
}

}  // namespace

bool colour_profiles_available() {
    return true;
}

void convert_to_srgb(Pixel_buffer& pixels, std::span<const uint8_t> icc) {
    if (pixels.empty() || icc.empty() || icc.size() > kMaxProfileBytes) return;
    Transform t = transform_for(icc);
    if (!t) return;
    cmsDoTransformLineStride(t.get(), pixels.pixels.get(), pixels.pixels.get(),
                             static_cast<cmsUInt32Number>(pixels.width),
                             static_cast<cmsUInt32Number>(pixels.height),
                             static_cast<cmsUInt32Number>(pixels.width * 4),
                             static_cast<cmsUInt32Number>(pixels.width * 4), 0, 0);
}

void convert_gamma_to_srgb(Pixel_buffer& pixels, double encoding_gamma,
                           const Chromaticities* primaries) {
    if (pixels.empty() || !(encoding_gamma > 0 && encoding_gamma <= 10)) return;
    static constexpr Chromaticities kSrgb = {
        {0.3127, 0.3290}, {0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}};
    const Chromaticities& c = primaries ? *primaries : kSrgb;
    // The profile is made in memory and converted like an embedded one, so that the transform
    // of a folder's repeated chunks is made once.
    cmsContext context = cmsCreateContext(nullptr, nullptr);
    if (!context) return;
    cmsSetLogErrorHandlerTHR(context, [](cmsContext, cmsUInt32Number, const char*) {});
    cmsCIExyY white = {c.white[0], c.white[1], 1};
    cmsCIExyYTRIPLE rgb = {
        {c.red[0], c.red[1], 1}, {c.green[0], c.green[1], 1}, {c.blue[0], c.blue[1], 1}};
    cmsToneCurve* curve = cmsBuildGamma(context, 1 / encoding_gamma);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = curve ? cmsCreateRGBProfileTHR(context, &white, &rgb, curves) : nullptr;
    std::vector<uint8_t> icc;
    cmsUInt32Number size = 0;
    if (profile && cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
        icc.resize(size);
        if (!cmsSaveProfileToMem(profile, icc.data(), &size)) icc.clear();
    }
    if (profile) cmsCloseProfile(profile);
    if (curve) cmsFreeToneCurve(curve);
    cmsDeleteContext(context);
    convert_to_srgb(pixels, icc);
}

#else

bool colour_profiles_available() {
    return false;
}

void convert_to_srgb(Pixel_buffer&, std::span<const uint8_t>) {}

void convert_gamma_to_srgb(Pixel_buffer&, double, const Chromaticities*) {}

#endif

}  // namespace quovex
