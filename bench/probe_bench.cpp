// Header probing of a folder of camera JPEGs: the frame header of each lies behind a 40 KB EXIF
// block, so every probe is one read of the head and one positioned read past the EXIF block.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_folder.h"
#include "formats/probe.h"

namespace {

constexpr int kFiles = 2000;
constexpr int kExifBytes = 40 * 1024;

void put16(std::string& out, int v) {
    out += static_cast<char>(v >> 8 & 0xFF);
    out += static_cast<char>(v & 0xFF);
}

// SOI, APP1 of kExifBytes, two quantisation tables, the frame header, a scan header and some
// entropy-coded bytes.
std::string camera_jpeg(int width, int height) {
    std::string out = "\xFF\xD8";
    auto segment = [&](int marker, int total) {
        out += '\xFF';
        out += static_cast<char>(marker);
        put16(out, total - 2);
        out.append(static_cast<size_t>(total - 4), '\x11');
    };
    segment(0xE1, kExifBytes);
    segment(0xDB, 69);
    segment(0xDB, 69);
    out += "\xFF\xC0";
    put16(out, 17);
    out += '\x08';
    put16(out, height);
    put16(out, width);
    out += "\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01";
    segment(0xDA, 14);
    out.append(4096, '\x5A');
    return out;
}

// The folder is written once for the whole program and removed at exit.
class Folder : public quovex::bench::Bench_folder {
public:
    Folder() : Bench_folder("quovex-probe") {
        if (path().empty()) return;
        for (int i = 0; i < kFiles; ++i) {
            names_.push_back(path() + "/IMG_" + std::to_string(1000 + i) + ".JPG");
            std::ofstream(names_.back(), std::ios::binary)
                << camera_jpeg(6000 - i % 7, 4000 + i % 5);
        }
    }
};

const Folder& folder() {
    static Folder f;
    return f;
}

void BM_ProbeCameraJpegs(benchmark::State& state) {
    const auto& names = folder().names();
    quovex::Probe_reads reads;
    int64_t found = 0;
    for (auto _ : state) {
        for (const auto& name : names) found += quovex::probe_file(name, &reads).width > 0;
    }
    if (found != state.iterations() * static_cast<int64_t>(names.size()))
        state.SkipWithError("a probe failed");
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
    state.counters["reads_per_file"] =
        static_cast<double>(reads.calls) / static_cast<double>(state.iterations() * names.size());
    state.counters["bytes_per_file"] =
        static_cast<double>(reads.bytes) / static_cast<double>(state.iterations() * names.size());
}
BENCHMARK(BM_ProbeCameraJpegs)->Unit(benchmark::kMillisecond);

}  // namespace
