/*
 * Hands whole in-memory files to the native platform reader under a format name and wraps the BGRA
 * pixels it returns in a bitmap; each load reads its file and goes through the matching decode.
 */
#include "formats/platform_formats.h"

#include <algorithm>

#include <vector>

#include "formats/codec_support.h"
#include "native/image_io.h"
#include "runtime/memory_stream.h"

namespace quovex {

Ref<C_Bitmap> decode_with_platform_reader(const uint8_t* data, int64_t size, const char* format) {
    // Must precede the cast to size_t below, which would turn a negative size into a huge one.
    if (!data || size <= 0) return {};
    std::vector<uint8_t> bgra;
    int64_t width = 0, height = 0;
    // Both pixel limits come from the file's byte count, and the smaller one binds.
    if (!native::decode_with_platform(data, static_cast<size_t>(size), format,
                                      std::min(plausible_pixels(size), affordable_pixels(size)),
                                      bgra, width, height))
        return {};
    // Rows are tightly packed at four bytes a pixel: a width of 48 gives a stride of 192.
    return bitmap_from_pixels(bgra.data(), width, height, width * 4, false);
}

Ref<C_Bitmap> C_Ico::load(const Str& file_name, bool cursor) {
    auto bytes = read_image_file(file_name);
    return decode(bytes->data(), bytes->size(), cursor);
}

Ref<C_Bitmap> C_Ico::decode(const uint8_t* data, int64_t size, bool cursor) {
    return decode_with_platform_reader(data, size, cursor ? "cur" : "ico");
}

Ref<C_Bitmap> C_Xpm::load(const Str& file_name) {
    auto bytes = read_image_file(file_name);
    return decode(bytes->data(), bytes->size());
}

Ref<C_Bitmap> C_Xpm::decode(const uint8_t* data, int64_t size) {
    return decode_with_platform_reader(data, size, "xpm");
}

}  // namespace quovex
