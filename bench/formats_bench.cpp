// Decoding a camera-sized JPEG fully and at 1/8 (the thumbnail path), and sorting a large
// directory list.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "browse/sorting.h"
#include "formats/jpeg.h"

namespace {

using namespace quovex;

// Generates one JPEG on the first call, before a timed loop starts, and lets both decode
// benchmarks load that same file, so they differ only in the requested reduction. The sorting
// benchmark instead works in memory: the sorter owns the names, and the inherited sort reaches
// them by index through compare and swap.
const std::string& camera_jpeg() {
    static const std::string path = [] {
        std::string name = "/tmp/quovex-bench-6000x4000.jpg";
        auto bitmap = C_Bitmap::new_bitmap(24, 6000, 4000);
        for (int64_t y = 0; y < 4000; ++y) {
            uint8_t* row = bitmap->row(y);
            for (int64_t x = 0; x < 6000; ++x) {
                row[x * 4] = static_cast<uint8_t>((x * 3 + y) / 16);
                row[x * 4 + 1] = static_cast<uint8_t>((x + y * 2) / 24);
                // The XOR gives 0 to 255, so this channel stays within 60 to 187; the two above
                // wrap at 256.
                row[x * 4 + 2] = static_cast<uint8_t>(((x ^ y) & 0xFF) / 2 + 60);
                row[x * 4 + 3] = 255;
            }
        }
        C_Jpeg::save(bitmap, Str(name), 80);
        // atexit takes a plain function pointer, so the lambda can't capture name; the literal
        // must match it.
        std::atexit([] { std::remove("/tmp/quovex-bench-6000x4000.jpg"); });
        return name;
    }();
    return path;
}

void BM_JpegFullDecode(benchmark::State& state) {
    const std::string& path = camera_jpeg();
    for (auto _ : state) benchmark::DoNotOptimize(C_Jpeg::load(Str(path), reduce_size::FULL).get());
}
BENCHMARK(BM_JpegFullDecode)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_JpegEighthDecode(benchmark::State& state) {
    const std::string& path = camera_jpeg();
    for (auto _ : state) benchmark::DoNotOptimize(C_Jpeg::load(Str(path), reduce_size::EIGH).get());
}
BENCHMARK(BM_JpegEighthDecode)->Unit(benchmark::kMillisecond)->Iterations(5);

// Names like a camera's, shuffled, sorted as the directory list sorts them.
class C_Name_sorter : public Zant_class<C_Name_sorter, C_Sorting> {
public:
    std::vector<std::string> names;
    int64_t compare(int64_t i, int64_t j) override {
        int c = names[i].compare(names[j]);
        return (c > 0) - (c < 0);
    }
    void swap(int64_t i, int64_t j) override { std::swap(names[i], names[j]); }
};

void BM_SortHundredThousandEntries(benchmark::State& state) {
    std::vector<std::string> names;
    // Starting at 1000000 keeps every number seven digits long, so byte order equals numeric
    // order.
    for (int i = 0; i < 100000; ++i)
        names.push_back("/photos/2026/IMG_" + std::to_string(1000000 + i) + ".JPG");
    std::shuffle(names.begin(), names.end(), std::mt19937(42));
    auto sorter = C_Name_sorter::create();
    for (auto _ : state) {
        state.PauseTiming();
        // Restores the shuffled order untimed; otherwise later iterations would sort an already
        // sorted list.
        sorter->names = names;
        state.ResumeTiming();
        sorter->sort(static_cast<int64_t>(sorter->names.size()));
    }
}
BENCHMARK(BM_SortHundredThousandEntries)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
