#pragma once
// The formats left to the platform's readers: icons and cursors (ICO, CUR) and XPM.

#include <cstdint>

#include "framework/bitmap.h"
#include "runtime/str.h"

namespace quovex {

// `data` decoded by the platform reader of `format` ("bmp", "ico", "cur", "xpm") into a new
// bitmap; NONE for anything the reader rejects or beyond the pixel budget.
Ref<C_Bitmap> decode_with_platform_reader(const uint8_t* data, int64_t size, const char* format);

// .ico and .cur files. They hold one picture at several sizes; the largest is loaded.
class C_Ico {
public:
    C_Ico() = delete;

    // `cursor` picks the reader for .cur files, which differ from icons only in the header's
    // type word and the hot spot in place of the colour depth.
    static Ref<C_Bitmap> load(const Str& file_name, bool cursor);
    static Ref<C_Bitmap> decode(const uint8_t* data, int64_t size, bool cursor);
};

// X pixmaps: C source text naming a palette and the pixels as characters.
class C_Xpm {
public:
    C_Xpm() = delete;

    static Ref<C_Bitmap> load(const Str& file_name);
    static Ref<C_Bitmap> decode(const uint8_t* data, int64_t size);
};

}  // namespace quovex
