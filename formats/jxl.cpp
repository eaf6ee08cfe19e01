#include "formats/jxl.h"

#include "formats/codec_support.h"
#include "formats/colour_profile.h"
#include "runtime/memory_stream.h"

#ifdef QUOVEX_HAVE_JXL
#include <jxl/decode.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>
#endif

namespace quovex {

#ifdef QUOVEX_HAVE_JXL

namespace {

// Modular coding describes a flat picture in a few bytes, whatever its size: the generous
// bound of the codings without a floor, as for HEIF.
constexpr int64_t kMaxPixelsPerByte = 4096;

struct Decoder_free {
    void operator()(JxlDecoder* decoder) const { JxlDecoderDestroy(decoder); }
};

// The data's own profile: what the pixels are in, which for XYB-coded files is what libjxl
// chose to give them. Empty when libjxl has none to tell.
std::vector<uint8_t> data_profile(const JxlDecoder* decoder) {
    size_t size = 0;
    if (JxlDecoderGetICCProfileSize(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &size) !=
            JXL_DEC_SUCCESS ||
        size == 0)
        return {};
    std::vector<uint8_t> icc(size);
    if (JxlDecoderGetColorAsICCProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, icc.data(),
                                       size) != JXL_DEC_SUCCESS)
        return {};
    return icc;
}

// A frame's duration in milliseconds from its ticks.
int64_t delay_ms(uint32_t ticks, const JxlAnimationHeader& animation) {
    if (animation.tps_numerator == 0) return 0;
    double ms = 1000.0 * ticks * animation.tps_denominator / animation.tps_numerator;
    return ms >= static_cast<double>(kMaxFrameDelayMs) ? kMaxFrameDelayMs : std::llround(ms);
}

// The frames of the file, the still picture as one frame: up to `max_frames`, and only from an
// animation when `only_animation`. Frames come coalesced (each the whole canvas as it is shown)
// and upright, as libjxl gives them by default.
St_animation_frames decode(const uint8_t* data, int64_t size, int64_t max_frames,
                           bool only_animation, const std::atomic<bool>* cancel) {
    std::unique_ptr<JxlDecoder, Decoder_free> decoder(JxlDecoderCreate(nullptr));
    if (!decoder) return {};
    JxlDecoder* d = decoder.get();
    // No parallel runner: the decoding workers are one per core already.
    if (JxlDecoderSubscribeEvents(d, JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FRAME |
                                         JXL_DEC_FULL_IMAGE) != JXL_DEC_SUCCESS ||
        JxlDecoderSetInput(d, data, static_cast<size_t>(size)) != JXL_DEC_SUCCESS)
        return {};
    // Colours with alpha come unpremultiplied, as from the other decoders.
    JxlDecoderSetUnpremultiplyAlpha(d, JXL_TRUE);
    JxlDecoderCloseInput(d);
    const JxlPixelFormat format = {4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    St_animation_frames out;
    JxlAnimationHeader animation{};
    std::vector<uint8_t> icc;
    Pixel_buffer frame;
    int64_t frame_delay = 0;
    // Each event moves the decoder on, three of them a frame; a file that keeps asking for
    // input is cut short.
    const int64_t rounds = 16 + 4 * max_frames;
    for (int64_t round = 0; round < rounds; ++round) {
        if (cancel && cancel->load(std::memory_order_relaxed)) return {};
        switch (JxlDecoderProcessInput(d)) {
            case JXL_DEC_BASIC_INFO: {
                JxlBasicInfo info;
                if (JxlDecoderGetBasicInfo(d, &info) != JXL_DEC_SUCCESS) return {};
                if (only_animation && !info.have_animation) return {};
                int64_t w = info.xsize, h = info.ysize;
                // Checked before libjxl allocates anything image-sized, which it does for the
                // first frame.
                if (!within_pixel_budget(w, h) || w * h > affordable_pixels(size) ||
                    w * h > plausible_pixels(size, kMaxPixelsPerByte))
                    return {};
                // The orientations 5 to 8 come out with the sides swapped.
                if (info.orientation >= JXL_ORIENT_TRANSPOSE) std::swap(w, h);
                out.width = w;
                out.height = h;
                if (info.have_animation) {
                    animation = info.animation;
                    out.loop_count = animation.num_loops;
                }
                break;
            }
            case JXL_DEC_COLOR_ENCODING: icc = data_profile(d); break;
            case JXL_DEC_FRAME: {
                JxlFrameHeader header;
                if (JxlDecoderGetFrameHeader(d, &header) != JXL_DEC_SUCCESS) return out;
                frame_delay = delay_ms(header.duration, animation);
                break;
            }
            case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
                // An animation's frame is refused before it is allocated when the frames would
                // hold more than an animation may.
                auto count = static_cast<int64_t>(out.frames.size());
                if (out.width <= 0 ||
                    (only_animation && (count + 1) * out.width * out.height > kMaxAnimationPixels))
                    return out;
                frame = Pixel_buffer::uninitialised(out.width, out.height);
                size_t needed = 0;
                if (frame.empty() ||
                    JxlDecoderImageOutBufferSize(d, &format, &needed) != JXL_DEC_SUCCESS ||
                    needed != static_cast<size_t>(frame.bytes()) ||
                    JxlDecoderSetImageOutBuffer(d, &format, frame.row(0), needed) !=
                        JXL_DEC_SUCCESS)
                    return out;
                break;
            }
            case JXL_DEC_FULL_IMAGE: {
                if (frame.empty()) return out;
                for (int64_t y = 0; y < frame.height; ++y) {
                    uint8_t* p = frame.row(y);
                    for (int64_t x = 0; x < frame.width; ++x, p += 4) std::swap(p[0], p[2]);
                }
                convert_to_srgb(frame, icc);
                out.frames.push_back(std::move(frame));
                out.delays_ms.push_back(frame_delay);
                frame = Pixel_buffer{};
                if (static_cast<int64_t>(out.frames.size()) >= max_frames) return out;
                break;
            }
            // The last frame ended, or an error or the data's end came: the frames so far.
            default: return out;
        }
    }
    return out;
}

}  // namespace

bool C_Jxl::available() {
    return true;
}

Pixel_buffer C_Jxl::decode_pixels(const uint8_t* data, int64_t size) {
    if (!data || size <= 0) return {};
    // The first frame is the picture; an animation shows it still.
    St_animation_frames first = decode(data, size, 1, false, nullptr);
    if (first.frames.empty()) return {};
    return std::move(first.frames.front());
}

St_animation_frames C_Jxl::decode_frames(const uint8_t* data, int64_t size, int64_t max_frames,
                                         const std::atomic<bool>* cancel) {
    if (!data || size <= 0 || max_frames < 1) return {};
    St_animation_frames out = decode(data, size, max_frames, true, cancel);
    if (out.frames.empty()) return {};
    return out;
}

#else

bool C_Jxl::available() {
    return false;
}

Pixel_buffer C_Jxl::decode_pixels(const uint8_t*, int64_t) {
    return {};
}

St_animation_frames C_Jxl::decode_frames(const uint8_t*, int64_t, int64_t,
                                         const std::atomic<bool>*) {
    return {};
}

#endif

Ref<C_Bitmap> C_Jxl::load(const Str& file_name) {
    auto bytes = read_image_file(file_name);
    return C_Bitmap::adopt(decode_pixels(bytes->data(), bytes->size()));
}

}  // namespace quovex
