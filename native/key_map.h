#pragma once
// Qt key codes to the virtual key codes the program speaks. Inside native/ only.

#include <cstdint>

namespace quovex::native {

// The virtual key for a Qt key code (Qt::Key), 0 when it has none.
int64_t virtual_key_of(int qt_key, bool keypad);

}  // namespace quovex::native
