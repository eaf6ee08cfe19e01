#pragma once
// Animations other than GIF: animated WebP, animated JPEG XL and AVIF image sequences. Their
// decoders compose each frame onto the whole canvas, and the frames play through C_Gif like a
// GIF's. The still pictures of the same formats load as bitmaps.

#include <atomic>
#include <cstdint>
#include <vector>

#include "formats/gif.h"
#include "framework/bitmap.h"
#include "runtime/str.h"

namespace quovex {

// The frames of an animation, each the whole canvas as the animation shows it (upright and in
// sRGB), with how long each stays.
struct St_animation_frames {
    int64_t width = 0, height = 0;
    std::vector<Pixel_buffer> frames;
    std::vector<int64_t> delays_ms;
    int64_t loop_count = 0;  // how often the animation plays; 0 for ever
};

// The pixels of all the frames of one animation held at once: 512 MiB. The frames that would
// go past it are refused before they are allocated and left out; so are those past
// C_Gif::kMaxFrames, which the callers pass as their most frames.
constexpr int64_t kMaxAnimationPixels = C_Bitmap::kMaxPixels / 2;

// A frame shows for at most this long (WebP's longest, about 4.7 hours): the longer durations
// some formats can state stay within what a timer takes.
constexpr int64_t kMaxFrameDelayMs = (int64_t{1} << 24) - 1;

// Whether files of the extension (lower case, with its dot) may hold an animation: ".webp",
// ".jxl" and ".avif" in the builds that decode those.
bool may_be_animated(const Str& extension);

// Up to `max_frames` frames of the animation in the bytes, decoded by the format of the
// extension; safe on any thread. Empty for a still picture, a damaged file, a canvas outside
// the budgets, or when `cancel` is set on the way.
St_animation_frames decode_animation(const Str& extension, const uint8_t* data, int64_t size,
                                     int64_t max_frames, const std::atomic<bool>* cancel);

// The file's animation to play, like a GIF's; NONE for a still picture or any other file.
Ref<C_Gif> load_animation(const Str& file_name);

}  // namespace quovex
