#include "formats/camera_raw.h"

#include <array>
#include <string_view>

#include "formats/format_names.h"
#include "formats/jpeg.h"
#include "formats/orientation.h"

#ifdef QUOVEX_HAVE_LIBRAW
#include <libraw.h>

#include <memory>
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

struct Raw_free {
    void operator()(libraw_data_t* raw) const { libraw_close(raw); }
};
using Raw_ptr = std::unique_ptr<libraw_data_t, Raw_free>;

// libraw's flip keeps dcraw's bits (4 swaps the axes, 2 mirrors the rows, 1 the columns); the
// EXIF orientation that says the same.
constexpr int64_t kOrientationOfFlip[8] = {1, 2, 4, 3, 5, 8, 6, 7};

// The preview of a file libraw has opened.
Pixel_buffer preview_of(libraw_data_t* raw, int64_t box_width, int64_t box_height,
                        const std::atomic<bool>* cancel, Image_size* full_size) {
    if (libraw_unpack_thumb(raw) != LIBRAW_SUCCESS) return {};
    const libraw_thumbnail_t& thumb = raw->thumbnail;
    // Some cameras store a bitmap preview instead; those files show nothing.
    if (thumb.tformat != LIBRAW_THUMBNAIL_JPEG || !thumb.thumb || thumb.tlength < 4) return {};
    const auto* jpeg = reinterpret_cast<const uint8_t*>(thumb.thumb);
    auto length = static_cast<int64_t>(thumb.tlength);
    Jpeg_header header = probe_jpeg_header(Byte_span(jpeg, static_cast<size_t>(length)), false);
    // The JPEG decoder applies the preview's own EXIF orientation; only a preview without one
    // takes the raw file's.
    int flip = raw->sizes.flip;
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
    Raw_ptr raw(libraw_init(0));
    if (!raw || libraw_open_file(raw.get(), path.c_str()) != LIBRAW_SUCCESS) return {};
    return preview_of(raw.get(), box_width, box_height, cancel, full_size);
}

Image_size C_Camera_raw::probe_file(const std::string& path) {
    Raw_ptr raw(libraw_init(0));
    if (!raw || libraw_open_file(raw.get(), path.c_str()) != LIBRAW_SUCCESS) return {};
    const libraw_thumbnail_t& thumb = raw->thumbnail;
    int flip = raw->sizes.flip;
    // The preview's coding is known only once it is unpacked; its size is known now.
    if (thumb.twidth == 0 || thumb.theight == 0 || flip < 0 || flip > 7) return {};
    return upright_size({thumb.twidth, thumb.theight}, kOrientationOfFlip[flip]);
}

Pixel_buffer C_Camera_raw::decode_pixels(const uint8_t* data, int64_t size, int64_t box_width,
                                         int64_t box_height, const std::atomic<bool>* cancel,
                                         Image_size* full_size) {
    if (!data || size <= 0) return {};
    Raw_ptr raw(libraw_init(0));
    // libraw only reads the buffer, whatever its signature says.
    if (!raw || libraw_open_buffer(raw.get(), const_cast<uint8_t*>(data),
                                   static_cast<size_t>(size)) != LIBRAW_SUCCESS)
        return {};
    return preview_of(raw.get(), box_width, box_height, cancel, full_size);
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
