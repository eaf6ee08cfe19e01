// The collage editor with a page of photo cards, on Qt's offscreen platform:
//
//   editor_bench [--photos=DIR] [benchmark flags]
//
// or QUOVEX_BENCH_PHOTOS; without them, 200 JPEGs of 6000 × 4000 are generated once under
// $TMPDIR/quovex-bench/editor and kept for later runs.
//
// Measured: putting 200 photos on the page until every card shows its reduced picture, and
// dragging one card across the page among them (one mouse move and one full repaint of the
// view per frame), at the zoom that shows the whole page and at a zoom where cards are large.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_photos.h"
#include "editor/edit_collage_print.h"
#include "formats/jpeg.h"
#include "framework/bitmap.h"
#include "framework/screen.h"
#include "native/application.h"
#include "native/system.h"
#include "native/window.h"

namespace {

using namespace quovex;
using bench::bench_root;
using bench::photo_files;
using Clock = std::chrono::steady_clock;

// Empty means the generated set is used. photos() reads it when a benchmark runs, so
// take_own_flags() has to fill it before that.
std::string g_photos;
// Both the number of photos generated and the cap on how many are taken from a given folder.
constexpr int kCards = 200;

// A given folder may hold fewer than kCards photos; they are used as they are, and the "cards"
// counter shows how many reached the page.
std::vector<std::string> photos() {
    std::string folder = g_photos;
    if (folder.empty()) {
        folder = bench_root() + "/editor";
        std::filesystem::create_directories(folder);
        for (int i = 0; i < kCards; ++i) {
            // Counting from 1000 keeps every number at four digits, so the name order of
            // photo_files() is also the order of generation.
            std::string path = folder + "/photo_" + std::to_string(1000 + i) + ".jpg";
            // A run that was stopped halfway is continued: only the missing photos are made.
            if (std::filesystem::exists(path)) continue;
            auto b = C_Bitmap::new_bitmap(32, 6000, 4000);
            // The index `i` shifts two of the colour bytes, so neighbouring photos differ. With i
            // = 1, x = 48, y = 32 the low byte is 2 + 7 = 9, the next 2 and the third 48 + 32 + 29
            // = 109, giving 0xFF6D0209.
            for (int64_t y = 0; y < 4000; ++y)
                for (int64_t x = 0; x < 6000; ++x)
                    b->set_pixel(x, y,
                                 static_cast<int64_t>(0xFF000000u) | ((x / 24 + i * 7) & 0xFF) |
                                     (((y / 16) & 0xFF) << 8) | (((x + y + i * 29) & 0xFF) << 16));
            C_Jpeg::save(b, Str(path), 85);
        }
    }
    std::vector<std::string> out = photo_files(folder);
    if (out.size() > static_cast<size_t>(kCards)) out.resize(kCards);
    return out;
}

// An editor whose view is 1600 × 1000 pixels, with every photo on the page.
Ref<C_Edit_collage_print> editor_with_photos(const std::vector<std::string>& files) {
    Ref<C_Edit_collage_print> editor = C_Edit_collage_print::create();
    editor->show();
    double w = native::pixels_to_points(1600), h = native::pixels_to_points(1000);
    editor->set_client_size(sizing::SIZE_AS_IS, w, h);
    editor->layout_form();
    // The first layout shows how much of the form the other controls take from `pbox`; the form
    // then grows by that shortfall, as 2w - size is w + (w - size). If w were 1200 and `pbox` came
    // out 1000 wide, the form becomes 1400. The second layout applies it.
    editor->set_client_size(sizing::SIZE_AS_IS, 2 * w - editor->pbox->size('H'),
                            2 * h - editor->pbox->size('V'));
    editor->layout_form();
    // Added at a zoom that lays them out in rows of about a dozen.
    editor->scale = 0.02;
    for (const auto& f : files) {
        Ref<C_Image> e = C_Image::create();
        e->file_name = Str(f);
        editor->add_image(e);
    }
    return editor;
}

void fit_page(const Ref<C_Edit_collage_print>& editor) {
    // Starting at 1 keeps the divisions below defined for an empty page.
    double right = 1, bottom = 1;
    for (const St_card& c : editor->page.cards) {
        right = std::max(right, c.bounds.right());
        bottom = std::max(bottom, c.bounds.bottom());
    }
    // The smaller ratio lets both directions fit: a box of 1600 × 1000 with cards reaching 32000 ×
    // 25000 gives min(0.05, 0.04) = 0.04.
    editor->scale = std::min(editor->box_width() / right, editor->box_height() / bottom);
}

// `x` and `y` are pixels from the corner of `pbox`, while the mouse position is in points, so they
// are converted before the origin is added.
native::Simulated_input at(const Ref<C_Edit_collage_print>& editor, double x, double y) {
    native::Point origin = native::control_origin(editor->pbox->native_id);
    native::Simulated_input in;
    in.mouse = {origin.x + native::pixels_to_points(x), origin.y + native::pixels_to_points(y)};
    return in;
}

void BM_PageOf200PhotosUntilEveryCardShowsItsPicture(benchmark::State& state) {
    C_Screen::current()->silent = true;
    // Fetched outside the timed span, so generating the JPEGs never counts.
    auto files = photos();
    for (auto _ : state) {
        auto start = Clock::now();
        Ref<C_Edit_collage_print> editor = editor_with_photos(files);
        fit_page(editor);
        bool done = editor->settle_decodes(600000);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        state.counters["cards"] = static_cast<double>(editor->page.count());
        // A 0 here means the wait ended before all was settled, so the time is no full
        // measurement.
        state.counters["settled"] = done ? 1 : 0;
        editor->destroy();
    }
}
BENCHMARK(BM_PageOf200PhotosUntilEveryCardShowsItsPicture)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// One frame: a mouse move of the dragged card and the full repaint it asks for.
void drag_frames(benchmark::State& state, double zoom_factor) {
    C_Screen::current()->silent = true;
    auto files = photos();
    Ref<C_Edit_collage_print> editor = editor_with_photos(files);
    fit_page(editor);
    editor->scale *= zoom_factor;
    // Settled after the zoom is set, so that decoding does not run into the timed frames.
    editor->settle_decodes(600000);
    // The card nearest the middle of the view.
    int64_t chosen = 0;
    double best = 1e300;
    for (int64_t i = 0; i < editor->page.count(); ++i) {
        rect r = editor->screen_rect(editor->page.cards[static_cast<size_t>(i)].bounds);
        // Distance from (800, 500), the middle of the 1600 × 1000 view; on a tie the earlier card
        // stays.
        double d = std::hypot(r.x + r.width / 2 - 800, r.y + r.height / 2 - 500);
        if (d < best) {
            best = d;
            chosen = i;
        }
    }
    rect r = editor->screen_rect(editor->page.cards[static_cast<size_t>(chosen)].bounds);
    point from{r.x + r.width / 2, r.y + r.height / 2};
    native::Simulated_input press = at(editor, from.x, from.y);
    press.pressed = button::LMB;
    native::simulate_event(editor->native_id, event::MOUSE_DOWN, editor->pbox->native_id, press);
    // The press and its first paint stay outside the loop, which then times moves only.
    editor->pbox->paint_now();
    int64_t step = 0;
    double worst = 0;
    for (auto _ : state) {
        ++step;
        // A smooth loop around the starting point, up to 300 pixels sideways and 200 up or down,
        // repeating after about 251 and 346 frames. Step 1 already lies about 7.5 pixels right and
        // 200 down, so the first frame is a jump.
        double dx = 300 * std::sin(static_cast<double>(step) / 40.0);
        double dy = 200 * std::cos(static_cast<double>(step) / 55.0);
        auto start = Clock::now();
        native::Simulated_input move = at(editor, from.x + dx, from.y + dy);
        move.pressed = button::LMB;
        native::simulate_event(editor->native_id, event::MOUSE_MOVE, editor->pbox->native_id, move);
        editor->pbox->paint_now();
        double s = std::chrono::duration<double>(Clock::now() - start).count();
        // The benchmark reports an average; this keeps the slowest frame, in milliseconds.
        worst = std::max(worst, s * 1000);
        state.SetIterationTime(s);
    }
    state.counters["worst_ms"] = worst;
    state.counters["cards"] = static_cast<double>(editor->page.count());
    state.counters["card_px"] = r.width;
    native::Simulated_input up = at(editor, from.x, from.y);
    up.pressed = button::LMB;
    native::simulate_event(editor->native_id, event::MOUSE_UP, editor->pbox->native_id, up);
    editor->destroy();
}

void BM_DragOneCardAmong200_WholePage(benchmark::State& state) {
    drag_frames(state, 1.0);
}
// A fixed count makes both zooms follow the same 300 steps of the path.
BENCHMARK(BM_DragOneCardAmong200_WholePage)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);

void BM_DragOneCardAmong200_ZoomedIn4x(benchmark::State& state) {
    drag_frames(state, 4.0);
}
BENCHMARK(BM_DragOneCardAmong200_ZoomedIn4x)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);

void take_own_flags(int& argc, char** argv) {
    // The environment is read first so that a --photos flag overrides it.
    if (const char* p = std::getenv("QUOVEX_BENCH_PHOTOS")) g_photos = p;
    bench::take_flags(argc, argv, {{"--photos=", &g_photos}});
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Taken out of argv here, before benchmark::Initialize() parses what remains.
    take_own_flags(argc, argv);
    // Settings kept under XDG_CONFIG_HOME go to a folder of the benchmark's own, apart from the
    // user's. Both variables are set before the application is created, since Qt picks its
    // platform at that point.
    std::string config = bench_root() + "/config-editor";
    std::filesystem::create_directories(config);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    quovex::native::create_application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
