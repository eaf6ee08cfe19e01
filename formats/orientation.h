#pragma once
// Photos stored the way the sensor saw them, with an EXIF orientation (1 to 8) that says how to
// show them. Everything above the decoders sees upright sizes and pixels: the probes swap the
// sides of a photo stored on its side, and the decoders turn the pixels.

#include <cstdint>

#include "formats/probe.h"
#include "framework/bitmap.h"

namespace quovex {

// Orientations 5 to 8 store the picture on its side: its upright width is the stored height.
bool orientation_swaps_sides(int64_t orientation);

// The size as shown from the size as stored.
Image_size upright_size(Image_size stored, int64_t orientation);

// Turns stored pixels upright in place (a second buffer for the moment of the turn).
// Orientation 1, 0 (not given) or a value outside 1 to 8 leaves them as they are; so does a
// turn that finds no memory, which shows the photo on its side rather than not at all.
void make_upright(Pixel_buffer& pixels, int64_t orientation);

}  // namespace quovex
