/*
 * Picks the codec for a picture file by its extension, on the way in and on the way out. Loading
 * asks for camera raw first and then searches a table of loaders; saving searches a second table,
 * whose rows also say whether the format takes metadata. When a save carries an ICC profile, the
 * pixels are matched to it before the format's saver runs, on a copy, so that the caller's bitmap
 * keeps its sRGB values. Beside these stand two helpers that blend transparency onto black in
 * place, and a JPEG copy that moves the file's bytes without decoding them.
 */
#include "formats/image_files.h"

#include <new>
#include <string_view>
#include <vector>

#include "formats/bmp.h"
#include "formats/camera_raw.h"
#include "formats/colour_profile.h"
#include "formats/format_names.h"
#include "formats/heif.h"
#include "formats/jpeg.h"
#include "formats/jxl.h"
#include "formats/pcd.h"
#include "formats/pcx.h"
#include "formats/platform_formats.h"
#include "formats/png.h"
#include "formats/tga_psd.h"
#include "formats/tiff.h"
#include "formats/webp.h"
#include "runtime/atomic_file.h"

namespace quovex {

namespace {

constexpr int64_t kJpegQuality = 80;

using Loader = Ref<C_Bitmap> (*)(const Str& file_name, reduce_size reduce);
using Saver = bool (*)(const Ref<C_Bitmap>& bitmap, const Str& file_name,
                       const St_image_metadata& metadata);

struct Load_entry {
    std::string_view extension;
    Loader load;
};

// Where carries_metadata is false, save_bitmap_file hands the saver empty metadata and skips the
// colour conversion, so the pixels go out as sRGB.
struct Save_entry {
    std::string_view extension;
    Saver save;
    bool carries_metadata;
};

// The extension must equal the result of format_extension exactly, dot and case included. Only the
// .jpg and .png loaders receive the reduce argument; the lambdas drop it.
constexpr Load_entry kLoaders[] = {
    {".jpg", C_Jpeg::load},
    {".png", C_Png::load},
    {".bmp", [](const Str& f, reduce_size) { return C_Bmp::load(f); }},
    {".ico", [](const Str& f, reduce_size) { return C_Ico::load(f, false); }},
    {".cur", [](const Str& f, reduce_size) { return C_Ico::load(f, true); }},
    {".psd", [](const Str& f, reduce_size) { return C_Psd::load(f); }},
    {".tga", [](const Str& f, reduce_size) { return C_Tga::load(f); }},
    {".webp", [](const Str& f, reduce_size) { return C_WebP::load(f); }},
    {".xpm", [](const Str& f, reduce_size) { return C_Xpm::load(f); }},
    {".tif", [](const Str& f, reduce_size) { return C_Tiff::load(f); }},
    {".heic", [](const Str& f, reduce_size) { return C_Heif::load(f); }},
    {".avif", [](const Str& f, reduce_size) { return C_Heif::load(f); }},
    {".jxl", [](const Str& f, reduce_size) { return C_Jxl::load(f); }},
    {".pcd", [](const Str& f, reduce_size) { return C_Pcd::load(f); }},
    {".pcx", [](const Str& f, reduce_size) { return C_Pcx::load(f); }},
};

constexpr Save_entry kSavers[] = {
    {".bmp",
     [](const Ref<C_Bitmap>& b, const Str& f, const St_image_metadata&) {
         return C_Bmp::save(b, f);
     },
     false},
    {".jpg",
     [](const Ref<C_Bitmap>& b, const Str& f, const St_image_metadata& m) {
         return C_Jpeg::save(b, f, kJpegQuality, m);
     },
     true},
    {".png", C_Png::save, true},
    {".webp", C_WebP::save, true},
    {".tif", C_Tiff::save, true},
};

}  // namespace

// An unknown extension and running out of memory both end in the same empty Ref, so a caller can't
// tell them apart.
Ref<C_Bitmap> load_bitmap_file(const Str& file_name, reduce_size reduce) {
    Str ext = format_extension(file_name);
    // Decoders allocate within their budgets, but memory can still run out; a file that does
    // not fit is a file that did not load.
    try {
        if (is_camera_raw(ext)) return C_Camera_raw::load(file_name);
        for (const auto& entry : kLoaders)
            if (entry.extension == ext.view()) return entry.load(file_name, reduce);
    } catch (const std::bad_alloc&) {
    }
    return {};
}

namespace {

// Weights each colour byte of a row by its pixel's alpha and makes alpha 255.
void flatten_row(uint8_t* p, int64_t width) {
    for (int64_t x = 0; x < width; ++x, p += 4) {
        unsigned alpha = p[3];
        if (alpha == 255) continue;
        // Adding 127 rounds to the nearest: a byte of 200 at alpha 128 gives (25600 + 127) / 255 =
        // 100, and at alpha 0 every colour byte becomes 0, which is black.
        for (int i = 0; i < 3; ++i) p[i] = static_cast<uint8_t>((p[i] * alpha + 127) / 255);
        p[3] = 255;
    }
}

}  // namespace

void flatten_on_black(C_Bitmap& bitmap) {
    if (bitmap.empty()) return;
    for (int64_t y = 0; y < bitmap.height(); ++y) flatten_row(bitmap.row(y), bitmap.width());
    // The rows were written through raw pointers, so the bitmap is told once, after the last of
    // them.
    bitmap.changed();
}

void flatten_on_black(Pixel_buffer& pixels) {
    if (pixels.empty()) return;
    for (int64_t y = 0; y < pixels.height; ++y) flatten_row(pixels.row(y), pixels.width);
}

bool copy_jpeg_file(const Str& from, const Str& to) {
    std::vector<uint8_t> bytes;
    if (from.empty() || to.empty() || !read_file_bytes(from.text(), kMaxImageFileBytes, bytes))
        return false;
    // The start-of-image marker and the next segment's marker: anything else under a JPEG name
    // is not copied as one.
    if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != 0xFF) return false;
    // The source has been read completely by now, and its bytes go out as they came, metadata
    // segments included and with no loss from a second compression.
    return Atomic_file::write(
        to, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool save_bitmap_file(const Ref<C_Bitmap>& bitmap, const Str& file_name) {
    return save_bitmap_file(bitmap, file_name, St_image_metadata{});
}

bool save_bitmap_file(const Ref<C_Bitmap>& bitmap, const Str& file_name,
                      const St_image_metadata& metadata) {
    if (bitmap->empty()) return false;
    Str ext = format_extension(file_name);
    const Save_entry* entry = nullptr;
    for (const auto& e : kSavers)
        if (e.extension == ext.view()) entry = &e;
    if (!entry) return false;
    // Without a profile there is nothing to match the pixels to; a format that carries metadata
    // still gets the other pieces.
    if (!entry->carries_metadata || metadata.icc.empty())
        return entry->save(bitmap, file_name,
                           entry->carries_metadata ? metadata : St_image_metadata{});
    // The pixels are sRGB; with the file's profile they go out as its numbers again.
    St_image_metadata pieces = metadata;
    Ref<C_Bitmap> pixels = bitmap;
    // Pixels and profile have to agree in the written file: CONVERT changes the pixels and keeps
    // the profile, LEAVE_OUT keeps the pixels and drops the profile, and any other answer writes
    // both as they are.
    Profile_for_srgb use = profile_for_srgb(metadata.icc);
    if (use == Profile_for_srgb::CONVERT) {
        try {
            pixels = bitmap->copy();  // the caller's picture stays as it is
        } catch (const std::bad_alloc&) {
            pixels = Ref<C_Bitmap>();
        }
        if (!pixels.is_none() && !pixels->empty()) {
            // Converted as a single run of width × height pixels, which relies on the rows lying
            // end to end.
            convert_srgb_to_profile(pixels->data(), pixels->width() * pixels->height(),
                                    metadata.icc);
            pixels->changed();
        } else {
            // No memory for a second picture: sRGB, written as such.
            pixels = bitmap;
            // Unconverted sRGB values tagged with the file's profile would show in the wrong
            // colours, so the profile has to go too.
            use = Profile_for_srgb::LEAVE_OUT;
        }
    }
    if (use == Profile_for_srgb::LEAVE_OUT) pieces.icc.clear();
    return entry->save(pixels, file_name, pieces);
}

}  // namespace quovex
