#include "formats/unreadable.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "formats/camera_raw.h"
#include "formats/codec_support.h"
#include "formats/format_names.h"
#include "formats/heif.h"
#include "formats/jxl.h"
#include "formats/probe.h"
#include "formats/tiff.h"

namespace quovex {

namespace {

using Bytes = std::span<const uint8_t>;

// What a walk along a file's own lengths found: the structure ends where the file ends (or
// before), it runs past the end, or it is not the format's structure at all.
enum class Shape { WHOLE, CUT, BAD };

// Every offset below is checked with this before it is read: n bytes from pos lie inside.
bool have(Bytes b, uint64_t pos, uint64_t n) {
    return pos <= b.size() && n <= b.size() - pos;
}
uint64_t le16(Bytes b, uint64_t p) {
    return b[p] | uint64_t{b[p + 1]} << 8;
}
uint64_t be16(Bytes b, uint64_t p) {
    return uint64_t{b[p]} << 8 | b[p + 1];
}
uint64_t le32(Bytes b, uint64_t p) {
    return le16(b, p) | le16(b, p + 2) << 16;
}
uint64_t be32(Bytes b, uint64_t p) {
    return be16(b, p) << 16 | be16(b, p + 2);
}
bool equal_at(Bytes b, uint64_t at, std::string_view with) {
    return have(b, at, with.size()) && std::memcmp(b.data() + at, with.data(), with.size()) == 0;
}
// Whether the bytes from `at` agree with `with` as far as the file goes: a file cut inside its
// signature still began as its format begins.
bool begins(Bytes b, std::string_view with, uint64_t at = 0) {
    if (at >= b.size()) return true;
    size_t n = std::min<size_t>(with.size(), b.size() - at);
    return std::memcmp(b.data() + at, with.data(), n) == 0;
}

// --- how each format begins ---------------------------------------------------------------------

bool jpeg_begins(Bytes b) {
    return begins(b, "\xFF\xD8\xFF");
}
bool png_begins(Bytes b) {
    return begins(b, "\x89PNG\r\n\x1a\n");
}
bool gif_begins(Bytes b) {
    return begins(b, "GIF87a") || begins(b, "GIF89a");
}
bool bmp_begins(Bytes b) {
    return begins(b, "BM");
}
bool ico_begins(Bytes b) {
    return begins(b, std::string_view("\0\0\1\0", 4));
}
bool cur_begins(Bytes b) {
    return begins(b, std::string_view("\0\0\2\0", 4));
}
bool psd_begins(Bytes b) {
    return begins(b, "8BPS");
}
bool webp_begins(Bytes b) {
    return begins(b, "RIFF") && begins(b, "WEBP", 8);
}
bool tiff_begins(Bytes b) {
    return begins(b, std::string_view("II*\0", 4)) || begins(b, std::string_view("MM\0*", 4));
}
// ISO base media files (HEIF, AVIF, the JPEG XL container, CR3) open with their "ftyp" box.
bool bmff_begins(Bytes b) {
    return begins(b, "ftyp", 4);
}
bool jxl_begins(Bytes b) {
    return begins(b, "\xFF\x0A") || begins(b, std::string_view("\0\0\0\x0CJXL \r\n\x87\n", 12));
}
// PCX has one fixed byte and a version; TGA none at all, only fields of few valid values.
bool pcx_begins(Bytes b) {
    return b[0] == 0x0A && (b.size() < 2 || b[1] <= 5);
}
bool tga_begins(Bytes b) {
    if (!have(b, 0, 3)) return !b.empty();  // too short to say: a cut header
    bool map_type = b[1] <= 1;
    bool image_type = b[2] == 1 || b[2] == 2 || b[2] == 3 || b[2] == 9 || b[2] == 10 || b[2] == 11;
    return map_type && image_type;
}
bool xpm_begins(Bytes b) {
    std::string_view head(reinterpret_cast<const char*>(b.data()), std::min<size_t>(b.size(), 64));
    return head.find("XPM") != std::string_view::npos;
}
// Raw files are TIFF structures (some with their own magic number), Fujifilm's own, or CR3's
// ISO box structure.
bool raw_begins(Bytes b) {
    return begins(b, "II") || begins(b, "MM") || begins(b, "FUJIFILM") || bmff_begins(b);
}

// --- how far each format's structure reaches ------------------------------------------------

// Markers with their lengths; after each scan its entropy-coded data, which runs to the next
// marker that is neither a stuffed 0xFF 0x00 nor a restart marker. A whole file ends in EOI.
Shape jpeg_walk(Bytes b) {
    uint64_t pos = 2;
    for (;;) {
        if (pos >= b.size()) return Shape::CUT;
        if (b[pos] != 0xFF) return Shape::BAD;
        while (pos < b.size() && b[pos] == 0xFF) ++pos;  // fill bytes
        if (pos >= b.size()) return Shape::CUT;
        uint8_t marker = b[pos++];
        if (marker == 0xD9) return Shape::WHOLE;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
        if (marker == 0x00) return Shape::BAD;
        if (!have(b, pos, 2)) return Shape::CUT;
        uint64_t length = be16(b, pos);
        if (length < 2) return Shape::BAD;
        if (!have(b, pos, length)) return Shape::CUT;
        pos += length;
        if (marker != 0xDA) continue;
        for (;;) {
            const auto* at = static_cast<const uint8_t*>(
                std::memchr(b.data() + pos, 0xFF, b.size() - std::min<uint64_t>(pos, b.size())));
            if (!at) return Shape::CUT;
            pos = static_cast<uint64_t>(at - b.data());
            if (!have(b, pos, 2)) return Shape::CUT;
            uint8_t next = b[pos + 1];
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
                pos += 2;
                continue;
            }
            break;  // a marker: the walk goes on from it
        }
    }
}

// Chunks of length, type, data and CRC up to IEND.
Shape png_walk(Bytes b) {
    uint64_t pos = 8;
    for (;;) {
        if (!have(b, pos, 8)) return Shape::CUT;
        uint64_t length = be32(b, pos);
        if (length > 0x7FFFFFFF) return Shape::BAD;  // the format's own limit
        if (!have(b, pos, 12 + length)) return Shape::CUT;
        if (equal_at(b, pos + 4, "IEND")) return Shape::WHOLE;
        pos += 12 + length;
    }
}

// The screen descriptor and its colour table, then images and extensions, each ending in a run
// of sub-blocks, up to the trailer.
Shape gif_walk(Bytes b) {
    if (!have(b, 0, 13)) return Shape::CUT;
    uint64_t pos = 13;
    if (b[10] & 0x80) pos += uint64_t{3} << ((b[10] & 7) + 1);
    auto sub_blocks = [&] {
        for (;;) {
            if (!have(b, pos, 1)) return false;
            uint64_t length = b[pos++];
            if (length == 0) return true;
            if (!have(b, pos, length)) return false;
            pos += length;
        }
    };
    for (;;) {
        if (!have(b, pos, 1)) return Shape::CUT;
        uint8_t block = b[pos++];
        if (block == 0x3B) return Shape::WHOLE;
        if (block == 0x21) {
            if (!have(b, pos, 1)) return Shape::CUT;
            ++pos;  // the extension's label
        } else if (block == 0x2C) {
            if (!have(b, pos, 9)) return Shape::CUT;
            uint8_t flags = b[pos + 8];
            pos += 9;
            if (flags & 0x80) pos += uint64_t{3} << ((flags & 7) + 1);
            if (!have(b, pos, 1)) return Shape::CUT;
            ++pos;  // the LZW code size
        } else {
            return Shape::BAD;
        }
        if (!sub_blocks()) return Shape::CUT;
    }
}

// The file header's size and pixel offset, and for uncompressed rows the rows themselves.
Shape bmp_walk(Bytes b) {
    if (!have(b, 0, 14 + 4)) return Shape::CUT;
    uint64_t declared = le32(b, 2), pixels_at = le32(b, 10);
    if (pixels_at > b.size() || declared > b.size()) return Shape::CUT;
    if (le32(b, 14) < 40 || !have(b, 14, 40)) return Shape::BAD;
    auto width = static_cast<int32_t>(le32(b, 18)), height = static_cast<int32_t>(le32(b, 22));
    uint64_t bits = le16(b, 28), compression = le32(b, 30);
    if (width <= 0 || height == 0 || bits == 0 || bits > 32) return Shape::BAD;
    if (compression != 0 && compression != 3) return Shape::WHOLE;  // run-length: not measured
    uint64_t row = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
    uint64_t rows = height < 0 ? uint64_t{0} - static_cast<uint64_t>(int64_t{height})
                               : static_cast<uint64_t>(height);
    uint64_t room = b.size() - pixels_at;
    return row > 0 && rows > room / row ? Shape::CUT : Shape::WHOLE;
}

Shape ico_walk(Bytes b) {
    if (!have(b, 0, 6)) return Shape::CUT;
    uint64_t count = le16(b, 4);
    if (!have(b, 6, 16 * count)) return Shape::CUT;
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t entry = 6 + 16 * i;
        if (!have(b, le32(b, entry + 12), le32(b, entry + 8))) return Shape::CUT;
    }
    return Shape::WHOLE;
}

