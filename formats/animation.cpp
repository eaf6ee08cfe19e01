/*
 * Routes an animated picture to the WebP, JPEG XL or AVIF decoder by its extension, then hands the
 * decoded frames to C_Gif, which plays them as it plays a GIF.
 */
#include "formats/animation.h"

#include <utility>

#include "formats/avif.h"
#include "formats/codec_support.h"
#include "formats/format_names.h"
#include "formats/jxl.h"
#include "formats/webp.h"

namespace quovex {

bool may_be_animated(const Str& extension) {
    return extension == ".webp" || (extension == ".jxl" && C_Jxl::available()) ||
           (extension == ".avif" && C_Avif::available());
}

St_animation_frames decode_animation(const Str& extension, const uint8_t* data, int64_t size,
                                     int64_t max_frames, const std::atomic<bool>* cancel) {
    if (extension == ".webp") return C_WebP::decode_frames(data, size, max_frames, cancel);
    if (extension == ".jxl") return C_Jxl::decode_frames(data, size, max_frames, cancel);
    if (extension == ".avif") return C_Avif::decode_frames(data, size, max_frames, cancel);
    // An extension with no decoder gives the same empty result as a still picture, so callers need
    // only one test.
    return {};
}

Ref<C_Gif> load_animation(const Str& file_name) {
    Str extension = format_extension(file_name);
    if (!may_be_animated(extension)) return {};
    auto bytes = read_image_file(file_name);
    St_animation_frames animation =
        decode_animation(extension, bytes->data(), bytes->size(), C_Gif::kMaxFrames, nullptr);
    // The frames are moved, not copied, as they can fill hundreds of megabytes; sizes, delays and
    // loop count stay readable in `animation` afterwards.
    Ref<C_Gif> gif = C_Gif::from_frames(animation.width, animation.height,
                                        std::move(animation.frames), animation.delays_ms);
    if (!gif.is_none()) gif->loop_count = animation.loop_count;
    return gif;
}

}  // namespace quovex
