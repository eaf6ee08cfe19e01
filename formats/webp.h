#pragma once
// WebP through libwebp, decoding straight into the bitmap's rows.

#include <atomic>
#include <cstdint>
#include <vector>

#include "formats/gif.h"
#include "framework/bitmap.h"
#include "runtime/str.h"

namespace quovex {

// The frames of an animated WebP, each the whole canvas as the animation shows it, with how
// long it stays.
struct St_webp_frames {
    int64_t width = 0, height = 0;
    std::vector<Pixel_buffer> frames;
    std::vector<int64_t> delays_ms;
};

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
    // no animation or its canvas is outside the budgets; frames beyond what kMaxFramePixels
    // holds, or after damage, are left out. A set `cancel` ends early with nothing.
    static constexpr int64_t kMaxFramePixels = C_Bitmap::kMaxPixels / 2;
    static St_webp_frames decode_frames(const uint8_t* data, int64_t size, int64_t max_frames,
                                        const std::atomic<bool>* cancel);
    // The animation to play, like a GIF's; NONE when there is none.
    static Ref<C_Gif> load_animation(const Str& file_name);

    // Lossy at quality 80, alpha kept. False, leaving no file, when the bitmap is empty, larger
    // than WebP allows (16383 on a side) or the file could not be written.
    static bool save(const Ref<C_Bitmap>& bitmap, const Str& file_name);
};

}  // namespace quovex
