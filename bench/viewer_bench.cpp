// The main window end to end on Qt's offscreen platform, on real photos when given:
//
//   viewer_bench [--photos=DIR] [--large=FILE] [--scroll-photos=N] [benchmark flags]
//
// or QUOVEX_BENCH_PHOTOS and QUOVEX_BENCH_LARGE; without them, 1024 × 768 JPEGs and a
// 6000 × 4000 one are generated once under $TMPDIR/quovex-bench and kept for later runs.
//
// Measured: a large JPEG from the command line to its first painted picture (the embedded
// thumbnail), to the full-quality fitted paint and to the whole image; a folder of photos until
// every visible tile shows a picture and until every one has its real decode, with a cold and
// a warm thumbnail cache; the workers' throughput over all tiles of the folder; scrolling a
// folder of 2,000 photos top to bottom (the longest the main thread was busy at once, and the
// peak memory); and DOWN through the large photos of the folder.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_photos.h"
#include "browse/decode_work.h"
#include "formats/jpeg.h"
#include "formats/probe.h"
#include "framework/bitmap.h"
#include "native/application.h"
#include "native/system.h"
#include "native/window.h"
#include "viewer/vistrel.h"

namespace {

using namespace quovex;
using bench::bench_root;
using bench::photo_files;
using Clock = std::chrono::steady_clock;

std::string g_photos;       // a folder of photos, or "" for generated ones
std::string g_large;        // a large JPEG, or "" for a generated one
int g_scroll_count = 2000;  // photos the scrolling benchmark goes through

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

Ref<C_Bitmap> gradient(int64_t w, int64_t h, int64_t seed) {
    auto b = C_Bitmap::new_bitmap(32, w, h);
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x)
            b->set_pixel(x, y,
                         static_cast<int64_t>(0xFF000000u) | ((x * 255 / w) & 0xFF) |
                             (((y * 255 / h) & 0xFF) << 8) | (((x + y + seed * 29) & 0xFF) << 16));
    return b;
}

std::string large_jpeg() {
    if (!g_large.empty()) return g_large;
    std::string path = bench_root() + "/large/photo_6000x4000.jpg";
    if (!std::filesystem::exists(path)) {
        std::filesystem::create_directories(bench_root() + "/large");
        C_Jpeg::save(gradient(6000, 4000, 1), Str(path), 80);
    }
    return path;
}

std::string generated_folder(int count) {
    std::string folder = bench_root() + "/photos" + std::to_string(count);
    std::string marker = folder + "/.complete";
    if (std::filesystem::exists(marker)) return folder;
    std::filesystem::create_directories(folder);
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/IMG_%04d.jpg", i);
        bool portrait = i % 5 == 3;
        C_Jpeg::save(gradient(portrait ? 768 : 1024, portrait ? 1024 : 768, i), Str(folder + name),
                     80);
    }
    std::ofstream(marker) << "done";
    return folder;
}

