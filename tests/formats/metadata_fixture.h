#pragma once
// Photos carrying what cameras and editors put beside the pixels, written by hand the way they
// write it: an EXIF block with the camera, the date taken, the orientation, the pixel size and
// a thumbnail; an XMP packet; a colour profile split over JPEG segments. Each container gets
// them in its own form (JPEG segments, PNG chunks, WebP chunks).

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "chunk_fixture.h"

namespace quovex::test_support {

struct Shot {
    bool big_endian = false;
    int orientation = 6;
    std::string make = "Quovex Optics";
    std::string model = "QX-100";
    std::string date_taken = "2021:07:04 10:30:15";
    int64_t pixel_width = 48, pixel_height = 32;
    std::string thumbnail;  // a JPEG in the thumbnail directory; none when empty
};

// A TIFF structure written entry by entry, in either byte order: directories of (tag, type,
// count, value bytes), longer values after each directory.
class Tiff_writer {
public:
    explicit Tiff_writer(bool big) : big_(big) {}
    std::string u16(uint32_t v) const {
        std::string s(2, '\0');
        s[big_ ? 1 : 0] = static_cast<char>(v & 0xFF);
        s[big_ ? 0 : 1] = static_cast<char>((v >> 8) & 0xFF);
        return s;
    }
    std::string u32(uint32_t v) const {
        return big_ ? u16(v >> 16) + u16(v & 0xFFFF) : u16(v & 0xFFFF) + u16(v >> 16);
    }
    struct Entry {
        uint16_t tag, type;
        uint32_t count;
        std::string value;  // in the structure's byte order
    };
    // The directory at offset `at`, its longer values right after it; `next` links on.
    std::string directory(uint32_t at, const std::vector<Entry>& entries, uint32_t next) const {
        std::string head = u16(static_cast<uint32_t>(entries.size())), values;
        uint32_t values_at = at + 2 + 12 * static_cast<uint32_t>(entries.size()) + 4;
        for (const Entry& e : entries) {
            head += u16(e.tag) + u16(e.type) + u32(e.count);
            if (e.value.size() <= 4) {
                head += e.value + std::string(4 - e.value.size(), '\0');
            } else {
                head += u32(values_at + static_cast<uint32_t>(values.size()));
                values += e.value;
                if (values.size() % 2) values += '\0';
            }
        }
        return head + u32(next) + values;
    }
    // Sizes as directory() lays them out.
    static uint32_t size_of(const std::vector<Entry>& entries) {
        uint32_t size = 2 + 12 * static_cast<uint32_t>(entries.size()) + 4;
        for (const Entry& e : entries)
            if (e.value.size() > 4) size += static_cast<uint32_t>((e.value.size() + 1) / 2 * 2);
        return size;
    }
    std::string header() const { return std::string(big_ ? "MM" : "II") + u16(42) + u32(8); }

private:
    bool big_;
};

inline std::string text_value(const std::string& s) {
    return s + '\0';
}

// The EXIF block of the shot: the first directory (make, model, orientation, the EXIF
// directory's offset), the EXIF directory (date taken, pixel size), and with a thumbnail the
// thumbnail directory and the thumbnail's bytes.
inline std::string exif_block(const Shot& s) {
    Tiff_writer w(s.big_endian);
    std::vector<Tiff_writer::Entry> first = {
        {271, 2, static_cast<uint32_t>(s.make.size() + 1), text_value(s.make)},
        {272, 2, static_cast<uint32_t>(s.model.size() + 1), text_value(s.model)},
        {274, 3, 1, w.u16(static_cast<uint32_t>(s.orientation))},
        {34665, 4, 1, w.u32(0)},  // set below
    };
    std::vector<Tiff_writer::Entry> exif = {
        {36867, 2, static_cast<uint32_t>(s.date_taken.size() + 1), text_value(s.date_taken)},
        {40962, 3, 1, w.u16(static_cast<uint32_t>(s.pixel_width))},
        {40963, 4, 1, w.u32(static_cast<uint32_t>(s.pixel_height))},
    };
    uint32_t first_at = 8;
    uint32_t exif_at = first_at + Tiff_writer::size_of(first);
    uint32_t thumb_dir_at = exif_at + Tiff_writer::size_of(exif);
    first[3].value = w.u32(exif_at);
    std::vector<Tiff_writer::Entry> thumb_dir = {
        {513, 4, 1, w.u32(0)},  // set below
        {514, 4, 1, w.u32(static_cast<uint32_t>(s.thumbnail.size()))},
    };
    uint32_t thumb_at = thumb_dir_at + Tiff_writer::size_of(thumb_dir);
    thumb_dir[0].value = w.u32(thumb_at);
    bool thumb = !s.thumbnail.empty();
    std::string block = w.header() + w.directory(first_at, first, thumb ? thumb_dir_at : 0) +
                        w.directory(exif_at, exif, 0);
    if (thumb) block += w.directory(thumb_dir_at, thumb_dir, 0) + s.thumbnail;
    return block;
}

// An XMP packet as editors write it.
inline std::string xmp_packet(const std::string& title = "Harbour at dawn") {
    return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
           "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
           "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Rating=\"4\"><dc:title><rdf:Alt>"
           "<rdf:li xml:lang=\"x-default\">" +
           title +
           "</rdf:li></rdf:Alt></dc:title></rdf:Description></rdf:RDF></x:xmpmeta>\n"
           "<?xpacket end=\"w\"?>";
}

inline std::string jpeg_segment(uint8_t marker, const std::string& body) {
    size_t length = body.size() + 2;
    return std::string("\xFF", 1) + static_cast<char>(marker) + static_cast<char>(length >> 8) +
           static_cast<char>(length & 0xFF) + body;
}

// The JPEG with the pieces in segments right after its start: APP1 "Exif", APP1 XMP, and the
// profile in APP2 segments of at most `icc_part` bytes each, numbered from 1.
inline std::string jpeg_with_metadata(const std::string& jpeg, const std::string& exif,
                                      const std::string& xmp, const std::string& icc,
                                      size_t icc_part = 60000) {
    std::string segments;
    if (!exif.empty()) segments += jpeg_segment(0xE1, std::string("Exif\0\0", 6) + exif);
    if (!xmp.empty())
        segments += jpeg_segment(0xE1, std::string("http://ns.adobe.com/xap/1.0/\0", 29) + xmp);
    size_t parts = (icc.size() + icc_part - 1) / icc_part;
    for (size_t i = 0; i < parts; ++i)
        segments +=
            jpeg_segment(0xE2, std::string("ICC_PROFILE\0", 12) + static_cast<char>(i + 1) +
                                   static_cast<char>(parts) + icc.substr(i * icc_part, icc_part));
    return jpeg.substr(0, 2) + segments + jpeg.substr(2);
}

inline std::string zlib_compressed(const std::string& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size,
             reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()));
    out.resize(size);
    return out;
}

