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

#else

bool colour_profiles_available() {
    return false;
}

void convert_to_srgb(Pixel_buffer&, std::span<const uint8_t>) {}

#endif

}  // namespace quovex
