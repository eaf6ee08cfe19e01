// Our libjpeg wrapper over arbitrary bytes, at full size and through the DCT scaling.
#include <cstddef>
#include <cstdint>

#include "formats/jpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quovex;
    const auto n = static_cast<int64_t>(size);
    C_Jpeg::decode(data, n, reduce_size::FULL);
    // The tiles' reduced decode takes other paths through libjpeg (and another budget check).
    C_Jpeg::decode(data, n, reduce_size::EIGH);
    return 0;
}
