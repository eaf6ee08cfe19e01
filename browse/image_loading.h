#pragma once
// Loading an image entry: learning its size from the header, decoding it fully or reduced for
// the box it fills, and saving its image under another name.

#include <cstdint>

#include "browse/image.h"

namespace quovex {

// Header probe and file details, when the size is still unknown and a box is given: sets
// width, height, the shown size fitted into the box (never enlarged; a 1 × 1 box keeps the
// native size), or needs_full_load when the header gives no plausible size (shown 100 × 100).
void probe_image(C_Image& entry, int64_t box_width, int64_t box_height);

}  // namespace quovex
