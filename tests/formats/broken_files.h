#pragma once
// Picture files that show nothing, made the way they come about: cut short by a copy or a
// download, a text saved under a photo's name, a header that asks for more than any screen.
// Whole files are written by our own writers first and then damaged.

#include <zlib.h>

#include <cstdint>
#include <span>
#include <string>

#include "formats/chunk_fixture.h"
#include "formats/image_fixtures.h"
#include "formats/jpeg.h"
#include "formats/png.h"
#include "support/temp_dir.h"

namespace quovex::test_support {

inline std::span<const uint8_t> span_of(const std::string& bytes) {
    return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

// A whole picture in the format of `name`'s extension (".png" or ".jpg"), as our writer makes
// it, of pixels that do not compress.
inline std::string written_picture(const Temp_dir& dir, const std::string& name) {
    std::string path = dir.path("whole-" + name);
    Ref<C_Bitmap> picture = noise(64, 48, 7);
    bool saved = name.ends_with(".png") ? C_Png::save(picture, Str(path))
                                        : C_Jpeg::save(picture, Str(path), 90);
    EXPECT_TRUE(saved) << name;
    return file_bytes(path);
}

// A PNG chunk with its CRC.
inline std::string png_chunk(const std::string& type, const std::string& data) {
    std::string body = type + data;
    auto crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    return be32_bytes(static_cast<uint32_t>(data.size())) + body + be32_bytes(crc);
}

// A PNG whose header asks for width × height and which holds no image data, complete with its
// end chunk.
inline std::string png_header_only(uint32_t width, uint32_t height) {
    std::string ihdr = be32_bytes(width) + be32_bytes(height) + std::string("\x08\x02\0\0\0", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", ihdr) + png_chunk("IEND", "");
}

// The PNG with the first bytes of its image data inverted: each chunk is where its length
// says, but the compressed data does not inflate from its very first byte.
inline std::string png_garbled(std::string png) {
    size_t idat = png.find("IDAT");
    for (size_t i = idat + 4; i < idat + 200 && i < png.size(); ++i) png[i] = ~png[i];
    return png;
}

// A 2 × 2 GIF of two colours, whole.
inline std::string small_gif() {
    std::string gif = "GIF89a";
    gif += std::string("\x02\0\x02\0\x80\0\0", 7);         // screen, a table of 2 colours
    gif += std::string("\0\0\0\xFF\xFF\xFF", 6);           // black, white
    gif += std::string("\x2C\0\0\0\0\x02\0\x02\0\0", 10);  // the image's descriptor
    gif += std::string("\x02\x03\x44\x18\x14\0", 6);       // 0 1, 1 0 as literal codes
    return gif + ";";
}

// The start of a HEIF file: its type box, and a meta box whose length runs past the file's end
// (a phone's photo cut off while it was copied).
inline std::string heif_cut() {
    std::string ftyp = be32_bytes(24) + "ftypheic" + be32_bytes(0) + "mif1heic";
    return ftyp + be32_bytes(4000) + "meta" + std::string(92, '\0');
}

// A WebP whose RIFF length promises more than the file holds.
inline std::string webp_cut() {
    return "RIFF" + le32_bytes(5000) + "WEBPVP8 " + le32_bytes(4980) + std::string(40, '\x11');
}

}  // namespace quovex::test_support
