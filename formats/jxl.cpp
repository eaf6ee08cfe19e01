#include "formats/jxl.h"

#include "formats/codec_support.h"
#include "formats/colour_profile.h"
#include "runtime/memory_stream.h"

#ifdef QUOVEX_HAVE_JXL
#include <jxl/decode.h>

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

// The data's own profile (what the pixels are in, which for XYB-coded files is what libjxl
// chose to give them) to sRGB.
void convert_from_data_profile(const JxlDecoder* decoder, Pixel_buffer& pixels) {
    size_t size = 0;
    if (JxlDecoderGetICCProfileSize(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &size) !=
            JXL_DEC_SUCCESS ||
        size == 0)
        return;
    std::vector<uint8_t> icc(size);
    if (JxlDecoderGetColorAsICCProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, icc.data(),
                                       size) == JXL_DEC_SUCCESS)
        convert_to_srgb(pixels, icc);
}

Pixel_buffer decode(const uint8_t* data, int64_t size) {
    std::unique_ptr<JxlDecoder, Decoder_free> decoder(JxlDecoderCreate(nullptr));
    if (!decoder) return {};
    JxlDecoder* d = decoder.get();
    // No parallel runner: the decoding workers are one per core already.
    if (JxlDecoderSubscribeEvents(d, JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING |
                                         JXL_DEC_FULL_IMAGE) != JXL_DEC_SUCCESS ||
        JxlDecoderSetInput(d, data, static_cast<size_t>(size)) != JXL_DEC_SUCCESS)
        return {};
    // Colours with alpha come unpremultiplied, as from the other decoders.
    JxlDecoderSetUnpremultiplyAlpha(d, JXL_TRUE);
    JxlDecoderCloseInput(d);
    const JxlPixelFormat format = {4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    Pixel_buffer out;
    bool have_profile = false;
    // Each event moves the decoder on; a file that keeps asking for input is cut short.
    for (int round = 0; round < 16; ++round) {
        switch (JxlDecoderProcessInput(d)) {
            case JXL_DEC_BASIC_INFO: {
                JxlBasicInfo info;
                if (JxlDecoderGetBasicInfo(d, &info) != JXL_DEC_SUCCESS) return {};
                int64_t w = info.xsize, h = info.ysize;
                // Checked before libjxl allocates anything image-sized, which it does for the
                // first frame.
                if (!within_pixel_budget(w, h) || w * h > affordable_pixels(size) ||
                    w * h > plausible_pixels(size, kMaxPixelsPerByte))
                    return {};
                // The orientations 5 to 8 come out with the sides swapped.
                if (info.orientation >= JXL_ORIENT_TRANSPOSE) std::swap(w, h);
                out = Pixel_buffer::uninitialised(w, h);
                if (out.empty()) return {};
                break;
            }
            case JXL_DEC_COLOR_ENCODING: have_profile = true; break;
            case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
                size_t needed = 0;
                if (out.empty() ||
                    JxlDecoderImageOutBufferSize(d, &format, &needed) != JXL_DEC_SUCCESS ||
                    needed != static_cast<size_t>(out.bytes()) ||
                    JxlDecoderSetImageOutBuffer(d, &format, out.row(0), needed) != JXL_DEC_SUCCESS)
                    return {};
                break;
            }
            case JXL_DEC_FULL_IMAGE: {
                // The first frame is the picture; an animation shows it still.
                for (int64_t y = 0; y < out.height; ++y) {
                    uint8_t* p = out.row(y);
                    for (int64_t x = 0; x < out.width; ++x, p += 4) std::swap(p[0], p[2]);
                }
                if (have_profile) convert_from_data_profile(d, out);
                return out;
            }
            default: return {};  // an error, or the data ended before the first frame did
        }
    }
    return {};
}

}  // namespace

bool C_Jxl::available() {
    return true;
}

Pixel_buffer C_Jxl::decode_pixels(const uint8_t* data, int64_t size) {
    if (!data || size <= 0) return {};
    return decode(data, size);
}

#else

bool C_Jxl::available() {
    return false;
}

Pixel_buffer C_Jxl::decode_pixels(const uint8_t*, int64_t) {
    return {};
}

#endif

Ref<C_Bitmap> C_Jxl::load(const Str& file_name) {
    auto bytes = read_image_file(file_name);
    return C_Bitmap::adopt(decode_pixels(bytes->data(), bytes->size()));
}

}  // namespace quovex
