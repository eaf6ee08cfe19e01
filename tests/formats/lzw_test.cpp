#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "formats/lzw.h"

namespace quovex {
namespace {

// Codes packed least significant bit first, then cut into sub-blocks ending with a 0 length.
struct Code_writer {
    std::vector<uint8_t> packed;
    uint32_t buffer = 0;
    int count = 0;

    void put(uint32_t code, int size) {
        buffer |= code << count;
        for (count += size; count >= 8; count -= 8, buffer >>= 8)
            packed.push_back(static_cast<uint8_t>(buffer));
    }
    std::vector<uint8_t> sub_blocks(bool terminated = true) {
        if (count > 0) packed.push_back(static_cast<uint8_t>(buffer)), count = 0;
        std::vector<uint8_t> out;
        for (size_t at = 0; at < packed.size(); at += 255) {
            size_t n = std::min<size_t>(255, packed.size() - at);
            out.push_back(static_cast<uint8_t>(n));
            out.insert(out.end(), packed.begin() + at, packed.begin() + at + n);
        }
        if (terminated) out.push_back(0);
        return out;
    }
};

struct Encoded {
    std::vector<uint8_t> sub_blocks;
    int64_t codes_with_full_table = 0;  // codes written while all 4096 entries were in use
};

// A real LZW encoder as GIF writers have it. Without `clear_when_full` the table stays full
// once it holds 4096 codes, and the rest of the data is written with the entries it has.
Encoded encode(const std::vector<uint8_t>& pixels, int min_code_size, bool clear_when_full) {
    const uint32_t clear = 1u << min_code_size;
    Code_writer w;
    Encoded e;
    std::map<uint32_t, uint32_t> table;  // prefix << 8 | character -> code
    int size = min_code_size + 1;
    uint32_t next = clear + 2;
    auto restart = [&] {
        table.clear();
        size = min_code_size + 1;
        next = clear + 2;
    };
    w.put(clear, size);
    uint32_t prefix = pixels[0];
    for (size_t i = 1; i < pixels.size(); ++i) {
        uint32_t key = prefix << 8 | pixels[i];
        if (auto it = table.find(key); it != table.end()) {
            prefix = it->second;
            continue;
        }
        w.put(prefix, size);
        if (next < 4096) {
            table[key] = next++;
            // The decoder adds its entry one code later, and widens when that fills the size.
            if (next - 1 == (1u << size) && size < 12) ++size;
        } else if (clear_when_full) {
            w.put(clear, size);
            restart();
        } else {
            ++e.codes_with_full_table;
        }
        prefix = pixels[i];
    }
    w.put(prefix, size);
    if (next == (1u << size) && size < 12) ++size;
    w.put(clear + 1, size);
    e.sub_blocks = w.sub_blocks();
    return e;
}

// Pixels with long repeats and enough variety to fill the table several times over.
std::vector<uint8_t> busy_pixels(size_t n) {
    std::vector<uint8_t> out;
    uint32_t seed = 7;
    while (out.size() < n) {
        seed = seed * 1103515245u + 12345u;
        uint8_t value = static_cast<uint8_t>(seed >> 16);
        size_t run = (seed >> 8) % 5 + 1;
        for (size_t i = 0; i < run && out.size() < n; ++i) out.push_back(value);
    }
    return out;
}

struct Decoded {
    lzw_status status;
    std::vector<uint8_t> rows;
    int64_t rows_done;
    int64_t row_pixels;
};

Decoded decode(const std::vector<uint8_t>& data, int min_code_size, int bits, int64_t w, int64_t h,
               bool interlaced = false) {
    auto lzw = std::make_unique<C_Lzw>();
    std::vector<uint8_t> rows(static_cast<size_t>(C_Lzw::stride(bits, w) * h), 0);
    lzw_status status = lzw->decode(data, min_code_size, interlaced, bits, w, h, rows.data());
    return {status, rows, lzw->rows_done(), lzw->row_pixels()};
}

// 40000 busy pixels at code size 8 fill the table many times over; this encoder never clears,
// so thousands of codes are read at size 12 with the table closed, and all decode exactly.
TEST(LzwDecoder, TableGrowsTo4096AndStaysClosedAtSize12) {
    auto pixels = busy_pixels(40000);
    Encoded e = encode(pixels, 8, false);
    ASSERT_GT(e.codes_with_full_table, 1000);
    Decoded d = decode(e.sub_blocks, 8, 8, 200, 200);
    EXPECT_EQ(d.status, lzw_status::DONE);
    EXPECT_EQ(d.rows, pixels);
}

// The usual encoder instead clears as soon as the table is full and starts again at size 9.
TEST(LzwDecoder, ClearAfterAFullTableStartsOver) {
    auto pixels = busy_pixels(40000);
    Decoded d = decode(encode(pixels, 8, true).sub_blocks, 8, 8, 200, 200);
    EXPECT_EQ(d.status, lzw_status::DONE);
    EXPECT_EQ(d.rows, pixels);
}

// One long run: almost every code is the one being defined (the string plus its own first
// character).
TEST(LzwDecoder, CodeNotYetInTheTable) {
    std::vector<uint8_t> pixels(5000, 3);
    Decoded d = decode(encode(pixels, 2, false).sub_blocks, 2, 8, 100, 50);
    EXPECT_EQ(d.status, lzw_status::DONE);
    EXPECT_EQ(d.rows, pixels);
}

// 1-bit rows put pixel x at bit (x and 7) of byte x div 8; 4-bit rows put even pixels in the
// low nibble. Rows are padded to 4 bytes.
TEST(LzwDecoder, PacksOneAndFourBitRows) {
    std::vector<uint8_t> ones = {1, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    Decoded d1 = decode(encode(ones, 2, false).sub_blocks, 2, 1, 10, 2);
    EXPECT_EQ(C_Lzw::stride(1, 10), 4);
    EXPECT_EQ(d1.rows, (std::vector<uint8_t>{0x0D, 0x01, 0, 0, 0xFE, 0x03, 0, 0}));

    std::vector<uint8_t> nibbles = {1, 2, 3, 4, 5, 6, 7};
    Decoded d4 = decode(encode(nibbles, 4, false).sub_blocks, 4, 4, 7, 1);
    EXPECT_EQ(d4.rows, (std::vector<uint8_t>{0x21, 0x43, 0x65, 0x07}));
}

// Ten rows decoded in interlaced order land on rows 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
TEST(LzwDecoder, InterlacedPasses) {
    std::vector<int64_t> order;
    for (int64_t n = 0; n < 10; ++n) order.push_back(C_Lzw::nth_row(n, 10, true));
    EXPECT_EQ(order, (std::vector<int64_t>{0, 8, 4, 2, 6, 1, 3, 5, 7, 9}));
    EXPECT_EQ(C_Lzw::nth_row(0, 1, true), 0);
    EXPECT_EQ(C_Lzw::nth_row(1, 3, true), 2);

    std::vector<uint8_t> decoding_order = {10, 18, 14, 12, 16, 11, 13, 15, 17, 19};
    Decoded d = decode(encode(decoding_order, 5, false).sub_blocks, 5, 8, 1, 10, true);
    for (int y = 0; y < 10; ++y) EXPECT_EQ(d.rows[y * 4], 10 + y) << y;
}

// Data cut off before the end code: the pixels decoded so far stay, and the decoder says how
// far it came.
TEST(LzwDecoder, TruncatedDataKeepsWhatDecoded) {
    auto pixels = busy_pixels(1000);
    auto data = encode(pixels, 8, false).sub_blocks;
    data.resize(200);  // inside the first block, which claims 255 bytes
    Decoded d = decode(data, 8, 8, 100, 10);
    EXPECT_EQ(d.status, lzw_status::TRUNCATED);
    int64_t decoded = d.rows_done * 100 + d.row_pixels;
    ASSERT_GT(decoded, 100);
    ASSERT_LT(decoded, 1000);
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.begin() + decoded, d.rows.begin()));
    EXPECT_TRUE(
        std::all_of(d.rows.begin() + decoded, d.rows.end(), [](uint8_t v) { return v == 0; }));