// A folder of `count` photos: the given photos (linked again under new names when there are
// fewer), else generated ones.
std::string photo_folder(int count) {
    if (g_photos.empty()) return generated_folder(count);
    std::vector<std::string> files = photo_files(g_photos);
    if (static_cast<int>(files.size()) == count) return g_photos;
    std::string folder = bench_root() + "/linked" + std::to_string(count);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (int i = 0; i < count && !files.empty(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/P%05d.jpg", i);
        std::filesystem::create_symlink(files[static_cast<size_t>(i) % files.size()],
                                        folder + name);
    }
    return folder;
}

// A thumbnail cache of its own: `fresh` empties it first (a cold cache).
void use_cache(const std::string& name, bool fresh) {
    std::string cache = bench_root() + "/cache-" + name;
    if (fresh) std::filesystem::remove_all(cache);
    std::filesystem::create_directories(cache);
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
}

Ref<C_Vistrel> open_window(const std::string& argument) {
    native::set_arguments(DynAStr{Str("quovex"), Str(argument)});
    return C_Vistrel::create();
}

void paint(const Ref<C_Vistrel>& w) {
    w->pb->invalidate();
    w->pb->paint_now();
}

// Paints what the window asked to be repainted, if anything, as its event loop does: the
// results of the workers repaint their tiles, not the whole window.
void paint_asked(const Ref<C_Vistrel>& w) {
    if (!w->pb->pending.empty()) w->pb->paint_now();
}

// Lets the workers' results in (they arrive as events) until `done`, at most `ms`.
template <typename F>
bool pump_until(const Ref<C_Vistrel>& w, F done, double ms = 60000) {
    auto start = Clock::now();
    while (!done()) {
        if (ms_since(start) > ms) return false;
        w->process_messages();
        if (!done()) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

void lay_out(const Ref<C_Vistrel>& w, int64_t count) {
    while (w->images.count() < count || w->dir_view.layout().built < w->images.count())
        w->deliver(event::TIMER, w->timer_1);
}

// Every laid-out entry in view has pixels to draw; `real`: its own decode, not a stand-in.
bool visible_tiles_ready(const Ref<C_Vistrel>& w, bool real) {
    rect view{0, w->dir_view.scroll_y(), w->view_width_px(), w->view_height_px()};
    for (const auto& e : w->images) {
        if (e->place.height <= 0 || !intersects(e->place, view) || e->load_failed) continue;
        if (e->bitmap.is_none() && e->thumb.is_none() && e->gif.is_none()) return false;
        if (real && e->bitmap.is_none() && e->gif.is_none() && e->thumb_preliminary) return false;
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

// The fitted view has its final pixels: the whole image, or a decode at least the fitted size.
bool fitted_ready(const Ref<C_Vistrel>& w) {
    Ref<C_Image> e = w->get_current_image();
    if (!e->bitmap.is_none()) return true;
    if (e->thumb.is_none() || e->thumb_preliminary || e->width <= 0) return false;
    int64_t bw = 0, bh = 0;
    w->fitted_box(*e, bw, bh);
    return e->thumb->width() >= bw && e->thumb->height() >= bh;
}

void BM_OpenLargeJpeg(benchmark::State& state) {
    std::string path = large_jpeg();
    double create = 0, first = 0, fitted = 0, full = 0;
    for (auto _ : state) {
        use_cache("large", true);
        auto start = Clock::now();
        Ref<C_Vistrel> window = open_window(path);
        create += ms_since(start);
        // From here the window is there: the rest is what the user waits for.
        auto shown = Clock::now();
        paint(window);
        pump_until(window, [&] {
            Ref<C_Image> e = window->get_current_image();
            return !e->thumb.is_none() || !e->bitmap.is_none();
        });
        paint(window);
        first += ms_since(shown);
        pump_until(window, [&] { return fitted_ready(window); });
        paint(window);
        fitted += ms_since(shown);
        state.counters["drawn_w"] = window->single_view.image_rect().width;
        window->decoder->want_full(*window->get_current_image());
        pump_until(window, [&] { return !window->get_current_image()->bitmap.is_none(); });
        paint(window);
        full += ms_since(shown);
        state.PauseTiming();
        window->destroy();
        state.ResumeTiming();
    }
    double n = static_cast<double>(state.iterations());
    state.counters["window_ms"] = create / n;
    state.counters["first_picture_ms"] = first / n;
    state.counters["fitted_ms"] = fitted / n;
    state.counters["full_ms"] = full / n;
}
BENCHMARK(BM_OpenLargeJpeg)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Paints the window and lets the workers' results in until every visible tile shows a picture,
// then until each has its real decode: both times from the paint, and the longest paint in
// `stall`.
struct Tiles_shown {
    double first_ms = 0, real_ms = 0;
};
Tiles_shown paint_until_tiles_ready(const Ref<C_Vistrel>& w, double& stall) {
    auto start = Clock::now();
    paint(w);
    stall = std::max(stall, ms_since(start));
    auto until = [&](bool real) {
        pump_until(w, [&] {
            auto p = Clock::now();
            paint_asked(w);
            stall = std::max(stall, ms_since(p));
            return visible_tiles_ready(w, real);
        });
        return ms_since(start);
    };
    Tiles_shown shown;
    shown.first_ms = until(false);
    shown.real_ms = until(true);
    return shown;
}

// A folder until every visible tile shows a picture, then until each has its real decode; the
// same folder again with the cache the first visit filled.
void BM_OpenFolderUntilVisibleTilesDecoded(benchmark::State& state) {
    std::string folder = photo_folder(1000);
    int64_t count = static_cast<int64_t>(photo_files(folder).size());
    bool warm = state.range(0) == 1;
    double layout_ms = 0, first_ms = 0, real_ms = 0, stall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (warm) {
            // Filled by a first visit that is not timed.
            use_cache("folder", true);
            Ref<C_Vistrel> visit = open_window(folder);
            lay_out(visit, count);
            paint(visit);
            pump_until(visit, [&] {
                paint(visit);
                return visible_tiles_ready(visit, true) && visit->decoder->idle();
            });
            visit->destroy();
        } else {
            use_cache("folder", true);
        }
        state.ResumeTiming();
        auto start = Clock::now();
        Ref<C_Vistrel> window = open_window(folder);
        lay_out(window, count);
        layout_ms += ms_since(start);
        Tiles_shown shown = paint_until_tiles_ready(window, stall);
        first_ms += shown.first_ms;
        real_ms += shown.real_ms;
        state.PauseTiming();
        window->destroy();
        state.ResumeTiming();
    }
    double n = static_cast<double>(state.iterations());
    state.counters["photos"] = static_cast<double>(count);
    state.counters["layout_ms"] = layout_ms / n;
    state.counters["first_pictures_ms"] = first_ms / n;
    state.counters["real_decodes_ms"] = real_ms / n;
    state.counters["longest_paint_ms"] = stall;
}
BENCHMARK(BM_OpenFolderUntilVisibleTilesDecoded)
    ->ArgName("warm_cache")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

// A jump into parts of the folder not seen yet, as a drag of the scroll bar does: the top of
// the folder is shown first (its tiles decoded), then the view jumps to a quarter, half and
// three quarters down; each jump is timed until every visible tile shows a picture and until
// each has its real decode. Cold cache.
void BM_JumpIntoTheFolder(benchmark::State& state) {
    std::string folder = photo_folder(1000);
    int64_t count = static_cast<int64_t>(photo_files(folder).size());
    double first_ms = 0, real_ms = 0, worst_first = 0, worst_real = 0, stall = 0;
    int jumps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        use_cache("jump", true);
        Ref<C_Vistrel> window = open_window(folder);
        lay_out(window, count);
        paint(window);
        pump_until(window, [&] {
            paint_asked(window);
            return visible_tiles_ready(window, true);
        });
        state.ResumeTiming();
        for (double at : {0.75, 0.25, 0.5}) {
            window->dir_view.scroll_to(at * window->dir_view.content_height(),
                                       window->view_height_px());
            Tiles_shown shown = paint_until_tiles_ready(window, stall);
            const double first = shown.first_ms, real = shown.real_ms;
            first_ms += first;
            real_ms += real;
            worst_first = std::max(worst_first, first);
            worst_real = std::max(worst_real, real);
            ++jumps;
        }
        state.PauseTiming();
        window->destroy();
        state.ResumeTiming();
    }
    state.counters["first_pictures_ms"] = first_ms / jumps;
    state.counters["real_decodes_ms"] = real_ms / jumps;
    state.counters["worst_first_pictures_ms"] = worst_first;
    state.counters["worst_real_decodes_ms"] = worst_real;
    state.counters["longest_paint_ms"] = stall;
}
BENCHMARK(BM_JumpIntoTheFolder)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The real decodes of every tile of the folder (cold cache, written as it goes), on the
// workers as the views run them, timed from the first to the last.
void BM_AllTilesOfTheFolder(benchmark::State& state) {
    std::string folder = photo_folder(1000);
    int64_t count = static_cast<int64_t>(photo_files(folder).size());
    double per_photo = 0;
    for (auto _ : state) {
        state.PauseTiming();
        use_cache("throughput", true);
        Ref<C_Vistrel> window = open_window(folder);
        lay_out(window, count);
        state.ResumeTiming();
        auto start = Clock::now();
        Decode_pool& pool = window->decoder->pool();
        for (int64_t i = 0; i < window->images.count(); ++i) {
            const Ref<C_Image>& e = window->images.get(i);
            Decode_job job;
            job.path = e->file_name.text();
            job.kind = Decode_kind::TILE;
            job.lane = Decode_lane::VISIBLE;
            job.order = i;
            job.box_width = std::max<int64_t>(1, static_cast<int64_t>(e->place.width - 2));
            job.box_height = std::max<int64_t>(1, static_cast<int64_t>(e->place.height - 2));
            job.width = e->width;
            job.height = e->height;
            job.cache_root = window->decoder->cache_root();
            pool.request(job);
        }
        pool.wait_idle(3600 * 1000);
        per_photo += ms_since(start) / static_cast<double>(count);
        state.PauseTiming();
        pool.take_results();
        window->destroy();
        state.ResumeTiming();
    }
    state.counters["ms_per_photo"] = per_photo / static_cast<double>(state.iterations());
    state.counters["workers"] = Decode_pool::default_threads();
}
BENCHMARK(BM_AllTilesOfTheFolder)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_ScrollTwoThousandPhotos(benchmark::State& state) {
    std::string folder = photo_folder(g_scroll_count);
    int64_t count = static_cast<int64_t>(photo_files(folder).size());
    for (auto _ : state) {
        use_cache("scroll", true);
        Ref<C_Vistrel> window = open_window(folder);
        lay_out(window, count);
        std::ofstream("/proc/self/clear_refs") << "5";  // restart the peak from here
        int64_t before = resident_kib("VmRSS:");
        double step = window->view_height_px() / 4;
        double stall = 0, longest_paint = 0, longest_events = 0;
        auto busy = [&](double& longest, auto&& fn) {
            auto t = Clock::now();
            fn();
            longest = std::max(longest, ms_since(t));
            stall = std::max(stall, longest);
        };
        auto start = Clock::now();
        for (;;) {
            busy(longest_paint, [&] { paint(window); });
            // The results come in as events, and each repaint is another: timed one by one,
            // as the event loop would run them.
            pump_until(window, [&] {
                busy(longest_events, [&] { window->process_messages(); });
                busy(longest_paint, [&] { paint_asked(window); });
                return visible_tiles_ready(window, false);
            });
            double bottom = window->dir_view.layout().content_height - window->view_height_px();
            if (window->dir_view.scroll_y() >= bottom) break;
            window->scroll_by(-step);  // down, as far as the content goes
        }
        double total = ms_since(start);
        int64_t decoded = 0;
        for (const auto& e : window->images)
            decoded += e->bitmap.is_none() && e->thumb.is_none() ? 0 : 1;
        state.counters["peak_MiB"] = static_cast<double>(resident_kib("VmHWM:")) / 1024;
        state.counters["start_MiB"] = static_cast<double>(before) / 1024;
        state.counters["decoded_at_end"] = static_cast<double>(decoded);
        state.counters["longest_stall_ms"] = stall;
        state.counters["longest_paint_ms"] = longest_paint;
        state.counters["longest_events_ms"] = longest_events;
        state.counters["ms_per_photo"] = total / static_cast<double>(count);
        state.PauseTiming();
        window->destroy();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ScrollTwoThousandPhotos)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// DOWN through the 24 MP photos of the folder: each step from the key to the next photo's
// fitted picture painted, with the user looking at each photo long enough for the
// neighbours to be read ahead.
void BM_StepDownThroughLargePhotos(benchmark::State& state) {
    std::string folder = bench_root() + "/large-steps";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    int n = 0;
    std::vector<std::string> sources =
        g_photos.empty() ? std::vector<std::string>{} : photo_files(g_photos);
    for (const auto& f : sources) {
        Image_size size = probe_file(Str(f));
        if (size.width * size.height < 20'000'000) continue;
        std::filesystem::create_symlink(
            f, folder + "/" + std::filesystem::path(f).filename().string());
        if (++n == 20) break;
    }
    for (; n < 5; ++n)
        std::filesystem::copy_file(large_jpeg(), folder + "/gen" + std::to_string(n) + ".jpg");
    std::vector<std::string> files = photo_files(folder);
    std::vector<double> steps;
    for (auto _ : state) {
        use_cache("steps", true);
        Ref<C_Vistrel> window = open_window(files.front());
        lay_out(window, static_cast<int64_t>(files.size()));
        pump_until(window, [&] {
            paint(window);
            return fitted_ready(window) && window->decoder->idle();
        });
        for (size_t i = 1; i < files.size(); ++i) {
            auto start = Clock::now();
            St_key_info down;
            down.key = vk::DOWN;
            window->window_key(down);
            paint(window);
            pump_until(window, [&] { return fitted_ready(window); });
            paint(window);
            steps.push_back(ms_since(start));
            pump_until(window, [&] {
                paint(window);
                return window->decoder->idle();
            });
        }
        state.PauseTiming();
        window->destroy();
        state.ResumeTiming();
    }
    std::sort(steps.begin(), steps.end());
    state.counters["steps"] = static_cast<double>(steps.size());
    state.counters["median_step_ms"] = steps.empty() ? 0 : steps[steps.size() / 2];
    state.counters["longest_step_ms"] = steps.empty() ? 0 : steps.back();
}
BENCHMARK(BM_StepDownThroughLargePhotos)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// Takes --photos=, --large= and --scroll-photos= off the command line; the rest is Google
// Benchmark's.
void take_own_flags(int& argc, char** argv) {
    if (const char* p = std::getenv("QUOVEX_BENCH_PHOTOS")) g_photos = p;
    if (const char* l = std::getenv("QUOVEX_BENCH_LARGE")) g_large = l;
    std::string scroll;
    bench::take_flags(
        argc, argv,
        {{"--photos=", &g_photos}, {"--large=", &g_large}, {"--scroll-photos=", &scroll}});
    if (!scroll.empty()) g_scroll_count = std::max(1, std::atoi(scroll.c_str()));
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    take_own_flags(argc, argv);
    // Settings of our own, with the window placed at 1200 × 750 points (1600 × 1000 pixels at
    // 96 ppi) before anything opens, as a returning user's window would be.
    std::string config = bench_root() + "/config";
    std::filesystem::create_directories(config + "/quovex");
    std::ofstream(config + "/quovex/Vistrel.conf")
        << "[Main]\nWidth=s:1200\nHeight=s:750\nCWidth=s:1200\nCHeight=s:750\nLeft=s:0\nTop=s:0\n";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    use_cache("default", false);
    quovex::native::create_application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
