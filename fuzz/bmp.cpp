// Our wrapper around the platform's BMP reader over arbitrary bytes: the budget it sets before
// the reader allocates, and the copy out of the platform's image.
#include <cstddef>
#include <cstdint>

#include "formats/bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quovex::C_Bmp::decode(data, static_cast<int64_t>(size));
    return 0;
}
