#pragma once
// How the lzw target (and the test replaying its seeds) reads its first two bytes: the minimum
// code size, interlacing, the packed index width, the frame size and the part of it kept.

#include <cstdint>

namespace quovex::fuzz {

struct Lzw_frame {
    int min_code_size;
    bool interlaced;
    int bits;
    int64_t width, height;
    int64_t columns, rows;  // the kept part
};

inline Lzw_frame lzw_frame(uint8_t flags, uint8_t size) {
    Lzw_frame f{};
    // Minimum code sizes 0 … 15 reach the refusals on both sides of the valid range.
    f.min_code_size = flags & 0x0F;
    f.interlaced = (flags & 0x10) != 0;
    f.bits = (flags & 0x20) ? 1 : (flags & 0x40) ? 4 : 8;
    // Small frames: the output is the caller's, so its size is ours to keep small.
    f.width = 1 + (size & 0x3F);
    f.height = 1 + (size >> 6) * 21;
    const bool clipped = (flags & 0x80) != 0;
    f.columns = clipped ? (f.width + 1) / 2 : f.width;
    f.rows = clipped ? (f.height + 1) / 2 : f.height;
    return f;
}

}  // namespace quovex::fuzz
