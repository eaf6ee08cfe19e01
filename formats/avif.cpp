#include "formats/avif.h"

#ifdef QUOVEX_HAVE_AVIF
#include <avif/avif.h>

#include <cmath>
#include <memory>
#include <span>
#include <utility>

#include "formats/codec_support.h"
#include "formats/colour_profile.h"
#include "formats/orientation.h"
#endif

namespace quovex {

#ifdef QUOVEX_HAVE_AVIF

namespace {

// AV1 codes a flat picture in next to nothing: the generous bound of the codings without a
// floor, as for the still pictures through libheif.
constexpr int64_t kMaxPixelsPerByte = 4096;
// libheif's limit on a side, which the still pictures of the same files meet.
constexpr uint32_t kMaxSide = 16384;

struct Decoder_free {
    void operator()(avifDecoder* decoder) const { avifDecoderDestroy(decoder); }
};

// The EXIF orientations of HEIF's transforms, which apply the rotation (irot, counter-clockwise
// quarter turns) first and the mirror (imir) after it: 0 when the file asks for none.
struct Transforms {
    int64_t rotation = 0;
    int64_t mirror = 0;
};

Transforms transforms_of(const avifImage& image) {
    // 90° counter-clockwise is what orientation 8 undoes; 270° what 6 undoes.
    static constexpr int64_t kOrientationOfQuarterTurns[4] = {0, 8, 3, 6};
    Transforms t;
    if (image.transformFlags & AVIF_TRANSFORM_IROT)
        t.rotation = kOrientationOfQuarterTurns[image.irot.angle & 3];
    // Mode 0 exchanges top and bottom (orientation 4), mode 1 left and right (orientation 2).
    if (image.transformFlags & AVIF_TRANSFORM_IMIR) t.mirror = image.imir.mode == 0 ? 4 : 2;
    return t;
}

int64_t delay_ms(double seconds) {
    if (!(seconds > 0)) return 0;
    double ms = seconds * 1000.0;
    return ms >= static_cast<double>(kMaxFrameDelayMs) ? kMaxFrameDelayMs : std::llround(ms);
}

St_animation_frames decode(const uint8_t* data, int64_t size, int64_t max_frames,
                           const std::atomic<bool>* cancel) {
    std::unique_ptr<avifDecoder, Decoder_free> decoder(avifDecoderCreate());
    if (!decoder) return {};
    avifDecoder* d = decoder.get();
    // One thread: the decoding workers are one per core already.
    d->maxThreads = 1;
    d->imageSizeLimit = static_cast<uint32_t>(kPixelBudget);
    d->imageDimensionLimit = kMaxSide;
    d->ignoreXMP = AVIF_TRUE;
    if (avifDecoderSetIOMemory(d, data, static_cast<size_t>(size)) != AVIF_RESULT_OK ||
        avifDecoderParse(d) != AVIF_RESULT_OK || d->imageCount <= 1 || !d->image)
        return {};
    // The sizes of the sequence as the container states them, checked before any frame is
    // decoded; a frame of another size ends the animation.
    const int64_t w = d->image->width, h = d->image->height;
    if (!within_pixel_budget(w, h) || w * h > affordable_pixels(size) ||
        w * h > plausible_pixels(size, kMaxPixelsPerByte))
        return {};
    St_animation_frames out;
    while (static_cast<int64_t>(out.frames.size()) < max_frames &&
           static_cast<int64_t>(out.frames.size() + 1) * w * h <= kMaxAnimationPixels) {
        if (cancel && cancel->load(std::memory_order_relaxed)) return {};
        if (avifDecoderNextImage(d) != AVIF_RESULT_OK) break;
        const avifImage& image = *d->image;
        if (int64_t{image.width} != w || int64_t{image.height} != h) break;
        Pixel_buffer frame = Pixel_buffer::uninitialised(w, h);
        if (frame.empty()) break;
        avifRGBImage rgb;
        avifRGBImageSetDefaults(&rgb, &image);
        rgb.format = AVIF_RGB_FORMAT_BGRA;
        rgb.depth = 8;
        rgb.pixels = frame.row(0);
        rgb.rowBytes = static_cast<uint32_t>(w * 4);
        // Opaque where the sequence has no alpha; unpremultiplied where it has.
        if (avifImageYUVToRGB(&image, &rgb) != AVIF_RESULT_OK) break;
        convert_to_srgb(frame, std::span<const uint8_t>(image.icc.data, image.icc.size));
        Transforms t = transforms_of(image);
        make_upright(frame, t.rotation);
        make_upright(frame, t.mirror);
        out.frames.push_back(std::move(frame));
        out.delays_ms.push_back(delay_ms(d->imageTiming.duration));
    }
    if (out.frames.empty()) return {};
    out.width = out.frames.front().width;
    out.height = out.frames.front().height;
    return out;
}

}  // namespace

bool C_Avif::available() {
    return true;
}

St_animation_frames C_Avif::decode_frames(const uint8_t* data, int64_t size, int64_t max_frames,
                                          const std::atomic<bool>* cancel) {
    if (!data || size <= 0 || max_frames < 1) return {};
    return decode(data, size, max_frames, cancel);
}

#else

bool C_Avif::available() {
    return false;
}

St_animation_frames C_Avif::decode_frames(const uint8_t*, int64_t, int64_t,
                                          const std::atomic<bool>*) {
    return {};
}

#endif

}  // namespace quovex
