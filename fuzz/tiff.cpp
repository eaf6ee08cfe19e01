// Our libtiff wrapper over arbitrary bytes: the reads from memory, the budget checks and the
// conversion of the first page.
#include <cstddef>
#include <cstdint>

#include "formats/tiff.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quovex::C_Tiff::decode_pixels(data, static_cast<int64_t>(size));
    return 0;
}
