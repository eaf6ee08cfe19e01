#pragma once
// Windows bitmaps, and pictures on the clipboard (which Windows hands over as bitmaps).

#include <cstdint>

#include "framework/bitmap.h"
#include "runtime/str.h"

namespace quovex {

class C_Bmp {
public:
    C_Bmp() = delete;

    // Read by the platform's BMP reader (every header version, palettes, bit fields, RLE,
    // bottom-up and top-down); NONE for anything it rejects or beyond the pixel budget.
    static Ref<C_Bitmap> load(const Str& file_name);
    static Ref<C_Bitmap> decode(const uint8_t* data, int64_t size);

    // Written by our own code: 24-bit BI_RGB when every pixel is opaque, otherwise 32-bit
    // with a version 4 header whose bit fields name the alpha byte, the form that readers
    // (Qt's, GIMP's, Windows') take as transparency; plain 32-bit BI_RGB would lose it.
    // False, leaving no file, when the bitmap is empty or the file was not written in full.
    static bool save(const Ref<C_Bitmap>& bitmap, const Str& file_name);

    // The clipboard's picture, NONE when it holds none.
    static Ref<C_Bitmap> get_from_clipboard();
    // Nothing happens for an empty bitmap.
    static void put_to_clipboard(const Ref<C_Bitmap>& bitmap);
};

}  // namespace quovex
