#pragma once
// JPEG files with an EXIF block the way cameras write it: IFD0 with the orientation, IFD1
// pointing at a small JPEG thumbnail inside the block. Options break it in the ways real
// files are broken.

#include <cstdint>
#include <string>

#include "formats/jpeg.h"
#include "support/temp_dir.h"

namespace quovex::test_support {

struct Exif_options {
    bool big_endian = false;
    int orientation = 1;
    bool with_thumbnail = true;
    std::string thumbnail;     // the thumbnail's JPEG bytes
    int64_t offset_shift = 0;  // added to the stored thumbnail offset
    int64_t length_shift = 0;  // added to the stored thumbnail length
};

// The APP1 segment, marker included.
inline std::string exif_segment(const Exif_options& o) {
    auto u16 = [&](uint32_t v) {
        std::string s(2, '\0');
        s[o.big_endian ? 1 : 0] = static_cast<char>(v & 0xFF);
        s[o.big_endian ? 0 : 1] = static_cast<char>(v >> 8);
        return s;
    };
    auto u32 = [&](uint32_t v) {
        return o.big_endian ? u16(v >> 16) + u16(v & 0xFFFF) : u16(v & 0xFFFF) + u16(v >> 16);
    };
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t value) {
        std::string value_bytes = type == 3 ? u16(value) + std::string(2, '\0') : u32(value);
        return u16(tag) + u16(type) + u32(1) + value_bytes;
    };
    const uint32_t ifd0 = 8, ifd1 = ifd0 + 2 + 12 + 4, thumb_at = ifd1 + 2 + 24 + 4;
    std::string tiff = std::string(o.big_endian ? "MM" : "II") + u16(42) + u32(ifd0);
    tiff += u16(1) + entry(0x0112, 3, static_cast<uint32_t>(o.orientation));
    tiff += u32(o.with_thumbnail ? ifd1 : 0);
    if (o.with_thumbnail) {
        tiff += u16(2);
        tiff += entry(0x0201, 4, static_cast<uint32_t>(thumb_at + o.offset_shift));
        tiff += entry(0x0202, 4, static_cast<uint32_t>(o.thumbnail.size() + o.length_shift));
        tiff += u32(0);
        tiff += o.thumbnail;
    }
    std::string body = std::string("Exif\0\0", 6) + tiff;
    size_t length = body.size() + 2;
    return std::string("\xFF\xE1", 2) + static_cast<char>(length >> 8) +
           static_cast<char>(length & 0xFF) + body;
}

// A JPEG file of `picture` with the EXIF segment right after its start marker.
inline std::string jpeg_with_exif(const Ref<C_Bitmap>& picture, const Exif_options& o,
                                  const Temp_dir& dir) {
    std::string plain = dir.path("plain-for-exif.jpg");
    C_Jpeg::save(picture, Str(plain), 90);
    std::string bytes = dir.read("plain-for-exif.jpg");
    return bytes.substr(0, 2) + exif_segment(o) + bytes.substr(2);
}

// The bytes of a JPEG of the bitmap.
inline std::string jpeg_bytes(const Ref<C_Bitmap>& picture, const Temp_dir& dir) {
    C_Jpeg::save(picture, Str(dir.path("bytes-of.jpg")), 90);
    return dir.read("bytes-of.jpg");
}

}  // namespace quovex::test_support
