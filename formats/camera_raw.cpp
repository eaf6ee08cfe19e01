#include "formats/camera_raw.h"

#include <array>
#include <string_view>

#include "formats/format_names.h"
#include "formats/jpeg.h"
#include "formats/orientation.h"

#ifdef QUOVEX_HAVE_LIBRAW
#include <libraw.h>
#include <sys/stat.h>

#include <memory>
#include <new>

#include "formats/codec_support.h"
#endif

namespace quovex {

bool is_camera_raw(const Str& extension) {
    static constexpr std::array<std::string_view, 8> kExtensions = {".cr2", ".cr3", ".nef", ".arw",
                                                                    ".dng", ".orf", ".rw2", ".raf"};
    for (auto ext : kExtensions)
        if (ext == extension.view()) return true;
    return false;
}

#ifdef QUOVEX_HAVE_LIBRAW

namespace {

// libraw's object, for what its C interface does not tell: how it would take the preview out.
// libraw 0.20 writes past the end of its buffers while it turns some previews into bitmaps:
// those it develops from raw samples (old Kodak previews, and 16-bit ones from most makes) and
// planar "layer" ones (a file whose compression says 0). Only previews it copies out as stored
// are unpacked: a JPEG, or plain samples of 8 bits (16 from Imacon backs, made 8 by libraw).
class Raw_file : public LibRaw {
public:
    bool preview_is_plain() const {
        return !thumb_load_raw &&
               (write_thumb == &Raw_file::jpeg_thumb || write_thumb == &Raw_file::ppm_thumb ||
                write_thumb == &Raw_file::ppm16_thumb);
    }
};
using Raw_ptr = std::unique_ptr<Raw_file>;

Raw_ptr new_raw_file() {
    try {
        return std::make_unique<Raw_file>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// libraw parsing the regular file at `path`, or null. Anything else is refused first: libraw
// would open a pipe of a raw file's name and wait for a writer.
Raw_ptr opened_raw_file(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    Raw_ptr raw = new_raw_file();
    if (!raw || raw->open_file(path.c_str()) != LIBRAW_SUCCESS) return nullptr;
    return raw;
}

// libraw's flip keeps dcraw's bits (4 swaps the axes, 2 mirrors the rows, 1 the columns); the
// EXIF orientation that says the same.
constexpr int64_t kOrientationOfFlip[8] = {1, 2, 4, 3, 5, 8, 6, 7};

// A preview stored as plain 8-bit samples (LIBRAW_THUMBNAIL_BITMAP), of one colour (grey) or
// three (RGB), as some cameras write it instead of a JPEG. libraw hands the 16-bit ones it
// reads itself over as 8 bits too, telling no colour count (they are RGB). Empty when the data
// is shorter than the size says or the size is outside the budget.
Pixel_buffer bitmap_preview(const libraw_thumbnail_t& thumb) {
    const int64_t w = thumb.twidth, h = thumb.theight;
    const int64_t colours = thumb.tcolors == 0 ? 3 : thumb.tcolors;
    if ((colours != 1 && colours != 3) || !within_pixel_budget(w, h) ||
        w * h * colours > static_cast<int64_t>(thumb.tlength))
        return {};
    Pixel_buffer out = Pixel_buffer::uninitialised(w, h);
    if (out.empty()) return out;
    const auto* s = reinterpret_cast<const uint8_t*>(thumb.thumb);
    const int64_t blue = colours == 3 ? 2 : 0, green = colours == 3 ? 1 : 0;
    for (int64_t y = 0; y < h; ++y) {
        uint8_t* d = out.row(y);
        for (int64_t x = 0; x < w; ++x, d += 4, s += colours) {
            d[0] = s[blue];
            d[1] = s[green];
            d[2] = s[0];
            d[3] = 255;
        }
    }
    return out;
}

// The preview of a file libraw has opened.
Pixel_buffer preview_of(Raw_file& raw, int64_t box_width, int64_t box_height,
                        const std::atomic<bool>* cancel, Image_size* full_size) {
    if (!raw.preview_is_plain() || raw.unpack_thumb() != LIBRAW_SUCCESS) return {};
    const libraw_thumbnail_t& thumb = raw.imgdata.thumbnail;
    if (!thumb.thumb) return {};
    int flip = raw.imgdata.sizes.flip;
    if (thumb.tformat == LIBRAW_THUMBNAIL_BITMAP) {
        // A bitmap has no EXIF of its own: the raw file's orientation turns it, whole, as it
        // cannot be decoded smaller.
        int64_t orientation = flip < 0 || flip > 7 ? 0 : kOrientationOfFlip[flip];
        Pixel_buffer out = bitmap_preview(thumb);
        make_upright(out, orientation);
        if (full_size && !out.empty()) *full_size = {out.width, out.height};
        return out;
    }
    if (thumb.tformat != LIBRAW_THUMBNAIL_JPEG || thumb.tlength < 4) return {};
    const auto* jpeg = reinterpret_cast<const uint8_t*>(thumb.thumb);
    auto length = static_cast<int64_t>(thumb.tlength);
    Jpeg_header header = probe_jpeg_header(Byte_span(jpeg, static_cast<size_t>(length)), false);
    // The JPEG decoder applies the preview's own EXIF orientation; only a preview without one
    // takes the raw file's.
    int64_t orientation =
        header.orientation != 0 || flip < 0 || flip > 7 ? 0 : kOrientationOfFlip[flip];
    Image_size upright = upright_size(upright_size(header.size, header.orientation), orientation);
    if (full_size) *full_size = upright;
    int eighths = 8;
    if (box_width > 0 && box_height > 0 && upright.width > 0 && upright.height > 0)
        eighths = C_Jpeg::eighths_for_box(upright.width, upright.height, box_width, box_height);
    Pixel_buffer out = C_Jpeg::decode_pixels(jpeg, length, eighths, cancel);
    make_upright(out, orientation);
    return out;
}

}  // namespace

bool C_Camera_raw::available() {
    return true;
}

Pixel_buffer C_Camera_raw::decode_file(const std::string& path, int64_t box_width,
                                       int64_t box_height, const std::atomic<bool>* cancel,
                                       Image_size* full_size) {
    // libraw reads the file as it parses: the preview, not the whole raw file, is read.
    Raw_ptr raw = opened_raw_file(path);
    if (!raw) return {};
    return preview_of(*raw, box_width, box_height, cancel, full_size);
}

Image_size C_Camera_raw::probe_file(const std::string& path) {
    Raw_ptr raw = opened_raw_file(path);
    if (!raw) return {};
    const libraw_thumbnail_t& thumb = raw->imgdata.thumbnail;
    int flip = raw->imgdata.sizes.flip;
    // The preview's coding is known only once it is unpacked; its size is known now.
    if (thumb.twidth == 0 || thumb.theight == 0 || flip < 0 || flip > 7) return {};
    return upright_size({thumb.twidth, thumb.theight}, kOrientationOfFlip[flip]);
}

Pixel_buffer C_Camera_raw::decode_pixels(const uint8_t* data, int64_t size, int64_t box_width,
                                         int64_t box_height, const std::atomic<bool>* cancel,
                                         Image_size* full_size) {
    if (!data || size <= 0) return {};
    Raw_ptr raw = new_raw_file();
    // libraw only reads the buffer, whatever its signature says.
    if (!raw ||
        raw->open_buffer(const_cast<uint8_t*>(data), static_cast<size_t>(size)) != LIBRAW_SUCCESS)
        return {};
    return preview_of(*raw, box_width, box_height, cancel, full_size);
}

#else

bool C_Camera_raw::available() {
    return false;
}

Pixel_buffer C_Camera_raw::decode_file(const std::string&, int64_t, int64_t,
                                       const std::atomic<bool>*, Image_size*) {
    return {};
}

Pixel_buffer C_Camera_raw::decode_pixels(const uint8_t*, int64_t, int64_t, int64_t,
                                         const std::atomic<bool>*, Image_size*) {
    return {};
}

Image_size C_Camera_raw::probe_file(const std::string&) {
    return {};
}

#endif

Image_size probe_image_file(const Str& file_name) {
    if (is_camera_raw(format_extension(file_name)))
        return C_Camera_raw::probe_file(file_name.text());
    return quovex::probe_file(file_name);
}

Ref<C_Bitmap> C_Camera_raw::load(const Str& file_name) {
    return C_Bitmap::adopt(decode_file(file_name.text(), 0, 0, nullptr));
}

}  // namespace quovex
