// What turning photos upright and converting their colour profiles costs the tiles of a folder:
// the tile decodes (1/8 of the size, as for a collage of camera photos) of the corpus photos as
// they are, and of the same photos tagged as a phone held upright with a Display P3 profile
// (orientation 6 and an ICC profile in front of their own segments). The ratio of the two
// rates is the price a folder of such photos pays.
// Then the same on a wide-gamut monitor (an Adobe RGB profile as the display profile), for
// tiles, the single view fitted into a full-HD window and the whole photo (1:1): untagged
// photos pay one conversion from sRGB, tagged ones go to the monitor in one step and should
// cost what they cost without a monitor profile.
//   QUOVEX_BENCH_PHOTOS   the folder of photos (default /tmp/corpus/photos20)

#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench_folder.h"
#include "browse/decode_work.h"
#include "formats/colour_profile.h"

namespace {

using namespace quovex;

std::string photo_folder() {
    const char* p = std::getenv("QUOVEX_BENCH_PHOTOS");
    return p ? p : "/tmp/corpus/photos20";
}

std::vector<std::string> corpus_photos() {
    std::vector<std::string> out;
    std::error_code error;
    for (const auto& e : std::filesystem::directory_iterator(photo_folder(), error))
        if (e.path().extension() == ".jpg") out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
}

// An RGB profile as Little CMS writes it, D65.
std::string rgb_profile(const cmsCIExyYTRIPLE& primaries, cmsToneCurve* curve) {
    cmsCIExyY white = {0.3127, 0.3290, 1};
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::string bytes(size, '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    cmsFreeToneCurve(curve);
    return bytes;
}

// Display P3: P3 primaries with the sRGB curve.
std::string p3_profile() {
    double params[] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    return rgb_profile({{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}},
                       cmsBuildParametricToneCurve(nullptr, 4, params));
}

// Adobe RGB (1998): its primaries and a power of 563/256, as a wide-gamut monitor's profile.
std::string adobe_profile() {
    return rgb_profile({{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}},
                       cmsBuildGamma(nullptr, 563.0 / 256.0));
}

std::string segment(char marker, const std::string& body) {
    size_t length = body.size() + 2;
    return std::string("\xFF", 1) + marker + static_cast<char>(length >> 8) +
           static_cast<char>(length & 0xFF) + body;
}

// An EXIF block that says only "orientation 6", little-endian.
std::string orientation_six() {
    std::string tiff("II*\0\x08\0\0\0", 8);
    tiff += std::string("\x01\0", 2);                               // one entry
    tiff += std::string("\x12\x01\x03\0\x01\0\0\0\x06\0\0\0", 12);  // 0x0112 SHORT 1 = 6
    tiff += std::string("\0\0\0\0", 4);                             // no IFD1
    return segment('\xE1', std::string("Exif\0\0", 6) + tiff);
}

// Copies of the photos in a folder of our own, so that both sets are read alike (freshly
// written, in the page cache); with `tagged`, each gets the two segments in front.
class Photo_copies : public bench::Bench_folder {
public:
    Photo_copies(const std::vector<std::string>& photos, bool tagged)
        : Bench_folder("quovex-bench-photos") {
        std::string tags =
            !tagged ? std::string()
                    : orientation_six() +
                          segment('\xE2', std::string("ICC_PROFILE\0\x01\x01", 14) + p3_profile());
        for (const auto& photo : photos) {
            std::ifstream in(photo, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), {});
            if (bytes.size() < 2) continue;
            std::string name = path() + "/" + std::filesystem::path(photo).filename().string();
            std::ofstream(name, std::ios::binary) << bytes.substr(0, 2) + tags + bytes.substr(2);
            names_.push_back(name);
        }
    }
};

void decodes_of(benchmark::State& state, const std::vector<std::string>& photos, Decode_kind kind,
                bool wide_monitor) {
    if (photos.empty()) {
        state.SkipWithError("no photos: set QUOVEX_BENCH_PHOTOS or build the corpus");
        return;
    }
    std::string monitor = wide_monitor ? adobe_profile() : std::string();
    set_display_profile(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(monitor.data()), monitor.size()));
    std::atomic<bool> keep_going{false};
    for (auto _ : state) {
        for (const auto& path : photos) {
            Decode_job job;
            job.path = path;
            job.kind = kind;
            // A collage's tile, or the single view of a full-HD window.
            job.box_width = kind == Decode_kind::TILE ? 300 : 1920;
            job.box_height = kind == Decode_kind::TILE ? 300 : 1080;
            benchmark::DoNotOptimize(run_decode_job(job, keep_going).pixels.width);
        }
    }
    set_display_profile({});
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(photos.size()));
}

