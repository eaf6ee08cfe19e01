#pragma once
// TIFF through libtiff: the first page of the file, whatever its samples (1 to 16 bits; grey,
// palette, RGB, CMYK, YCbCr), striped or tiled, as 8-bit B, G, R, A, upright by its own
// orientation tag. A build without libtiff lists TIFF files and decodes none of them.

#include <cstdint>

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
};

}  // namespace quovex
