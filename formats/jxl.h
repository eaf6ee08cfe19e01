#pragma once
// JPEG XL through libjxl: a still picture, or the frames of an animation, upright by the file's
// orientation (libjxl applies it) and converted from the colour profile of the decoded pixels.
// A build without libjxl lists the files and decodes none of them.

#include <atomic>
#include <cstdint>

#include "formats/animation.h"
#include "framework/bitmap.h"
#include "runtime/str.h"

namespace quovex {

class C_Jxl {
public:
    C_Jxl() = delete;

    // Whether this build decodes JPEG XL at all.
    static bool available();
    // The picture, or an animation's first frame. NONE for a damaged file or one whose image
    // asks for more than the pixel budget or more than its data can describe. Safe on any
    // thread.
    static Ref<C_Bitmap> load(const Str& file_name);
    static Pixel_buffer decode_pixels(const uint8_t* data, int64_t size);
    // Up to `max_frames` frames of an animation (a file with an animation header), each the
    // whole canvas, shown for its duration in ticks of the header's rate, with the header's
    // loop count. Empty for a still picture, a canvas outside the budgets or a set `cancel`;
    // frames past kMaxAnimationPixels, or after damage, are left out.
    static St_animation_frames decode_frames(const uint8_t* data, int64_t size, int64_t max_frames,
                                             const std::atomic<bool>* cancel);
};

}  // namespace quovex
