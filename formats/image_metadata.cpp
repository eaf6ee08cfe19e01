#include "formats/image_metadata.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "formats/exif_block.h"
#include "formats/format_names.h"
#include "runtime/file_stream.h"

namespace quovex {

namespace {

using endian::be16;
using endian::be32;
using endian::le32;
using endian::u16;
using endian::u32;

constexpr int64_t kMaxReads = Byte_source::kMaxReads;

// The names in front of a JPEG segment's contents.
constexpr std::string_view kExifName("Exif\0\0", 6);
constexpr std::string_view kXmpName("http://ns.adobe.com/xap/1.0/\0", 29);
constexpr std::string_view kIccName("ICC_PROFILE\0", 12);
// PNG's keyword of the XMP packet.
constexpr std::string_view kPngXmpKeyword("XML:com.adobe.xmp\0", 18);

bool starts_with(const std::vector<uint8_t>& bytes, std::string_view name) {
    return bytes.size() >= name.size() && std::memcmp(bytes.data(), name.data(), name.size()) == 0;
}

// `n` bytes from `pos` when they are there and within the piece limit; false otherwise.
bool read_piece(Byte_source& src, int64_t pos, int64_t n, std::vector<uint8_t>& out) {
    out.clear();
    if (n <= 0 || n > kMaxMetadataPiece) return false;
    if (n <= Byte_source::kWindow) {
        out.resize(static_cast<size_t>(n));
        if (src.read_at(pos, out.data(), n)) return true;
        out.clear();
        return false;
    }
    if (src.read_block(pos, n, out)) return true;
    out.clear();
    return false;
}

// zlib data inflated, as long as it stays within the piece limit; false for damaged data.
bool inflate_piece(const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
    out.clear();
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = const_cast<Bytef*>(data);  // zlib only reads it
    z.avail_in = static_cast<uInt>(size);
    int result = Z_OK;
    while (result == Z_OK) {
        size_t done = out.size();
        if (static_cast<int64_t>(done) >= kMaxMetadataPiece) break;
        out.resize(std::min<size_t>(done + (64 << 10), kMaxMetadataPiece));
        z.next_out = out.data() + done;
        z.avail_out = static_cast<uInt>(out.size() - done);
        result = inflate(&z, Z_NO_FLUSH);
        out.resize(out.size() - z.avail_out);
        if (result == Z_BUF_ERROR && z.avail_in == 0) break;  // the data ended early
    }
    inflateEnd(&z);
    if (result != Z_STREAM_END) out.clear();
    return result == Z_STREAM_END;
}

// JPEG: the segments from the start up to the image data. The profile may be split over
// several APP2 segments, each numbered from 1 with the count of them all.
St_image_metadata read_jpeg(Byte_source& src) {
    St_image_metadata found;
    uint8_t soi[2];
    if (!src.read_at(0, soi, 2) || soi[0] != 0xFF || soi[1] != 0xD8) return found;
    std::vector<std::vector<uint8_t>> icc_parts;
    int64_t icc_count = 0;
    bool icc_broken = false;
    int64_t pos = 2;
    for (int64_t round = 0; round < kMaxReads; ++round) {
        uint8_t m[2];
        if (!src.read_at(pos, m, 2) || m[0] != 0xFF) break;
        uint8_t marker = m[1];
        if (marker == 0xFF) {  // a fill byte
            ++pos;
            continue;
        }
        pos += 2;
        if (marker == 0xDA || marker == 0xD9) break;  // the image data, or the end
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
        uint8_t length_bytes[2];
        if (!src.read_at(pos, length_bytes, 2)) break;
        int64_t length = be16(length_bytes);
        if (length < 2 || length - 2 > src.size() - pos - 2) break;
        int64_t body = pos + 2, body_size = length - 2;
        if (marker == 0xE1 || marker == 0xE2) {
            std::vector<uint8_t> bytes;
            if (read_piece(src, body, body_size, bytes)) {
                if (marker == 0xE1 && found.exif.empty() && starts_with(bytes, kExifName)) {
                    found.exif.assign(bytes.begin() + kExifName.size(), bytes.end());
                } else if (marker == 0xE1 && found.xmp.empty() && starts_with(bytes, kXmpName)) {
                    found.xmp.assign(bytes.begin() + kXmpName.size(), bytes.end());
                } else if (marker == 0xE2 && starts_with(bytes, kIccName) &&
                           bytes.size() >= kIccName.size() + 2) {
                    int64_t number = bytes[kIccName.size()], count = bytes[kIccName.size() + 1];
                    if (icc_count == 0) {
                        icc_count = count;
                        icc_parts.resize(static_cast<size_t>(count));
                    }
                    if (number < 1 || number > icc_count || count != icc_count ||
                        !icc_parts[static_cast<size_t>(number - 1)].empty()) {
                        icc_broken = true;
                    } else {
                        icc_parts[static_cast<size_t>(number - 1)].assign(
                            bytes.begin() + static_cast<long>(kIccName.size()) + 2, bytes.end());
                    }
                }
            }
        }
        pos += length;
    }
    int64_t icc_size = 0;
    for (const auto& part : icc_parts) {
        if (part.empty()) icc_broken = true;
        icc_size += static_cast<int64_t>(part.size());
    }
    if (!icc_broken && icc_count > 0 && icc_size <= kMaxMetadataPiece)
        for (const auto& part : icc_parts)
            found.icc.insert(found.icc.end(), part.begin(), part.end());
    return found;
}

// PNG: the chunks from the signature to the end chunk. The profile is zlib data after its name
// and a method byte; the XMP packet an international text, compressed or not, after its
// keyword, two flags, a language and a translated keyword.
St_image_metadata read_png(Byte_source& src) {
    St_image_metadata found;
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    uint8_t head[8];
    if (!src.read_at(0, head, 8) || std::memcmp(head, kSignature, 8) != 0) return found;
    int64_t pos = 8;
    for (int64_t round = 0; round < kMaxReads; ++round) {
        uint8_t chunk[8];  // length, type
        if (!src.read_at(pos, chunk, 8)) break;
        int64_t length = be32(chunk);
        if (length > src.size() - pos - 12) break;  // data and CRC must be there
        std::string_view type(reinterpret_cast<const char*>(chunk + 4), 4);
        if (type == "IEND") break;
        std::vector<uint8_t> bytes;
        bool wanted = type == "eXIf" || type == "iCCP" || type == "iTXt";
        if (wanted && read_piece(src, pos + 8, length, bytes)) {
            if (type == "eXIf" && found.exif.empty()) {
                found.exif = std::move(bytes);
            } else if (type == "iCCP" && found.icc.empty()) {
                // A name of 1 to 79 characters, its zero, the method (0, zlib), the data.
                auto zero = std::find(bytes.begin(), bytes.end(), 0);
                size_t data = static_cast<size_t>(zero - bytes.begin()) + 2;
                if (zero != bytes.end() && data <= bytes.size() && bytes[data - 1] == 0)
                    inflate_piece(bytes.data() + data, bytes.size() - data, found.icc);
            } else if (type == "iTXt" && found.xmp.empty() && starts_with(bytes, kPngXmpKeyword)) {
                size_t at = kPngXmpKeyword.size();
                if (at + 2 <= bytes.size()) {
                    bool compressed = bytes[at] != 0;
                    at += 2;
                    // The language and the translated keyword, each ending in a zero.
                    for (int i = 0; i < 2 && at <= bytes.size(); ++i) {
                        auto zero =
                            std::find(bytes.begin() + static_cast<long>(at), bytes.end(), 0);
                        at = zero == bytes.end() ? bytes.size() + 1
                                                 : static_cast<size_t>(zero - bytes.begin()) + 1;
                    }
                    if (at <= bytes.size()) {
                        if (compressed) {
                            inflate_piece(bytes.data() + at, bytes.size() - at, found.xmp);
                        } else {
                            found.xmp.assign(bytes.begin() + static_cast<long>(at), bytes.end());
                        }
                    }
                }
            }
        }
        pos += 12 + length;  // length, type, data, CRC
    }
    return found;
}

// WebP: the RIFF chunks after the file header, each padded to an even length. An EXIF chunk
// may carry JPEG's "Exif\0\0" in front of the structure.
St_image_metadata read_webp(Byte_source& src) {
    St_image_metadata found;
    uint8_t head[12];
    if (!src.read_at(0, head, 12) || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WEBP", 4) != 0)
        return found;
    for_each_riff_chunk(src, 12, [&](std::string_view type, int64_t at, int64_t length) {
        std::vector<uint8_t>* into = type == "EXIF"   ? &found.exif
                                     : type == "XMP " ? &found.xmp
                                     : type == "ICCP" ? &found.icc
                                                      : nullptr;
        if (into && into->empty() && read_piece(src, at, length, *into) && into == &found.exif &&
            starts_with(found.exif, kExifName))
            found.exif.erase(found.exif.begin(), found.exif.begin() + kExifName.size());
        return true;
    });
    return found;
}

// TIFF: the file is a TIFF structure itself; its descriptive tags make an EXIF block.
St_image_metadata read_tiff(Byte_source& src) {
    St_image_metadata found;
    uint8_t head[8];
    if (!src.read_at(0, head, 8)) return found;
    bool big = head[0] == 'M';
    if (!((head[0] == 'I' && head[1] == 'I') || (head[0] == 'M' && head[1] == 'M')) ||
        u16(head + 2, big) != 42)
        return found;
    int64_t directory = u32(head + 4, big);
    uint8_t count_bytes[2];
    if (directory < 8 || !src.read_at(directory, count_bytes, 2)) return found;
    int64_t count = u16(count_bytes, big);
    for (int64_t i = 0; i < count; ++i) {
        uint8_t entry[12];  // tag, type, count, offset
        if (!src.read_at(directory + 2 + 12 * i, entry, 12)) break;
        int64_t tag = u16(entry, big), type = u16(entry + 2, big), n = u32(entry + 4, big);
        // Both are bytes (XMP as bytes or undefined, the profile undefined), longer than the
        // four that fit in the entry in any real file.
        bool xmp = tag == 700 && (type == 1 || type == 7);
        bool icc = tag == 34675 && type == 7;
        if ((!xmp && !icc) || n <= 4) continue;
        read_piece(src, u32(entry + 8, big), n, xmp ? found.xmp : found.icc);
    }
    found.exif = exif_block_of(read_exif_fields(src, 0, src.size()));
    return found;
}

St_image_metadata read_from(const Str& extension, Byte_source& src) {
    Str ext = main_extension(extension);
    if (ext == ".jpg") return read_jpeg(src);
    if (ext == ".png") return read_png(src);
    if (ext == ".webp") return read_webp(src);
    if (ext == ".tif") return read_tiff(src);
    return {};
}

}  // namespace

St_image_metadata read_image_metadata(const Str& file_name, Probe_reads* reads) {
    Str ext = format_extension(file_name);
    // Only the formats read here are worth opening.
    if (ext != ".jpg" && ext != ".png" && ext != ".webp" && ext != ".tif") return {};
    int64_t size = 0;
    int fd = open_regular_file(file_name.text().c_str(), O_RDONLY, &size);
    if (fd < 0) return {};
    File_source src(fd, size, reads);
    St_image_metadata found = read_from(ext, src);
    ::close(fd);
    return found;
}

St_image_metadata read_image_metadata(const Str& extension, Byte_span bytes) {
    Span_source src(bytes);
    return read_from(extension, src);
}

}  // namespace quovex
