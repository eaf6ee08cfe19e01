// The listing of a large folder: the listing thread's whole run (readdir, details, headers; cold
// and with the header cache), and what the window's thread pays for each listed file when it
// merges the batches into its list.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "browse/entry_list.h"
#include "browse/rescan_dir.h"

namespace quovex {
namespace {

std::vector<Listed_file> listed_files(int64_t count) {
    std::vector<Listed_file> files;
    for (int64_t i = 0; i < count; ++i) {
        Listed_file f;
        f.path = "/photos/IMG_" + std::to_string(100000 + i) + ".jpg";
        f.file_size = 4e6;
        f.width = 6000;
        f.height = 4000;
        files.push_back(std::move(f));
    }
    return files;
}

// The main thread's part: batches of 384 (the window's step) into a growing list.
void BM_MergeListedBatches(benchmark::State& state) {
    const std::vector<Listed_file> all = listed_files(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Listed_file> files = all;
        Entry_list entries;
        Entry_index index;
        state.ResumeTiming();
        for (size_t at = 0; at < files.size(); at += 384) {
            std::vector<Listed_file> batch(
                std::make_move_iterator(files.begin() + static_cast<long>(at)),
                std::make_move_iterator(files.begin() +
                                        static_cast<long>(std::min(at + 384, files.size()))));
            merge_listed(entries, index, batch, 1);
        }
        benchmark::DoNotOptimize(entries.count());
        state.PauseTiming();
        entries.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MergeListedBatches)->Arg(100000)->Unit(benchmark::kMillisecond);

// The listing thread over a real folder (QUOVEX_BENCH_FOLDER, e.g. 100,000 hard links to the
// corpus photos), without and with the header cache of a first run.
void BM_ListFolder(benchmark::State& state) {
    const char* folder = std::getenv("QUOVEX_BENCH_FOLDER");
    if (!folder) {
        state.SkipWithError("set QUOVEX_BENCH_FOLDER to a folder of pictures");
        return;
    }
    std::string cache = std::filesystem::temp_directory_path() / "quovex-listing-bench.sqlite";
    std::filesystem::remove(cache);
    bool with_cache = state.range(0) != 0;
    auto list = [&] {
        auto scan = C_Rescan_dir::create();
        scan->directory = Str(folder);
        scan->read_headers = true;
        scan->header_cache_file = cache;
        scan->start();
        int64_t n = 0;
        while (!scan->all_taken()) {
            n += static_cast<int64_t>(scan->take_listed(1 << 20).size());
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // The thread records the cache after its last batch: let it finish before the next.
        while (scan->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return n;
    };
    if (with_cache) list();  // the first visit, which fills the cache
    int64_t found = 0;
    for (auto _ : state) {
        if (!with_cache) std::filesystem::remove(cache);
        found += list();
    }
    state.counters["files"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    std::filesystem::remove(cache);
}
BENCHMARK(BM_ListFolder)
    ->ArgName("header_cache")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace quovex
