#pragma once
// JPEG through libjpeg-turbo, decoding straight into the bitmap's rows, at full size or at
// 1/2, 1/4 or 1/8 of it through the DCT scaling (far cheaper than shrinking afterwards).

#include <atomic>
#include <cstdint>

#include "formats/codec_support.h"
#include "formats/image_metadata.h"
#include "framework/bitmap.h"
#include "runtime/str.h"

namespace quovex {

class C_Jpeg {
public:
    C_Jpeg() = delete;

    // The pixels come upright, turned as the EXIF orientation asks (a photo stored on its
    // side comes with its sides swapped). Each side is divided by the divisor and rounded up,
    // as libjpeg scales: 300 / 8 gives 38. Grey and CMYK files come out as B, G, R, A like the
    // rest. A file cut short gives the rows that arrived with the rest black (a cut progressive
    // file gives the whole picture at the precision that arrived); other damage before the first
    // row gives NONE.
    static Ref<C_Bitmap> load(const Str& file_name, reduce_size reduce);
    static Ref<C_Bitmap> decode(const uint8_t* data, int64_t size, reduce_size reduce);
    // The same into plain pixels, at `eighths` / 8 of the size (1 to 8; libjpeg-turbo scales
    // in the DCT at any of them), safe to run on any thread. A set `cancel` ends the decode
    // early with an empty buffer.
    static Pixel_buffer decode_pixels(const uint8_t* data, int64_t size, int eighths,
                                      const std::atomic<bool>* cancel);
    // The smallest scale in eighths at which a width × height image still covers the box.
    static int eighths_for_box(int64_t width, int64_t height, int64_t box_width,
                               int64_t box_height);

    // Quality 1…100 (callers pass 80); alpha is ignored. The metadata goes into the segments
    // that carry it: APP1 "Exif" first, APP1 XMP, the profile in APP2 "ICC_PROFILE" segments
    // (an EXIF block or XMP packet too large for one segment is left out). False, leaving no
    // file, when the bitmap is empty or the file could not be written and closed in full.
    static bool save(const Ref<C_Bitmap>& bitmap, const Str& file_name, int64_t quality,
                     const St_image_metadata& metadata = {});
};

}  // namespace quovex
