// Our GIF decoder over arbitrary bytes: parsing, then composing every frame as a player would.
#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/gif.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto gif = quovex::C_Gif::load_own(std::span<const uint8_t>(data, size));
    if (gif.is_none()) return 0;
    // A tiny file may list thousands of frames; the first 64 cover every disposal path.
    const int64_t frames = gif->frame_count() < 64 ? gif->frame_count() : 64;
    for (int64_t i = 0; i < frames; ++i) {
        gif->set_frame(i);
        gif->frame_bitmap();
    }
    return 0;
}
