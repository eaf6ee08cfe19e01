#pragma once
// TIFF through libtiff: the first page of the file, whatever its samples (1 to 16 bits; grey,
// palette, RGB, CMYK, YCbCr), striped or tiled, as 8-bit B, G, R, A, upright by its own
// orientation tag; and pictures written as TIFF files. A build without libtiff lists TIFF files
// and neither decodes nor writes any.

#include <cstdint>

#include "formats/image_metadata.h"
#include "framework/bitmap.h"
#include "runtime/str.h"

namespace quovex {

class C_Tiff {
public:
    C_Tiff() = delete;

    // Whether this build decodes TIFF at all.
    static bool available();
    // NONE for a damaged file or one whose first page asks for more than the pixel budget or
    // than its data can describe; colour with alpha comes unpremultiplied, as from the other
    // decoders. Safe on any thread.
    static Ref<C_Bitmap> load(const Str& file_name);
    static Pixel_buffer decode_pixels(const uint8_t* data, int64_t size);

    // 8-bit RGB, with alpha when a pixel is not opaque, deflate-compressed, stored top-left.
    // The metadata goes into tags: the profile (34675) and XMP (700), and of the EXIF block the
    // descriptive fields (exif_block.h), the camera's in the picture's directory and the rest
    // (dates taken, exposure, lens) in an EXIF directory; the rest of the block (maker notes,
    // GPS) is left out. False, leaving no file, when the bitmap is empty or the file could not
    // be written.
    static bool save(const Ref<C_Bitmap>& bitmap, const Str& file_name,
                     const St_image_metadata& metadata = {});
};

}  // namespace quovex
