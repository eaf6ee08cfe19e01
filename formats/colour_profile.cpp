#include "formats/colour_profile.h"

#ifdef QUOVEX_HAVE_LCMS2
#include <lcms2.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>
#else
#include <cstring>
#endif

namespace quovex {

#ifdef QUOVEX_HAVE_LCMS2

namespace {

// A folder of photos holds one or two profiles, each with a transform to sRGB and one to the
// display; a dozen cover a mixed folder.
constexpr size_t kKeptTransforms = 12;
// No real profile comes near this; a larger "profile" is not worth parsing.
constexpr size_t kMaxProfileBytes = 4 << 20;

// Both profiles matrix/shaper, as the RGB profiles of cameras, phones and monitors are: per
// channel a table from 8 bits to linear light, one 3 × 3 matrix, and a table from linear light
// back to 8 bits, in 1.14 fixed point like Little CMS's own 8-bit matrix/shaper tables. Its
// general 8-bit path (formatters around a 16-bit evaluation) costs two to three times as much a
// pixel, which a 24-megapixel photo feels (about 0.2 s more on one core). The first table and
// the matrix are folded into one: what each 8-bit value of a channel adds to each output
// channel, so a pixel costs three lookups of four sums, three additions and three lookups.
class Matrix_shaper {
public:
    static std::unique_ptr<Matrix_shaper> between(cmsHPROFILE source, cmsHPROFILE destination) {
        // A profile with tables for the intent is converted through them by Little CMS.
        if (!cmsIsMatrixShaper(source) || !cmsIsMatrixShaper(destination) ||
            cmsIsCLUT(source, INTENT_PERCEPTUAL, LCMS_USED_AS_INPUT) ||
            cmsIsCLUT(destination, INTENT_PERCEPTUAL, LCMS_USED_AS_OUTPUT))
            return nullptr;
        Matrix from, to, back, m;
        if (!colorants(source, from) || !colorants(destination, to) || !inverse(to, back))
            return nullptr;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                double v = 0;
                for (int k = 0; k < 3; ++k) v += back[r][k] * from[k][c];
                // Far outside any real pair of spaces; the fixed-point sums stay in range.
                if (!(std::fabs(v) < 64)) return nullptr;
                m[r][c] = v;
            }
        auto out = std::make_unique<Matrix_shaper>();
        const cmsTagSignature curves[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
        for (int c = 0; c < 3; ++c) {
            auto* in = static_cast<cmsToneCurve*>(cmsReadTag(source, curves[c]));
            auto* shown = static_cast<cmsToneCurve*>(cmsReadTag(destination, curves[c]));
            cmsToneCurve* reversed = shown ? cmsReverseToneCurve(shown) : nullptr;
            if (!in || !reversed) {
                if (reversed) cmsFreeToneCurve(reversed);
                return nullptr;
            }
            for (int i = 0; i < 256; ++i) {
                double linear = unit(cmsEvalToneCurveFloat(in, i / 255.0f));
                for (int r = 0; r < 3; ++r)
                    out->adds_[c][i][r] =
                        static_cast<int32_t>(std::lround(m[r][c] * linear * kOne));
            }
            for (int i = 0; i <= kOne; ++i)
                out->out_[c][i] = static_cast<uint8_t>(std::lround(
                    unit(cmsEvalToneCurveFloat(reversed, static_cast<float>(i) / kOne)) * 255));
            cmsFreeToneCurve(reversed);
        }
        return out;
    }

    void run(uint8_t* bgra, int64_t count) const {
        for (int64_t i = 0; i < count; ++i, bgra += 4) {
            const int32_t* r = adds_[0][bgra[2]];
            const int32_t* g = adds_[1][bgra[1]];
            const int32_t* b = adds_[2][bgra[0]];
            // Read before writing: a byte store may alias the tables, for the compiler.
            uint8_t red = out_[0][std::clamp(r[0] + g[0] + b[0], 0, kOne)];
            uint8_t green = out_[1][std::clamp(r[1] + g[1] + b[1], 0, kOne)];
            uint8_t blue = out_[2][std::clamp(r[2] + g[2] + b[2], 0, kOne)];
            bgra[0] = blue;
            bgra[1] = green;
            bgra[2] = red;
        }
    }

private:
    using Matrix = double[3][3];
    static constexpr int32_t kOne = 1 << 14;

    // A curve's value in [0, 1]; a broken curve's NaN counts as 0.
    static float unit(float v) { return v > 0 ? std::min(v, 1.0f) : 0.0f; }

