// The LZW decoder alone: the first two bytes describe the frame (fuzz/lzw_input.h), the rest
// are the sub-blocks.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "formats/lzw.h"
#include "fuzz/lzw_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quovex;
    if (size < 2) return 0;
    const auto f = fuzz::lzw_frame(data[0], data[1]);
    std::vector<uint8_t> out(static_cast<size_t>(C_Lzw::stride(f.bits, f.columns) * f.rows));
    auto lzw = std::make_unique<C_Lzw>();
    lzw->decode(std::span<const uint8_t>(data + 2, size - 2), f.min_code_size, f.interlaced, f.bits,
                f.width, f.height, out.data(), f.columns, f.rows);
    C_Lzw::max_pixels(static_cast<int64_t>(size - 2), f.min_code_size);
    return 0;
}
