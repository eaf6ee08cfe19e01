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

// The chromaticities (x, y) of an RGB space's white point and primaries.
struct Chromaticities {
    double white[2], red[2], green[2], blue[2];
};

// Converts pixels whose samples were encoded with the power `encoding_gamma` of linear light
// (PNG's gAMA: 1/2.2 for the common case) in the space of `primaries` (sRGB's when null) to
// sRGB, through the profile that says so. Nothing happens for a gamma outside (0, 10] or
// primaries that make no space.
void convert_gamma_to_srgb(Pixel_buffer& pixels, double encoding_gamma,
                           const Chromaticities* primaries);

}  // namespace quovex