    // Without the terminating block the data ends without an end code too.
    auto unterminated = Code_writer();
    unterminated.put(4, 3), unterminated.put(1, 3);
    EXPECT_EQ(decode(unterminated.sub_blocks(false), 2, 8, 4, 1).status, lzw_status::TRUNCATED);
}

TEST(LzwDecoder, MinimumCodeSizeOutside2To9IsRefused) {
    std::vector<uint8_t> data = {1, 0xFF, 0};
    for (int m : {0, 1, 10, 12})
        EXPECT_EQ(decode(data, m, 8, 4, 4).status, lzw_status::BAD_CODE_SIZE) << m;
}

// Codes past the table make entry 7 its own prefix; asking for it again would loop for ever,
// and is refused as bad data after 4096 characters.
TEST(LzwDecoder, SelfReferencingChainIsBadData) {
    Code_writer w;
    w.put(4, 3), w.put(1, 3), w.put(7, 3), w.put(0, 3), w.put(7, 4), w.put(5, 4);
    Decoded d = decode(w.sub_blocks(), 2, 8, 100, 100);
    EXPECT_EQ(d.status, lzw_status::BAD_CHAIN);
    EXPECT_EQ(d.rows_done * 100 + d.row_pixels, 4);  // 1, then 1 1, then 0
}

// A clear code right after a clear code, and an end code right after one, write nothing.
TEST(LzwDecoder, RepeatedClearAndEmptyImage) {
    Code_writer w;
    w.put(4, 3), w.put(4, 3), w.put(1, 3), w.put(2, 3), w.put(5, 3);
    Decoded d = decode(w.sub_blocks(), 2, 8, 4, 1);
    EXPECT_EQ(d.status, lzw_status::DONE);
    EXPECT_EQ(d.rows, (std::vector<uint8_t>{1, 2, 0, 0}));

    Code_writer empty;
    empty.put(4, 3), empty.put(5, 3);
    Decoded e = decode(empty.sub_blocks(), 2, 8, 4, 1);
    EXPECT_EQ(e.status, lzw_status::DONE);
    EXPECT_EQ(e.rows_done * 4 + e.row_pixels, 0);
}

// More data than pixels: decoding stops at the last row and writes nothing beyond it.
TEST(LzwDecoder, StopsWhenThePictureIsFull) {
    auto pixels = busy_pixels(5000);
    std::vector<uint8_t> rows(400 + 16, 0xAB);
    auto lzw = std::make_unique<C_Lzw>();
    std::fill(rows.begin(), rows.begin() + 400, 0);
    auto data = encode(pixels, 8, false).sub_blocks;
    EXPECT_EQ(lzw->decode(data, 8, false, 8, 20, 20, rows.data()), lzw_status::DONE);
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.begin() + 400, rows.begin()));
    EXPECT_TRUE(std::all_of(rows.begin() + 400, rows.end(), [](uint8_t v) { return v == 0xAB; }));
    EXPECT_EQ(lzw->decode(data, 8, false, 8, 0, 20, rows.data()), lzw_status::DONE);
}

