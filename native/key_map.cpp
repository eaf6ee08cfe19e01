/*
 * Translates Qt key codes into virtual key codes in two stages. The two-argument form goes by the
 * Qt key and the keypad flag alone. The three-argument form also looks at the key's physical
 * place, which decides for the digit row and otherwise serves as the fallback when the first form
 * finds nothing. Both return 0 when nothing matches.
 */
#include "native/key_map.h"

#include <Qt>
#include <iterator>
#include <string_view>

#include "native/events.h"

namespace quovex::native {

int64_t virtual_key_of(int qt_key, bool keypad) {
    if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) return 'A' + (qt_key - Qt::Key_A);
    // Keypad digits get codes of their own: 5 gives 101 there and 53, the character '5', on the
    // main keyboard.
    if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9)
        return keypad ? vk::NUMPAD0 + (qt_key - Qt::Key_0) : '0' + (qt_key - Qt::Key_0);
    // Both ranges run without gaps, so F5 gives 112 + 4 = 116.
    if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F12) return vk::F1 + (qt_key - Qt::Key_F1);
    struct Pair {
        int qt;
        int64_t code;
    };
    // Characters that share a key on a US keyboard share a code, so Shift does not change the
    // result: ";" and ":" both give 186.
    static constexpr Pair table[] = {
        {Qt::Key_Backspace, vk::BACK},
        {Qt::Key_Tab, vk::TAB},
        {Qt::Key_Backtab, vk::TAB},
        {Qt::Key_Return, vk::RETURN},
        {Qt::Key_Enter, vk::RETURN},
        {Qt::Key_Shift, vk::SHIFT},
        {Qt::Key_Control, vk::CONTROL},
        {Qt::Key_Alt, vk::MENU},
        {Qt::Key_AltGr, vk::MENU},
        {Qt::Key_Pause, vk::PAUSE},
        {Qt::Key_CapsLock, vk::CAPITAL},
        {Qt::Key_Escape, vk::ESCAPE},
        {Qt::Key_Space, vk::SPACE},
        {Qt::Key_PageUp, vk::PRIOR},
        {Qt::Key_PageDown, vk::NEXT},
        {Qt::Key_End, vk::END},
        {Qt::Key_Home, vk::HOME},
        {Qt::Key_Left, vk::LEFT},
        {Qt::Key_Up, vk::UP},
        {Qt::Key_Right, vk::RIGHT},
        {Qt::Key_Down, vk::DOWN},
        {Qt::Key_Insert, vk::INSERT},
        {Qt::Key_Delete, vk::DELETE_KEY},
        {Qt::Key_NumLock, vk::NUMLOCK},
        {Qt::Key_ScrollLock, vk::SCROLL},
        {Qt::Key_Asterisk, vk::MULTIPLY},
        {Qt::Key_Semicolon, vk::OEM_1},
        {Qt::Key_Colon, vk::OEM_1},
        {Qt::Key_Equal, vk::OEM_PLUS},
        {Qt::Key_Comma, vk::OEM_COMMA},
        {Qt::Key_Less, vk::OEM_COMMA},
        {Qt::Key_Period, vk::OEM_PERIOD},
        {Qt::Key_Greater, vk::OEM_PERIOD},
        {Qt::Key_Slash, vk::OEM_2},
        {Qt::Key_Question, vk::OEM_2},
        {Qt::Key_QuoteLeft, vk::OEM_3},
        {Qt::Key_AsciiTilde, vk::OEM_3},
        {Qt::Key_BracketLeft, vk::OEM_4},
        {Qt::Key_BraceLeft, vk::OEM_4},
        {Qt::Key_Backslash, vk::OEM_5},
        {Qt::Key_Bar, vk::OEM_5},
        {Qt::Key_BracketRight, vk::OEM_6},
        {Qt::Key_BraceRight, vk::OEM_6},
        {Qt::Key_Apostrophe, vk::OEM_7},
        {Qt::Key_QuoteDbl, vk::OEM_7},
    };
    // The keypad's operators have keys of their own; on the main keyboard "+" and "-" share
    // the "=" and "-" keys.
    if (qt_key == Qt::Key_Plus) return keypad ? vk::ADD : vk::OEM_PLUS;
    if (qt_key == Qt::Key_Minus) return keypad ? vk::SUBTRACT : vk::OEM_MINUS;
    if (qt_key == Qt::Key_Underscore) return vk::OEM_MINUS;
    // The keypad tests must come before the table, whose entries for "/" and "." would return the
    // main keyboard's codes.
    if (qt_key == Qt::Key_Slash && keypad) return vk::DIVIDE;
    if (qt_key == Qt::Key_Period && keypad) return vk::DECIMAL;
    for (const auto& p : table)
        if (p.qt == qt_key) return p.code;
    return 0;
}

namespace {

// The letter or digit at a native key code on a US keyboard, 0 for other keys. The codes of
// the alphanumeric block are the same in the evdev and the older XFree86 key code sets.
int64_t us_key_at(uint32_t code) {
    static constexpr const char* rows[] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    // Code of the leftmost key in each row: 26 falls in the second row at offset 2 and gives 'E',
    // while 9 and 20 lie outside the rows and give 0.
    static constexpr uint32_t firsts[] = {10, 24, 38, 52};
    for (size_t r = 0; r < std::size(rows); ++r) {
        std::string_view row = rows[r];
        if (code >= firsts[r] && code < firsts[r] + row.size()) return row[code - firsts[r]];
    }
    return 0;
}

}  // namespace

int64_t virtual_key_of(int qt_key, bool keypad, uint32_t native_key_code) {
    // Keypad keys get no place, so the codes from the two-argument form stand for them.
    int64_t place = keypad ? 0 : us_key_at(native_key_code);
    // The digit row gives digits in every layout (AZERTY types "&", "é" … there unshifted).
    if (place >= '0' && place <= '9') return place;
    int64_t code = virtual_key_of(qt_key, keypad);
    // The layout's own key wins: AZERTY's A at code 24 stays 'A', while a Cyrillic letter there
    // gives 'Q'.
    return code != 0 ? code : place;
}

}  // namespace quovex::native
