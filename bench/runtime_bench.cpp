// Throughput of the runtime pieces everything else leans on: walking UTF-8 text by character
// index and reading a text file line by line.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "runtime/str.h"
#include "runtime/text_file.h"

namespace {

using quovex::Str;

// Times two independent loops: one asks for each character by index and adds up byte lengths, the
// other reads a generated file whole and counts its lines. Text and file are prepared before
// timing starts.
void BM_CharAtSequential(benchmark::State& state) {
    std::string text;
    while (text.size() < static_cast<size_t>(state.range(0))) text += "Grüße aus Köln 日本 ";
    for (auto _ : state) {
        Str s(text);
        int64_t bytes = 0;
        for (int64_t i = 0; i < s.length(); ++i) bytes += s.char_at(i).byte_length();
        benchmark::DoNotOptimize(bytes);
    }
    // Uses the real size, as whole 25-byte phrases overshoot the request: 1024 becomes 41 phrases,
    // 1025 bytes.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_CharAtSequential)->Arg(1 << 10)->Arg(1 << 16);

void BM_ReadTextLines(benchmark::State& state) {
    std::string name = "/tmp/quovex-bench-lines.txt";
    {
        // The inner scope closes the stream, flushing every line to disk before the first read.
        std::ofstream out(name, std::ios::binary);
        out << "\xEF\xBB\xBF";
        for (int64_t i = 0; i < state.range(0); ++i)
            out << "key_" << i << "=Some translated text\r\n";
    }
    for (auto _ : state) benchmark::DoNotOptimize(quovex::read_text_lines(name).count());
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::remove(name.c_str());
}
BENCHMARK(BM_ReadTextLines)->Arg(175)->Arg(100000);

}  // namespace
