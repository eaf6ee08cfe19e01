#pragma once
// Loading and saving image files, the format chosen by the file name's effective extension.

#include "formats/codec_support.h"
#include "formats/image_metadata.h"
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

// ".bmp", JPEG (quality 80, under any of its extensions), ".png", ".webp" (lossy, quality 80)
// and ".tif" where the build has libtiff. Any other extension, ".gif" among them, writes
// nothing and returns false, as does an empty bitmap. The target is replaced whole or not at
// all.
bool save_bitmap_file(const Ref<C_Bitmap>& bitmap, const Str& file_name);
// The same with the metadata of the file the sRGB pixels came from, its EXIF block made fit for
// them already (exif_for_upright_pixels): JPEG, PNG, WebP and TIFF carry it, BMP does not. The
// colour profile goes along where the pixels can be made its numbers again
// (profile_for_srgb): the written file shows as the source did.
bool save_bitmap_file(const Ref<C_Bitmap>& bitmap, const Str& file_name,
                      const St_image_metadata& metadata);

// The bytes of the JPEG file `from` as they are under the name `to`, which is replaced whole or
// not at all: a JPEG saved as a JPEG unchanged keeps its quality and everything it carries.
// False, writing nothing, when `from` cannot be read, is larger than kMaxImageFileBytes or does
// not start as a JPEG does.
bool copy_jpeg_file(const Str& from, const Str& to);

}  // namespace quovex
