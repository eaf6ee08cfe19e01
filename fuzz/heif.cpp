// Our libheif wrapper over arbitrary bytes: the budget checks before libheif decodes, the
// copy out of its planes and the colour profile.
#include <cstddef>
#include <cstdint>

#include "formats/heif.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quovex::C_Heif::decode_pixels(data, static_cast<int64_t>(size));
    return 0;
}
