#pragma once
// Chunks patched into PNG and WebP files that our writers made, the way cameras and editors
// add metadata (EXIF, colour profiles) to them.

#include <zlib.h>

#include <cstdint>
#include <string>

namespace quovex::test_support {

inline std::string be32_bytes(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}
inline std::string le32_bytes(uint32_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
            static_cast<char>(v >> 24)};
}

// The PNG with one more chunk right after IHDR, its CRC from zlib.
inline std::string png_with_chunk(const std::string& png, const std::string& type,
                                  const std::string& data) {
    std::string body = type + data;
    auto crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    // The signature (8 bytes) and IHDR (25) come first.
    return png.substr(0, 33) + be32_bytes(static_cast<uint32_t>(data.size())) + body +
           be32_bytes(crc) + png.substr(33);
}

// A simple WebP of width × height (RIFF, WEBP, one VP8 or VP8L chunk) in the extended layout:
// VP8X with `flags`, then `before` and the image chunk and `after`, chunks made by webp_chunk.
inline std::string webp_extended(const std::string& webp, int64_t width, int64_t height,
                                 uint8_t flags, const std::string& before,
                                 const std::string& after) {
    auto u24 = [](int64_t v) { return le32_bytes(static_cast<uint32_t>(v)).substr(0, 3); };
    std::string vp8x = "VP8X" + le32_bytes(10) + static_cast<char>(flags) + std::string(3, '\0') +
                       u24(width - 1) + u24(height - 1);
    std::string body = "WEBP" + vp8x + before + webp.substr(12) + after;
    return "RIFF" + le32_bytes(static_cast<uint32_t>(body.size())) + body;
}
inline std::string webp_chunk(const std::string& fourcc, const std::string& data) {
    std::string chunk = fourcc + le32_bytes(static_cast<uint32_t>(data.size())) + data;
    return data.size() % 2 ? chunk + '\0' : chunk;
}

}  // namespace quovex::test_support
