/*
 * Answers every load with an empty reference, never opening the named file.
 */
#include "formats/pcd.h"

namespace quovex {

Ref<C_Bitmap> C_Pcd::load(const Str&) {
    return {};
}

}  // namespace quovex
