#pragma once
// What a photo carries besides its pixels, taken along when the picture is written to another
// file: the EXIF block (camera, lens, dates, orientation), the XMP packet (title, rating,
// keywords) and the colour profile. Each is kept as the bytes a file stores it in, for the
// writers to store again.

#include <cstdint>
#include <vector>

#include "formats/byte_source.h"
#include "runtime/str.h"

namespace quovex {

struct St_image_metadata {
    // A TIFF structure ("II" or "MM" first), without the "Exif\0\0" that JPEG puts in front.
    std::vector<uint8_t> exif;
    std::vector<uint8_t> xmp;  // the XMP packet, XML text
    std::vector<uint8_t> icc;  // an ICC profile

    bool empty() const { return exif.empty() && xmp.empty() && icc.empty(); }
};

// The largest piece taken. Real colour profiles stay under a megabyte and so do XMP packets,
// even Photoshop's with their edit history; more is no description worth carrying.
inline constexpr int64_t kMaxMetadataPiece = 4 << 20;

// The metadata of a file by its effective extension, read with small positioned reads (never
// the whole file), every length and offset checked against the file:
// - JPEG: the APP1 "Exif" and XMP segments and the APP2 "ICC_PROFILE" segments before the
//   image data (the profile only when all its parts are there);
// - PNG: the eXIf, iCCP and iTXt "XML:com.adobe.xmp" chunks;
// - WebP: the EXIF, "XMP " and ICCP chunks;
// - TIFF: the profile (tag 34675) and XMP (tag 700) of its first directory, and its descriptive
//   tags (camera, lens, dates, exposure) as an EXIF block of their own.
// Nothing for other formats or a file that cannot be read; what a damaged file holds before
// the damage is kept, a piece that runs past it or past kMaxMetadataPiece is left out. `reads`,
// when given, adds up what was read.
St_image_metadata read_image_metadata(const Str& file_name, Probe_reads* reads = nullptr);
// The same over bytes in memory; `extension` as effective_extension gives it.
St_image_metadata read_image_metadata(const Str& extension, Byte_span bytes);

}  // namespace quovex