    // Linear RGB to the connection space: the colorants are the matrix's columns.
    static bool colorants(cmsHPROFILE profile, Matrix& m) {
        const cmsTagSignature tags[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag,
                                         cmsSigBlueColorantTag};
        for (int c = 0; c < 3; ++c) {
            auto* xyz = static_cast<cmsCIEXYZ*>(cmsReadTag(profile, tags[c]));
            if (!xyz) return false;
            m[0][c] = xyz->X;
            m[1][c] = xyz->Y;
            m[2][c] = xyz->Z;
        }
        return true;
    }
    static bool inverse(const Matrix& a, Matrix& out) {
        double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                     a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                     a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
        if (!(std::fabs(det) > 1e-9)) return false;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                int a1 = (j + 1) % 3, b1 = (j + 2) % 3, c1 = (i + 1) % 3, d1 = (i + 2) % 3;
                out[i][j] = (a[a1][c1] * a[b1][d1] - a[a1][d1] * a[b1][c1]) / det;
            }
        return true;
    }

    // For each input channel and 8-bit value, its share of each output channel's linear
    // light (the fourth keeps an entry 16 bytes); |share| < 64 × kOne, so sums fit in 32 bits.
    alignas(16) int32_t adds_[3][256][4] = {};
    uint8_t out_[3][kOne + 1] = {};
};

// One profile's pixels converted to another's: the fast matrix/shaper way when both allow it,
// else Little CMS's transform.
class Conversion {
public:
    Conversion(cmsContext context, std::unique_ptr<Matrix_shaper> fast, cmsHTRANSFORM general)
        : context_(context), fast_(std::move(fast)), general_(general) {}
    ~Conversion() {
        if (general_) cmsDeleteTransform(general_);
        cmsDeleteContext(context_);
    }
    Conversion(const Conversion&) = delete;
    Conversion& operator=(const Conversion&) = delete;

    void run(uint8_t* bgra, int64_t count) const {
        if (fast_) {
            fast_->run(bgra, count);
        } else {
            cmsDoTransform(general_, bgra, bgra, static_cast<cmsUInt32Number>(count));
        }
    }

private:
    cmsContext context_;
    std::unique_ptr<Matrix_shaper> fast_;
    cmsHTRANSFORM general_;
};

using Transform = std::shared_ptr<const Conversion>;  // shared by the workers, read only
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
        std::unique_ptr<Matrix_shaper> fast = Matrix_shaper::between(source, destination);
        // Without the one-pixel cache a transform holds no state, so workers share it.
        cmsHTRANSFORM general =
            fast ? nullptr
                 : cmsCreateTransformTHR(context, source, TYPE_BGRA_8, destination, TYPE_BGRA_8,
                                         INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE | cmsFLAGS_COPY_ALPHA);
        if (fast || general)
            out = std::make_shared<const Conversion>(context, std::move(fast), general);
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

// Rows follow one another without padding: the buffer is one run of pixels.
void run(const Transform& t, Pixel_buffer& pixels) {
    t->run(pixels.row(0), pixels.width * pixels.height);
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

Profile_for_srgb profile_for_srgb(std::span<const uint8_t> icc) {
    if (icc.empty() || icc.size() > kMaxProfileBytes) return Profile_for_srgb::LEAVE_OUT;
    cmsContext context = cmsCreateContext(nullptr, nullptr);
    if (!context) return Profile_for_srgb::LEAVE_OUT;
    cmsSetLogErrorHandlerTHR(context, [](cmsContext, cmsUInt32Number, const char*) {});
    cmsHPROFILE p = open_profile(context, icc);
    bool rgb = p && cmsGetColorSpace(p) == cmsSigRgbData;
    bool srgb = rgb && is_srgb(p);
    if (p) cmsCloseProfile(p);
    cmsDeleteContext(context);
    if (!rgb) return Profile_for_srgb::LEAVE_OUT;
    // The decoders converted exactly where a transform to sRGB was made.
    if (srgb || !transform_for(icc, false)) return Profile_for_srgb::KEEP;
    return Profile_for_srgb::CONVERT;
}

void convert_srgb_to_profile(uint8_t* bgra, int64_t count, std::span<const uint8_t> icc) {
    if (!bgra || count <= 0 || icc.empty() || icc.size() > kMaxProfileBytes) return;
    std::vector<uint8_t> target(icc.begin(), icc.end());
    if (Transform t = make_transform({}, &target)) t->run(bgra, count);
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
    if (Transform t = transform_for({}, true)) t->run(bgra, count);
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

// Without Little CMS no pixel was converted: an RGB profile goes with them as it is. Its header
// says what it describes: the data colour space at offset 16, the signature "acsp" at 36.
Profile_for_srgb profile_for_srgb(std::span<const uint8_t> icc) {
    bool rgb = icc.size() >= 128 && std::memcmp(icc.data() + 16, "RGB ", 4) == 0 &&
               std::memcmp(icc.data() + 36, "acsp", 4) == 0;
    return rgb ? Profile_for_srgb::KEEP : Profile_for_srgb::LEAVE_OUT;
}

void convert_srgb_to_profile(uint8_t*, int64_t, std::span<const uint8_t>) {}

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
