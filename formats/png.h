#pragma once
// PNG through libpng: every colour type and depth transformed to 8-bit B, G, R, A while the
// rows are read straight into the bitmap.

#include <cstdint>

#include "formats/codec_support.h"
#include "framework/bitmap.h"
#include "runtime/str.h"

namespace quovex {

class C_Png {
public:
    C_Png() = delete;

    // `reduce` is accepted for the callers that reduce JPEGs and ignored: PNG cannot be
    // decoded smaller, so the result is always full size. A file cut short gives the rows that
    // arrived with the rest black; an interlaced one (whose early rows are incomplete until
    // the last pass) or any other damage gives NONE.
    static Ref<C_Bitmap> load(const Str& file_name, reduce_size reduce);
    static Ref<C_Bitmap> decode(const uint8_t* data, int64_t size);

    // 8-bit RGB when every pixel is opaque, RGBA otherwise, so pixels come back exactly.
    // False, leaving no file, when the bitmap is empty or the file was not written in full.
    static bool save(const Ref<C_Bitmap>& bitmap, const Str& file_name);
};

}  // namespace quovex
