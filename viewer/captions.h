#pragma once
// The texts of the main window's caption.

#include <cstdint>

#include "formats/unreadable.h"
#include "runtime/str.h"

namespace quovex {

// "<base> - <path> <w>x<h> <size>"; the size part is empty when the size is not positive.
Str image_caption(const Str& base, const Str& path, int64_t width, int64_t height, double size);
// What a picture that shows nothing says in place of its size: why, as far as its file tells,
// in the current language.
Str unreadable_text(unreadable why);
// "<base> - <path> <why> <size>" for a file that shows nothing.
Str unreadable_caption(const Str& base, const Str& path, unreadable why, double size);
// "<base> - <dir> [files:<count>]" with the localised word for files.
Str directory_caption(const Str& base, const Str& dir, const Str& files_word, int64_t count);
// "<base> - <dir> ... scanning" while a directory is listed for the first time.
Str scanning_caption(const Str& base, const Str& dir);
// Every "Quovex" of `text` becomes the program file's base name with an upper-case first
// letter, so a renamed program calls itself by its new name.
Str with_product_name(const Str& text, const Str& program_path);

}  // namespace quovex
