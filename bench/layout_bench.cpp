// Collage layout of a large folder from scratch: 10,000 entries in eight directories, once with
// sizes already known (ordered by dimensions and in list order), once with every size still to
// be read from a small PNG on disk, as after opening a folder for the first time.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_folder.h"
#include "browse/collage_layout.h"
#include "formats/png.h"
#include "framework/bitmap.h"

namespace {

using quovex::C_Image;
using quovex::Collage_layout;
using quovex::Entry_list;
using quovex::Str;

constexpr int kEntries = 10000;
constexpr int kDirectories = 8;

// Landscapes, portraits, squares and panoramas in a repeating but uneven mix.
int64_t mixed_width(int i) {
    return 160 + (i * 37) % 352 + (i % 11 == 0 ? 400 : 0);
}
int64_t mixed_height(int i) {
    return 120 + (i * 53) % 300;
}

std::string directory_of_entry(int i) {
    return "dir" + std::to_string(i * kDirectories / kEntries);
}

Collage_layout make_layout(bool by_dim) {
    Collage_layout layout;
    layout.area_w = 1440;  // a full-HD view at 96 ppi, in points
    layout.area_h = 810;
    layout.by_dim = by_dim;
    return layout;
}

void lay_out(Collage_layout& layout, Entry_list& entries, benchmark::State& state) {
    for (int steps = 0; steps < 100 && layout.build_collage_step(entries); ++steps) {
    }
    if (layout.built != entries.count()) state.SkipWithError("the collage stopped early");
    benchmark::DoNotOptimize(layout.content_height);
}

Entry_list known_sizes() {
    Entry_list entries;
    for (int i = 0; i < kEntries; ++i) {
        auto e = C_Image::create();
        e->file_name = Str("/photos/" + directory_of_entry(i) + "/" + std::to_string(i) + ".jpg");
        e->width = e->shown_width = mixed_width(i);
        e->height = e->shown_height = mixed_height(i);
        e->file_size = 1;  // the details are known too, so no file is looked at
        entries.add(e);
    }
    return entries;
}

void BM_CollageKnownSizes(benchmark::State& state) {
    const bool by_dim = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        Entry_list entries = known_sizes();
        Collage_layout layout = make_layout(by_dim);
        state.ResumeTiming();
        lay_out(layout, entries, state);
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_CollageKnownSizes)->ArgName("by_dim")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// A folder of 100,000 photos arriving as a listing streams it: batches of 384 entries, the
// collage built as far as each batch allows, as the window does. Rows at the end of what has
// arrived wait for the rest; how often they scan the same entries again is what this measures.
void BM_CollageWhileListing(benchmark::State& state) {
    constexpr int kListed = 100000;
    constexpr int kBatch = 384;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<quovex::Ref<C_Image>> all;
        for (int i = 0; i < kListed; ++i) {
            auto e = C_Image::create();
            e->file_name = Str("/photos/" + std::to_string(1000000 + i) + ".jpg");
            e->width = e->shown_width = mixed_width(i);
            e->height = e->shown_height = mixed_height(i);
            e->file_size = 1;
            e->header_read = true;
            e->details_read = true;
            all.push_back(e);
        }
        Entry_list entries;
        Collage_layout layout = make_layout(state.range(0) != 0);
        layout.skip_blocks = state.range(1) != 0;
        layout.wait_for_headers = true;
        layout.more_coming = true;
        state.ResumeTiming();
        for (int from = 0; from < kListed; from += kBatch) {
            for (int i = from; i < std::min(kListed, from + kBatch); ++i) entries.add(all[i]);
            layout.more_coming = from + kBatch < kListed;
            while (layout.build_collage_step(entries) && !layout.waiting()) {
            }
        }
        while (layout.build_collage_step(entries)) {
        }
        if (layout.built != entries.count()) state.SkipWithError("the collage stopped early");
    }
    state.SetItemsProcessed(state.iterations() * kListed);
}
BENCHMARK(BM_CollageWhileListing)
    ->ArgNames({"by_dim", "skip_blocks"})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

struct Size {
    int64_t w, h;
};

// 10,000 PNGs copied from a few samples, written once for the whole program and removed at
// exit.
class Folder : public quovex::bench::Bench_folder {
public:
    explicit Folder(const std::vector<Size>& sizes) : Bench_folder("quovex-layout") {
        if (path().empty()) return;
        std::vector<std::string> samples;
        for (const auto& size : sizes) {
            std::string sample = path() + "/sample" + std::to_string(samples.size()) + ".png";
            auto bitmap = quovex::C_Bitmap::new_bitmap(32, size.w, size.h);
            if (!quovex::C_Png::save(bitmap, Str(sample))) return;
            samples.push_back(sample);
        }
        for (int i = 0; i < kEntries; ++i) {
            std::string dir = path() + "/" + directory_of_entry(i);
            std::filesystem::create_directories(dir);
            names_.push_back(dir + "/" + std::to_string(i) + ".png");
            std::filesystem::copy_file(samples[static_cast<size_t>(i * 7) % samples.size()],
                                       names_.back());
        }
    }
};

// Icons (all below the 53-pixel smallest side, so each is its own row with BY_DIM: the mean
// height counts the first tile as at least 106 pixels) and small photo-shaped images.
const Folder& icons() {
    static Folder f({{48, 32}, {64, 48}, {80, 64}, {96, 48}, {64, 32}, {48, 48}});
    return f;
}

const Folder& photos() {
    static Folder f({{160, 120}, {120, 160}, {240, 135}, {200, 150}, {150, 200}, {180, 120}});
    return f;
}

void BM_CollageProbingFiles(benchmark::State& state) {
    const auto& names = state.range(0) != 0 ? photos().names() : icons().names();
    if (names.size() != kEntries) {
        state.SkipWithError("the sample folder could not be written");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        Entry_list entries;
        for (const auto& name : names) {
            auto e = C_Image::create();
            e->file_name = Str(name);
            entries.add(e);
        }
        Collage_layout layout = make_layout(true);
        state.ResumeTiming();
        lay_out(layout, entries, state);
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_CollageProbingFiles)->ArgName("photos")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
