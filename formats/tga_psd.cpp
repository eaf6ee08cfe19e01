#include "formats/tga_psd.h"

#include <climits>

#include "formats/codec_support.h"
#include "runtime/memory_stream.h"

// The one copy of stb_image in the program, cut down to the two formats it is here for.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_TGA
#define STBI_ONLY_PSD
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_NO_FAILURE_STRINGS
#include "stb_image.h"

namespace quovex {

Ref<C_Bitmap> decode_with_stb(const uint8_t* data, int64_t size) {
    if (!data || size <= 0 || size > INT_MAX) return {};
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &channels)) return {};
    // stb allocates the whole image before it reads a pixel.
    if (!within_pixel_budget(width, height) || int64_t{width} * height > plausible_pixels(size))
        return {};
    int got_width = 0, got_height = 0;
    stbi_uc* pixels =
        stbi_load_from_memory(data, static_cast<int>(size), &got_width, &got_height, &channels, 4);
    if (!pixels) return {};
    Ref<C_Bitmap> bitmap;
    if (got_width == width && got_height == height)
        bitmap = bitmap_from_pixels(pixels, width, height, int64_t{width} * 4, true);
    stbi_image_free(pixels);
    return bitmap;
}

Ref<C_Bitmap> C_Tga::load(const Str& file_name) {
    auto bytes = read_image_file(file_name);
    return decode_with_stb(bytes->data(), bytes->size());
}

Ref<C_Bitmap> C_Psd::load(const Str& file_name) {
    auto bytes = read_image_file(file_name);
    return decode_with_stb(bytes->data(), bytes->size());
}

}  // namespace quovex
