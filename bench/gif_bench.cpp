// Playing a GIF animation: parsing, decoding every frame on first show and composing it onto
// the canvas, for a generated 100-frame 500 x 500 file; and a jump back to the last frame once
// everything is decoded, which recomposes from the start.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formats/gif.h"

namespace {

using quovex::C_Gif;
using quovex::Ref;

constexpr int kSide = 500;
constexpr int kFrames = 100;

// LZW as GIF writers do it, clearing when the table is full. The table is a direct index of
// prefix × 256 + character, stamped per generation so a clear costs nothing.
std::string lzw(const std::vector<uint8_t>& pixels) {
    constexpr int m = 8;
    constexpr uint32_t clear = 1u << m;
    std::vector<uint16_t> codes(4096 * 256);
    std::vector<uint32_t> stamps(4096 * 256, 0);
    uint32_t stamp = 1;
    std::string packed;
    uint32_t buffer = 0;
    int count = 0, size = m + 1;
    uint32_t next = clear + 2;
    auto put = [&](uint32_t code) {
        buffer |= code << count;
        for (count += size; count >= 8; count -= 8, buffer >>= 8)
            packed += static_cast<char>(buffer & 0xFF);
    };
    put(clear);
    uint32_t prefix = pixels[0];
    for (size_t i = 1; i < pixels.size(); ++i) {
        size_t key = prefix * 256 + pixels[i];
        if (stamps[key] == stamp) {
            prefix = codes[key];
            continue;
        }
        put(prefix);
        if (next < 4096) {
            stamps[key] = stamp;
            codes[key] = static_cast<uint16_t>(next++);
            if (next - 1 == (1u << size) && size < 12) ++size;
        } else {
            put(clear);
            ++stamp;
            size = m + 1;
            next = clear + 2;
        }
        prefix = pixels[i];
    }
    put(prefix);
    if (next == (1u << size) && size < 12) ++size;
    put(clear + 1);
    if (count > 0) packed += static_cast<char>(buffer & 0xFF);
    std::string out(1, static_cast<char>(m));
    for (size_t at = 0; at < packed.size(); at += 255) {
        std::string block = packed.substr(at, 255);
        out += static_cast<char>(block.size());
        out += block;
    }
    return out + '\0';
}

// Moving diagonal bands over a fixed pattern, every second frame with clear holes that show
// the frame before it.
std::string animation() {
    std::string g = "GIF89a";
    auto u16 = [&g](int v) { g += static_cast<char>(v & 0xFF), g += static_cast<char>(v >> 8); };
    u16(kSide), u16(kSide);
    g += "\xF7";
    g += '\0', g += '\0';
    for (int i = 0; i < 256; ++i)
        g += static_cast<char>(i), g += static_cast<char>(255 - i), g += static_cast<char>(i * 7);
    std::vector<uint8_t> pixels(kSide * kSide);
    for (int k = 0; k < kFrames; ++k) {
        bool holes = k % 2 == 1;
        g += std::string("\x21\xF9\x04", 3);
        g += static_cast<char>(1 << 2 | (holes ? 1 : 0));
        u16(4), g += '\0', g += '\0';
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                int v = ((x + y + 3 * k) / 6 + (x / 40) * 5 + (y / 50) * 3) % 200 + 1;
                pixels[y * kSide + x] =
                    holes && (x / 25 + y / 25) % 3 == 0 ? 0 : static_cast<uint8_t>(v);
            }
        g += '\x2C';
        u16(0), u16(0), u16(kSide), u16(kSide);
        g += '\0';
        g += lzw(pixels);
    }
    return g + ";";
}

const std::string& file() {
    static const std::string bytes = animation();
    return bytes;
}

std::span<const uint8_t> bytes_of(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

void BM_GifDecodeAndComposeAllFrames(benchmark::State& state) {
    const auto& bytes = file();
    for (auto _ : state) {
        Ref<C_Gif> gif = C_Gif::load_own(bytes_of(bytes));
        for (int64_t k = 1; k < gif->frame_count(); ++k) {
            gif->set_frame(k);
            benchmark::DoNotOptimize(gif->frame_bitmap().get());
        }
    }
    state.counters["file_kb"] = static_cast<double>(bytes.size()) / 1024;
}
BENCHMARK(BM_GifDecodeAndComposeAllFrames)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_GifJumpBackToTheLastFrame(benchmark::State& state) {
    Ref<C_Gif> gif = C_Gif::load_own(bytes_of(file()));
    for (int64_t k = 1; k < gif->frame_count(); ++k) gif->set_frame(k), gif->frame_bitmap();
    for (auto _ : state) {
        gif->set_frame(0);
        gif->frame_bitmap();
        gif->set_frame(kFrames - 1);
        benchmark::DoNotOptimize(gif->frame_bitmap().get());
    }
}
BENCHMARK(BM_GifJumpBackToTheLastFrame)->Unit(benchmark::kMillisecond);

}  // namespace
