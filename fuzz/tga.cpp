// Our TGA decoder over arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/tga_psd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quovex::C_Tga::decode(std::span<const uint8_t>(data, size));
    return 0;
}
