// Our libwebp wrapper over arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "formats/webp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quovex::C_WebP::decode(data, static_cast<int64_t>(size));
    return 0;
}
