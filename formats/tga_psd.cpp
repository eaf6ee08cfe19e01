#include "formats/tga_psd.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "formats/codec_support.h"

namespace quovex {

namespace {

using Bytes = std::span<const uint8_t>;
using Bgra = std::array<uint8_t, 4>;

constexpr Bgra kBlack = {0, 0, 0, 255};

int64_t le16(const uint8_t* p) {
    return p[0] | p[1] << 8;
}
int64_t be16(const uint8_t* p) {
    return p[0] << 8 | p[1];
}
int64_t be32(const uint8_t* p) {
    return be16(p) << 16 | be16(p + 2);
}

// The `n` bytes at `offset`, or an empty span when they are not all there.
Bytes slice(Bytes bytes, int64_t offset, int64_t n) {
    auto size = static_cast<int64_t>(bytes.size());
    if (offset < 0 || n < 0 || offset > size || n > size - offset) return {};
    return bytes.subspan(static_cast<size_t>(offset), static_cast<size_t>(n));
}

// Everything from `offset` on (empty past the end).
Bytes tail(Bytes bytes, int64_t offset) {
    auto size = static_cast<int64_t>(bytes.size());
    return slice(bytes, std::min(offset, size), size - std::min(offset, size));
}

// BAD outweighs TRUNCATED: a file that is both cut and wrong is reported as wrong.
decode_end worse(decode_end a, decode_end b) {
    return static_cast<int>(a) > static_cast<int>(b) ? a : b;
}

void put(C_Bitmap& bitmap, int64_t x, int64_t y, const Bgra& c) {
    std::memcpy(bitmap.row(y) + 4 * x, c.data(), 4);
}

// The rows of the image that the data can reach (`reachable`, never more than the header's
// height), black; the rest of a lying header's image is never allocated.
Ref<C_Bitmap> rows_for(int64_t width, int64_t height, int64_t reachable, bool alpha) {
    int64_t rows = std::min(height, reachable);
    if (!within_pixel_budget(width, rows)) return {};
    return C_Bitmap::new_bitmap(alpha ? 32 : 24, width, rows);
}

Decoded_image finish(Ref<C_Bitmap> bitmap, bool any_pixel, decode_end end) {
    if (bitmap.is_none() || !any_pixel) return {{}, worse(end, decode_end::TRUNCATED)};
    bitmap->changed();
    return {bitmap, end};
}

// ---- Targa ----

constexpr int64_t kTgaHeaderSize = 18;
// A packet of run-length data gives at most this many pixels.
constexpr int64_t kTgaMaxPacket = 128;

// How the bytes of one pixel (or of one colour map entry) make a colour.
struct Tga_pixel {
    int64_t bytes = 0;
    bool grey = false;
    bool alpha = false;  // the pixel carries alpha that means something
};

uint8_t from5(int64_t v) {
    auto c = static_cast<uint8_t>(v & 31);
    return static_cast<uint8_t>(c << 3 | c >> 2);
}

Bgra tga_colour(const uint8_t* p, const Tga_pixel& f) {
    uint8_t opaque = 255;
    switch (f.bytes) {
        case 1: return {p[0], p[0], p[0], opaque};
        case 2: {
            if (f.grey) return {p[0], p[0], p[0], f.alpha ? p[1] : opaque};
            // A R R R R R G G  G G G B B B B B, little-endian; A is the attribute bit.
            int64_t v = le16(p);
            bool set = !f.alpha || (v & 0x8000) != 0;
            return {from5(v), from5(v >> 5), from5(v >> 10), set ? opaque : uint8_t{0}};
        }
        case 3: return {p[0], p[1], p[2], opaque};
        default: return {p[0], p[1], p[2], f.alpha ? p[3] : opaque};
    }
}

struct Tga_header {
    int64_t width = 0, height = 0;
    bool rle = false, mapped = false;
    bool top_down = false, right_to_left = false;
    int64_t pixel_bytes = 0;
    Tga_pixel colour;  // of the pixels, or of the map's entries when mapped
    int64_t map_first = 0, map_length = 0, map_offset = 0;
    int64_t data_offset = 0;
};

// 15 and 16 bits share a layout; only 16 can carry the attribute bit.
bool tga_colour_bits(int64_t bits, int64_t alpha_bits, Tga_pixel& out) {
    if (bits != 15 && bits != 16 && bits != 24 && bits != 32) return false;
    out.bytes = (bits + 7) / 8;
    // Writers rarely say how many alpha bits 32-bit pixels have; the all-zero rule in
    // decode_tga deals with the ones whose fourth byte is unused.
    out.alpha = bits == 32 || (bits == 16 && alpha_bits >= 1);
    return true;
}

bool parse_tga(Bytes bytes, Tga_header& h) {
    Bytes head = slice(bytes, 0, kTgaHeaderSize);
    if (head.empty()) return false;
    const uint8_t* p = head.data();
    int64_t id_length = p[0], map_type = p[1], type = p[2];
    int64_t bits = p[16], descriptor = p[17], alpha_bits = descriptor & 15;
    if (map_type > 1) return false;
    h.rle = type >= 9;
    int64_t kind = h.rle ? type - 8 : type;
    if (kind < 1 || kind > 3) return false;
    h.mapped = kind == 1;
    h.width = le16(p + 12);
    h.height = le16(p + 14);
    if (!within_pixel_budget(h.width, h.height)) return false;
    h.right_to_left = (descriptor & 0x10) != 0;
    h.top_down = (descriptor & 0x20) != 0;
    h.pixel_bytes = (bits + 7) / 8;
    int64_t entry_bits = p[7];
    h.map_first = le16(p + 3);
    h.map_length = map_type == 1 ? le16(p + 5) : 0;
    h.map_offset = kTgaHeaderSize + id_length;
    // A map is skipped when the pixels are not indices into it.
    h.data_offset = h.map_offset + h.map_length * ((entry_bits + 7) / 8);
    if (h.mapped) {
        if (map_type != 1 || h.map_length == 0 || (bits != 8 && bits != 16)) return false;
        return tga_colour_bits(entry_bits, alpha_bits, h.colour);
    }
    if (kind == 3) {
        h.colour = {h.pixel_bytes, true, bits == 16};
        return bits == 8 || bits == 16;
    }
    return tga_colour_bits(bits, alpha_bits, h.colour);
}

// Pixels one by one from the image data, run-length coded or not. Packets may run on across
// rows, as common writers let them.
class Tga_pixels {
public:
    Tga_pixels(Bytes data, int64_t bytes, bool rle) : data_(data), bytes_(bytes), rle_(rle) {}

