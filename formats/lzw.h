#pragma once
// The variable-length LZW decoder of GIF image data. The tables have a fixed size (codes are at
// most 12 bits), so decoding allocates nothing: the caller hands in the output rows.

#include <array>
#include <cstdint>
#include <span>

#include "runtime/enum_names.h"

namespace quovex {

// How a decode ended. TRUNCATED (the data ran out before the end code) is kept apart from the
// two kinds of bad data; every outcome but BAD_CODE_SIZE leaves the pixels written so far.
QUOVEX_ENUM(lzw_status, DONE, TRUNCATED, BAD_CHAIN, BAD_CODE_SIZE)

class C_Lzw {
public:
    static constexpr int kMaxCodes = 4096;  // 12-bit codes
    static constexpr int kMaxCodeBits = 12;
    static constexpr int kStackSize = kMaxCodes + 2;
    static constexpr int kMinCodeSizeLow = 2;
    static constexpr int kMinCodeSizeHigh = 9;
    // The value a read past the end of the data gives.
    static constexpr uint32_t kEndOfData = 0xFFFF;

    // Indices are written with 1, 4 or 8 bits; any other width asked for means 8.
    static int packed_bits(int bits) { return bits == 1 || bits == 4 ? bits : 8; }
    // Bytes per output row: rows of packed indices padded to a multiple of 4 bytes.
    static int64_t stride(int bits, int64_t width) {
        return (packed_bits(bits) * width + 31) / 32 * 4;
    }
    // The image row that the n-th decoded row lands on (0 ≤ n < height): n itself, or with
    // interlacing the four passes 0, 8, 16 …; 4, 12 …; 2, 6 …; 1, 3 ….
    static int64_t nth_row(int64_t n, int64_t height, bool interlaced);

    // The most pixels `data_bytes` bytes of codes can describe. The i-th code after the start
    // spells at most i characters (each table entry is one longer than a code before it), and
    // no code more than kMaxCodes + 1, the longest chain the decoder follows; codes are never
    // narrower than min_code_size + 1 bits. A frame claiming more pixels than this has no data
    // for the rest.
    static int64_t max_pixels(int64_t data_bytes, int min_code_size);

    // Decodes `sub_blocks` (length byte, bytes, … up to a 0 length) with minimum code size
    // `min_code_size` into `out`, which holds stride(bits, width) × height zero bytes. An index
    // wider than the packed bits keeps its low bits.
    lzw_status decode(std::span<const uint8_t> sub_blocks, int min_code_size, bool interlaced,
                      int bits, int64_t width, int64_t height, uint8_t* out);
    // The same for a width × height image of which only the first `out_columns` columns of the
    // first `out_rows` rows are kept: `out` holds stride(bits, out_columns) × out_rows zero
    // bytes. A frame clipped to the screen, or to what its data can reach, needs no more.
    lzw_status decode(std::span<const uint8_t> sub_blocks, int min_code_size, bool interlaced,
                      int bits, int64_t width, int64_t height, uint8_t* out, int64_t out_columns,
                      int64_t out_rows);

    // Where the decode stopped: rows completed (in decoding order) and pixels of the next one.
    int64_t rows_done() const { return rows_done_; }
    int64_t row_pixels() const { return x_; }

private:
    // The next `size`-bit code (size ≤ 12), least significant bit first; kEndOfData past the end.
    uint32_t read_code_bits(int size);
    void emit(const uint16_t* chars, int64_t n);
    void put(uint8_t* line, int64_t x, const uint16_t* chars, int64_t n) const;
    void next_row();

    // prefix[c] and suffix[c] spell code c as (string of prefix) + suffix; both < kMaxCodes,
    // suffixes < 2^9 (the widest minimum code size).
    std::array<uint16_t, kMaxCodes> prefix_{};
    std::array<uint16_t, kMaxCodes> suffix_{};
    // One string at most kMaxCodes characters, plus the repeated first character.
    std::array<uint16_t, kStackSize> stack_{};

    // Bit reader over the sub-blocks.
    std::span<const uint8_t> in_;
    size_t pos_ = 0;
    size_t block_left_ = 0;  // bytes still to read in the current sub-block
    bool in_ended_ = false;
    uint32_t bit_buffer_ = 0;
    int bit_count_ = 0;  // 0 … 31

    // Pixel writer.
    uint8_t* out_ = nullptr;
    int bits_ = 8;
    bool interlaced_ = false;
    int pass_ = 0;  // 0 … 3 while interlaced
    int64_t width_ = 0, height_ = 0, stride_ = 0;
    int64_t out_columns_ = 0, out_rows_ = 0;  // the part of the image kept in out_
    int64_t row_ = 0, x_ = 0, rows_done_ = 0;
};

}  // namespace quovex
