// The main window end to end on Qt's offscreen platform: a large JPEG from the command line to
// its first fitted paint; a folder of 1,000 photos until every visible tile is decoded; and the
// peak memory while a folder of 2,000 photos scrolls from top to bottom.
//
// The photo folders are generated once under $TMPDIR/quovex-bench (1024 × 768 JPEGs with
// camera-like proportions) and kept for later runs.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "formats/jpeg.h"
#include "framework/bitmap.h"
#include "native/application.h"
#include "native/system.h"
#include "viewer/vistrel.h"

namespace {

using namespace quovex;

std::string bench_root() {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/quovex-bench";
}

Ref<C_Bitmap> gradient(int64_t w, int64_t h, int64_t seed) {
    auto b = C_Bitmap::new_bitmap(32, w, h);
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x)
            b->set_pixel(x, y, static_cast<int64_t>(0xFF000000u) | ((x * 255 / w) & 0xFF) |
                                   (((y * 255 / h) & 0xFF) << 8) | (((x + y + seed * 29) & 0xFF) << 16));
    return b;
}

std::string large_jpeg() {
    std::string path = bench_root() + "/large/photo_6000x4000.jpg";
    if (!std::filesystem::exists(path)) {
        std::filesystem::create_directories(bench_root() + "/large");
        C_Jpeg::save(gradient(6000, 4000, 1), Str(path), 80);
    }
    return path;
}

std::string photo_folder(int count) {
    std::string folder = bench_root() + "/photos" + std::to_string(count);
    std::string marker = folder + "/.complete";
    if (std::filesystem::exists(marker)) return folder;
    std::filesystem::create_directories(folder);
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/IMG_%04d.jpg", i);
        bool portrait = i % 5 == 3;
        C_Jpeg::save(gradient(portrait ? 768 : 1024, portrait ? 1024 : 768, i), Str(folder + name), 80);
    }
    std::ofstream(marker) << "done";
    return folder;
}

Ref<C_Vistrel> open_window(const std::string& argument) {
    native::set_arguments(DynAStr{Str("quovex"), Str(argument)});
    return C_Vistrel::create();
}

void paint(const Ref<C_Vistrel>& w) {
    w->pb->invalidate();
    w->pb->paint_now();
}

// Every laid-out entry in view has pixels to draw.
bool visible_tiles_decoded(const Ref<C_Vistrel>& w) {
    rect view{0, w->scroll_y, w->view_width_px(), w->view_height_px()};
    for (const auto& e : w->images) {
        if (e->place.height <= 0 || !intersects(e->place, view)) continue;
        if (e->bitmap.is_none() && e->thumb.is_none() && e->gif.is_none()) return false;
    }
    return true;
}

int64_t resident_kib(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::atoll(line.c_str() + std::strlen(field));
    return 0;
}

void BM_OpenLargeJpegToFittedPaint(benchmark::State& state) {
    std::string path = large_jpeg();
    for (auto _ : state) {
        Ref<C_Vistrel> window = open_window(path);
        paint(window);
        benchmark::DoNotOptimize(window->image_rect);
        state.counters["view_w"] = window->view_width_px();
        state.counters["drawn_w"] = window->image_rect.width;
        state.PauseTiming();
        window->destroy();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenLargeJpegToFittedPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same, on until the whole image is decoded and drawn (ready for 1:1 and panning).
void BM_OpenLargeJpegToFullPaint(benchmark::State& state) {
    std::string path = large_jpeg();
    for (auto _ : state) {
        Ref<C_Vistrel> window = open_window(path);
        paint(window);
        window->process_messages();
        paint(window);
        benchmark::DoNotOptimize(window->get_current_image()->bitmap);
        state.PauseTiming();
        window->destroy();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenLargeJpegToFullPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OpenFolderUntilVisibleTilesDecoded(benchmark::State& state) {
    std::string folder = photo_folder(1000);
    int64_t paints = 0;
    for (auto _ : state) {
        Ref<C_Vistrel> window = open_window(folder);
        while (window->images.count() < 1000 || window->layout.built < window->images.count())
            window->deliver(event::TIMER, window->timer_1);
        do {
            paint(window);
            ++paints;
        } while (!visible_tiles_decoded(window));
        state.PauseTiming();
        window->destroy();
        state.ResumeTiming();
    }
    state.counters["paints"] = benchmark::Counter(static_cast<double>(paints), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OpenFolderUntilVisibleTilesDecoded)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PeakMemoryScrollingTwoThousandPhotos(benchmark::State& state) {
    std::string folder = photo_folder(2000);
    for (auto _ : state) {
        Ref<C_Vistrel> window = open_window(folder);
        while (window->images.count() < 2000 || window->layout.built < window->images.count())
            window->deliver(event::TIMER, window->timer_1);
        std::ofstream("/proc/self/clear_refs") << "5";  // restart the peak from here
        int64_t before = resident_kib("VmRSS:");
        double step = window->view_height_px() / 4;
        for (;;) {
            do paint(window);
            while (!visible_tiles_decoded(window));
            if (window->scroll_y >= window->layout.content_height - window->view_height_px()) break;
            window->scroll_y = std::min(window->scroll_y + step,
                                        window->layout.content_height - window->view_height_px());
        }
        int64_t decoded = 0;
        for (const auto& e : window->images) decoded += e->bitmap.is_none() && e->thumb.is_none() ? 0 : 1;
        state.counters["peak_MiB"] = static_cast<double>(resident_kib("VmHWM:")) / 1024;
        state.counters["start_MiB"] = static_cast<double>(before) / 1024;
        state.counters["decoded_at_end"] = static_cast<double>(decoded);
        state.counters["content_px"] = window->layout.content_height;
        state.PauseTiming();
        window->destroy();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PeakMemoryScrollingTwoThousandPhotos)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Settings of our own, with the window placed at 1200 × 750 points (1600 × 1000 pixels at
    // 96 ppi) before anything opens, as a returning user's window would be.
    std::string config = bench_root() + "/config";
    std::filesystem::create_directories(config + "/quovex");
    std::ofstream(config + "/quovex/Vistrel.conf")
        << "[Main]\nWidth=s:1200\nHeight=s:750\nCWidth=s:1200\nCHeight=s:750\nLeft=s:0\nTop=s:0\n";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    quovex::native::create_application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
