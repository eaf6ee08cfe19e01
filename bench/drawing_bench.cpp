// Drawing a large photo smaller: the area-averaged scale a first fitted paint pays once, and
// the cached repeat that every later paint and pan gets.

#include <benchmark/benchmark.h>

#include "framework/bitmap.h"

namespace {

using quovex::C_Bitmap;
using quovex::Ref;

Ref<C_Bitmap> photo(int64_t w, int64_t h) {
    auto bitmap = C_Bitmap::new_bitmap(24, w, h);
    for (int64_t y = 0; y < h; ++y) {
        uint8_t* row = bitmap->row(y);
        for (int64_t x = 0; x < w; ++x) {
            row[x * 4] = static_cast<uint8_t>(x * 7 + y);
            row[x * 4 + 1] = static_cast<uint8_t>(x ^ y);
            row[x * 4 + 2] = static_cast<uint8_t>(y * 3);
            row[x * 4 + 3] = 255;
        }
    }
    bitmap->changed();
    return bitmap;
}

void BM_ShrinkPhotoToWindow(benchmark::State& state) {
    auto bitmap = photo(6000, 4000);
    for (auto _ : state) {
        bitmap->changed();  // drop the cache: measure the scale itself
        benchmark::DoNotOptimize(bitmap->scaled(1500, 1000).get());
    }
}
BENCHMARK(BM_ShrinkPhotoToWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RepaintAtTheSameSize(benchmark::State& state) {
    auto bitmap = photo(6000, 4000);
    benchmark::DoNotOptimize(bitmap->scaled(1500, 1000).get());
    for (auto _ : state) benchmark::DoNotOptimize(bitmap->scaled(1500, 1000).get());
}
BENCHMARK(BM_RepaintAtTheSameSize);

}  // namespace
