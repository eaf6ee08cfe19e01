// CPU time of single decodes of small files (under 1 MB) at their most expensive: files that
// declare the largest sizes their data can honestly fill (flat colour compresses best), and
// every file of the fuzzers' seeds and kept corpora. A viewer opening what people download must
// not spend much more than a second on any such file; the "max_ms" counters say how close each
// reader comes. Files are made once, in a temporary folder, by our own writers where we have
// them and byte by byte where we do not.

#include <benchmark/benchmark.h>
#include <time.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "formats/bmp.h"
#include "formats/gif.h"
#include "formats/jpeg.h"
#include "formats/pcx.h"
#include "formats/png.h"
#include "formats/tga_psd.h"
#include "formats/webp.h"

namespace {

using namespace quovex;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr int64_t kSmallFile = 1 << 20;

double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

const fs::path& work_dir() {
    static const fs::path dir = [] {
        std::string pattern = (fs::temp_directory_path() / "quovex-decode-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(work_dir(), ignored);
        });
        return fs::path(pattern);
    }();
    return dir;
}

Bytes read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

void put16(Bytes& b, int64_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

// The file grown to just under 1 MB by `pad`, which inserts bytes every reader skips: the file
// then pays for the most pixels a reader lets a file of its size decode.
using Pad = std::function<void(Bytes&, size_t)>;

// A flat grey picture `side` pixels square written by one of our writers and padded to just
// under 1 MB; the file's path, or empty when it could not be written.
fs::path flat_file(const char* name, int64_t side,
                   const std::function<bool(const Ref<C_Bitmap>&, const Str&)>& save,
                   const Pad& pad) {
    fs::path path = work_dir() / name;
    auto bitmap = C_Bitmap::new_bitmap(24, side, side);
    if (bitmap.is_none()) return {};
    for (int64_t y = 0; y < side; ++y) {
        uint8_t* row = bitmap->row(y);
        for (int64_t x = 0; x < side * 4; ++x) row[x] = (x & 3) == 3 ? 255 : 128;
    }
    if (!save(bitmap, Str(path.string()))) return {};
    Bytes bytes = read_bytes(path);
    if (static_cast<int64_t>(bytes.size()) >= kSmallFile - 64) return {};
    if (pad) pad(bytes, static_cast<size_t>(kSmallFile - 64) - bytes.size());
    write_bytes(path, bytes);
    return path;
}

void put32be(Bytes& b, uint32_t v) {
    for (int shift : {24, 16, 8, 0}) b.push_back(static_cast<uint8_t>(v >> shift));
}

// A private ancillary chunk after IHDR (8 + 25 bytes in).
void pad_png(Bytes& b, size_t extra) {
    const size_t length = extra - 12;
    Bytes chunk = {'q', 'v', 'X', 'x'};
    chunk.resize(4 + length, 0);
    Bytes whole;
    put32be(whole, static_cast<uint32_t>(length));
    whole.insert(whole.end(), chunk.begin(), chunk.end());
    put32be(whole, static_cast<uint32_t>(crc32(0, chunk.data(), static_cast<uInt>(chunk.size()))));
    b.insert(b.begin() + 33, whole.begin(), whole.end());
}

// Comment segments after SOI.
void pad_jpeg(Bytes& b, size_t extra) {
    Bytes segments;
    while (extra >= 4) {
        const size_t length = std::min<size_t>(65535, extra - 2);
        segments.insert(segments.end(), {0xFF, 0xFE, static_cast<uint8_t>(length >> 8),
                                         static_cast<uint8_t>(length)});
        segments.resize(segments.size() + length - 2, ' ');
        extra -= length + 2;
    }
    b.insert(b.begin() + 2, segments.begin(), segments.end());
}

// GIF codes packed LSB first into 255-byte sub-blocks.
class Gif_codes {
public:
    void put(uint32_t code, int bits) {
        acc_ |= static_cast<uint64_t>(code) << used_;
        used_ += bits;
        while (used_ >= 8) {
            bytes_.push_back(static_cast<uint8_t>(acc_));
            acc_ >>= 8;
            used_ -= 8;
        }
    }
    void append_sub_blocks(Bytes& out) {
        if (used_ > 0) bytes_.push_back(static_cast<uint8_t>(acc_));
        for (size_t i = 0; i < bytes_.size(); i += 255) {
            size_t n = std::min<size_t>(255, bytes_.size() - i);
            out.push_back(static_cast<uint8_t>(n));
            out.insert(out.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(i),
                       bytes_.begin() + static_cast<std::ptrdiff_t>(i + n));
        }
        out.push_back(0);
    }

private:
    Bytes bytes_;
    uint64_t acc_ = 0;
    int used_ = 0;
};

// `pixels` of one colour as an LZW encoder writes them: after the colour itself, each code is
// the entry the decoder is about to add (one pixel longer than the last), and once the table is
// full the longest, 4,091 pixels, repeats.
void encode_run(Bytes& out, uint8_t colour, int64_t pixels) {
    constexpr int kMinCodeSize = 2;
    constexpr uint32_t kClear = 1u << kMinCodeSize, kEnd = kClear + 1;
    out.push_back(kMinCodeSize);
    Gif_codes codes;
    int size = kMinCodeSize + 1;
    codes.put(kClear, size);
    codes.put(colour, size);
    int64_t done = 1;
    uint32_t next = kEnd + 2;  // the encoder has added entry kEnd + 1 = two of the colour
    for (;;) {
        const uint32_t code = next - 1;
        const int64_t length = code - kEnd + 1;
        if (done + length > pixels) break;
        codes.put(code, size);
        done += length;
        if (next < 4096) {
            ++next;
            if (next - 1 == (1u << size) && size < 12) ++size;
        }
    }
    for (; done < pixels; ++done) codes.put(colour, size);
    codes.put(kEnd, size);
    codes.append_sub_blocks(out);
}

// A `side` × `side` GIF of full-screen frames, each restoring the previous canvas when it
// ends, as many as fit in 1 MB, the rest of the megabyte a comment.
fs::path worst_gif(int64_t side) {
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    put16(b, side);
    put16(b, side);
    b.insert(b.end(), {0xF1, 0, 0});  // global table of 4 colours
    b.insert(b.end(), {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255});
    for (int frame = 0;; ++frame) {
        Bytes f = {0x21, 0xF9, 4, 3 << 2, 1, 0, 0, 0};  // disposal 3, 10 ms
        f.push_back(0x2C);
        put16(f, 0);
        put16(f, 0);
        put16(f, side);
        put16(f, side);
        f.push_back(0);
        encode_run(f, static_cast<uint8_t>(frame % 3 + 1), side * side);
        if (static_cast<int64_t>(b.size() + f.size()) + 1 >= kSmallFile) break;
        b.insert(b.end(), f.begin(), f.end());
    }
    b.insert(b.end(), {0x21, 0xFE});
    while (static_cast<int64_t>(b.size()) + 256 + 2 < kSmallFile) {
        b.push_back(255);
        b.resize(b.size() + 255, 'x');
    }
    b.push_back(0);
    b.push_back(0x3B);
    fs::path path = work_dir() / ("runs" + std::to_string(side) + ".gif");
    write_bytes(path, b);
    return path;
}

// An 8-bit grey run-length TGA: 128 pixels from every two bytes.
fs::path worst_tga() {
    constexpr int64_t width = 16384, height = 4000;
    Bytes b(18, 0);
    b[2] = 11;
    b[12] = width & 0xFF;
    b[13] = width >> 8;
    b[14] = height & 0xFF;
    b[15] = height >> 8;
    b[16] = 8;
    b[17] = 0x20;  // top-down
    for (int64_t i = 0; i < width * height / 128; ++i) b.insert(b.end(), {0xFF, 0x80});
    fs::path path = work_dir() / "runs.tga";
    write_bytes(path, b);
    return path;
}

// A 256-colour run-length PCX: 63 pixels from every two bytes.
fs::path worst_pcx() {
    constexpr int64_t width = 16380, height = 1000;  // 260 runs a line
    Bytes b(128, 0);
    b[0] = 10;
    b[1] = 5;
    b[2] = 1;
    b[3] = 8;
    b[8] = (width - 1) & 0xFF;
    b[9] = (width - 1) >> 8;
    b[10] = (height - 1) & 0xFF;
    b[11] = (height - 1) >> 8;
    b[65] = 1;
    b[66] = width & 0xFF;
    b[67] = width >> 8;
    for (int64_t i = 0; i < width / 63 * height; ++i) b.insert(b.end(), {0xFF, 0x07});
    b.push_back(0x0C);
    for (int i = 0; i < 256 * 3; ++i) b.push_back(static_cast<uint8_t>(i));
    fs::path path = work_dir() / "runs.pcx";
    write_bytes(path, b);
    return path;
}

using Decode = std::function<void(const Bytes&)>;

// Decodes the file once per iteration and reports its CPU time and size.
void time_file(benchmark::State& state, const fs::path& path, const Decode& decode) {
    if (path.empty()) {
        state.SkipWithError("no file under 1 MB could be made");
        return;
    }
    Bytes bytes = read_bytes(path);
    double max_ms = 0;
    for (auto _ : state) {
        double start = thread_cpu_ms();
        decode(bytes);
        max_ms = std::max(max_ms, thread_cpu_ms() - start);
    }
    state.counters["file_kb"] = static_cast<double>(bytes.size()) / 1024.0;
    state.counters["max_ms"] = max_ms;
}

// Every seed and kept corpus file of a fuzz target under 1 MB, each decoded once; the slowest
// one's CPU time.
void time_corpus(benchmark::State& state, const char* target, const Decode& decode) {
    const fs::path root = QUOVEX_SOURCE_DIR;
    std::vector<Bytes> files;
    for (const fs::path& dir :
         {root / "tests" / "fuzz_seeds" / target, root / "fuzz" / "corpus" / target}) {
        std::error_code missing;
        for (const auto& entry : fs::directory_iterator(dir, missing))
            if (entry.is_regular_file() && entry.file_size() < kSmallFile)
                files.push_back(read_bytes(entry.path()));
    }
    double max_ms = 0;
    for (auto _ : state) {
        for (const Bytes& bytes : files) {
            double start = thread_cpu_ms();
            decode(bytes);
            max_ms = std::max(max_ms, thread_cpu_ms() - start);
        }
    }
    state.counters["files"] = static_cast<double>(files.size());
    state.counters["max_ms"] = max_ms;
}

const Decode kJpegFull = [](const Bytes& b) {
    benchmark::DoNotOptimize(
        C_Jpeg::decode(b.data(), static_cast<int64_t>(b.size()), reduce_size::FULL).get());
};
const Decode kPng = [](const Bytes& b) {
    benchmark::DoNotOptimize(C_Png::decode(b.data(), static_cast<int64_t>(b.size())).get());
};
const Decode kWebp = [](const Bytes& b) {
    benchmark::DoNotOptimize(C_WebP::decode(b.data(), static_cast<int64_t>(b.size())).get());
};
const Decode kBmp = [](const Bytes& b) {
    benchmark::DoNotOptimize(C_Bmp::decode(b.data(), static_cast<int64_t>(b.size())).get());
};
const Decode kTga = [](const Bytes& b) { benchmark::DoNotOptimize(C_Tga::decode(b).bitmap.get()); };
const Decode kPsd = [](const Bytes& b) { benchmark::DoNotOptimize(C_Psd::decode(b).bitmap.get()); };
const Decode kPcx = [](const Bytes& b) { benchmark::DoNotOptimize(C_Pcx::decode(b).get()); };
// Opening a GIF: its first picture.
const Decode kGif = [](const Bytes& b) {
    auto gif = C_Gif::load_own(b);
    if (!gif.is_none()) benchmark::DoNotOptimize(gif->frame_bitmap().get());
};

void BM_FlatJpeg(benchmark::State& state) {
    static const fs::path path = flat_file(
        "flat.jpg", 6144, [](auto& bm, auto& name) { return C_Jpeg::save(bm, name, 80); },
        pad_jpeg);
    time_file(state, path, kJpegFull);
}
void BM_FlatPng(benchmark::State& state) {
    static const fs::path path = flat_file(
        "flat.png", 16384, [](auto& bm, auto& name) { return C_Png::save(bm, name); }, pad_png);
    time_file(state, path, kPng);
}
// Without padding (a WebP file with chunks of our own would need the extended format).
void BM_FlatWebp(benchmark::State& state) {
    static std::map<int64_t, fs::path> paths;
    const int64_t side = state.range(0);
    if (!paths.count(side))
        paths[side] = flat_file(("flat" + std::to_string(side) + ".webp").c_str(), side,
                                [](auto& bm, auto& name) { return C_WebP::save(bm, name); }, {});
    time_file(state, paths[side], kWebp);
}
void BM_RunsGif(benchmark::State& state) {
    static std::map<int64_t, fs::path> paths;
    const int64_t side = state.range(0);
    if (!paths.count(side)) paths[side] = worst_gif(side);
    time_file(state, paths[side], kGif);
    // Then every later frame as the player composes it; the slowest one.
    auto gif = C_Gif::load_own(read_bytes(paths[side]));
    double frame_ms = 0;
    for (int64_t i = 1; !gif.is_none() && i < gif->frame_count(); ++i) {
        gif->set_frame(i);
        double start = thread_cpu_ms();
        benchmark::DoNotOptimize(gif->frame_bitmap().get());
        frame_ms = std::max(frame_ms, thread_cpu_ms() - start);
    }
    state.counters["frames"] = gif.is_none() ? 0 : static_cast<double>(gif->frame_count());
    state.counters["frame_max_ms"] = frame_ms;
}
void BM_RunsTga(benchmark::State& state) {
    static const fs::path path = worst_tga();
    time_file(state, path, kTga);
}
void BM_RunsPcx(benchmark::State& state) {
    static const fs::path path = worst_pcx();
    time_file(state, path, kPcx);
}
BENCHMARK(BM_FlatJpeg)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FlatPng)->Unit(benchmark::kMillisecond)->Iterations(2);
// The largest side the limit lets through at this file size, and one far beyond it.
BENCHMARK(BM_FlatWebp)->Arg(4096)->Arg(16383)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RunsGif)->Arg(6400)->Arg(16384)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RunsTga)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RunsPcx)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Corpus(benchmark::State& state, const char* target, const Decode* decode) {
    time_corpus(state, target, *decode);
}
BENCHMARK_CAPTURE(BM_Corpus, jpeg, "jpeg", &kJpegFull)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_Corpus, png, "png", &kPng)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Corpus, webp, "webp", &kWebp)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Corpus, bmp, "bmp", &kBmp)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Corpus, gif, "gif", &kGif)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Corpus, tga, "tga", &kTga)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Corpus, psd, "psd", &kPsd)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Corpus, pcx, "pcx", &kPcx)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
