#include "formats/tiff_pcd.h"

namespace quovex {

// The probe gives a TIFF its size for the directory views; the pixels are never decoded.
Ref<C_Bitmap> C_Tiff::load(const Str&) {
    return {};
}

Ref<C_Bitmap> C_Pcd::load(const Str&) {
    return {};
}

}  // namespace quovex
