#include "formats/colour_profile.h"

#ifdef QUOVEX_HAVE_LCMS2
#include <lcms2.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>
#endif

namespace quovex {

#ifdef QUOVEX_HAVE_LCMS2

namespace {

// A folder of photos holds one or two profiles, each with a transform to sRGB and one to the
// display; a dozen cover a mixed folder.
constexpr size_t kKeptTransforms = 12;
// No real profile comes near this; a larger "profile" is not worth parsing.
constexpr size_t kMaxProfileBytes = 4 << 20;

using Transform = std::shared_ptr<void>;  // a cmsHTRANSFORM, deleted with its last user
using Profile_bytes = std::shared_ptr<const std::vector<uint8_t>>;

struct Kept {
    std::string profile;  // "" for sRGB itself
    bool to_display = false;
    Transform transform;  // null: nothing to convert (sRGB, or a profile we do not use)
};

std::mutex kept_mutex;
std::vector<Kept> kept;  // most recently used last
Profile_bytes display;   // the display profile; null for none. Under kept_mutex.
std::atomic<bool> display_active{false};

bool is_srgb(cmsHPROFILE profile) {
    char description[256] = {};
    cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", description,
                           sizeof description);
    return std::strstr(description, "sRGB") != nullptr;
}

cmsHPROFILE open_profile(cmsContext context, std::span<const uint8_t> icc) {
    if (icc.empty()) return cmsCreate_sRGBProfileTHR(context);
    return cmsOpenProfileFromMemTHR(context, icc.data(), static_cast<cmsUInt32Number>(icc.size()));
}

// The transform from `icc` (sRGB when empty) to `target` (sRGB when null). To sRGB, an sRGB
// profile gives none: its pixels are sRGB already.
Transform make_transform(std::span<const uint8_t> icc, const std::vector<uint8_t>* target) {
    // A context of our own per transform, so that a profile's errors stay quiet and never
    // reach another thread's handler.
    cmsContext context = cmsCreateContext(nullptr, nullptr);
    if (!context) return {};
    cmsSetLogErrorHandlerTHR(context, [](cmsContext, cmsUInt32Number, const char*) {});
    Transform out;
    cmsHPROFILE source = open_profile(context, icc);
    cmsHPROFILE destination = open_profile(
        context, target ? std::span<const uint8_t>(*target) : std::span<const uint8_t>());
    if (source && destination && cmsGetColorSpace(source) == cmsSigRgbData &&
        cmsGetColorSpace(destination) == cmsSigRgbData && (target || !is_srgb(source))) {
        // Without the one-pixel cache a transform holds no state, so workers share it.
        cmsHTRANSFORM t =
            cmsCreateTransformTHR(context, source, TYPE_BGRA_8, destination, TYPE_BGRA_8,
                                  INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE | cmsFLAGS_COPY_ALPHA);
        if (t)
            out = Transform(t, [context](void* p) {
                cmsDeleteTransform(p);
                cmsDeleteContext(context);
            });
    }
    if (source) cmsCloseProfile(source);
    if (destination) cmsCloseProfile(destination);
    if (!out) cmsDeleteContext(context);
    return out;
}

Transform transform_for(std::span<const uint8_t> icc, bool to_display) {
    std::string key(reinterpret_cast<const char*>(icc.data()), icc.size());
    Profile_bytes target;
    {
        std::lock_guard lock(kept_mutex);
        auto found = std::find_if(kept.begin(), kept.end(), [&](const Kept& k) {
            return k.to_display == to_display && k.profile == key;
        });
        if (found != kept.end()) {
            Kept k = std::move(*found);
            kept.erase(found);
            kept.push_back(std::move(k));
            return kept.back().transform;
        }
        target = display;
    }
    if (to_display && !target) return {};
    // Made outside the lock: two workers meeting a new profile at once both make it, and
    // one of the two is kept.
    Transform made = make_transform(icc, to_display ? target.get() : nullptr);
    std::lock_guard lock(kept_mutex);
    // The display profile changed meanwhile: this transform goes to the old one.
    if (to_display && display != target) return {};
    if (kept.size() >= kKeptTransforms) kept.erase(kept.begin());
    kept.push_back({std::move(key), to_display, made});
    return made;
}

void run(const Transform& t, Pixel_buffer& pixels) {
    cmsDoTransformLineStride(t.get(), pixels.pixels.get(), pixels.pixels.get(),
                             static_cast<cmsUInt32Number>(pixels.width),
                             static_cast<cmsUInt32Number>(pixels.height),
                             static_cast<cmsUInt32Number>(pixels.width * 4),
                             static_cast<cmsUInt32Number>(pixels.width * 4), 0, 0);
}

thread_local Display_decode* current_scope = nullptr;

}  // namespace

