// Camera raw previews over arbitrary bytes: libraw's parse of the file, the preview it finds,
// our reading of that preview's header and its decode.
#include <cstddef>
#include <cstdint>

#include "formats/camera_raw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quovex::C_Camera_raw::decode_pixels(data, static_cast<int64_t>(size), 64, 64, nullptr);
    return 0;
}