// The RIFF length, then the chunks inside it, each padded to an even length.
Shape webp_walk(Bytes b) {
    if (!have(b, 0, 12)) return Shape::CUT;
    uint64_t end = le32(b, 4) + 8;
    if (end > b.size()) return Shape::CUT;
    for (uint64_t pos = 12; pos < end;) {
        if (!have(b, pos, 8)) return Shape::CUT;
        uint64_t length = le32(b, pos + 4);
        if (!have(b, pos + 8, length)) return Shape::CUT;
        pos += 8 + length + (length & 1);
    }
    return Shape::WHOLE;
}

// Top-level boxes of 32-bit size, of 64-bit size (size 1), or to the end of the file (size 0).
Shape bmff_walk(Bytes b) {
    for (uint64_t pos = 0; pos < b.size();) {
        if (!have(b, pos, 8)) return Shape::CUT;
        uint64_t size = be32(b, pos);
        if (size == 0) return Shape::WHOLE;
        if (size == 1) {
            if (!have(b, pos, 16)) return Shape::CUT;
            size = be32(b, pos + 8) << 32 | be32(b, pos + 12);
            if (size < 16) return Shape::BAD;
        }
        if (size < 8) return Shape::BAD;
        if (!have(b, pos, size)) return Shape::CUT;
        pos += size;
    }
    return Shape::WHOLE;
}

