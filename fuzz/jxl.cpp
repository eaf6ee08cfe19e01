// Our libjxl wrapper over arbitrary bytes: the budget checks before libjxl decodes, the output
// buffers it is given (one a frame for an animation), the frame durations and the colour
// profile; and our own header probe over the same bytes.
#include <cstddef>
#include <cstdint>

#include "formats/jxl.h"
#include "formats/probe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quovex;
    const auto n = static_cast<int64_t>(size);
    probe_jxl(Byte_span(data, size));
    C_Jxl::decode_pixels(data, n);
    C_Jxl::decode_frames(data, n, 64, nullptr);
    return 0;
}
