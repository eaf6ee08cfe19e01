#include "formats/probe.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/format_names.h"
#include "formats/orientation.h"
#include "runtime/file_stream.h"

namespace quovex {

namespace {

constexpr int64_t kMaxReads = Byte_source::kMaxReads;

using endian::be16;
using endian::be32;
using endian::le16;
using endian::le32;
using endian::u16;
using endian::u32;

// True when `n` bytes from `offset` lie inside the span.
bool have(Byte_span bytes, size_t offset, size_t n) {
    return offset <= bytes.size() && n <= bytes.size() - offset;
}

// What the EXIF block of a JPEG says besides the size: the orientation and where the embedded
// thumbnail lies.
struct Exif_found {
    int64_t orientation = 0;
    int64_t thumbnail_at = 0, thumbnail_length = 0;
};

void read_exif(Byte_source& src, int64_t segment, int64_t segment_end, Exif_found& found);

// `exif`, when given, receives the first EXIF block's findings on the same pass.
Image_size scan_jpeg(Byte_source& src, Exif_found* exif = nullptr) {
    int64_t pos = 0;
    bool exif_seen = false;
    // Every round moves on by at least one byte, so this bound is never what ends a real scan.
    for (int64_t round = 0; round < src.size(); ++round) {
        uint8_t m[2];
        if (!src.read_at(pos, m, 2) || m[0] != 0xFF) break;
        pos += 2;
        uint8_t marker = m[1];
        if (marker == 0xC0 || marker == 0xC2) {
            uint8_t frame[7];  // length, precision, height, width
            if (!src.read_at(pos, frame, 7)) break;
            return {be16(frame + 5), be16(frame + 3)};
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no payload
        if (marker == 0xFF) {
            --pos;  // a fill byte: the second 0xFF may start the real marker
            continue;
        }
        uint8_t length[2];
        if (!src.read_at(pos, length, 2)) break;
        // The length counts its own two bytes; a smaller one would step back into the segment
        // header, which never holds another marker.
        if (be16(length) < 2) break;
        if (marker == 0xE1 && exif && !exif_seen) {
            exif_seen = true;
            read_exif(src, pos + 2, pos + be16(length), *exif);
        }
        pos += be16(length);
    }
    return {};
}

// The value of an entry whose count is 1, by its type; rationals, text and the rest give 0.
int64_t tiff_value(int64_t type, const uint8_t* p, bool big) {
    switch (type) {
        case 1: return p[0];
        case 6: return static_cast<int8_t>(p[0]);
        case 3: return u16(p, big);
        case 8: return static_cast<int16_t>(u16(p, big));
        case 4: return u32(p, big);
        case 9: return static_cast<int32_t>(u32(p, big));
        default: return 0;
    }
}

// A TIFF header at `at`: "II" (little-endian) or "MM" (big-endian), the magic 42, then the
// offset of the first image file directory. False when it is none.
bool tiff_header(Byte_source& src, int64_t at, bool& big, int64_t& first_directory) {
    uint8_t head[8];
    if (!src.read_at(at, head, 8)) return false;
    if (head[0] == 'I' && head[1] == 'I') {
        big = false;
    } else if (head[0] == 'M' && head[1] == 'M') {
        big = true;
    } else {
        return false;
    }
    if (u16(head + 2, big) != 42) return false;
    first_directory = u32(head + 4, big);
    return true;
}

Image_size scan_tiff(Byte_source& src) {
    bool big = false;
    int64_t directory = 0;
    if (!tiff_header(src, 0, big, directory)) return {};
    uint8_t count_bytes[2];
    if (!src.read_at(directory, count_bytes, 2)) return {};
    int64_t count = u16(count_bytes, big);
    Image_size size;
    int64_t orientation = 0;
    for (int64_t i = 0; i < count; ++i) {
        uint8_t entry[12];  // tag, type, count, value or offset
        if (!src.read_at(directory + 2 + 12 * i, entry, 12)) break;
        int64_t tag = u16(entry, big);
        int64_t value =
            u32(entry + 4, big) == 1 ? tiff_value(u16(entry + 2, big), entry + 8, big) : 0;
        switch (tag) {
            case 256: size.width = value; break;
            case 257: size.height = value; break;
            case 274: orientation = value; break;
            default: break;
        }
        // Tags come in ascending order: nothing we read follows the orientation.
        if (tag > 274 && size.width > 0 && size.height > 0) break;
    }
    return upright_size(size, orientation);
}

// An EXIF block is a TIFF structure: IFD0 carries the orientation (tag 0x0112), the IFD after
// it (IFD1) the thumbnail's offset (0x0201) and length (0x0202), both counted from the TIFF
// header at `tiff`. Everything must lie before `end`, the end of the block that holds it (at
// most 64 KiB in a JPEG).
void read_exif_tiff(Byte_source& src, int64_t tiff, int64_t end, Exif_found& found) {
    bool big = false;
    int64_t directory = 0;
    if (!tiff_header(src, tiff, big, directory)) return;
    int64_t limit = end - tiff;  // offsets are valid below this
    for (int ifd = 0; ifd < 2; ++ifd) {
        uint8_t count_bytes[2];
        if (directory < 8 || directory + 2 > limit ||
            !src.read_at(tiff + directory, count_bytes, 2))
            return;
        int64_t count = u16(count_bytes, big);
        if (directory + 2 + 12 * count + 4 > limit) return;
        int64_t at = 0, length = 0;
        for (int64_t i = 0; i < count; ++i) {
            uint8_t entry[12];  // tag, type, count, value or offset
            if (!src.read_at(tiff + directory + 2 + 12 * i, entry, 12)) return;
            int64_t tag = u16(entry, big), type = u16(entry + 2, big);
            if (u32(entry + 4, big) != 1) continue;
            int64_t value = tiff_value(type, entry + 8, big);
            if (ifd == 0 && tag == 0x0112 && value >= 1 && value <= 8) found.orientation = value;
            if (ifd == 1 && tag == 0x0201) at = value;
            if (ifd == 1 && tag == 0x0202) length = value;
        }
        if (ifd == 1 && at > 0 && length > 0 && at <= limit && length <= limit - at) {
            found.thumbnail_at = tiff + at;
            found.thumbnail_length = length;
        }
        uint8_t next[4];
        if (!src.read_at(tiff + directory + 2 + 12 * count, next, 4)) return;
        directory = u32(next, big);
        if (directory == 0) return;
    }
}

// A JPEG's APP1 segment "Exif\0\0" holds the TIFF structure right after its name.
void read_exif(Byte_source& src, int64_t segment, int64_t segment_end, Exif_found& found) {
    uint8_t id[6];
    if (!src.read_at(segment, id, 6) || std::memcmp(id, "Exif\0\0", 6) != 0) return;
    read_exif_tiff(src, segment + 6, segment_end, found);
}

Image_size scan_upright_jpeg(Byte_source& src) {
    Exif_found exif;
    Image_size size = scan_jpeg(src, &exif);
    return upright_size(size, exif.orientation);
}

// PNG: the size from IHDR right after the signature; then the chunks up to the image data,
// for an eXIf chunk (which must come before it) and its orientation. Each chunk is skipped by
// its length with one positioned read; a broken chain just ends the search.
Image_size scan_png(Byte_source& src) {
    uint8_t head[24];
    if (!src.read_at(0, head, 24) || std::memcmp(head + 12, "IHDR", 4) != 0) return {};
    Image_size size{be32(head + 16), be32(head + 20)};
    int64_t pos = 8;
    for (int64_t round = 0; round < kMaxReads; ++round) {
        uint8_t chunk[8];  // length, type
        if (!src.read_at(pos, chunk, 8)) break;
        int64_t length = be32(chunk);
        if (std::memcmp(chunk + 4, "IDAT", 4) == 0 || std::memcmp(chunk + 4, "IEND", 4) == 0) break;
        if (std::memcmp(chunk + 4, "eXIf", 4) == 0) {
            Exif_found exif;
            if (length <= src.size() - pos - 8)
                read_exif_tiff(src, pos + 8, pos + 8 + length, exif);
            return upright_size(size, exif.orientation);
        }
        pos += 12 + length;  // length, type, data, CRC
    }
    return size;
}

// JPEG XL: a bare codestream starts with 0xFF 0x0A; the container is a series of boxes, its
// codestream in a "jxlc" box or split over "jxlp" boxes (each led by a 4-byte index). Where
// the codestream starts, or 0 when there is none.
int64_t jxl_codestream(Byte_source& src) {
    static constexpr uint8_t kContainer[12] = {0, 0, 0, 12, 'J', 'X', 'L', ' ', 13, 10, 0x87, 10};
    uint8_t head[12];
    if (!src.read_at(0, head, 2)) return 0;
    if (head[0] == 0xFF && head[1] == 0x0A) return 2;
    if (!src.read_at(0, head, 12) || std::memcmp(head, kContainer, 12) != 0) return 0;
    int64_t pos = 12;
    for (int64_t round = 0; round < kMaxReads; ++round) {
        uint8_t box[16];  // size, type, and the 64-bit size when the first says 1
        if (!src.read_at(pos, box, 8)) return 0;
        int64_t size = be32(box), header = 8;
        if (size == 1) {
            if (!src.read_at(pos + 8, box + 8, 8)) return 0;
            size = be32(box + 8) << 32 | be32(box + 12);
            header = 16;
        }
        if (std::memcmp(box + 4, "jxlc", 4) == 0) return pos + header + 2;
        if (std::memcmp(box + 4, "jxlp", 4) == 0) return pos + header + 4 + 2;
        // A box of size 0 runs to the end of the file: nothing follows it.
        if (size < header || size > src.size() - pos) return 0;
        pos += size;
    }
    return 0;
}

// The codestream's bits, least significant first; reading past the end gives zeros and marks
// the read as failed.
class Bit_reader {
public:
    explicit Bit_reader(Byte_span bytes) : bytes_(bytes) {}
    uint64_t bits(int count) {
        uint64_t value = 0;
        for (int i = 0; i < count; ++i, ++at_) {
            size_t byte = at_ / 8;
            if (byte >= bytes_.size()) {
                ok_ = false;
                return 0;
            }
            value |= uint64_t{(bytes_[byte] >> (at_ % 8)) & 1u} << i;
        }
        return value;
    }
    // A side of the size header: one of four bit widths, each counting from 1.
    int64_t side() {
        static constexpr int kWidths[4] = {9, 13, 18, 30};
        int width = kWidths[bits(2)];
        return static_cast<int64_t>(bits(width)) + 1;
    }
    bool ok() const { return ok_; }

private:
    Byte_span bytes_;
    size_t at_ = 0;
    bool ok_ = true;
};

// The size header after the signature, then from the image metadata the orientation (stored
// as a 3-bit value minus one, right after the "all default" and "extra fields" flags).
Image_size scan_jxl(Byte_source& src) {
    int64_t start = jxl_codestream(src);
    if (start <= 0) return {};
    // The size header and the flags before the orientation take at most 11 bytes.
    uint8_t bytes[16];
    int64_t n = std::min<int64_t>(sizeof bytes, src.size() - start);
    if (n <= 0 || !src.read_at(start, bytes, n)) return {};
    Bit_reader in(Byte_span(bytes, static_cast<size_t>(n)));
    bool small = in.bits(1) != 0;
    int64_t height = small ? (static_cast<int64_t>(in.bits(5)) + 1) * 8 : in.side();
    // Widths given as a ratio of the height: 1:1, 12:10, 4:3, 3:2, 16:9, 5:4, 2:1.
    static constexpr int64_t kRatios[8][2] = {{0, 1}, {1, 1},  {12, 10}, {4, 3},
                                              {3, 2}, {16, 9}, {5, 4},   {2, 1}};
    int64_t ratio = static_cast<int64_t>(in.bits(3));
    int64_t width = 0;
    if (ratio != 0) {
        width = height * kRatios[ratio][0] / kRatios[ratio][1];
    } else {
        width = small ? (static_cast<int64_t>(in.bits(5)) + 1) * 8 : in.side();
    }
    int64_t orientation = 1;
    if (in.bits(1) == 0 && in.bits(1) != 0) orientation = static_cast<int64_t>(in.bits(3)) + 1;
    if (!in.ok()) return {};
    return upright_size({width, height}, orientation);
}

// HEIF and AVIF: ISO boxes. The "meta" box near the start names the primary item ("pitm")
// and gives each item its properties ("ipma" pointing into "ipco"): the size ("ispe") and the
// turn in quarters anticlockwise ("irot"), which libheif applies when it decodes. Phones keep
// the box within a few kilobytes; one larger than this is not worth reading for a size.
constexpr int64_t kMaxMetaBytes = 1 << 20;

// The boxes inside `bytes`, each as its type and contents; false on a box that runs past them.
template <class Visit>
bool each_box(Byte_span bytes, Visit visit) {
    size_t at = 0;
    while (at + 8 <= bytes.size()) {
        uint64_t size = static_cast<uint64_t>(be32(&bytes[at]));
        size_t header = 8;
        if (size == 1) {
            if (at + 16 > bytes.size()) return false;
            size = static_cast<uint64_t>(be32(&bytes[at + 8])) << 32 |
                   static_cast<uint64_t>(be32(&bytes[at + 12]));
            header = 16;
        } else if (size == 0) {
            size = bytes.size() - at;  // to the end
        }
        if (size < header || size > bytes.size() - at) return false;
        std::string_view type(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
        if (!visit(type, bytes.subspan(at + header, size - header))) return true;
        at += size;
    }
    return true;
}

Image_size heif_from_meta(Byte_span meta) {
    if (meta.size() < 4) return {};
    meta = meta.subspan(4);  // version and flags
    int64_t primary = -1;
    Byte_span ipco, ipma;
    each_box(meta, [&](std::string_view type, Byte_span body) {
        if (type == "pitm" && body.size() >= 6)
            primary = body[0] == 0 ? be16(&body[4]) : (body.size() >= 8 ? be32(&body[4]) : -1);
        if (type == "iprp")
            each_box(body, [&](std::string_view t, Byte_span b) {
                if (t == "ipco") ipco = b;
                if (t == "ipma" && ipma.empty()) ipma = b;
                return true;
            });
        return true;
    });
    if (primary < 0 || ipma.size() < 8) return {};
    // The property indices (from 1) of the primary item.
    std::vector<int64_t> indices;
    int version = ipma[0];
    bool wide = (ipma[3] & 1) != 0;
    int64_t entries = be32(&ipma[4]);
    size_t at = 8;
    for (int64_t e = 0; e < entries && indices.empty(); ++e) {
        size_t id_bytes = version < 1 ? 2 : 4;
        if (at + id_bytes + 1 > ipma.size()) return {};
        int64_t item = id_bytes == 2 ? be16(&ipma[at]) : be32(&ipma[at]);
        size_t count = ipma[at + id_bytes];
        at += id_bytes + 1;
        size_t each = wide ? 2 : 1;
        if (count * each > ipma.size() - at) return {};
        for (size_t i = 0; i < count && item == primary; ++i)
            indices.push_back(wide ? be16(&ipma[at + 2 * i]) & 0x7FFF : ipma[at + i] & 0x7F);
        at += count * each;
    }
    std::vector<std::pair<std::string_view, Byte_span>> properties;
    each_box(ipco, [&](std::string_view type, Byte_span body) {
        properties.emplace_back(type, body);
        return true;
    });
    // In the order of association, as libheif reads them: the size, and a quarter turn that
    // follows it swaps the sides (libheif's own files list the turn first, with the size
    // already turned).
    Image_size size;
    for (int64_t index : indices) {
        if (index < 1 || index > static_cast<int64_t>(properties.size())) continue;
        auto [type, body] = properties[static_cast<size_t>(index - 1)];
        if (type == "ispe" && body.size() >= 12) size = {be32(&body[4]), be32(&body[8])};
        if (type == "irot" && !body.empty() && body[0] % 2 == 1) std::swap(size.width, size.height);
    }
    return size;
}

Image_size scan_heif(Byte_source& src) {
    int64_t pos = 0;
    for (int64_t round = 0; round < kMaxReads; ++round) {
        uint8_t box[16];
        if (!src.read_at(pos, box, 8)) return {};
        int64_t size = be32(box), header = 8;
        if (size == 1) {
            if (!src.read_at(pos + 8, box + 8, 8)) return {};
            size = be32(box + 8) << 32 | be32(box + 12);
            header = 16;
        } else if (size == 0) {
            size = src.size() - pos;
        }
        if (size < header || size > src.size() - pos) return {};
        if (round == 0 && std::memcmp(box + 4, "ftyp", 4) != 0) return {};
        if (std::memcmp(box + 4, "meta", 4) == 0) {
            std::vector<uint8_t> meta;
            if (size - header > kMaxMetaBytes || !src.read_block(pos + header, size - header, meta))
                return {};
            return heif_from_meta(Byte_span(meta.data(), meta.size()));
        }
        pos += size;
    }
    return {};
}

// WebP: the RIFF chunks from offset 12. A simple file's first chunk is its bitstream ("VP8 "
// or "VP8L"), which holds the size; an extended file's "VP8X" chunk holds the canvas size and
// a flag for an EXIF chunk, which comes after the image data and gives the orientation. Every
// chunk is skipped by its length with one positioned read.
Image_size scan_webp(Byte_source& src) {
    uint8_t head[30];
    if (!src.read_at(0, head, 30) || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WEBP", 4) != 0)
        return {};
    const uint8_t* data = head + 20;  // the first chunk's data
    if (std::memcmp(head + 12, "VP8 ", 4) == 0) {
        if (data[3] != 0x9D || data[4] != 0x01 || data[5] != 0x2A) return {};
        return {le16(data + 6) & 0x3FFF, le16(data + 8) & 0x3FFF};
    }
    if (std::memcmp(head + 12, "VP8L", 4) == 0) {
        if (data[0] != 0x2F) return {};
        int64_t bits = le32(data + 1);
        return {(bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1};
    }
    if (std::memcmp(head + 12, "VP8X", 4) != 0) return {};
    Image_size size{(data[4] | data[5] << 8 | data[6] << 16) + 1,
                    (data[7] | data[8] << 8 | data[9] << 16) + 1};
    if (!(data[0] & 0x08)) return size;  // no EXIF chunk
    for_each_riff_chunk(src, 12, [&](std::string_view type, int64_t at, int64_t length) {
        if (type != "EXIF") return true;
        Exif_found exif;
        int64_t start = at;
        uint8_t id[6];
        if (length >= 6 && src.read_at(start, id, 6) && std::memcmp(id, "Exif\0\0", 6) == 0)
            start += 6;
        read_exif_tiff(src, start, at + length, exif);
        size = upright_size(size, exif.orientation);
        return false;
    });
    return size;
}

Image_size probe_webp(Byte_span bytes) {
    Span_source src(bytes);
    return scan_webp(src);
}

struct Reader {
    std::string_view extension;
    Image_size (*over_head)(Byte_span);
    // Readers that may look past the first bytes; nullptr for those that never do.
    Image_size (*over_file)(Byte_source&);
};

constexpr std::array<Reader, 14> kReaders = {{
    {".jpg", probe_jpeg, scan_upright_jpeg},
    {".gif", probe_gif, nullptr},
    {".bmp", probe_bmp, nullptr},
    {".ico", probe_ico, nullptr},
    {".cur", probe_ico, nullptr},
    {".png", probe_png, scan_png},
    {".pcx", probe_pcx, nullptr},
    {".psd", probe_psd, nullptr},
    {".tga", probe_tga, nullptr},
    {".tif", probe_tiff, scan_tiff},
    {".jxl", probe_jxl, scan_jxl},
    {".heic", probe_heif, scan_heif},
    {".avif", probe_heif, scan_heif},
    {".webp", probe_webp, scan_webp},
}};

const Reader* reader_for(const Str& extension) {
    for (const auto& reader : kReaders)
        if (reader.extension == extension.view()) return &reader;
    return nullptr;
}

}  // namespace

Image_size probe_jpeg(Byte_span bytes) {
    Span_source src(bytes);
    return scan_upright_jpeg(src);
}

Image_size probe_gif(Byte_span bytes) {
    if (!have(bytes, 6, 4)) return {};
    return {le16(&bytes[6]), le16(&bytes[8])};
}

Image_size probe_bmp(Byte_span bytes) {
    if (!have(bytes, 0, 26) || bytes[0] != 'B' || bytes[1] != 'M') return {};
    int64_t width = static_cast<int32_t>(le32(&bytes[18]));
    int64_t height = static_cast<int32_t>(le32(&bytes[22]));
    return {width, height < 0 ? -height : height};
}

Image_size probe_ico(Byte_span bytes) {
    if (!have(bytes, 4, 2)) return {};
    int64_t count = le16(&bytes[4]);
    Image_size size;
    // A directory running past the bytes keeps the entries that are there.
    for (int64_t i = 0; i < count && have(bytes, 6 + 16 * i, 2); ++i) {
        size.width = std::max<int64_t>(size.width, bytes[6 + 16 * i]);
        size.height = std::max<int64_t>(size.height, bytes[7 + 16 * i]);
    }
    return size;
}

Image_size probe_png(Byte_span bytes) {
    Span_source src(bytes);
    return scan_png(src);
}

int64_t exif_orientation(Byte_span exif) {
    Span_source src(exif);
    Exif_found found;
    uint8_t id[6];
    int64_t tiff = src.read_at(0, id, 6) && std::memcmp(id, "Exif\0\0", 6) == 0 ? 6 : 0;
    read_exif_tiff(src, tiff, src.size(), found);
    return found.orientation;
}

Image_size probe_pcx(Byte_span bytes) {
    if (!have(bytes, 0, 12) || bytes[0] != 10) return {};
    return {le16(&bytes[8]) - le16(&bytes[4]) + 1, le16(&bytes[10]) - le16(&bytes[6]) + 1};
}

Image_size probe_psd(Byte_span bytes) {
    if (!have(bytes, 0, 22) || std::memcmp(bytes.data(), "8BPS", 4) != 0 || be16(&bytes[4]) != 1)
        return {};
    return {be32(&bytes[18]), be32(&bytes[14])};
}

Image_size probe_tga(Byte_span bytes) {
    if (!have(bytes, 12, 4)) return {};
    return {le16(&bytes[12]), le16(&bytes[14])};
}

Image_size probe_tiff(Byte_span bytes) {
    Span_source src(bytes);
    return scan_tiff(src);
}

Image_size probe_jxl(Byte_span bytes) {
    Span_source src(bytes);
    return scan_jxl(src);
}

Image_size probe_heif(Byte_span bytes) {
    Span_source src(bytes);
    return scan_heif(src);
}

Image_size probe_bytes(const Str& extension, Byte_span bytes) {
    const Reader* reader = reader_for(main_extension(extension));
    return reader ? reader->over_head(bytes) : Image_size{};
}

Image_size probe_file(const Str& file_name, Probe_reads* reads) {
    const Reader* reader = reader_for(format_extension(file_name));
    if (!reader) return {};
    auto file = open_read(file_name);
    if (!file->has_file()) return {};
    File_source src(file->handle(), file->size(), reads);
    return reader->over_file ? reader->over_file(src) : reader->over_head(src.head());
}

namespace {

Jpeg_header jpeg_header_from(Byte_source& src, bool with_thumbnail) {
    Jpeg_header header;
    Exif_found exif;
    header.size = scan_jpeg(src, &exif);
    header.orientation = exif.orientation;
    std::vector<uint8_t> bytes;
    // A thumbnail is a JPEG of its own: it starts with SOI, or it is not one we can show.
    if (with_thumbnail && exif.thumbnail_length >= 4 &&
        src.read_block(exif.thumbnail_at, exif.thumbnail_length, bytes) && bytes[0] == 0xFF &&
        bytes[1] == 0xD8)
        header.thumbnail = std::move(bytes);
    return header;
}

}  // namespace

Jpeg_header probe_jpeg_header(Byte_span bytes, bool with_thumbnail) {
    Span_source src(bytes);
    return jpeg_header_from(src, with_thumbnail);
}

Jpeg_header probe_jpeg_file(const std::string& file_name, bool with_thumbnail, Probe_reads* reads) {
    int64_t size = 0;
    int fd = open_regular_file(file_name.c_str(), O_RDONLY, &size);
    if (fd < 0) return {};
    File_source src(fd, size, reads);
    Jpeg_header header = jpeg_header_from(src, with_thumbnail);
    ::close(fd);
    return header;
}

Probe_fit fit_probed_size(int64_t width, int64_t height, int64_t box_w, int64_t box_h) {
    Probe_fit fit;
    if (width <= 0 || height <= 0 || width > kMaxProbedSide || height > kMaxProbedSide) {
        fit.needs_full_load = box_w > 0 && box_h > 0;
    } else {
        fit.shown_width = width;
        fit.shown_height = height;
        bool too_big = box_w < width || box_h < height;
        // A 1 × 1 box is how callers ask for the native size.
        if (too_big && !(box_w == 1 && box_h == 1)) {
            double s = std::min(static_cast<double>(box_w) / static_cast<double>(width),
                                static_cast<double>(box_h) / static_cast<double>(height));
            fit.shown_width = std::llround(static_cast<double>(width) * s);
            fit.shown_height = std::llround(static_cast<double>(height) * s);
        }
    }
    if (fit.shown_width <= 0 || fit.shown_height <= 0) {
        fit.shown_width = 100;
        fit.shown_height = 100;
    }
    return fit;
}

}  // namespace quovex
