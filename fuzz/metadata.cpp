// The metadata readers of every container over the same arbitrary bytes, and the EXIF block's
// reader and the change for upright pixels: each must stay inside them.
#include <cstddef>
#include <cstdint>

#include "formats/exif_block.h"
#include "formats/image_metadata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quovex;
    const Byte_span bytes(data, size);
    for (const char* extension : {".jpg", ".png", ".webp", ".tif"})
        read_image_metadata(Str(extension), bytes);
    read_exif_fields(bytes);
    exif_for_upright_pixels(bytes, 300, 200, false);
    return 0;
}
