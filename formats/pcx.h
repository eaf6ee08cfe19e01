#pragma once
// ZSoft PCX images: 1, 2, 4 and 8 bits per pixel with a palette, 1-bit images in up to four
// planes (16 colours), and 24- or 32-bit colour stored as three or four planes of 8 bits.

#include <cstdint>
#include <span>

#include "framework/bitmap.h"
#include "runtime/object.h"
#include "runtime/str.h"

namespace quovex {

class C_Pcx {
public:
    // NONE when the file is missing, the header is not one we decode, the size is over the
    // pixel budget or not one row of pixels is there. A file that ends early keeps the rows
    // that decoded; the rest stay black.
    static Ref<C_Bitmap> load(const Str& file_name);
    // The same over a whole file in memory.
    static Ref<C_Bitmap> decode(std::span<const uint8_t> bytes);
};

}  // namespace quovex
