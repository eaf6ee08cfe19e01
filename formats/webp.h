#pragma once
// WebP through libwebp, decoding straight into the bitmap's rows.

#include <cstdint>

#include "framework/bitmap.h"
#include "runtime/str.h"

namespace quovex {

class C_WebP {
public:
    C_WebP() = delete;

    // Still images only; an animated, cut or damaged file gives NONE.
    static Ref<C_Bitmap> load(const Str& file_name);
    static Ref<C_Bitmap> decode(const uint8_t* data, int64_t size);

    // Lossy at quality 80, alpha kept. False, leaving no file, when the bitmap is empty, larger
    // than WebP allows (16383 on a side) or the file could not be written.
    static bool save(const Ref<C_Bitmap>& bitmap, const Str& file_name);
};

}  // namespace quovex
