#include "formats/heif.h"

#include "formats/codec_support.h"
#include "formats/colour_profile.h"
#include "runtime/memory_stream.h"

#ifdef QUOVEX_HAVE_HEIF
#include <libheif/heif.h>
#include <sys/stat.h>

#include <algorithm>
#include <span>
#include <vector>
#endif

namespace quovex {

#ifdef QUOVEX_HAVE_HEIF

namespace {

// HEVC and AV1 can code a flat picture in next to nothing, like lossless WebP: the generous
// bound of the codings without one.
constexpr int64_t kMaxPixelsPerByte = 4096;
// libheif's own limit on a side, checked before it allocates anything for the image.
constexpr int kMaxSide = 16384;
// Coded pictures are padded to whole coding blocks (64 pixels in HEVC, 128 in AV1).
constexpr int64_t kCodedPadding = 128;
// Thumbnails are a few hundred pixels a side; a larger "thumbnail" is a second photo.
constexpr int64_t kMaxThumbnailSide = 1024;

// Frees what libheif handed out when the decode leaves, however it leaves.
struct Heif_parts {
    heif_context* context = nullptr;
    heif_image_handle* handle = nullptr;
    heif_image* image = nullptr;
    ~Heif_parts() {
        if (image) heif_image_release(image);
        if (handle) heif_image_handle_release(handle);
        if (context) heif_context_free(context);
    }
};

bool affordable(int64_t width, int64_t height, int64_t file_size) {
    return within_pixel_budget(width, height) && width * height <= affordable_pixels(file_size) &&
           width * height <= plausible_pixels(file_size, kMaxPixelsPerByte);
}

// The pixels of an image of the file (the primary one or a thumbnail), refused before
// decoding when outside the budgets of a file of `file_size` bytes.
Pixel_buffer pixels_of(heif_context* context, heif_image_handle* handle, int64_t file_size) {
    int64_t width = heif_image_handle_get_width(handle);
    int64_t height = heif_image_handle_get_height(handle);
    if (!affordable(width, height, file_size)) return {};
    // What the decode makes may be larger than the item says it is: a grid has an output size
    // of its own, a coded picture a size of its own. libheif checks both against its limit on
    // a side before it allocates them, so the limit becomes the sides checked here.
    int64_t side = std::max({width, height, int64_t{heif_image_handle_get_ispe_width(handle)},
                             int64_t{heif_image_handle_get_ispe_height(handle)}});
    heif_context_set_maximum_image_size_limit(
        context, static_cast<int>(std::min<int64_t>(kMaxSide, side + kCodedPadding)));
    Heif_parts p;
    if (heif_decode_image(handle, &p.image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA,
                          nullptr)
            .code != heif_error_Ok)
        return {};
    int stride = 0;
    const uint8_t* rows = heif_image_get_plane_readonly(p.image, heif_channel_interleaved, &stride);
    int64_t w = heif_image_get_width(p.image, heif_channel_interleaved);
    int64_t h = heif_image_get_height(p.image, heif_channel_interleaved);
    if (!rows || stride < w * 4 || !affordable(w, h, file_size)) return {};
    Pixel_buffer out = Pixel_buffer::uninitialised(w, h);
    if (out.empty()) return out;
    for (int64_t y = 0; y < h; ++y) {
        const uint8_t* s = rows + y * stride;
        uint8_t* d = out.row(y);
        for (int64_t x = 0; x < w; ++x, s += 4, d += 4) {
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            d[3] = s[3];
        }
    }
    size_t icc_size = heif_image_handle_get_raw_color_profile_size(handle);
    if (icc_size > 0) {
        std::vector<uint8_t> icc(icc_size);
        if (heif_image_handle_get_raw_color_profile(handle, icc.data()).code == heif_error_Ok)
            convert_to_srgb(out, icc);
    }
    return out;
}

heif_context* new_context() {
    heif_context* context = heif_context_alloc();
    if (context) heif_context_set_maximum_image_size_limit(context, kMaxSide);
    return context;
}

Pixel_buffer decode(const uint8_t* data, int64_t size) {
    Heif_parts p;
    p.context = new_context();
    if (!p.context ||
        heif_context_read_from_memory_without_copy(p.context, data, static_cast<size_t>(size),
                                                   nullptr)
                .code != heif_error_Ok ||
        heif_context_get_primary_image_handle(p.context, &p.handle).code != heif_error_Ok)
        return {};
    return pixels_of(p.context, p.handle, size);
}

}  // namespace

bool C_Heif::available() {
    return true;
}

Pixel_buffer C_Heif::decode_pixels(const uint8_t* data, int64_t size) {
    if (!data || size <= 0) return {};
    return decode(data, size);
}

Pixel_buffer C_Heif::decode_thumbnail(const std::string& path, Image_size* full_size) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    Heif_parts p;
    p.context = new_context();
    // From the file, libheif reads the boxes and then only the data of what it decodes.
    if (!p.context ||
        heif_context_read_from_file(p.context, path.c_str(), nullptr).code != heif_error_Ok ||
        heif_context_get_primary_image_handle(p.context, &p.handle).code != heif_error_Ok)
        return {};
    if (full_size)
        *full_size = {heif_image_handle_get_width(p.handle),
                      heif_image_handle_get_height(p.handle)};
    int count = heif_image_handle_get_number_of_thumbnails(p.handle);
    if (count <= 0) return {};
    std::vector<heif_item_id> ids(static_cast<size_t>(count));
    count = heif_image_handle_get_list_of_thumbnail_IDs(p.handle, ids.data(), count);
    // The largest thumbnail that is one (not a second copy of the photo).
    heif_image_handle* best = nullptr;
    int64_t best_area = 0;
    for (int i = 0; i < count; ++i) {
        heif_image_handle* thumb = nullptr;
        if (heif_image_handle_get_thumbnail(p.handle, ids[static_cast<size_t>(i)], &thumb).code !=
            heif_error_Ok)
            continue;
        int64_t w = heif_image_handle_get_width(thumb), h = heif_image_handle_get_height(thumb);
        if (w > 0 && h > 0 && w <= kMaxThumbnailSide && h <= kMaxThumbnailSide &&
            w * h > best_area) {
            if (best) heif_image_handle_release(best);
            best = thumb;
            best_area = w * h;
        } else {
            heif_image_handle_release(thumb);
        }
    }
    if (!best) return {};
    Pixel_buffer out = pixels_of(p.context, best, static_cast<int64_t>(st.st_size));
    heif_image_handle_release(best);
    return out;
}

#else

bool C_Heif::available() {
    return false;
}

Pixel_buffer C_Heif::decode_pixels(const uint8_t*, int64_t) {
    return {};
}

Pixel_buffer C_Heif::decode_thumbnail(const std::string&, Image_size*) {
    return {};
}

#endif

Ref<C_Bitmap> C_Heif::load(const Str& file_name) {
    auto bytes = read_image_file(file_name);
    return C_Bitmap::adopt(decode_pixels(bytes->data(), bytes->size()));
}

}  // namespace quovex
