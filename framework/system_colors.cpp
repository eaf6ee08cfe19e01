#include "framework/system_colors.h"

#include "native/painter.h"

namespace quovex {

// The native table follows the enumeration's order, so the value passes as its index.
int64_t system_color_value(system_color c) {
    return C_Colors::from_bits(
        static_cast<uint32_t>(native::system_color_rgb(static_cast<int>(c))));
}

int64_t C_Colors::system_color(quovex::system_color c) {
    return system_color_value(c);
}

}  // namespace quovex
