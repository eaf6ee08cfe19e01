#pragma once
// Which formats the program reads and writes, chosen by a file's effective extension.

#include "runtime/str.h"

namespace quovex {

// The last extension, lower-cased with its dot, looking through the suffixes that browsers and
// download tools add to unfinished files: "holiday.JPG.crdownload" is ".jpg". "" when none.
Str effective_extension(const Str& file_name);

// The effective extension with the other spellings of a format folded into its main one:
// ".jpeg", ".jpe" and ".jfif" are ".jpg", ".tiff" is ".tif". Readers and writers are chosen by it.
Str format_extension(const Str& file_name);
// The same folding for a lower-case extension already taken (".jpeg" gives ".jpg").
Str main_extension(const Str& extension);

// Upper-case format names without a dot: "JPG", "PNG" … (the other spellings, "JPEG" …, too).
// Saved are BMP, JPEG, PNG and WebP, and TIFF where the build has libtiff.
bool can_load_format(const Str& format);
bool can_save_format(const Str& format);

}  // namespace quovex
