#pragma once
// AVIF image sequences (animated AVIF) through libavif. Still AVIF pictures go through libheif
// (formats/heif.h) like the other HEIF files; a build without libavif shows a sequence by what
// libheif makes of it.

#include <atomic>
#include <cstdint>

#include "formats/animation.h"

namespace quovex {

class C_Avif {
public:
    C_Avif() = delete;

    // Whether this build plays AVIF image sequences at all.
    static bool available();
    // Up to `max_frames` frames of an image sequence (more than one image), each the whole
    // picture upright by the file's rotation and mirror and converted from its colour profile,
    // shown for its duration. Empty for a still picture, a damaged file, a picture outside the
    // budgets or a set `cancel`; frames past kMaxAnimationPixels, or after damage, are left
    // out. Safe on any thread.
    static St_animation_frames decode_frames(const uint8_t* data, int64_t size, int64_t max_frames,
                                             const std::atomic<bool>* cancel);
};

}  // namespace quovex