    // The next pixel's bytes, or nullptr when the data ends.
    const uint8_t* next() {
        if (!rle_) return take(bytes_);
        if (left_ == 0) {
            const uint8_t* packet = take(1);
            if (!packet) return nullptr;
            left_ = (*packet & 0x7F) + 1;
            repeat_ = (*packet & 0x80) != 0;
            if (repeat_ && !(pixel_ = take(bytes_))) return nullptr;
        }
        --left_;
        return repeat_ ? pixel_ : take(bytes_);
    }

private:
    const uint8_t* take(int64_t n) {
        if (n > static_cast<int64_t>(data_.size()) - at_) return nullptr;
        const uint8_t* p = data_.data() + at_;
        at_ += n;
        return p;
    }

    Bytes data_;
    int64_t bytes_;
    bool rle_;
    int64_t at_ = 0;
    int64_t left_ = 0;
    bool repeat_ = false;
    const uint8_t* pixel_ = nullptr;
};

Decoded_image decode_tga(Bytes bytes) {
    Tga_header h;
    if (!parse_tga(bytes, h)) return {};
    std::vector<Bgra> map;
    if (h.mapped) {
        int64_t entry = h.colour.bytes;
        Bytes table = slice(bytes, h.map_offset, h.map_length * entry);
        if (table.empty()) return {{}, decode_end::TRUNCATED};
        map.resize(static_cast<size_t>(h.map_length));
        for (size_t i = 0; i < map.size(); ++i)
            map[i] = tga_colour(table.data() + static_cast<int64_t>(i) * entry, h.colour);
    }
    Bytes data = tail(bytes, h.data_offset);
    auto data_bytes = static_cast<int64_t>(data.size());
    // Stored pixels take their bytes each; a run packet is a count byte and one pixel.
    int64_t reachable =
        h.rle ? reachable_rows(data_bytes, (kTgaMaxPacket + h.pixel_bytes) / (1 + h.pixel_bytes),
                               h.width)
              : reachable_rows(data_bytes, 1, h.width * h.pixel_bytes);
    // Past what the file's size pays for decoding, the rest stays black as past its data.
    reachable = std::min(reachable, affordable_pixels(static_cast<int64_t>(bytes.size()),
                                                      kAffordableCostlyPixelsPerByte) /
                                        h.width);
    auto bitmap = rows_for(h.width, h.height, reachable, h.colour.alpha);
    if (bitmap.is_none()) return {{}, data_bytes == 0 ? decode_end::TRUNCATED : decode_end::BAD};
    const int64_t rows = bitmap->height();
    decode_end end = rows < h.height ? decode_end::TRUNCATED : decode_end::COMPLETE;
    Tga_pixels pixels(data, h.pixel_bytes, h.rle);
    bool any_pixel = false;
    uint8_t alpha_seen = 0;
    for (int64_t n = 0; n < rows; ++n) {
        int64_t y = h.top_down ? n : rows - 1 - n;
        for (int64_t i = 0; i < h.width; ++i) {
            const uint8_t* p = pixels.next();
            if (!p) {
                end = worse(end, decode_end::TRUNCATED);
                n = rows;
                break;
            }
            Bgra c = kBlack;
            if (!h.mapped) {
                c = tga_colour(p, h.colour);
            } else {
                int64_t index = (h.pixel_bytes == 1 ? p[0] : le16(p)) - h.map_first;
                if (index >= 0 && index < h.map_length)
                    c = map[static_cast<size_t>(index)];
                else
                    end = decode_end::BAD;
            }
            alpha_seen |= c[3];
            put(*bitmap, h.right_to_left ? h.width - 1 - i : i, y, c);
            any_pixel = true;
        }
    }
    if (h.colour.alpha && alpha_seen == 0) {
        for (int64_t y = 0; y < rows; ++y)
            for (int64_t x = 0; x < h.width; ++x) bitmap->row(y)[4 * x + 3] = 255;
        bitmap->bits = 24;
    }
    return finish(bitmap, any_pixel, end);
}

// ---- Photoshop ----

constexpr int64_t kPsdHeaderSize = 26;
// The format's own limits for version 1 files.
constexpr int64_t kPsdMaxSide = 30000;
constexpr int64_t kPsdMaxChannels = 56;
// A PackBits packet of two bytes gives at most 128 bytes of a row.
constexpr int64_t kPackBitsRatio = 64;
// Indexed files carry 256 reds, then 256 greens, then 256 blues.
constexpr int64_t kPsdPaletteSize = 768;

enum class psd_mode { BITMAP, GREY, INDEXED, RGB, CMYK };

struct Psd_header {
    int64_t channels = 0, width = 0, height = 0, depth = 0;
    psd_mode mode = psd_mode::GREY;
    int64_t colour_channels = 0;
    bool alpha = false;
    int64_t row_bytes = 0;  // of one channel
};

bool parse_psd(Bytes head, Psd_header& h) {
    const uint8_t* p = head.data();
    if (std::memcmp(p, "8BPS", 4) != 0 || be16(p + 4) != 1) return false;
    h.channels = be16(p + 12);
    h.height = be32(p + 14);
    h.width = be32(p + 18);
    h.depth = be16(p + 22);
    switch (be16(p + 24)) {
        case 0: h.mode = psd_mode::BITMAP; break;
        case 1:
        case 8: h.mode = psd_mode::GREY; break;  // duotone keeps its grey data
        case 2: h.mode = psd_mode::INDEXED; break;
        case 3: h.mode = psd_mode::RGB; break;
        case 4: h.mode = psd_mode::CMYK; break;
        default: return false;
    }
    if (h.channels < 1 || h.channels > kPsdMaxChannels || h.width < 1 || h.height < 1 ||
        h.width > kPsdMaxSide || h.height > kPsdMaxSide)
        return false;
    bool one_bit = h.mode == psd_mode::BITMAP;
    if (one_bit ? h.depth != 1 : h.depth != 8 && (h.depth != 16 || h.mode == psd_mode::INDEXED))
        return false;
    h.colour_channels = h.mode == psd_mode::RGB ? 3 : h.mode == psd_mode::CMYK ? 4 : 1;
    if (h.channels < h.colour_channels) return false;
    h.alpha = h.channels > h.colour_channels && !one_bit && h.mode != psd_mode::INDEXED;
    h.row_bytes = (h.width * h.depth + 7) / 8;
    return within_pixel_budget(h.width, h.height);
}

// One row of PackBits into `out`: false when a packet runs past the row or the bytes end
// before it is full. What fits is kept either way.
bool unpack_bits(Bytes in, std::span<uint8_t> out) {
    size_t i = 0, o = 0;
    while (o < out.size()) {
        if (i >= in.size()) return false;
        int count = in[i++];
        if (count == 128) continue;  // no operation
        size_t n = count < 128 ? size_t(count) + 1 : size_t(257 - count);
        size_t room = out.size() - o;
        if (count < 128) {
            size_t there = std::min({n, room, in.size() - i});
            std::memcpy(out.data() + o, in.data() + i, there);
            i += there;
            o += there;
            if (there < n) return false;
        } else {
            if (i >= in.size()) return false;
            std::memset(out.data() + o, in[i++], std::min(n, room));
            o += std::min(n, room);
            if (n > room) return false;
        }
    }
    return true;
}

// The rows of the channels one after another, as the file stores them, raw or PackBits.
class Psd_rows {
public:
    // `data` starts after the compression field.
    Psd_rows(Bytes data, const Psd_header& h, bool rle) : data_(data), h_(h), rle_(rle) {
        if (rle_) {
            // Two bytes a row of every channel, before the rows.
            table_ = slice(data_, 0, 2 * h.channels * h.height);
            at_ = static_cast<int64_t>(table_.size());
        }
    }

