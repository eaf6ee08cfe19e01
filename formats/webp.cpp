#include "formats/webp.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include "formats/codec_support.h"
#include "formats/colour_profile.h"
#include "formats/orientation.h"
#include "formats/probe.h"
#include "runtime/memory_stream.h"

namespace quovex {

namespace {

constexpr float kQuality = 80;
// A lossy frame spends at least a bit on the modes of each 16 × 16 macroblock, so a byte
// describes at most 2048 pixels. A lossless one can describe a plain picture of any size in a
// few bytes (codes of one symbol take no bits): a 40-byte file may claim 16383 × 16383. Real
// lossless files, flat screenshots included, stay far below this many pixels a byte.
constexpr int64_t kMaxLossyPixelsPerByte = 2048;
constexpr int64_t kMaxLosslessPixelsPerByte = 4096;

// What the file's EXIF and ICCP chunks say: the orientation (0 when not given) and the colour
// profile. The demuxer checks the chunk sizes against the data before it hands out a chunk.
struct Metadata {
    int64_t orientation = 0;
    std::vector<uint8_t> icc;
};

Metadata metadata_of(const uint8_t* data, int64_t size) {
    Metadata found;
    WebPData whole{data, static_cast<size_t>(size)};
    WebPDemuxer* demux = WebPDemux(&whole);
    if (!demux) return found;
    uint32_t flags = WebPDemuxGetI(demux, WEBP_FF_FORMAT_FLAGS);
    WebPChunkIterator chunk;
    if ((flags & EXIF_FLAG) && WebPDemuxGetChunk(demux, "EXIF", 1, &chunk)) {
        found.orientation = exif_orientation(Byte_span(chunk.chunk.bytes, chunk.chunk.size));
        WebPDemuxReleaseChunkIterator(&chunk);
    }
    if ((flags & ICCP_FLAG) && WebPDemuxGetChunk(demux, "ICCP", 1, &chunk)) {
        found.icc.assign(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size);
        WebPDemuxReleaseChunkIterator(&chunk);
    }
    WebPDemuxDelete(demux);
    return found;
}

}  // namespace

Ref<C_Bitmap> C_WebP::load(const Str& file_name) {
    auto bytes = read_image_file(file_name);
    return decode(bytes->data(), bytes->size());
}

Ref<C_Bitmap> C_WebP::decode(const uint8_t* data, int64_t size) {
    if (!data || size <= 0) return {};
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data, static_cast<size_t>(size), &features) != VP8_STATUS_OK) return {};
    if (features.has_animation) {
        St_animation_frames first = decode_frames(data, size, 1, nullptr);
        if (first.frames.empty()) return {};
        return C_Bitmap::adopt(std::move(first.frames[0]));
    }
    const bool lossless = features.format == 2;
    if (int64_t{features.width} * features.height > affordable_pixels(size)) return {};
    if (!lossless && reachable_rows(size, kMaxLossyPixelsPerByte, features.width) < features.height)
        return {};
    if (lossless && int64_t{features.width} * features.height >
                        plausible_pixels(size, kMaxLosslessPixelsPerByte))
        return {};
    auto bitmap = budgeted_bitmap(features.width, features.height);
    if (bitmap.is_none()) return {};
    auto bytes = static_cast<size_t>(bitmap->stride() * bitmap->height());
    if (!WebPDecodeBGRAInto(data, static_cast<size_t>(size), bitmap->data(), bytes,
                            static_cast<int>(bitmap->stride())))
        return {};
    bitmap->changed();
    Metadata metadata = metadata_of(data, size);
    if (metadata.orientation <= 1 && metadata.icc.empty()) return bitmap;
    Pixel_buffer pixels = bitmap->take_pixels();
    convert_to_srgb(pixels, metadata.icc);
    make_upright(pixels, metadata.orientation);
    return C_Bitmap::adopt(std::move(pixels));
}

bool C_WebP::is_animated(const uint8_t* data, int64_t size) {
    WebPBitstreamFeatures features;
    return data && size > 0 &&
           WebPGetFeatures(data, static_cast<size_t>(size), &features) == VP8_STATUS_OK &&
           features.has_animation;
}

