// Every header reader over the same arbitrary bytes, and the EXIF reader that PNG's and WebP's
// chunks are handed to: each must stay inside them.
#include <cstddef>
#include <cstdint>

#include "formats/probe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quovex;
    const Byte_span bytes(data, size);
    probe_jpeg(bytes);
    probe_gif(bytes);
    probe_bmp(bytes);
    probe_ico(bytes);
    probe_png(bytes);
    probe_pcx(bytes);
    probe_psd(bytes);
    probe_tga(bytes);
    probe_tiff(bytes);
    probe_jxl(bytes);
    probe_heif(bytes);
    exif_orientation(bytes);
    return 0;
}