    bool table_complete() const { return !rle_ || !table_.empty(); }

    // Bytes left for the rows, for bounding what is allocated.
    int64_t row_data() const { return static_cast<int64_t>(data_.size()) - at_; }

    // The next row into `row`, which is zeroed first.
    decode_end next(std::span<uint8_t> row) {
        std::fill(row.begin(), row.end(), uint8_t{0});
        int64_t length = rle_ ? be16(table_.data() + 2 * index_) : h_.row_bytes;
        ++index_;
        Bytes in = slice(data_, at_, length);
        bool cut = in.empty() && length > 0;
        if (cut) in = tail(data_, at_);
        at_ += length;
        if (!rle_) {
            std::memcpy(row.data(), in.data(), in.size());
            return cut ? decode_end::TRUNCATED : decode_end::COMPLETE;
        }
        if (unpack_bits(in, row)) return decode_end::COMPLETE;
        return cut ? decode_end::TRUNCATED : decode_end::BAD;
    }

private:
    Bytes data_;
    const Psd_header& h_;
    bool rle_;
    Bytes table_;
    int64_t at_ = 0;
    int64_t index_ = 0;
};

uint8_t sample(const std::vector<uint8_t>& row, int64_t x, int64_t depth) {
    if (depth == 8) return row[static_cast<size_t>(x)];
    // Rounded to the nearest of 256 levels: 65535 / 255 = 257.
    if (depth == 16)
        return static_cast<uint8_t>((be16(&row[static_cast<size_t>(2 * x)]) + 128) / 257);
    return (row[static_cast<size_t>(x / 8)] >> (7 - x % 8) & 1) ? 0 : 255;
}

// Channel `c` of row `y` into the bitmap. Colours are written B, G, R; CMYK's C, M and Y
// (inverted, so 255 is white) go where R, G and B do and its K scales them.
void apply_channel(const Psd_header& h, int64_t c, const std::vector<uint8_t>& row,
                   const Bgra* palette, uint8_t* out) {
    for (int64_t x = 0; x < h.width; ++x, out += 4) {
        uint8_t v = sample(row, x, h.depth);
        if (c == h.colour_channels) {
            out[3] = v;
        } else if (h.mode == psd_mode::INDEXED) {
            std::memcpy(out, palette[v].data(), 3);
        } else if (h.colour_channels == 1) {
            out[0] = out[1] = out[2] = v;
        } else if (c < 3) {
            out[2 - c] = v;
        } else {
            for (int i = 0; i < 3; ++i) out[i] = static_cast<uint8_t>((out[i] * v + 127) / 255);
        }
    }
}

Decoded_image decode_psd(Bytes bytes) {
    Psd_header h;
    Bytes head = slice(bytes, 0, kPsdHeaderSize);
    if (head.empty() || !parse_psd(head, h)) return {};
    // Colour mode data (the palette of indexed files), image resources, layers and masks: each
    // a 32-bit length and its bytes.
    int64_t at = kPsdHeaderSize;
    std::array<Bgra, 256> palette{};
    for (int section = 0; section < 3; ++section) {
        Bytes length = slice(bytes, at, 4);
        if (length.empty()) return {{}, decode_end::TRUNCATED};
        Bytes body = slice(bytes, at + 4, be32(length.data()));
        if (body.empty() && be32(length.data()) > 0) return {{}, decode_end::TRUNCATED};
        if (section == 0 && h.mode == psd_mode::INDEXED) {
            if (static_cast<int64_t>(body.size()) < kPsdPaletteSize) return {};
            for (size_t i = 0; i < 256; ++i)
                palette[i] = {body[512 + i], body[256 + i], body[i], 255};
        }
        at += 4 + static_cast<int64_t>(body.size());
    }
    Bytes compression = slice(bytes, at, 2);
    if (compression.empty()) return {{}, decode_end::TRUNCATED};
    int64_t method = be16(compression.data());
    if (method > 1) return {};  // ZIP, which Photoshop writes only inside layers
    Psd_rows rows(tail(bytes, at + 2), h, method == 1);
    if (!rows.table_complete()) return {{}, decode_end::TRUNCATED};
    int64_t reachable =
        reachable_rows(rows.row_data(), method == 1 ? kPackBitsRatio : 1, h.row_bytes);
    auto bitmap = rows_for(h.width, h.height, reachable, h.alpha);
    if (bitmap.is_none())
        return {{}, rows.row_data() == 0 ? decode_end::TRUNCATED : decode_end::BAD};
    // Fewer rows than the header's means the data cannot hold even the first channel: its rows
    // are all that is read.
    const int64_t height = bitmap->height();
    const int64_t channels = height < h.height ? 1 : h.colour_channels + (h.alpha ? 1 : 0);
    decode_end end = height < h.height ? decode_end::TRUNCATED : decode_end::COMPLETE;
    std::vector<uint8_t> row(static_cast<size_t>(h.row_bytes));
    bool any_pixel = false, cut = false;
    for (int64_t c = 0; c < channels && !cut; ++c) {
        for (int64_t y = 0; y < height && !cut; ++y) {
            decode_end got = rows.next(row);
            end = worse(end, got);
            cut = got == decode_end::TRUNCATED;
            apply_channel(h, c, row, palette.data(), bitmap->row(y));
            any_pixel = true;
        }
    }
    return finish(bitmap, any_pixel, end);
}

}  // namespace

Decoded_image C_Tga::decode(std::span<const uint8_t> bytes) {
    return decode_tga(bytes);
}

Decoded_image C_Psd::decode(std::span<const uint8_t> bytes) {
    return decode_psd(bytes);
}

Ref<C_Bitmap> C_Tga::load(const Str& file_name) {
    auto bytes = read_image_file(file_name);
    return decode({bytes->data(), static_cast<size_t>(bytes->size())}).bitmap;
}

Ref<C_Bitmap> C_Psd::load(const Str& file_name) {
    auto bytes = read_image_file(file_name);
    return decode({bytes->data(), static_cast<size_t>(bytes->size())}).bitmap;
}

}  // namespace quovex
