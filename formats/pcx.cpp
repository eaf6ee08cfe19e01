#include "formats/pcx.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "formats/codec_support.h"
#include "runtime/file_stream.h"

namespace quovex {

namespace {

constexpr int64_t kHeaderSize = 128;
// The 256-colour palette of version 5 files: the marker 0x0C, then 256 × R, G, B at the very end.
constexpr int64_t kVgaTailSize = 769;
constexpr uint8_t kVgaMarker = 0x0C;
// The file is read in pieces of this size, so a large file is never held whole.
constexpr int64_t kChunk = 65536;
// A run's two bytes give at most 63 bytes of a line, stored data one: no byte of the data
// gives more than 32 bytes of lines.
constexpr int64_t kMaxBytesPerDataByte = 32;

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};
using Palette = std::array<Rgb, 256>;

// The colours a 16-colour file means when its header palette is blank: version 3 files carry
// none, and some writers leave it zero anyway.
constexpr std::array<Rgb, 16> kEgaColours = {{{0x00, 0x00, 0x00},
                                              {0x00, 0x00, 0xAA},
                                              {0x00, 0xAA, 0x00},
                                              {0x00, 0xAA, 0xAA},
                                              {0xAA, 0x00, 0x00},
                                              {0xAA, 0x00, 0xAA},
                                              {0xAA, 0x55, 0x00},
                                              {0xAA, 0xAA, 0xAA},
                                              {0x55, 0x55, 0x55},
                                              {0x55, 0x55, 0xFF},
                                              {0x55, 0xFF, 0x55},
                                              {0x55, 0xFF, 0xFF},
                                              {0xFF, 0x55, 0x55},
                                              {0xFF, 0x55, 0xFF},
                                              {0xFF, 0xFF, 0x55},
                                              {0xFF, 0xFF, 0xFF}}};

int64_t le16(const uint8_t* p) {
    return p[0] | p[1] << 8;
}

struct Header {
    bool rle = true;
    int64_t bits = 0;  // per pixel in one plane
    int64_t planes = 0;
    int64_t width = 0, height = 0;
    int64_t bytes_per_line = 0;  // of one plane, padding included
    bool indexed() const { return planes == 1 || bits == 1; }
    bool vga() const { return bits == 8 && planes == 1; }
};

bool supported_layout(int64_t bits, int64_t planes) {
    if (bits == 1) return planes >= 1 && planes <= 4;
    if (bits == 2 || bits == 4) return planes == 1;
    if (bits == 8) return planes == 1 || planes == 3 || planes == 4;
    return false;
}

bool parse_header(const uint8_t* h, Header& out) {
    // Encoding 1 is run-length; 0 (stored) is not in the format but some writers produce it.
    if (h[0] != 10 || h[2] > 1) return false;
    out.rle = h[2] == 1;
    out.bits = h[3];
    out.planes = h[65];
    if (!supported_layout(out.bits, out.planes)) return false;
    int64_t xmin = le16(h + 4), ymin = le16(h + 6), xmax = le16(h + 8), ymax = le16(h + 10);
    if (xmax < xmin || ymax < ymin) return false;
    out.width = xmax - xmin + 1;
    out.height = ymax - ymin + 1;
    out.bytes_per_line = le16(h + 66);
    if (out.bytes_per_line < (out.width * out.bits + 7) / 8) return false;
    // The pixel budget before anything is allocated; the second test stops a header whose
    // padding alone would make us decode gigabytes into a small image.
    if (out.width > C_Bitmap::kMaxPixels / out.height) return false;
    return out.bytes_per_line * out.planes <= 4 * C_Bitmap::kMaxPixels / out.height;
}

// `tail` is the file's last kVgaTailSize bytes when it starts with the marker, else nullptr.
Palette palette_for(const Header& h, const uint8_t* header, const uint8_t* tail) {
    Palette palette;
    if (h.bits * h.planes == 1) {
        // Monochrome files mean black and white whatever their header palette holds.
        palette[1] = {0xFF, 0xFF, 0xFF};
    } else if (h.vga()) {
        for (int64_t i = 0; i < 256; ++i) {
            if (tail) {
                palette[i] = {tail[1 + 3 * i], tail[2 + 3 * i], tail[3 + 3 * i]};
            } else {
                // Early 8-bit files without the palette are grey scale.
                auto v = static_cast<uint8_t>(i);
                palette[i] = {v, v, v};
            }
        }
    } else {
        const uint8_t* colours = header + 16;
        bool blank = std::all_of(colours, colours + 48, [](uint8_t c) { return c == 0; });
        for (int64_t i = 0; i < 16; ++i)
            palette[i] = blank ? kEgaColours[i]
                               : Rgb{colours[3 * i], colours[3 * i + 1], colours[3 * i + 2]};
    }
    return palette;
}

// The image data byte by byte, from memory or from the file piece by piece.
class Feed {
public:
    explicit Feed(std::span<const uint8_t> bytes) : window_(bytes) {}
    // From the file's position up to `end`.
    Feed(Ref<C_File_stream> file, int64_t end) : file_(std::move(file)), end_(end) {}

    bool next(uint8_t& b) {
        if (at_ == window_.size() && !refill()) return false;
        b = window_[at_++];
        return true;
    }

private:
    bool refill() {
        if (file_.is_none()) return false;
        int64_t n = std::min(kChunk, end_ - file_->position());
        if (n <= 0) return false;
        buffer_.resize(static_cast<size_t>(n));
        int64_t got = file_->read_into(buffer_.data(), n);
        if (got <= 0) return false;
        window_ = {buffer_.data(), static_cast<size_t>(got)};
        at_ = 0;
        return true;
    }

