#include "formats/heif.h"

#include "formats/codec_support.h"
#include "formats/colour_profile.h"
#include "runtime/memory_stream.h"

#ifdef QUOVEX_HAVE_HEIF
#include <libheif/heif.h>

#include <span>
#include <vector>
#endif

namespace quovex {

#ifdef QUOVEX_HAVE_HEIF

namespace {

// HEVC and AV1 can code a flat picture in next to nothing, like lossless WebP: the generous
// bound of the codings without one.
constexpr int64_t kMaxPixelsPerByte = 4096;
// libheif's own limit on a side, checked before it allocates anything for the image.
constexpr int kMaxSide = 16384;

// Frees what libheif handed out when the decode leaves, however it leaves.
struct Heif_parts {
    heif_context* context = nullptr;
    heif_image_handle* handle = nullptr;
    heif_image* image = nullptr;
    ~Heif_parts() {
        if (image) heif_image_release(image);
        if (handle) heif_image_handle_release(handle);
        if (context) heif_context_free(context);
    }
};

Pixel_buffer decode(const uint8_t* data, int64_t size) {
    Heif_parts p;
    p.context = heif_context_alloc();
    if (!p.context) return {};
    heif_context_set_maximum_image_size_limit(p.context, kMaxSide);
    if (heif_context_read_from_memory_without_copy(p.context, data, static_cast<size_t>(size),
                                                   nullptr)
                .code != heif_error_Ok ||
        heif_context_get_primary_image_handle(p.context, &p.handle).code != heif_error_Ok)
        return {};
    int64_t width = heif_image_handle_get_width(p.handle);
    int64_t height = heif_image_handle_get_height(p.handle);
    if (!within_pixel_budget(width, height) || width * height > affordable_pixels(size) ||
        width * height > plausible_pixels(size, kMaxPixelsPerByte))
        return {};
    if (heif_decode_image(p.handle, &p.image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA,
                          nullptr)
            .code != heif_error_Ok)
        return {};
    int stride = 0;
    const uint8_t* rows = heif_image_get_plane_readonly(p.image, heif_channel_interleaved, &stride);
    int64_t w = heif_image_get_width(p.image, heif_channel_interleaved);
    int64_t h = heif_image_get_height(p.image, heif_channel_interleaved);
    if (!rows || stride < w * 4) return {};
    Pixel_buffer out = Pixel_buffer::uninitialised(w, h);
    if (out.empty()) return out;
    for (int64_t y = 0; y < h; ++y) {
        const uint8_t* s = rows + y * stride;
        uint8_t* d = out.row(y);
        for (int64_t x = 0; x < w; ++x, s += 4, d += 4) {
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            d[3] = s[3];
        }
    }
    size_t icc_size = heif_image_handle_get_raw_color_profile_size(p.handle);
    if (icc_size > 0) {
        std::vector<uint8_t> icc(icc_size);
        if (heif_image_handle_get_raw_color_profile(p.handle, icc.data()).code == heif_error_Ok)
            convert_to_srgb(out, icc);
    }
    return out;
}

}  // namespace

bool C_Heif::available() {
    return true;
}

Pixel_buffer C_Heif::decode_pixels(const uint8_t* data, int64_t size) {
    if (!data || size <= 0) return {};
    return decode(data, size);
}

#else

bool C_Heif::available() {
    return false;
}

Pixel_buffer C_Heif::decode_pixels(const uint8_t*, int64_t) {
    return {};
}

#endif

Ref<C_Bitmap> C_Heif::load(const Str& file_name) {
    auto bytes = read_image_file(file_name);
    return C_Bitmap::adopt(decode_pixels(bytes->data(), bytes->size()));
}

}  // namespace quovex
