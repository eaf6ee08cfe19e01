#pragma once
// HEIF photos (HEIC from phones, and AVIF) through libheif: the primary image, turned upright
// by the file's own rotation and mirror boxes (libheif applies them; the EXIF orientation such
// files also carry says the same and is not applied again), converted from its ICC profile. A
// build without libheif lists the files and decodes none of them.

#include <cstdint>

#include <string>

#include "formats/probe.h"
#include "framework/bitmap.h"
#include "runtime/str.h"

namespace quovex {

class C_Heif {
public:
    C_Heif() = delete;

    // Whether this build decodes HEIF at all.
    static bool available();
    // NONE for a damaged file or one whose image asks for more than the pixel budget or more
    // than its data can describe. Safe on any thread.
    static Ref<C_Bitmap> load(const Str& file_name);
    static Pixel_buffer decode_pixels(const uint8_t* data, int64_t size);
    // The largest thumbnail the file embeds for its primary image (at most 1024 a side),
    // upright and converted like the image; empty when it has none. `full_size`, when given,
    // receives the primary image's upright size. Reads the boxes and the thumbnail's data, not
    // the whole file.
    static Pixel_buffer decode_thumbnail(const std::string& path, Image_size* full_size);
};

}  // namespace quovex
