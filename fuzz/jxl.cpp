// Our libjxl wrapper over arbitrary bytes: the budget checks before libjxl decodes, the output
// buffer it is given and the colour profile; and our own header probe over the same bytes.
#include <cstddef>
#include <cstdint>

#include "formats/jxl.h"
#include "formats/probe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quovex::probe_jxl(quovex::Byte_span(data, size));
    quovex::C_Jxl::decode_pixels(data, static_cast<int64_t>(size));
    return 0;
}
