#include "formats/tiff.h"

#include "formats/codec_support.h"
#include "formats/colour_profile.h"
#include "formats/orientation.h"
#include "runtime/memory_stream.h"

#ifdef QUOVEX_HAVE_TIFF
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <span>
#include <utility>
#endif

namespace quovex {

#ifdef QUOVEX_HAVE_TIFF

namespace {

// No strip or tile buffer of a real file comes near this; a directory that asks libtiff for
// more is lying, and libtiff refuses it instead of trying.
constexpr tmsize_t kMaxLibraryAllocation = tmsize_t{256} << 20;
// Plain samples spend at least a bit on a pixel (bilevel). Compressed ones have no bound in
// general (a fax page of white rows is a few bits a row), so they get the generous bound of
// the other codings without one.
constexpr int64_t kMaxPlainPixelsPerByte = 8;
constexpr int64_t kMaxCompressedPixelsPerByte = 4096;

// libtiff reads through these from the bytes in memory; a seek past the end is allowed and
// reads nothing, as on a file.
struct Memory_file {
    const uint8_t* data;
    int64_t size;
    int64_t at;
};

Memory_file& file_of(thandle_t handle) {
    return *static_cast<Memory_file*>(handle);
}

tmsize_t read_bytes(thandle_t handle, void* out, tmsize_t n) {
    Memory_file& f = file_of(handle);
    if (n <= 0 || f.at >= f.size) return 0;
    int64_t got = std::min<int64_t>(n, f.size - f.at);
    std::memcpy(out, f.data + f.at, static_cast<size_t>(got));
    f.at += got;
    return got;
}

tmsize_t write_nothing(thandle_t, void*, tmsize_t) {
    return 0;
}

toff_t seek(thandle_t handle, toff_t offset, int whence) {
    Memory_file& f = file_of(handle);
    constexpr auto kFail = static_cast<toff_t>(-1);
    constexpr int64_t kFar = std::numeric_limits<int64_t>::max() / 2;
    if (whence == SEEK_SET) {
        if (offset > static_cast<toff_t>(kFar)) return kFail;
        f.at = static_cast<int64_t>(offset);
        return offset;
    }
    int64_t base = whence == SEEK_CUR ? f.at : f.size;
    auto delta = static_cast<int64_t>(offset);  // a negative step comes as a large value
    if (delta > kFar || delta < -kFar || base + delta < 0) return kFail;
    f.at = base + delta;
    return static_cast<toff_t>(f.at);
}

int close_nothing(thandle_t) {
    return 0;
}

toff_t size_of(thandle_t handle) {
    return static_cast<toff_t>(file_of(handle).size);
}

// The bytes are in memory already: libtiff reads strips straight from them.
int map_bytes(thandle_t handle, void** base, toff_t* size) {
    Memory_file& f = file_of(handle);
    *base = const_cast<uint8_t*>(f.data);  // mapped read-only: libtiff never writes to it
    *size = static_cast<toff_t>(f.size);
    return 1;
}

void unmap_nothing(thandle_t, void*, toff_t) {}

// Errors and warnings of a damaged file are the caller's news (an empty result), not stderr's.
int stay_quiet(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// libtiff hands out words with red in the low byte and alpha premultiplied; ours hold blue in
// the low byte and straight alpha.
void to_bgra(Pixel_buffer& pixels) {
    uint32_t* p = pixels.pixels.get();
    for (int64_t i = 0, n = pixels.width * pixels.height; i < n; ++i) {
        uint32_t v = p[i];
        uint32_t r = v & 0xFF, g = (v >> 8) & 0xFF, b = (v >> 16) & 0xFF, a = v >> 24;
        if (a != 255 && a != 0) {
            r = std::min<uint32_t>(255, (r * 255 + a / 2) / a);
            g = std::min<uint32_t>(255, (g * 255 + a / 2) / a);
            b = std::min<uint32_t>(255, (b * 255 + a / 2) / a);
        }
        p[i] = b | g << 8 | r << 16 | a << 24;
    }
}

Pixel_buffer read_first_page(TIFF* tif, int64_t file_size) {
    uint32_t width = 0, height = 0;
    uint16_t compression = COMPRESSION_NONE, orientation = ORIENTATION_TOPLEFT;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height))
        return {};
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    // libtiff 4.5 puts the columns of a partial last tile of 16-bit grey in the wrong place;
    // a raster as wide as the whole tiles (whose data a tiled file holds anyway) has no
    // partial tile, and the picture is cut out of it.
    int64_t raster_width = width;
    uint32_t tile_width = 0;
    if (TIFFIsTiled(tif) && TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tile_width) && tile_width > 0)
        raster_width = (int64_t{width} + tile_width - 1) / tile_width * tile_width;
    int64_t pixels = raster_width * height;
    int64_t per_byte =
        compression == COMPRESSION_NONE ? kMaxPlainPixelsPerByte : kMaxCompressedPixelsPerByte;
    if (!within_pixel_budget(raster_width, height) || pixels > affordable_pixels(file_size) ||
        pixels > plausible_pixels(file_size, per_byte))
        return {};
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tif, message)) return {};
    // libtiff flips the rows of the orientations it knows and takes the four sideways ones for
    // flips. Told that the page is stored top-left, it leaves the rows as stored, and
    // make_upright turns them as for any other format.
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFRGBAImage image;
    if (!TIFFRGBAImageBegin(&image, tif, 0, message)) return {};
    image.req_orientation = ORIENTATION_TOPLEFT;
    image.width = static_cast<uint32_t>(raster_width);
    // Strips or tiles that do not decode stay black, as the missing rows of a cut JPEG do.
    Pixel_buffer raster = Pixel_buffer::black(raster_width, height);
    bool ok = !raster.empty() && TIFFRGBAImageGet(&image, raster.pixels.get(),
                                                  static_cast<uint32_t>(raster_width), height);
    TIFFRGBAImageEnd(&image);
    if (!ok) return {};
    Pixel_buffer out;
    if (raster_width == width) {
        out = std::move(raster);
    } else {
        out = Pixel_buffer::uninitialised(width, height);
        if (out.empty()) return {};
        for (int64_t y = 0; y < height; ++y)
            std::memcpy(out.row(y), raster.row(y), static_cast<size_t>(width) * 4);
    }
    to_bgra(out);
    uint32_t icc_length = 0;
    void* icc = nullptr;
    if (TIFFGetField(tif, TIFFTAG_ICCPROFILE, &icc_length, &icc) && icc)
        convert_to_srgb(out,
                        std::span<const uint8_t>(static_cast<const uint8_t*>(icc), icc_length));
    make_upright(out, orientation);
    return out;
}

}  // namespace

bool C_Tiff::available() {
    return true;
}

Pixel_buffer C_Tiff::decode_pixels(const uint8_t* data, int64_t size) {
    if (!data || size <= 0) return {};
    Memory_file file{data, size, 0};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return {};
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxLibraryAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options, stay_quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, stay_quiet, nullptr);
    TIFF* tif = TIFFClientOpenExt("memory", "r", &file, read_bytes, write_nothing, seek,
                                  close_nothing, size_of, map_bytes, unmap_nothing, options);
    TIFFOpenOptionsFree(options);
    if (!tif) return {};
    Pixel_buffer out = read_first_page(tif, size);
    TIFFClose(tif);
    return out;
}

#else

bool C_Tiff::available() {
    return false;
}

Pixel_buffer C_Tiff::decode_pixels(const uint8_t*, int64_t) {
    return {};
}

#endif

Ref<C_Bitmap> C_Tiff::load(const Str& file_name) {
    auto bytes = read_image_file(file_name);
    return C_Bitmap::adopt(decode_pixels(bytes->data(), bytes->size()));
}

}  // namespace quovex