// The PNG with eXIf, iCCP and iTXt chunks after IHDR; the XMP text compressed or not.
inline std::string png_with_metadata(const std::string& png, const std::string& exif,
                                     const std::string& xmp, const std::string& icc,
                                     bool compress_xmp = false) {
    std::string out = png;
    if (!xmp.empty())
        out = png_with_chunk(out, "iTXt",
                             std::string("XML:com.adobe.xmp\0", 18) + (compress_xmp ? '\1' : '\0') +
                                 '\0' + std::string("\0\0", 2) +
                                 (compress_xmp ? zlib_compressed(xmp) : xmp));
    if (!icc.empty())
        out =
            png_with_chunk(out, "iCCP", std::string("ICC profile\0\0", 13) + zlib_compressed(icc));
    if (!exif.empty()) out = png_with_chunk(out, "eXIf", exif);
    return out;
}

// The simple WebP in the extended layout with ICCP before the image and EXIF, "XMP " after it;
// the EXIF chunk with JPEG's "Exif\0\0" in front when `exif_name`, as some writers do.
inline std::string webp_with_metadata(const std::string& webp, int64_t width, int64_t height,
                                      const std::string& exif, const std::string& xmp,
                                      const std::string& icc, bool exif_name = false) {
    uint8_t flags = static_cast<uint8_t>((icc.empty() ? 0 : 0x20) | (exif.empty() ? 0 : 0x08) |
                                         (xmp.empty() ? 0 : 0x04));
    std::string before = icc.empty() ? "" : webp_chunk("ICCP", icc);
    std::string after;
    if (!exif.empty())
        after += webp_chunk("EXIF", (exif_name ? std::string("Exif\0\0", 6) : "") + exif);
    if (!xmp.empty()) after += webp_chunk("XMP ", xmp);
    return webp_extended(webp, width, height, flags, before, after);
}

}  // namespace quovex::test_support
