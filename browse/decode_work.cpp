#include "browse/decode_work.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "browse/image_loading.h"
#include "formats/animation.h"
#include "formats/camera_raw.h"
#include "formats/codec_support.h"
#include "formats/colour_profile.h"
#include "formats/format_names.h"
#include "formats/heif.h"
#include "formats/image_files.h"
#include "formats/jpeg.h"
#include "formats/orientation.h"
#include "formats/png.h"
#include "formats/probe.h"
#include "formats/thumbnail_cache.h"
#include "formats/unreadable.h"

namespace quovex {

namespace {

// What a worker keeps of its file buffer between decodes: a camera's photos and more.
constexpr int64_t kKeptFileBytes = int64_t{32} << 20;

// The whole file in this thread's buffer, read into memory it reused; done with it when the
// holder goes. Valid for one decode.
class Worker_file {
public:
    explicit Worker_file(const std::string& path) : ok_(buffer().read(path, kMaxImageFileBytes)) {}
    ~Worker_file() { buffer().trim(kKeptFileBytes); }
    Worker_file(const Worker_file&) = delete;
    Worker_file& operator=(const Worker_file&) = delete;

    bool ok() const { return ok_; }
    const uint8_t* data() const { return buffer().data(); }
    int64_t size() const { return buffer().size(); }

private:
    static File_buffer& buffer() {
        thread_local File_buffer kept;
        return kept;
    }
    bool ok_;
};

// The pixels of the whole file, JPEG at `eighths` / 8 of its size. JPEG and PNG decode
// straight into plain buffers; the other formats build a bitmap of their own on this thread
// and hand its pixels over, so that no object leaves the worker.
Pixel_buffer decode_file(const std::string& path, const Str& ext, int eighths,
                         const std::atomic<bool>& cancel) {
    Pixel_buffer pixels;
    if (ext == ".jpg" || ext == ".png") {
        Worker_file file(path);
        if (!file.ok() || cancel) return pixels;
        pixels = ext == ".jpg" ? C_Jpeg::decode_pixels(file.data(), file.size(), eighths, &cancel)
                               : C_Png::decode_pixels(file.data(), file.size(), nullptr);
    } else {
        Ref<C_Bitmap> bitmap = load_bitmap_file(Str(path), reduce_size::FULL);
        pixels = bitmap->take_pixels();
    }
    // A JPEG has no transparency: its decoder writes opaque pixels, so the pass over every
    // pixel is spared.
    if (ext != ".jpg") flatten_on_black(pixels);
    return pixels;
}

void finish(Decode_result& result, const std::atomic<bool>& cancel) {
    if (cancel) {
        result.cancelled = true;
        result.pixels = Pixel_buffer{};
    } else if (result.pixels.empty() && result.file_bytes.empty() && result.frames.empty() &&
               !result.gif) {
        result.failed = true;
    }
}

// A GIF's animation lives on the main thread, which decodes each frame as it is shown; the
// worker reads and parses the file, so that the main thread only composes the first picture.
Decode_result gif_file(const Decode_job& job, const std::atomic<bool>& cancel) {
    Decode_result result;
    std::vector<uint8_t> bytes;
    read_file_bytes(job.path, kMaxImageFileBytes, bytes);
    if (current_gif_code() != gif_code::GIF_ZANT) {
        result.file_bytes = std::move(bytes);
    } else if (!bytes.empty()) {
        auto stream = std::make_unique<Gif_stream>();
        try {
            if (stream->parse(bytes)) result.gif = std::move(stream);
        } catch (const std::bad_alloc&) {
            // The budget bounds what a GIF holds, but memory can still run out below it.
        }
    }
    finish(result, cancel);
    return result;
}

// The native size of the job's image: what the job knows, else the header's.
Image_size native_size(const Decode_job& job) {
    if (job.width > 0 && job.height > 0) return {job.width, job.height};
    Image_size size = probe_image_file(Str(job.path));
    if (size.width <= 0 || size.height <= 0 || size.width > kMaxProbedSide ||
        size.height > kMaxProbedSide)
        return {};
    return size;
}

// Whether the picture is landscape where the photo is portrait or the other way round, each
// clearly (not within 10 % of square).
bool sideways_to(const Pixel_buffer& picture, Image_size photo) {
    if (picture.empty() || photo.width <= 0 || photo.height <= 0) return false;
    auto shape = [](int64_t w, int64_t h) {
        return w * 10 > h * 11 ? 1 : h * 10 > w * 11 ? -1 : 0;
    };
    int a = shape(picture.width, picture.height), b = shape(photo.width, photo.height);
    return a != 0 && b != 0 && a != b;
}

// The cache's word on the file: a thumbnail for the box (a preliminary one when it is smaller
// than the box), or that this version of it does not decode. False when it knows nothing.
bool from_cache(const Decode_job& job, Image_size size, Decode_result& result) {
    Thumbnail_cache cache(job.cache_root);
    if (!cache.enabled() || cache.inside(job.path)) return false;
    int64_t mtime = file_mtime_seconds(job.path);
    if (mtime < 0) return false;
    if (cache.failed_before(job.path, mtime)) {
        result.failed = true;
        return true;
    }
    // A box larger than the largest thumbnail (the single image) still shows the largest at
    // once, softly, until the real decode arrives.
    int want = size.width > 0 ? Thumbnail_cache::size_for_box(size.width, size.height,
                                                              job.box_width, job.box_height)
                              : -1;
    result.pixels = cache.find(job.path, mtime, want < 0 ? kThumbnailSizeCount - 1 : want);
    if (result.pixels.empty()) return false;
    // A thumbnail lying on its side was made from the photo as stored, before it was shown
    // upright (by an older version of ours or another program): the decode makes a new one.
    if (sideways_to(result.pixels, size)) {
        result.pixels = Pixel_buffer{};
        return false;
    }
    result.from_cache = true;
    result.reduced = true;
    result.preliminary =
        result.pixels.width + 1 < job.box_width || result.pixels.height + 1 < job.box_height;
    result.width = size.width;
    result.height = size.height;
    return true;
}

// The centre of a thumbnail with the photo's proportions. Cameras put black bars above and
// below a 3:2 photo to fill their 160 × 120 thumbnail; cut away, they leave the picture that
// stands in for the photo without bars that the real decode does not have.
Pixel_buffer cropped_to(const Pixel_buffer& thumb, int64_t width, int64_t height) {
    if (thumb.empty() || width <= 0 || height <= 0) return Pixel_buffer{};
    double photo = static_cast<double>(width) / static_cast<double>(height);
    double have = static_cast<double>(thumb.width) / static_cast<double>(thumb.height);
    if (std::abs(have / photo - 1) <= 0.03) return Pixel_buffer{};
    int64_t w = thumb.width, h = thumb.height;
    if (have > photo) {
        w = std::max<int64_t>(1, std::llround(static_cast<double>(h) * photo));
    } else {
        h = std::max<int64_t>(1, std::llround(static_cast<double>(w) / photo));
    }
    Pixel_buffer out = Pixel_buffer::uninitialised(w, h);
    if (out.empty()) return out;
    int64_t x0 = (thumb.width - w) / 2, y0 = (thumb.height - h) / 2;
    for (int64_t y = 0; y < h; ++y)
        std::memcpy(out.row(y), thumb.row(y0 + y) + x0 * 4, static_cast<size_t>(w) * 4);
    return out;
}

Decode_result probe(const Decode_job& job) {
    Decode_result result;
    std::optional<Image_size> size = probe_entry_size(Str(job.path));
    result.size_told = size.has_value();
    if (size) {
        result.width = size->width;
        result.height = size->height;
    }
    return result;
}

// The thumbnail a HEIF or AVIF file embeds, shown until the real decode arrives.
Decode_result heif_thumbnail(const Decode_job& job) {
    Decode_result result;
    Image_size full;
    result.pixels = C_Heif::decode_thumbnail(job.path, &full);
    result.width = full.width;
    result.height = full.height;
    result.reduced = !result.pixels.empty();
    result.preliminary = !result.pixels.empty();
    return result;
}

Decode_result quick(const Decode_job& job) {
    Decode_result result;
    if (from_cache(job, native_size(job), result)) return result;
    Str ext = format_extension(Str(job.path));
    if (ext == ".heic" || ext == ".avif") return heif_thumbnail(job);
    if (ext != ".jpg") return result;
    Jpeg_header header = probe_jpeg_file(job.path, true);
    result.orientation = header.orientation;
    Image_size upright = upright_size(header.size, header.orientation);
    result.width = upright.width;
    result.height = upright.height;
    if (header.thumbnail.empty()) return result;
    result.pixels = C_Jpeg::decode_pixels(
        header.thumbnail.data(), static_cast<int64_t>(header.thumbnail.size()), 8, nullptr);
    // A thumbnail that decodes to nothing, or to a size no thumbnail has, is not shown.
    if (result.pixels.width > 1024 || result.pixels.height > 1024) result.pixels = Pixel_buffer{};
    // The camera stores its thumbnail as it stores the photo.
    make_upright(result.pixels, header.orientation);
    Pixel_buffer cropped = cropped_to(result.pixels, result.width, result.height);
    if (!cropped.empty()) result.pixels = std::move(cropped);
    result.reduced = !result.pixels.empty();
    result.preliminary = !result.pixels.empty();
    return result;
}

// Keeps a tile's decode in the cache, at the size the box needs (or smaller, when the decode
// itself is smaller), or records that the file does not decode.
void remember(const Decode_job& job, const Decode_result& result, Image_size size) {
    Thumbnail_cache cache(job.cache_root);
    if (!cache.enabled() || cache.inside(job.path) || result.cancelled) return;
    int64_t mtime = file_mtime_seconds(job.path);
    if (result.failed) {
        cache.store_failure(job.path, mtime);
        return;
    }
    int want =
        Thumbnail_cache::size_for_box(size.width, size.height, job.box_width, job.box_height);
    if (want < 0) return;
    Image_size fit = fit_into_square(size.width, size.height, kThumbnailSizes[want].side);
    // Images no larger than the thumbnail decode as fast as the thumbnail would.
    if (fit.width >= size.width && fit.height >= size.height) return;
    if (result.pixels.width <= fit.width || result.pixels.height <= fit.height) {
        cache.store(job.path, mtime, want, result.pixels, size.width, size.height);
    } else {
        Pixel_buffer small = scaled_pixels(result.pixels, fit.width, fit.height);
        cache.store(job.path, mtime, want, small, size.width, size.height);
    }
}

// An animated WebP, JPEG XL or AVIF plays like a GIF: all its frames, composed here. False,
// touching nothing, for a still picture or a file that is no animation.
bool animation(const Decode_job& job, const Str& ext, const std::atomic<bool>& cancel,
               Decode_result& result) {
    if (!may_be_animated(ext)) return false;
    Worker_file file(job.path);
    if (!file.ok()) return false;
    St_animation_frames frames =
        decode_animation(ext, file.data(), file.size(), C_Gif::kMaxFrames, &cancel);
    if (frames.frames.empty() && !cancel) return false;
    result.frames = std::move(frames.frames);
    result.frame_delays_ms = std::move(frames.delays_ms);
    result.loop_count = frames.loop_count;
    result.width = frames.width;
    result.height = frames.height;
    finish(result, cancel);
    return true;
}

// A camera raw file shows the JPEG preview its camera embedded, scaled in the DCT to the box
// (the whole preview for a full decode); its size stands for the photo's.
Decode_result raw_preview(const Decode_job& job, const std::atomic<bool>& cancel) {
    Decode_result result;
    bool whole = job.kind == Decode_kind::FULL;
    Image_size full;
    result.pixels = C_Camera_raw::decode_file(job.path, whole ? 0 : job.box_width,
                                              whole ? 0 : job.box_height, &cancel, &full);
    result.width = full.width;
    result.height = full.height;
    result.reduced = !result.pixels.empty() &&
                     (result.pixels.width < full.width || result.pixels.height < full.height);
    finish(result, cancel);
    return result;
}

Decode_result tile(const Decode_job& job, const std::atomic<bool>& cancel) {
    Decode_result result;
    Str ext = format_extension(Str(job.path));
    if (ext == ".gif") return gif_file(job, cancel);
    // The tile of an animation is the animation, as for a GIF.
    if (animation(job, ext, cancel, result)) return result;
    Image_size size = native_size(job);
    if (job.check_cache) {
        Decode_result cached;
        if (from_cache(job, size, cached) && !cached.preliminary) return cached;
    }
    if (is_camera_raw(ext)) {
        result = raw_preview(job, cancel);
        if (result.failed || result.width > 0) remember(job, result, {result.width, result.height});
        return result;
    }
    bool reducible = (ext == ".jpg" || ext == ".png") && size.width > 0;
    bool whole = !reducible ||
                 tile_takes_whole_image(size.width, size.height, job.box_width, job.box_height);
    int eighths = 8;
    if (!whole && ext == ".jpg")
        eighths =
            static_cast<int>(8 / reduce_divisor(tile_reduction(size.width, size.height,
                                                               job.box_width, job.box_height)));
    result.pixels = decode_file(job.path, ext, eighths, cancel);
    result.reduced = !whole;
    if (whole && !result.pixels.empty()) size = {result.pixels.width, result.pixels.height};
    result.width = size.width;
    result.height = size.height;
    finish(result, cancel);
    if (result.failed || size.width > 0) remember(job, result, size);
    return result;
}

Decode_result view_or_full(const Decode_job& job, const std::atomic<bool>& cancel) {
    Decode_result result;
    Str ext = format_extension(Str(job.path));
    if (ext == ".gif") return gif_file(job, cancel);
    if (animation(job, ext, cancel, result)) return result;
    if (is_camera_raw(ext)) return raw_preview(job, cancel);
    Image_size size = ext == ".jpg" ? native_size(job) : Image_size{};
    int eighths = 8;
    if (job.kind == Decode_kind::VIEW && size.width > 0 && job.box_width > 0 && job.box_height > 0)
        eighths = C_Jpeg::eighths_for_box(size.width, size.height, job.box_width, job.box_height);
    result.pixels = decode_file(job.path, ext, eighths, cancel);
    result.reduced = eighths < 8;
    if (eighths == 8 && !result.pixels.empty()) size = {result.pixels.width, result.pixels.height};
    result.width = size.width;
    result.height = size.height;
    finish(result, cancel);
    return result;
}

// Pixels for showing go to the monitor's colours here, on the worker: a tile after its decode
// went into the thumbnail cache, which keeps sRGB; the single view's decodes in one step from
// their embedded profile when they had one (`direct`). A GIF is converted by its colour tables
// when the main thread makes its animation.
void to_display_colours(Decode_result& result, const Display_decode* direct) {
    if (!display_profile_active() || result.cancelled) return;
    if (!direct || !direct->converted_directly()) {
        convert_srgb_to_display(result.pixels);
        for (Pixel_buffer& frame : result.frames) convert_srgb_to_display(frame);
    }
    result.display_colours = true;
}

}  // namespace

bool tile_stretches(int64_t width, int64_t height, int64_t tile_width, int64_t tile_height) {
    if (width <= 0 || height <= 0 || tile_width <= 0 || tile_height <= 0) return false;
    double ratio = (static_cast<double>(width) / static_cast<double>(tile_width)) /
                   (static_cast<double>(height) / static_cast<double>(tile_height));
    return ratio >= 0.9 && ratio <= 1.1;
}

bool tile_takes_whole_image(int64_t width, int64_t height, int64_t box_width, int64_t box_height) {
    return width / 2 < box_width || height / 2 < box_height;
}

reduce_size tile_reduction(int64_t width, int64_t height, int64_t box_width, int64_t box_height) {
    if (width / 8 >= box_width && height / 8 >= box_height) return reduce_size::EIGH;
    if (width / 4 >= box_width && height / 4 >= box_height) return reduce_size::QUAR;
    return reduce_size::HALF;
}

Decode_result run_decode_job(const Decode_job& job, const std::atomic<bool>& cancel) {
    Decode_result result;
    std::optional<Display_decode> direct;
    if (job.kind == Decode_kind::VIEW || job.kind == Decode_kind::FULL) direct.emplace();
    switch (job.kind) {
        case Decode_kind::QUICK: result = quick(job); break;
        case Decode_kind::TILE: result = tile(job, cancel); break;
        case Decode_kind::VIEW:
        case Decode_kind::FULL: result = view_or_full(job, cancel); break;
        case Decode_kind::PROBE: result = probe(job); break;
    }
    // A file that gives nothing is read once more for the reason, on this thread: the views
    // say why instead of showing a tile that looks like one still loading.
    if (result.failed && !result.cancelled && job.kind != Decode_kind::PROBE)
        result.why_failed = unreadable_file(job.path);
    to_display_colours(result, direct ? &*direct : nullptr);
    // A tile drawn whole (stretched) is resampled here once, not in the next paint.
    const Pixel_buffer& p = result.pixels;
    if (job.draw_width > 0 && job.draw_height > 0 && !p.empty() &&
        (p.width != job.draw_width || p.height != job.draw_height) &&
        tile_stretches(p.width, p.height, job.draw_width, job.draw_height))
        result.drawn = scaled_pixels(p, job.draw_width, job.draw_height);
    return result;
}

}  // namespace quovex