bool colour_profiles_available() {
    return true;
}

void convert_to_srgb(Pixel_buffer& pixels, std::span<const uint8_t> icc) {
    if (pixels.empty() || icc.empty() || icc.size() > kMaxProfileBytes) return;
    if (Display_decode* scope = Display_decode::current()) {
        if (Transform t = transform_for(icc, true)) {
            run(t, pixels);
            scope->note_direct();
            return;
        }
    }
    if (Transform t = transform_for(icc, false)) run(t, pixels);
}

bool set_display_profile(std::span<const uint8_t> icc) {
    Profile_bytes taken;
    if (!icc.empty() && icc.size() <= kMaxProfileBytes) {
        auto bytes = std::make_shared<const std::vector<uint8_t>>(icc.begin(), icc.end());
        // An sRGB monitor needs nothing; a profile that makes no transform from sRGB (grey,
        // CMYK, broken) is not one to show through.
        cmsContext context = cmsCreateContext(nullptr, nullptr);
        bool usable = false;
        if (context) {
            cmsSetLogErrorHandlerTHR(context, [](cmsContext, cmsUInt32Number, const char*) {});
            cmsHPROFILE p = open_profile(context, icc);
            usable = p && cmsGetColorSpace(p) == cmsSigRgbData && !is_srgb(p);
            if (p) cmsCloseProfile(p);
            cmsDeleteContext(context);
        }
        if (usable && make_transform({}, bytes.get())) taken = bytes;
    }
    std::lock_guard lock(kept_mutex);
    std::erase_if(kept, [](const Kept& k) { return k.to_display; });
    display = taken;
    display_active = taken != nullptr;
    return display_active;
}

bool display_profile_active() {
    return display_active;
}

void convert_srgb_to_display(uint8_t* bgra, int64_t count) {
    if (!bgra || count <= 0 || !display_active) return;
    if (Transform t = transform_for({}, true))
        cmsDoTransformLineStride(t.get(), bgra, bgra, static_cast<cmsUInt32Number>(count), 1,
                                 static_cast<cmsUInt32Number>(count * 4),
                                 static_cast<cmsUInt32Number>(count * 4), 0, 0);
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

Display_decode* Display_decode::current() {
    return current_scope;
}

Display_decode::Display_decode() {
    if (!display_active) return;
    outer_ = current_scope;
    current_scope = this;
    active_ = true;
}

Display_decode::~Display_decode() {
    if (active_) current_scope = outer_;
}

bool Display_decode::finish(uint8_t* bgra, int64_t count) {
    if (!active_ || !display_active) return false;
    if (!direct_) convert_srgb_to_display(bgra, count);
    return true;
}

#else

bool colour_profiles_available() {
    return false;
}

void convert_to_srgb(Pixel_buffer&, std::span<const uint8_t>) {}

bool set_display_profile(std::span<const uint8_t>) {
    return false;
}

bool display_profile_active() {
    return false;
}

void convert_srgb_to_display(uint8_t*, int64_t) {}

Display_decode* Display_decode::current() {
    return nullptr;
}

Display_decode::Display_decode() = default;
Display_decode::~Display_decode() = default;

bool Display_decode::finish(uint8_t*, int64_t) {
    return false;
}

void convert_gamma_to_srgb(Pixel_buffer&, double, const Chromaticities*) {}

#endif

void convert_srgb_to_display(Pixel_buffer& pixels) {
    if (!pixels.empty()) convert_srgb_to_display(pixels.row(0), pixels.width * pixels.height);
}

bool Display_decode::finish(Pixel_buffer& pixels) {
    return finish(pixels.empty() ? nullptr : pixels.row(0), pixels.width * pixels.height);
}

}  // namespace quovex
