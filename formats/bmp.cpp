/*
 * Writes BMP files with its own encoder, and leaves reading to the platform's reader and clipboard
 * access to the native layer. Saving builds the complete file in one memory buffer before anything
 * reaches the disk. Pixels are held as blue, green, red, alpha bytes, the order BMP stores, so no
 * channels are swapped on the way.
 */
#include "formats/bmp.h"

#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "formats/codec_support.h"
#include "formats/platform_formats.h"
#include "native/clipboard.h"
#include "runtime/memory_stream.h"

namespace quovex {

namespace {

constexpr int64_t kFileHeader = 14;
constexpr int64_t kInfoHeader = 40;  // BITMAPINFOHEADER
constexpr int64_t kV4Header = 108;   // BITMAPV4HEADER: bit fields, alpha mask, colour space
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kSrgb = 0x73524742;      // 'sRGB'
constexpr uint32_t kPixelsPerMetre = 2835;  // 72 dpi

void put16(uint8_t*& at, uint32_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
    at += 2;
}

// Low half first, giving the little-endian order BMP requires: 0x00FF0000 is written as 00 00 FF
// 00. `at` moves on by four bytes, so the order of the calls is the layout of the header.
void put32(uint8_t*& at, uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at, v >> 16);
}

// The file in memory: headers, then the rows bottom-up, each padded to four bytes.
bool encode(const C_Bitmap& bitmap, std::vector<uint8_t>& out) {
    bool alpha = !all_opaque(bitmap);
    int64_t width = bitmap.width(), height = bitmap.height();
    int64_t info_size = alpha ? kV4Header : kInfoHeader;
    // Rounds a 24-bit row up to a multiple of four: 5 pixels take 15 bytes and become 16. Rows of
    // 32-bit pixels are multiples of four already.
    int64_t row_bytes = alpha ? width * 4 : (width * 3 + 3) / 4 * 4;
    int64_t offset = kFileHeader + info_size;
    int64_t total = offset + row_bytes * height;
    // The size fields are 32-bit; the pixel budget keeps every bitmap well inside them.
    if (width > std::numeric_limits<int32_t>::max() || total > std::numeric_limits<uint32_t>::max())
        return false;
    try {
        // The zero fill matters: row padding and the tail of the version 4 header are never
        // written later.
        out.assign(static_cast<size_t>(total), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }

    uint8_t* at = out.data();
    *at++ = 'B';
    *at++ = 'M';
    put32(at, static_cast<uint32_t>(total));
    put32(at, 0);  // reserved
    put32(at, static_cast<uint32_t>(offset));
    put32(at, static_cast<uint32_t>(info_size));
    put32(at, static_cast<uint32_t>(width));
    put32(at, static_cast<uint32_t>(height));  // positive: bottom-up
    put16(at, 1);                              // planes
    put16(at, alpha ? 32 : 24);
    put32(at, alpha ? kBiBitfields : kBiRgb);
    put32(at, static_cast<uint32_t>(row_bytes * height));
    put32(at, kPixelsPerMetre);
    put32(at, kPixelsPerMetre);
    put32(at, 0);  // colours used
    put32(at, 0);  // important colours
    // These five fields end 60 bytes into the 108-byte header, so the pixels are placed from
    // `offset` (122 here), not from `at`.
    if (alpha) {
        put32(at, 0x00FF0000);  // red
        put32(at, 0x0000FF00);  // green
        put32(at, 0x000000FF);  // blue
        put32(at, 0xFF000000);  // alpha
        put32(at, kSrgb);       // the end points and gammas that follow are unused for sRGB
    }

    for (int64_t y = 0; y < height; ++y) {
        // The last row goes first: with a height of 3, y = 0 reads row 2.
        const uint8_t* src = bitmap.row(height - 1 - y);
        uint8_t* dst = out.data() + offset + y * row_bytes;
        if (alpha) {
            std::memcpy(dst, src, static_cast<size_t>(width) * 4);
            continue;
        }
        // Copies three bytes of every four, dropping the alpha, which is opaque throughout here.
        for (int64_t x = 0; x < width; ++x, src += 4, dst += 3) std::memcpy(dst, src, 3);
    }
    return true;
}

}  // namespace

Ref<C_Bitmap> C_Bmp::load(const Str& file_name) {
    auto bytes = read_image_file(file_name);
    return decode(bytes->data(), bytes->size());
}

Ref<C_Bitmap> C_Bmp::decode(const uint8_t* data, int64_t size) {
    return decode_with_platform_reader(data, size, "bmp");
}

bool C_Bmp::save(const Ref<C_Bitmap>& bitmap, const Str& file_name) {
    if (bitmap->empty()) return false;
    std::vector<uint8_t> bytes;
    // When encoding fails, the && stops before the file is touched.
    return encode(*bitmap.get(), bytes) && write_whole_file(file_name, bytes.data(), bytes.size());
}

Ref<C_Bitmap> C_Bmp::get_from_clipboard() {
    std::vector<uint8_t> bgra;
    int64_t width = 0, height = 0;
    if (!native::clipboard_image(bgra, width, height, kPixelBudget)) return {};
    return bitmap_from_pixels(bgra.data(), width, height, width * 4, false);
}

void C_Bmp::put_to_clipboard(const Ref<C_Bitmap>& bitmap) {
    if (bitmap->empty()) return;
    native::clipboard_set_image(bitmap->data(), bitmap->width(), bitmap->height(),
                                bitmap->stride());
}

}  // namespace quovex
