#pragma once
// PNG through libpng: every colour type and depth transformed to 8-bit B, G, R, A while the
// rows are read straight into the bitmap, then turned upright by the orientation of an eXIf
// chunk before the image data.

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "formats/codec_support.h"
#include "formats/image_metadata.h"
#include "framework/bitmap.h"
#include "runtime/str.h"

namespace quovex {

// Text chunks, keyword and text.
using Png_texts = std::vector<std::pair<std::string, std::string>>;

class C_Png {
public:
    C_Png() = delete;

    // `reduce` is accepted for the callers that reduce JPEGs and ignored: PNG cannot be
    // decoded smaller, so the result is always full size. A file cut short gives the rows that
    // arrived with the rest black; an interlaced one (whose early rows are incomplete until
    // the last pass) or any other damage gives NONE.
    static Ref<C_Bitmap> load(const Str& file_name, reduce_size reduce);
    static Ref<C_Bitmap> decode(const uint8_t* data, int64_t size);
    // The same into plain pixels, safe on any thread. With `texts`, the file's text chunks too
    // (those after the image data as well), and only a whole file counts: a cut one gives
    // nothing.
    static Pixel_buffer decode_pixels(const uint8_t* data, int64_t size, Png_texts* texts);
    // Writes the pixels and the text chunks to an open file at zlib `level` (0 to 9, -1 for
    // the default); false when anything failed. Safe on any thread.
    static bool write_pixels(const Pixel_buffer& pixels, std::FILE* file, const Png_texts& texts,
                             int level);

    // 8-bit RGB when every pixel is opaque, RGBA otherwise, so pixels come back exactly. The
    // metadata goes into the eXIf, iCCP and iTXt "XML:com.adobe.xmp" chunks (a profile libpng
    // finds unfit is left out). False, leaving no file, when the bitmap is empty or the file
    // was not written in full.
    static bool save(const Ref<C_Bitmap>& bitmap, const Str& file_name,
                     const St_image_metadata& metadata = {});
};

}  // namespace quovex
