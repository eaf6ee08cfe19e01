#pragma once
// Targa and Photoshop files through stb_image, which reads both formats into 8-bit RGBA.

#include <cstdint>

#include "framework/bitmap.h"
#include "runtime/str.h"

namespace quovex {

// stb_image pixels into a new bitmap; the file's content picks the reader, so a .tga and a
// .psd decode the same way. NONE for anything stb rejects, beyond the pixel budget, or
// claiming more pixels than its bytes could describe.
Ref<C_Bitmap> decode_with_stb(const uint8_t* data, int64_t size);

class C_Tga {
public:
    C_Tga() = delete;
    static Ref<C_Bitmap> load(const Str& file_name);
};

// The composite image of the file (Photoshop's flattened copy), not its layers.
class C_Psd {
public:
    C_Psd() = delete;
    static Ref<C_Bitmap> load(const Str& file_name);
};

}  // namespace quovex
