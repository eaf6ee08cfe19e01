#pragma once
// WebP through libwebp, decoding straight into the bitmap's rows.

#include <atomic>
#include <cstdint>

#include "formats/animation.h"
#include "formats/image_metadata.h"
#include "framework/bitmap.h"
#include "runtime/str.h"

namespace quovex {

class C_WebP {
public:
    C_WebP() = delete;

    // A still image upright by the orientation of its EXIF chunk, or the first frame of an
    // animated one; a cut or damaged file gives NONE.
    static Ref<C_Bitmap> load(const Str& file_name);
    static Ref<C_Bitmap> decode(const uint8_t* data, int64_t size);

    // Whether the bytes hold an animation (a file of one frame counts as one).
    static bool is_animated(const uint8_t* data, int64_t size);
    // Up to `max_frames` frames composed by libwebp, safe on any thread. Empty when the file is
    // no animation or its canvas is outside the budgets; frames beyond what kMaxAnimationPixels
    // holds, or after damage, are left out. A set `cancel` ends early with nothing.
    static St_animation_frames decode_frames(const uint8_t* data, int64_t size, int64_t max_frames,
                                             const std::atomic<bool>* cancel);

    // Lossy at quality 80, alpha kept. With metadata, in the extended layout with its ICCP,
    // EXIF and "XMP " chunks. False, leaving no file, when the bitmap is empty, larger than
    // WebP allows (16383 on a side) or the file could not be written.
    static bool save(const Ref<C_Bitmap>& bitmap, const Str& file_name,
                     const St_image_metadata& metadata = {});
};

}  // namespace quovex
