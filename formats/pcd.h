#pragma once
// Kodak Photo CD files are listed but have no decoder: loading one always gives the empty
// bitmap, which callers show as "cannot load".

#include "framework/bitmap.h"
#include "runtime/str.h"

namespace quovex {

class C_Pcd {
public:
    C_Pcd() = delete;
    static Ref<C_Bitmap> load(const Str& file_name);
};

}  // namespace quovex
