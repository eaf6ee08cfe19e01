// Our libwebp wrapper over arbitrary bytes: the still decode with its EXIF and ICCP chunks,
// and the animation's frames.
#include <cstddef>
#include <cstdint>

#include "formats/webp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quovex;
    const auto n = static_cast<int64_t>(size);
    C_WebP::decode(data, n);
    C_WebP::decode_frames(data, n, 64, nullptr);
    return 0;
}
