// Our wrapper around the platform's XPM reader over arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "formats/platform_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quovex::C_Xpm::decode(data, static_cast<int64_t>(size));
    return 0;
}