    std::span<const uint8_t> window_;
    size_t at_ = 0;
    Ref<C_File_stream> file_;
    int64_t end_ = 0;
    std::vector<uint8_t> buffer_;
};

// Run-length decoding over the whole image rather than per line: the format says a run ends
// with its line, but common writers let runs go on into the next plane or line, and every
// reader that matters follows the data, so the run left over starts the next line.
class Rle_reader {
public:
    Rle_reader(Feed& feed, bool rle) : feed_(feed), rle_(rle) {}

    // False when the data ends before the line is full.
    bool fill(std::span<uint8_t> line) {
        size_t i = 0;
        while (i < line.size()) {
            if (run_ == 0) {
                uint8_t b;
                if (!feed_.next(b)) return false;
                if (rle_ && b >= 0xC0) {
                    run_ = b & 0x3F;  // a count of 0 is a run of nothing
                    if (!feed_.next(value_)) return false;
                } else {
                    run_ = 1;
                    value_ = b;
                }
                continue;
            }
            size_t n = std::min(run_, line.size() - i);
            std::memset(line.data() + i, value_, n);
            i += n;
            run_ -= n;
        }
        return true;
    }

private:
    Feed& feed_;
    bool rle_;
    size_t run_ = 0;
    uint8_t value_ = 0;
};

void convert_row(const Header& h, const std::vector<uint8_t>& line, const Palette& palette,
                 uint8_t* out) {
    const int64_t bpl = h.bytes_per_line;
    const int64_t mask = (1 << h.bits) - 1;
    for (int64_t x = 0; x < h.width; ++x, out += 4) {
        if (!h.indexed()) {
            out[0] = line[2 * bpl + x];
            out[1] = line[bpl + x];
            out[2] = line[x];
            out[3] = h.planes == 4 ? line[3 * bpl + x] : 0xFF;
            continue;
        }
        // Plane p gives bits p × bits upward of the index; pixels fill a byte from its top bit.
        int64_t index = 0;
        int64_t shift = 8 - h.bits - (x * h.bits) % 8;
        for (int64_t p = 0; p < h.planes; ++p)
            index |= ((line[p * bpl + x * h.bits / 8] >> shift) & mask) << (p * h.bits);
        const Rgb& c = palette[index];
        out[0] = c.b;
        out[1] = c.g;
        out[2] = c.r;
        out[3] = 0xFF;
    }
}

// `data_bytes` is the length of the image data: only the lines it can fill are allocated.
Ref<C_Bitmap> decode_image(const Header& h, const Palette& palette, Feed& feed,
                           int64_t data_bytes) {
    int64_t line_bytes = h.bytes_per_line * h.planes;
    int64_t height =
        std::min(h.height, reachable_rows(data_bytes, kMaxBytesPerDataByte, line_bytes));
    if (height < 1) return {};
    auto bitmap = C_Bitmap::new_bitmap(!h.indexed() && h.planes == 4 ? 32 : 24, h.width, height);
    if (bitmap.is_none()) return {};
    std::vector<uint8_t> line(static_cast<size_t>(line_bytes));
    Rle_reader reader(feed, h.rle);
    int64_t rows = 0;
    for (; rows < height && reader.fill(line); ++rows)
        convert_row(h, line, palette, bitmap->row(rows));
    if (rows == 0) return {};
    bitmap->changed();
    return bitmap;
}

}  // namespace

Ref<C_Bitmap> C_Pcx::decode(std::span<const uint8_t> bytes) {
    Header h;
    auto size = static_cast<int64_t>(bytes.size());
    if (size < kHeaderSize || !parse_header(bytes.data(), h)) return {};
    int64_t end = size;
    const uint8_t* tail = nullptr;
    if (h.vga() && size >= kHeaderSize + kVgaTailSize && bytes[size - kVgaTailSize] == kVgaMarker) {
        end -= kVgaTailSize;
        tail = bytes.data() + end;
    }
    Palette palette = palette_for(h, bytes.data(), tail);
    Feed feed(bytes.subspan(kHeaderSize, static_cast<size_t>(end - kHeaderSize)));
    return decode_image(h, palette, feed, end - kHeaderSize);
}

Ref<C_Bitmap> C_Pcx::load(const Str& file_name) {
    auto file = open_read(file_name);
    int64_t size = file->size();
    std::array<uint8_t, kHeaderSize> header;
    Header h;
    if (size < kHeaderSize || file->read_into(header.data(), kHeaderSize) != kHeaderSize ||
        !parse_header(header.data(), h))
        return {};
    int64_t end = size;
    std::array<uint8_t, kVgaTailSize> tail_bytes;
    const uint8_t* tail = nullptr;
    if (h.vga() && size >= kHeaderSize + kVgaTailSize) {
        file->set_position(size - kVgaTailSize);
        if (file->read_into(tail_bytes.data(), kVgaTailSize) == kVgaTailSize &&
            tail_bytes[0] == kVgaMarker) {
            end -= kVgaTailSize;
            tail = tail_bytes.data();
        }
        file->set_position(kHeaderSize);
    }
    Palette palette = palette_for(h, header.data(), tail);
    Feed feed(file, end);
    return decode_image(h, palette, feed, end - kHeaderSize);
}

}  // namespace quovex
