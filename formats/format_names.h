#pragma once
// Which formats the program reads and writes, chosen by a file's effective extension.

#include "runtime/str.h"

namespace quovex {

// The last extension, lower-cased with its dot, looking through the suffixes that browsers and
// download tools add to unfinished files: "holiday.JPG.crdownload" is ".jpg". "" when none.
Str effective_extension(const Str& file_name);

// Upper-case format names without a dot: "JPG", "PNG" …
bool can_load_format(const Str& format);
bool can_save_format(const Str& format);

}  // namespace quovex