// The bound on what data can describe holds for the data that packs the most pixels into
// its codes: one colour throughout, each code one pixel longer than the one before it.
TEST(LzwDecoder, MaxPixelsBoundsWhatRealDataDecodesTo) {
    EXPECT_EQ(C_Lzw::max_pixels(0, 2), 0);
    EXPECT_EQ(C_Lzw::max_pixels(3, 2), 8 * 9 / 2);  // 24 bits: 8 codes of 3 bits
    EXPECT_EQ(C_Lzw::max_pixels(9000, 8), int64_t{8000} * 8001 / 2);
    EXPECT_EQ(C_Lzw::max_pixels(18000, 8), 16000 * int64_t{C_Lzw::kMaxCodes + 1});
    for (int m : {2, 8}) {
        for (const auto& pixels : {std::vector<uint8_t>(300000, 1), busy_pixels(20000)}) {
            auto data = encode(pixels, m, false).sub_blocks;
            EXPECT_LE(static_cast<int64_t>(pixels.size()),
                      C_Lzw::max_pixels(static_cast<int64_t>(data.size()), m))
                << m;
            // Cut anywhere, what decodes stays within the bound for what is left.
            for (size_t cut : {size_t{2}, size_t{17}, data.size() / 3}) {
                std::vector<uint8_t> part(data.begin(), data.begin() + cut);
                Decoded d = decode(part, m, 8, 1000, 300);
                EXPECT_LE(d.rows_done * 1000 + d.row_pixels,
                          C_Lzw::max_pixels(static_cast<int64_t>(cut), m))
                    << m << " " << cut;
            }
        }
    }
}

// Only the kept part of the image is written, whether rows come in order or interlaced; the
// bytes after it stay untouched.
TEST(LzwDecoder, KeepsOnlyTheWindowAskedFor) {
    auto pixels = busy_pixels(400);
    auto data = encode(pixels, 8, false).sub_blocks;
    for (bool interlaced : {false, true}) {
        std::vector<uint8_t> out(8 * 3 + 16, 0xAB);
        std::fill(out.begin(), out.begin() + 8 * 3, 0);
        auto lzw = std::make_unique<C_Lzw>();
        EXPECT_EQ(lzw->decode(data, 8, interlaced, 8, 20, 20, out.data(), 5, 3), lzw_status::DONE);
        for (int64_t y = 0; y < 3; ++y) {
            int64_t n = 0;  // the decoding order position of row y
            while (C_Lzw::nth_row(n, 20, interlaced) != y) ++n;
            for (int64_t x = 0; x < 5; ++x)
                EXPECT_EQ(out[y * 8 + x], pixels[n * 20 + x]) << interlaced << " " << y;
            for (int64_t x = 5; x < 8; ++x) EXPECT_EQ(out[y * 8 + x], 0) << interlaced;
        }
        EXPECT_TRUE(std::all_of(out.begin() + 24, out.end(), [](uint8_t v) { return v == 0xAB; }));
    }
}

}  // namespace
}  // namespace quovex