// The first directory, the values it keeps elsewhere, and the strips or tiles of its image.
Shape tiff_walk(Bytes b) {
    if (!have(b, 0, 8)) return Shape::CUT;
    bool big = b[0] == 'M';
    auto u16 = [&](uint64_t p) { return big ? be16(b, p) : le16(b, p); };
    auto u32 = [&](uint64_t p) { return big ? be32(b, p) : le32(b, p); };
    if (u16(2) != 42) return Shape::BAD;  // a raw file's own magic number: not measured
    uint64_t dir = u32(4);
    if (dir < 8) return Shape::BAD;
    if (!have(b, dir, 2)) return Shape::CUT;
    uint64_t count = u16(dir);
    if (!have(b, dir + 2, 12 * count)) return Shape::CUT;
    static constexpr std::array<uint64_t, 13> kTypeBytes = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    struct Values {
        uint64_t at = 0, count = 0, size = 0;  // size: 2 or 4 bytes a value
    } offsets, lengths;
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t entry = dir + 2 + 12 * i;
        uint64_t tag = u16(entry), type = u16(entry + 2), n = u32(entry + 4);
        uint64_t each = type < kTypeBytes.size() ? kTypeBytes[type] : 0;
        uint64_t bytes = each * n;
        uint64_t at = bytes <= 4 ? entry + 8 : u32(entry + 8);
        if (bytes > 4 && !have(b, at, bytes)) return Shape::CUT;
        if (each != 2 && each != 4) continue;
        if (tag == 273 || tag == 324) offsets = {at, n, each};
        if (tag == 279 || tag == 325) lengths = {at, n, each};
    }
    auto value = [&](const Values& v, uint64_t i) {
        return v.size == 2 ? u16(v.at + 2 * i) : u32(v.at + 4 * i);
    };
    for (uint64_t i = 0; i < std::min(offsets.count, lengths.count); ++i)
        if (!have(b, value(offsets, i), value(lengths, i))) return Shape::CUT;
    return Shape::WHOLE;
}

// The header, three sections of their own length, then the image data: plain, or run-length
// with a table of the rows' lengths in front of it.
Shape psd_walk(Bytes b) {
    if (!have(b, 0, 26)) return Shape::CUT;
    bool large = be16(b, 4) == 2;  // PSB: the layer section's length has 64 bits
    uint64_t channels = be16(b, 12), height = be32(b, 14), width = be32(b, 18);
    uint64_t depth = be16(b, 22);
    uint64_t pos = 26;
    for (int section = 0; section < 3; ++section) {
        bool wide = large && section == 2;
        if (!have(b, pos, wide ? 8 : 4)) return Shape::CUT;
        uint64_t length = wide ? be32(b, pos) << 32 | be32(b, pos + 4) : be32(b, pos);
        pos += wide ? 8 : 4;
        if (!have(b, pos, length)) return Shape::CUT;
        pos += length;
    }
    if (!have(b, pos, 2)) return Shape::CUT;
    uint64_t compression = be16(b, pos);
    pos += 2;
    uint64_t rows = channels * height;  // each below 2^32: no overflow
    if (compression == 0) {
        uint64_t row = (width * depth + 7) / 8;
        uint64_t room = b.size() - pos;
        return row > 0 && rows > room / row ? Shape::CUT : Shape::WHOLE;
    }
    if (compression != 1) return Shape::WHOLE;
    uint64_t entry = large ? 4 : 2;
    if (rows > (b.size() - pos) / entry) return Shape::CUT;
    uint64_t data = 0;
    for (uint64_t i = 0; i < rows; ++i) data += large ? be32(b, pos + 4 * i) : be16(b, pos + 2 * i);
    return have(b, pos + rows * entry, data) ? Shape::WHOLE : Shape::CUT;
}

