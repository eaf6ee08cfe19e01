// Our PCX decoder over arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/pcx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quovex::C_Pcx::decode(std::span<const uint8_t>(data, size));
    return 0;
}
