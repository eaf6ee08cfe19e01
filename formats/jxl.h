#pragma once
// JPEG XL through libjxl: the first frame, upright by the file's orientation (libjxl applies
// it), converted from the colour profile of the decoded pixels. A build without libjxl lists
// the files and decodes none of them.

#include <cstdint>

#include "framework/bitmap.h"
#include "runtime/str.h"

namespace quovex {

class C_Jxl {
public:
    C_Jxl() = delete;

    // Whether this build decodes JPEG XL at all.
    static bool available();
    // NONE for a damaged file or one whose image asks for more than the pixel budget or more
    // than its data can describe. Safe on any thread.
    static Ref<C_Bitmap> load(const Str& file_name);
    static Pixel_buffer decode_pixels(const uint8_t* data, int64_t size);
};

}  // namespace quovex
