#pragma once
// Photos tagged with a colour profile of their own (Adobe RGB from cameras, Display P3 from
// phones) converted to sRGB, which is what the screen is taken to show, through Little CMS.
// A file without a profile is taken as sRGB and costs nothing; so does one whose profile is
// sRGB already. A build without Little CMS shows every file's numbers as they are.

#include <cstdint>
#include <span>

#include "framework/bitmap.h"

namespace quovex {

// Whether this build converts at all.
bool colour_profiles_available();

// Converts 8-bit B, G, R, A pixels in place from the RGB profile `icc` to sRGB; alpha is
// kept. Nothing happens for an empty profile, one that does not parse, one for another
// colour space (grey, CMYK: those pixels were made RGB without it) or an sRGB one. The
// transform of each profile is made once and kept (a few of them), for any thread.
void convert_to_srgb(Pixel_buffer& pixels, std::span<const uint8_t> icc);

}  // namespace quovex
