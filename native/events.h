#pragma once
// The vocabulary shared by the native layer and the framework: the 27 event kinds, mouse
// buttons, window states and the keyboard state of a key event.

#include <cstdint>

#include "runtime/enum_names.h"
#include "runtime/str.h"

namespace quovex {

QUOVEX_ENUM(event, CLICK, CLOSING, CLOSED, ACTIVATED, GET_INFO, VALUE_CHANGE, SELECTION_CHANGE,
            RESIZE, MOVED, SHOWN, MOUSE_MOVE, MOUSE_DOWN, MOUSE_UP, MOUSE_DOUBLE_CLICK, MOUSE_WHEEL,
            KEY_DOWN, KEY_UP, KEY_PRESS, TIMER, ANIMATION, MENU, BEFORE_PAINT, PAINT, AFTER_PAINT,
            KEYBOARD_FOCUS, SCROLLED, COMMAND)
QUOVEX_ENUM(button, NO_B, LMB, RMB, MMB, XB1, XB2)
QUOVEX_ENUM(state, NORMAL, MINIMIZED, MAXIMIZED)

struct St_key_info {
    int64_t key = 0;  // virtual key code; 0 when the key is reported as text
    Str text;
    bool toggled = false;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool win = false;
    bool handled = false;
};

// Virtual key codes the program names.
namespace vk {
constexpr int64_t BACK = 8, TAB = 9, RETURN = 13, SHIFT = 16, CONTROL = 17, MENU = 18, PAUSE = 19,
                  CAPITAL = 20, ESCAPE = 27, SPACE = 32, PRIOR = 33, NEXT = 34, END = 35, HOME = 36,
                  LEFT = 37, UP = 38, RIGHT = 39, DOWN = 40, INSERT = 45, DELETE_KEY = 46,
                  LWIN = 91, NUMPAD0 = 96, MULTIPLY = 106, ADD = 107, SUBTRACT = 109, DECIMAL = 110,
                  DIVIDE = 111, F1 = 112, F12 = 123, NUMLOCK = 144, SCROLL = 145, OEM_1 = 186,
                  OEM_PLUS = 187, OEM_COMMA = 188, OEM_MINUS = 189, OEM_PERIOD = 190, OEM_2 = 191,
                  OEM_3 = 192, OEM_4 = 219, OEM_5 = 220, OEM_6 = 221, OEM_7 = 222;
}

// Fills `key` and `text` of a KEY_DOWN or KEY_UP from the virtual key code: letters and
// digits give their character and code, Backspace, Enter and Space their character, and the
// punctuation keys their character with key 0.
void set_key_from_virtual(St_key_info& info, int64_t virtual_key);

}  // namespace quovex