St_animation_frames C_WebP::decode_frames(const uint8_t* data, int64_t size, int64_t max_frames,
                                          const std::atomic<bool>* cancel) {
    St_animation_frames out;
    WebPBitstreamFeatures features;
    if (!data || size <= 0 ||
        WebPGetFeatures(data, static_cast<size_t>(size), &features) != VP8_STATUS_OK ||
        !features.has_animation)
        return out;
    // The decoder allocates two canvases before the first frame: the canvas must pass the
    // budgets first. Frames may be either coding, so the generous bound applies.
    int64_t canvas = int64_t{features.width} * features.height;
    if (!within_pixel_budget(features.width, features.height) || canvas > affordable_pixels(size) ||
        canvas > plausible_pixels(size, kMaxLosslessPixelsPerByte))
        return out;
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) return out;
    options.color_mode = MODE_BGRA;
    options.use_threads = 0;
    WebPData whole{data, static_cast<size_t>(size)};
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&whole, &options);
    if (!decoder) return out;
    WebPAnimInfo info;
    if (WebPAnimDecoderGetInfo(decoder, &info) && int64_t{info.canvas_width} == features.width &&
        int64_t{info.canvas_height} == features.height) {
        out.width = info.canvas_width;
        out.height = info.canvas_height;
        int previous_end = 0;
        while (static_cast<int64_t>(out.frames.size()) < max_frames &&
               static_cast<int64_t>(out.frames.size() + 1) * canvas <= kMaxAnimationPixels &&
               WebPAnimDecoderHasMoreFrames(decoder)) {
            if (cancel && cancel->load(std::memory_order_relaxed)) {
                out = St_animation_frames{};
                break;
            }
            uint8_t* pixels = nullptr;
            int end = 0;  // when the frame stops showing, from the start
            if (!WebPAnimDecoderGetNext(decoder, &pixels, &end) || !pixels) break;
            Pixel_buffer frame = Pixel_buffer::uninitialised(out.width, out.height);
            if (frame.empty()) break;
            std::memcpy(frame.pixels.get(), pixels, static_cast<size_t>(canvas) * 4);
            out.frames.push_back(std::move(frame));
            out.delays_ms.push_back(std::max(0, end - previous_end));
            previous_end = end;
        }
    }
    WebPAnimDecoderDelete(decoder);
    if (out.frames.empty()) return St_animation_frames{};
    // Each frame is the whole canvas, so each turns like a still picture; the animation takes
    // the upright canvas size.
    Metadata metadata = metadata_of(data, size);
    for (Pixel_buffer& frame : out.frames) {
        convert_to_srgb(frame, metadata.icc);
        make_upright(frame, metadata.orientation);
    }
    out.width = out.frames.front().width;
    out.height = out.frames.front().height;
    return out;
}

namespace {

// The encoded picture in the extended layout with the metadata's chunks (ICCP before the image,
// EXIF and "XMP " after it, as the container orders them); libwebpmux writes the VP8X header
// that announces them. False when the container could not be made.
bool with_metadata(const uint8_t* encoded, size_t size, const St_image_metadata& m, WebPData& out) {
    WebPData image{encoded, size};
    WebPMux* mux = WebPMuxCreate(&image, 0);  // the encoded bytes outlive the mux
    if (!mux) return false;
    bool ok = true;
    auto set = [&](const char* fourcc, const std::vector<uint8_t>& bytes) {
        WebPData chunk{bytes.data(), bytes.size()};
        if (!bytes.empty() && WebPMuxSetChunk(mux, fourcc, &chunk, 0) != WEBP_MUX_OK) ok = false;
    };
    set("ICCP", m.icc);
    set("EXIF", m.exif);
    set("XMP ", m.xmp);
    WebPDataInit(&out);
    ok = ok && WebPMuxAssemble(mux, &out) == WEBP_MUX_OK;
    WebPMuxDelete(mux);
    if (!ok) WebPDataClear(&out);
    return ok;
}

}  // namespace

bool C_WebP::save(const Ref<C_Bitmap>& bitmap, const Str& file_name,
                  const St_image_metadata& metadata) {
    if (bitmap->empty() || bitmap->width() > WEBP_MAX_DIMENSION ||
        bitmap->height() > WEBP_MAX_DIMENSION)
        return false;
    uint8_t* encoded = nullptr;
    size_t size = WebPEncodeBGRA(bitmap->data(), static_cast<int>(bitmap->width()),
                                 static_cast<int>(bitmap->height()),
                                 static_cast<int>(bitmap->stride()), kQuality, &encoded);
    bool ok = size > 0;
    if (ok && !metadata.empty()) {
        WebPData whole;
        ok = with_metadata(encoded, size, metadata, whole) &&
             write_whole_file(file_name, whole.bytes, whole.size);
        WebPDataClear(&whole);
    } else if (ok) {
        ok = write_whole_file(file_name, encoded, size);
    }
    WebPFree(encoded);
    return ok;
}

}  // namespace quovex
