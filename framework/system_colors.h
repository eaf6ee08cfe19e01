#pragma once
// The desktop's colours for the system colour names, read from the platform palette at each
// call so a theme change is seen at once.

#include <cstdint>

#include "framework/colors.h"

namespace quovex {

// Opaque, in the canonical colour form of colors.h.
int64_t system_color_value(system_color c);

namespace C_Colors {
int64_t system_color(quovex::system_color c);
}  // namespace C_Colors

}  // namespace quovex