// The fixed header, the identification and colour map, and plain rows of pixels.
Shape tga_walk(Bytes b) {
    if (!have(b, 0, 18)) return Shape::CUT;
    uint64_t map_bytes = le16(b, 5) * ((b[7] + 7) / 8);
    uint64_t pos = 18 + b[0] + map_bytes;
    if (pos > b.size()) return Shape::CUT;
    if (b[2] >= 9) return Shape::WHOLE;  // run-length: not measured
    uint64_t pixel = (b[16] + 7) / 8;
    uint64_t pixels = le16(b, 12) * le16(b, 14);
    return pixel > 0 && pixels > (b.size() - pos) / pixel ? Shape::CUT : Shape::WHOLE;
}

Shape pcx_walk(Bytes b) {
    return have(b, 0, 129) ? Shape::WHOLE : Shape::CUT;  // a header and at least one byte
}

Shape jxl_walk(Bytes b) {
    return equal_at(b, 4, "ftyp") || equal_at(b, 4, "JXL ") ? bmff_walk(b) : Shape::WHOLE;
}

Shape raw_walk(Bytes b) {
    if (equal_at(b, 4, "ftyp")) return bmff_walk(b);
    if (equal_at(b, 0, "II") || equal_at(b, 0, "MM")) return tiff_walk(b);
    return Shape::WHOLE;
}

Shape not_measured(Bytes) {
    return Shape::WHOLE;
}

bool always_available() {
    return true;
}
bool never_available() {
    return false;
}

struct Format {
    std::string_view extension;
    bool (*begins)(Bytes);
    Shape (*walk)(Bytes);
    bool (*available)();  // whether this build decodes it
};

constexpr Format kFormats[] = {
    {".jpg", jpeg_begins, jpeg_walk, always_available},
    {".png", png_begins, png_walk, always_available},
    {".gif", gif_begins, gif_walk, always_available},
    {".bmp", bmp_begins, bmp_walk, always_available},
    {".ico", ico_begins, ico_walk, always_available},
    {".cur", cur_begins, ico_walk, always_available},
    {".psd", psd_begins, psd_walk, always_available},
    {".tga", tga_begins, tga_walk, always_available},
    {".pcx", pcx_begins, pcx_walk, always_available},
    {".webp", webp_begins, webp_walk, always_available},
    {".xpm", xpm_begins, not_measured, always_available},
    {".tif", tiff_begins, tiff_walk, C_Tiff::available},
    {".heic", bmff_begins, bmff_walk, C_Heif::available},
    {".avif", bmff_begins, bmff_walk, C_Heif::available},
    {".jxl", jxl_begins, jxl_walk, C_Jxl::available},
    // Kodak Photo CD files are listed, but nothing here decodes them.
    {".pcd", [](Bytes) { return true; }, not_measured, never_available},
};

}  // namespace

unreadable unreadable_bytes(const Str& extension, std::span<const uint8_t> bytes) {
    if (bytes.empty()) return unreadable::EMPTY;
    const Format* format = nullptr;
    for (const Format& f : kFormats)
        if (f.extension == extension.view()) format = &f;
    static constexpr Format kRaw = {"", raw_begins, raw_walk, C_Camera_raw::available};
    if (!format && is_camera_raw(extension)) format = &kRaw;
    if (!format || !format->available()) return unreadable::UNSUPPORTED;
    if (!format->begins(bytes)) return unreadable::NOT_PICTURE;
    Shape shape = format->walk(bytes);
    if (shape == Shape::CUT) return unreadable::TRUNCATED;
    Image_size size = probe_bytes(extension, bytes);
    if (size.width > 0 && size.height > 0 && !within_pixel_budget(size.width, size.height))
        return unreadable::TOO_LARGE;
    return unreadable::DAMAGED;
}

unreadable unreadable_file(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return unreadable::NOT_OPENED;
    if (st.st_size > kMaxImageFileBytes) return unreadable::TOO_LARGE;
    std::vector<uint8_t> bytes;
    if (!read_file_bytes(path, kMaxImageFileBytes, bytes)) return unreadable::NOT_OPENED;
    return unreadable_bytes(format_extension(Str(path)), bytes);
}

}  // namespace quovex
