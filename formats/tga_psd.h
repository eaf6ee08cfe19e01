#pragma once
// Targa and Photoshop files, read by our own decoders, which trust no header: what they
// allocate is bounded by what the file's data can describe.
//
// TGA: types 1, 2 and 3 (colour-mapped, true colour, grey) and their run-length forms 9, 10
// and 11. Indices of 8 or 16 bits into a map of 15-, 16-, 24- or 32-bit colours; true colour
// of 15, 16, 24 or 32 bits; grey of 8 bits, or 16 as grey and alpha. Rows bottom up or top
// down, pixels left to right or back. Alpha comes from 32-bit pixels and from the attribute
// bit of 16-bit ones when the header counts one alpha bit; a picture whose alpha is zero
// throughout is shown opaque, since writers that do not use the fourth byte leave it zero.
//
// PSD: the merged composite of version 1 files (PSB is not read), raw or PackBits: bitmap
// (1 bit, set is black), greyscale and duotone (its grey data), indexed (8 bits), RGB and CMYK
// (stored inverted, 255 = no ink) at 8 or 16 bits. The first channel after the colour
// channels is alpha, taken as stored (no matte removed); further channels are ignored.

#include <cstdint>
#include <span>

#include "framework/bitmap.h"
#include "runtime/enum_names.h"
#include "runtime/str.h"

namespace quovex {

// How a decode ended. TRUNCATED: the data stopped early, BAD: the header is not one we read or
// the data contradicts itself (a run past its row, an index past the map). Either keeps the
// pixels that decoded; the rest of the image stays black.
QUOVEX_ENUM(decode_end, COMPLETE, TRUNCATED, BAD)

struct Decoded_image {
    Ref<C_Bitmap> bitmap;  // NONE when not one pixel decoded
    decode_end end = decode_end::BAD;
};

class C_Tga {
public:
    C_Tga() = delete;
    static Ref<C_Bitmap> load(const Str& file_name);
    // The same over a whole file in memory.
    static Decoded_image decode(std::span<const uint8_t> bytes);
};

// The composite image of the file (Photoshop's flattened copy), not its layers.
class C_Psd {
public:
    C_Psd() = delete;
    static Ref<C_Bitmap> load(const Str& file_name);
    static Decoded_image decode(std::span<const uint8_t> bytes);
};

}  // namespace quovex
