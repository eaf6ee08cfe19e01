#pragma once
// The EXIF block in which cameras describe a shot: a TIFF structure (a byte-order mark, then
// directories of 12-byte entries, every offset counted from its start). Read here without
// trusting any count or offset, and changed in place for pixels written upright, so that what
// we do not know (maker notes, which other programs find by their offsets) stays where it was.

#include <cstdint>
#include <string>
#include <vector>

#include "formats/byte_source.h"

namespace quovex {

// The EXIF tags that say what was taken, when and with what.
enum Exif_tag : int64_t {
    EXIF_IMAGE_DESCRIPTION = 270,
    EXIF_MAKE = 271,
    EXIF_MODEL = 272,
    EXIF_ORIENTATION = 274,
    EXIF_SOFTWARE = 305,
    EXIF_DATE_TIME = 306,
    EXIF_ARTIST = 315,
    EXIF_COPYRIGHT = 33432,
    EXIF_EXPOSURE_TIME = 33434,
    EXIF_F_NUMBER = 33437,
    EXIF_DIRECTORY = 34665,  // the offset of the EXIF directory, in the first one
    EXIF_ISO_SPEED = 34855,
    EXIF_DATE_TIME_ORIGINAL = 36867,
    EXIF_DATE_TIME_DIGITIZED = 36868,
    EXIF_OFFSET_TIME = 36880,
    EXIF_OFFSET_TIME_ORIGINAL = 36881,
    EXIF_OFFSET_TIME_DIGITIZED = 36882,
    EXIF_FOCAL_LENGTH = 37386,
    EXIF_PIXEL_X_DIMENSION = 40962,
    EXIF_PIXEL_Y_DIMENSION = 40963,
    EXIF_LENS_MAKE = 42035,
    EXIF_LENS_MODEL = 42036,
};

// TIFF's field types as far as the descriptive tags use them.
enum Exif_type : int64_t { EXIF_TEXT = 2, EXIF_SHORT = 3, EXIF_LONG = 4, EXIF_FRACTION = 5 };

// One descriptive field: those that a TIFF file keeps in its own directories, where a photo in
// another format keeps them in its EXIF block (camera, lens, dates, exposure, orientation).
struct Exif_field {
    int64_t tag = 0;
    int64_t type = 0;
    bool in_exif_directory = false;  // in the EXIF directory rather than the first one
    std::string text;                // a text, without its closing zero
    // Whole numbers; a fraction as its numerator and denominator.
    std::vector<int64_t> numbers;
};

// Whether the tag is one of the descriptive fields, and in which directory it belongs.
bool is_descriptive_tag(int64_t tag, bool* in_exif_directory = nullptr);

// The descriptive fields of the TIFF structure at `tiff` in `src`, from its first directory and
// the EXIF directory that one points to, everything within [tiff, end). A field of another type
// than its tag's, or with an offset outside, is left out; so is a text beyond 64 KiB.
std::vector<Exif_field> read_exif_fields(Byte_source& src, int64_t tiff, int64_t end);
// The same from an EXIF block, with or without JPEG's "Exif\0\0" in front.
std::vector<Exif_field> read_exif_fields(Byte_span exif);
// The first field with the tag, or null.
const Exif_field* find_exif_field(const std::vector<Exif_field>& fields, int64_t tag);

// A little-endian EXIF block of the fields: the first directory, and an EXIF directory for
// those that belong there. Empty when there are none.
std::vector<uint8_t> exif_block_of(const std::vector<Exif_field>& fields);

// A copy of the block (without "Exif\0\0") for pixels written upright at width × height: the
// orientation 1, the pixel size in the EXIF directory the new one, and the thumbnail directory
// unlinked unless `keep_thumbnail` (it shows the pixels as they were stored, and a turned or
// mirrored picture is not that). Empty when the block is no TIFF structure.
std::vector<uint8_t> exif_for_upright_pixels(Byte_span exif, int64_t width, int64_t height,
                                             bool keep_thumbnail);

}  // namespace quovex
