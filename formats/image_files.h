#pragma once
// Loading and saving image files, the format chosen by the file name's effective extension.

#include "formats/codec_support.h"
#include "framework/bitmap.h"
#include "runtime/str.h"

namespace quovex {

// JPEG (".jpg", ".jpeg", ".jpe", ".jfif") and ".png" get `reduce` (only JPEG decodes smaller);
// ".bmp", ".ico", ".cur", ".pcx", ".psd", ".tga", ".webp", ".xpm" load at full size, and so do
// ".tif", ".heic", ".avif" and ".jxl" where the build has their libraries, as do the camera raw
// formats by their embedded previews; ".pcd" is known and always empty. Animated ".gif" files load
// through C_Gif instead. Any other extension loads nothing. NONE whenever nothing loaded.
Ref<C_Bitmap> load_bitmap_file(const Str& file_name, reduce_size reduce);

// Redraws the bitmap onto opaque black in place: each colour byte is weighted by the pixel's
// alpha and alpha becomes 255, so what a viewer shows no longer depends on the background.
void flatten_on_black(C_Bitmap& bitmap);
void flatten_on_black(Pixel_buffer& pixels);

// ".bmp", JPEG (quality 80, under any of its extensions), ".png" and ".webp" (lossy, quality
// 80). Any other extension, ".gif" among them, writes nothing and returns false, as does an
// empty bitmap.
bool save_bitmap_file(const Ref<C_Bitmap>& bitmap, const Str& file_name);

}  // namespace quovex
