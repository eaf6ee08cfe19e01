#include "formats/webp.h"

#include <webp/decode.h>
#include <webp/encode.h>

#include "formats/codec_support.h"
#include "runtime/memory_stream.h"

namespace quovex {

namespace {

constexpr float kQuality = 80;
// A lossy frame spends at least a bit on the modes of each 16 × 16 macroblock, so a byte
// describes at most 2048 pixels. A lossless one can describe a plain picture of any size in a
// few bytes (codes of one symbol take no bits): a 40-byte file may claim 16383 × 16383. Real
// lossless files, flat screenshots included, stay far below this many pixels a byte.
constexpr int64_t kMaxLossyPixelsPerByte = 2048;
constexpr int64_t kMaxLosslessPixelsPerByte = 4096;

}  // namespace

Ref<C_Bitmap> C_WebP::load(const Str& file_name) {
    auto bytes = read_image_file(file_name);
    return decode(bytes->data(), bytes->size());
}

Ref<C_Bitmap> C_WebP::decode(const uint8_t* data, int64_t size) {
    if (!data || size <= 0) return {};
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data, static_cast<size_t>(size), &features) != VP8_STATUS_OK ||
        features.has_animation)
        return {};
    const bool lossless = features.format == 2;
    if (int64_t{features.width} * features.height > affordable_pixels(size)) return {};
    if (!lossless && reachable_rows(size, kMaxLossyPixelsPerByte, features.width) < features.height)
        return {};
    if (lossless && int64_t{features.width} * features.height >
                        plausible_pixels(size, kMaxLosslessPixelsPerByte))
        return {};
    auto bitmap = budgeted_bitmap(features.width, features.height);
    if (bitmap.is_none()) return {};
    auto bytes = static_cast<size_t>(bitmap->stride() * bitmap->height());
    if (!WebPDecodeBGRAInto(data, static_cast<size_t>(size), bitmap->data(), bytes,
                            static_cast<int>(bitmap->stride())))
        return {};
    bitmap->changed();
    return bitmap;
}

bool C_WebP::save(const Ref<C_Bitmap>& bitmap, const Str& file_name) {
    if (bitmap->empty() || bitmap->width() > WEBP_MAX_DIMENSION ||
        bitmap->height() > WEBP_MAX_DIMENSION)
        return false;
    uint8_t* encoded = nullptr;
    size_t size = WebPEncodeBGRA(bitmap->data(), static_cast<int>(bitmap->width()),
                                 static_cast<int>(bitmap->height()),
                                 static_cast<int>(bitmap->stride()), kQuality, &encoded);
    bool ok = size > 0 && write_whole_file(file_name, encoded, size);
    WebPFree(encoded);
    return ok;
}

}  // namespace quovex