void BM_TilesAsStored(benchmark::State& state) {
    static Photo_copies plain(corpus_photos(), false);
    decodes_of(state, plain.names(), Decode_kind::TILE, false);
}
BENCHMARK(BM_TilesAsStored)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_TilesUprightInDisplayP3(benchmark::State& state) {
    static Photo_copies tagged(corpus_photos(), true);
    decodes_of(state, tagged.names(), Decode_kind::TILE, false);
}
BENCHMARK(BM_TilesUprightInDisplayP3)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_TilesOnAWideMonitor(benchmark::State& state) {
    static Photo_copies plain(corpus_photos(), false);
    decodes_of(state, plain.names(), Decode_kind::TILE, true);
}
BENCHMARK(BM_TilesOnAWideMonitor)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ViewAsStored(benchmark::State& state) {
    static Photo_copies plain(corpus_photos(), false);
    decodes_of(state, plain.names(), Decode_kind::VIEW, false);
}
BENCHMARK(BM_ViewAsStored)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ViewOnAWideMonitor(benchmark::State& state) {
    static Photo_copies plain(corpus_photos(), false);
    decodes_of(state, plain.names(), Decode_kind::VIEW, true);
}
BENCHMARK(BM_ViewOnAWideMonitor)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_FullAsStored(benchmark::State& state) {
    static Photo_copies plain(corpus_photos(), false);
    decodes_of(state, plain.names(), Decode_kind::FULL, false);
}
BENCHMARK(BM_FullAsStored)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_FullOnAWideMonitor(benchmark::State& state) {
    static Photo_copies plain(corpus_photos(), false);
    decodes_of(state, plain.names(), Decode_kind::FULL, true);
}
BENCHMARK(BM_FullOnAWideMonitor)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_FullInDisplayP3(benchmark::State& state) {
    static Photo_copies tagged(corpus_photos(), true);
    decodes_of(state, tagged.names(), Decode_kind::FULL, false);
}
BENCHMARK(BM_FullInDisplayP3)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_FullInDisplayP3OnAWideMonitor(benchmark::State& state) {
    static Photo_copies tagged(corpus_photos(), true);
    decodes_of(state, tagged.names(), Decode_kind::FULL, true);
}
BENCHMARK(BM_FullInDisplayP3OnAWideMonitor)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

// The conversion alone: a 24-megapixel picture of varied colours from sRGB to the wide
// monitor, as a whole photo shown 1:1 pays it.
void BM_ConvertToAWideMonitor(benchmark::State& state) {
    Pixel_buffer pixels = Pixel_buffer::uninitialised(6000, 4000);
    uint32_t seed = 12345;
    uint8_t* p = pixels.row(0);
    for (int64_t i = 0; i < pixels.width * pixels.height * 4; ++i) {
        seed = seed * 1664525u + 1013904223u;
        p[i] = static_cast<uint8_t>(seed >> 24);
    }
    std::string monitor = adobe_profile();
    set_display_profile(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(monitor.data()), monitor.size()));
    for (auto _ : state) {
        convert_srgb_to_display(pixels);
        benchmark::DoNotOptimize(pixels.row(0)[0]);
    }
    set_display_profile({});
    state.SetItemsProcessed(state.iterations() * pixels.width * pixels.height);
}
BENCHMARK(BM_ConvertToAWideMonitor)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
