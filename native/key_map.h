#pragma once
// Qt key codes to the virtual key codes the program speaks. Inside native/ only.

#include <cstdint>

namespace quovex::native {

// The virtual key for a Qt key code (Qt::Key), 0 when it has none.
int64_t virtual_key_of(int qt_key, bool keypad);

// The virtual key of a key event. Letters and digits follow the key, not only the layout, as
// the platforms this program comes from do: a Latin letter of the layout names itself, a key
// that types something else (Cyrillic, Greek, AZERTY's digit row) names the letter or digit of
// its place on a US keyboard, found from the native key code (X11 / evdev + 8; 0 = unknown).
int64_t virtual_key_of(int qt_key, bool keypad, uint32_t native_key_code);

}  // namespace quovex::native
