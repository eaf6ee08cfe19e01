// Our libavif wrapper over arbitrary bytes: the budget checks before libavif decodes a frame,
// the conversion into our frames, their turns by the rotation and mirror boxes, and the timing.
#include <cstddef>
#include <cstdint>

#include "formats/avif.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quovex::C_Avif::decode_frames(data, static_cast<int64_t>(size), 64, nullptr);
    return 0;
}
