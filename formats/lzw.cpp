#include "formats/lzw.h"

#include <algorithm>

namespace quovex {

namespace {

constexpr int64_t kPassStart[4] = {0, 4, 2, 1};
constexpr int64_t kPassStep[4] = {8, 8, 4, 2};

}  // namespace

int64_t C_Lzw::nth_row(int64_t n, int64_t height, bool interlaced) {
    if (!interlaced) return n;
    for (int pass = 0; pass < 4; ++pass) {
        int64_t rows = height > kPassStart[pass]
                           ? (height - kPassStart[pass] + kPassStep[pass] - 1) / kPassStep[pass]
                           : 0;
        if (n < rows) return kPassStart[pass] + n * kPassStep[pass];
        n -= rows;
    }
    return height;
}

uint32_t C_Lzw::read_code_bits(int size) {
    // size ≤ 12 and bit_count_ < size before a byte is added, so the buffer holds ≤ 19 bits.
    while (bit_count_ < size) {
        if (block_left_ == 0) {
            if (in_ended_ || pos_ >= in_.size()) return kEndOfData;
            block_left_ = in_[pos_++];
            // The 0-length block ends the data; nothing after it belongs to this image.
            if (block_left_ == 0) {
                in_ended_ = true;
                return kEndOfData;
            }
        }
        // A sub-block cut short by the end of the file keeps only the bytes present.
        if (pos_ >= in_.size()) return kEndOfData;
        bit_buffer_ |= uint32_t{in_[pos_++]} << bit_count_;
        bit_count_ += 8;
        --block_left_;
    }
    uint32_t code = bit_buffer_ & ((1u << size) - 1);
    bit_buffer_ >>= size;
    bit_count_ -= size;
    return code;
}

void C_Lzw::next_row() {
    x_ = 0;
    ++rows_done_;
    if (!interlaced_) {
        ++row_;
        return;
    }
    row_ += kPassStep[pass_];
    // A pass ends as soon as its row would reach the height; short images skip whole passes.
    while (row_ >= height_ && pass_ < 3) row_ = kPassStart[++pass_];
}

void C_Lzw::put(uint8_t* line, int64_t x0, const uint16_t* chars, int64_t n) const {
    switch (bits_) {
        case 8:
            for (int64_t i = 0; i < n; ++i) line[x0 + i] = static_cast<uint8_t>(chars[i]);
            break;
        case 4:
            for (int64_t i = 0; i < n; ++i) {
                int64_t x = x0 + i;
                uint8_t v = chars[i] & 0x0F;
                if (x & 1)
                    line[x >> 1] |= static_cast<uint8_t>(v << 4);
                else
                    line[x >> 1] = v;
            }
            break;
        default:
            for (int64_t i = 0; i < n; ++i) {
                int64_t x = x0 + i;
                line[x >> 3] |= static_cast<uint8_t>((chars[i] & 1) << (x & 7));
            }
            break;
    }
}

void C_Lzw::emit(const uint16_t* chars, int64_t n) {
    while (n > 0 && row_ < height_) {
        int64_t take = std::min(n, width_ - x_);
        // Pixels outside the kept part are decoded all the same, and dropped.
        if (row_ < out_rows_ && x_ < out_columns_)
            put(out_ + row_ * stride_, x_, chars, std::min(take, out_columns_ - x_));
        chars += take;
        n -= take;
        x_ += take;
        if (x_ == width_) next_row();
    }
}

int64_t C_Lzw::max_pixels(int64_t data_bytes, int min_code_size) {
    if (data_bytes <= 0 || min_code_size < kMinCodeSizeLow) return 0;
    int64_t codes = data_bytes * 8 / (min_code_size + 1);
    constexpr int64_t kLongest = kMaxCodes + 1;
    // Past 2 × kLongest codes the triangular sum is larger than the per-code limit.
    if (codes >= 2 * kLongest) return codes * kLongest;
    return codes * (codes + 1) / 2;
}

lzw_status C_Lzw::decode(std::span<const uint8_t> sub_blocks, int min_code_size, bool interlaced,
                         int bits, int64_t width, int64_t height, uint8_t* out) {
    return decode(sub_blocks, min_code_size, interlaced, bits, width, height, out, width, height);
}

lzw_status C_Lzw::decode(std::span<const uint8_t> sub_blocks, int min_code_size, bool interlaced,
                         int bits, int64_t width, int64_t height, uint8_t* out, int64_t out_columns,
                         int64_t out_rows) {
    rows_done_ = 0;
    x_ = 0;
    if (min_code_size < kMinCodeSizeLow || min_code_size > kMinCodeSizeHigh)
        return lzw_status::BAD_CODE_SIZE;
    in_ = sub_blocks;
    pos_ = 0;
    block_left_ = 0;
    in_ended_ = false;
    bit_buffer_ = 0;
    bit_count_ = 0;
    out_ = out;
    bits_ = packed_bits(bits);
    interlaced_ = interlaced;
    pass_ = 0;
    width_ = width;
    height_ = height;
    out_columns_ = std::clamp<int64_t>(out_columns, 0, width);
    out_rows_ = std::clamp<int64_t>(out_rows, 0, height);
    stride_ = stride(bits_, out_columns_);
    row_ = 0;
    if (width < 1 || height < 1 || !out) return lzw_status::DONE;

    // clear ≤ 512, so every code below it is a literal that fits the suffix table.
    const uint32_t clear = 1u << min_code_size;
    const uint32_t end = clear + 1;
    for (uint32_t c = 0; c < clear; ++c) {
        prefix_[c] = 0;
        suffix_[c] = static_cast<uint16_t>(c);
    }
    int code_size = min_code_size + 1;
    uint32_t limit = 1u << code_size;
    uint32_t next = clear + 2;
    bool open = true;  // closed once all 4096 codes are in use, until the next clear code
    bool have_prev = false;
    uint32_t prev = 0;
    uint16_t first = 0;  // first character of prev's string

    // Every round consumes at least code_size bits of the data, so the data bounds the loop.
    // Rows come in order without interlacing, so the decode ends with the last row kept.
    while (row_ < height_ && (interlaced_ || row_ < out_rows_)) {
        uint32_t code = read_code_bits(code_size);
        if (code == kEndOfData) return lzw_status::TRUNCATED;
        if (code == clear) {
            code_size = min_code_size + 1;
            limit = 1u << code_size;
            next = clear + 2;
            open = true;
            have_prev = false;
            continue;
        }
        if (code == end) return lzw_status::DONE;
        if (!have_prev) {
            // The first code after a clear (or at the start) stands alone; a table code here
            // cannot be valid and keeps only its literal bits.
            first = static_cast<uint16_t>(code & (clear - 1));
            emit(&first, 1);
            prev = first;
            have_prev = true;
            continue;
        }
        int top = kStackSize;
        uint32_t cur = code;
        if (code >= next) {
            // Code not yet in the table: the previous string plus its own first character.
            stack_[--top] = first;
            cur = prev;
        }
        // cur < kMaxCodes here: codes are ≤ 12 bits and prev was such a code.
        while (cur >= clear) {
            if (kStackSize - top >= kMaxCodes) return lzw_status::BAD_CHAIN;
            stack_[--top] = suffix_[cur];
            cur = prefix_[cur];
        }
        stack_[--top] = static_cast<uint16_t>(cur);
        first = static_cast<uint16_t>(cur);
        emit(stack_.data() + top, kStackSize - top);
        if (open) {
            prefix_[next] = static_cast<uint16_t>(prev);
            suffix_[next] = first;
            ++next;
            if (next == limit) {
                if (code_size < kMaxCodeBits) {
                    ++code_size;
                    limit <<= 1;
                } else {
                    open = false;
                }
            }
        }
        prev = code;
    }
    return lzw_status::DONE;
}

}  // namespace quovex
