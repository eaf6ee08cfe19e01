#include "native/key_map.h"

#include <Qt>

#include "native/events.h"

namespace quovex::native {

int64_t virtual_key_of(int qt_key, bool keypad) {
    if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) return 'A' + (qt_key - Qt::Key_A);
    if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9)
        return keypad ? vk::NUMPAD0 + (qt_key - Qt::Key_0) : '0' + (qt_key - Qt::Key_0);
    if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F12) return vk::F1 + (qt_key - Qt::Key_F1);
    struct Pair {
        int qt;
        int64_t code;
    };
    static constexpr Pair table[] = {
        {Qt::Key_Backspace, vk::BACK},      {Qt::Key_Tab, vk::TAB},
        {Qt::Key_Backtab, vk::TAB},         {Qt::Key_Return, vk::RETURN},
        {Qt::Key_Enter, vk::RETURN},        {Qt::Key_Shift, vk::SHIFT},
        {Qt::Key_Control, vk::CONTROL},     {Qt::Key_Alt, vk::MENU},
        {Qt::Key_AltGr, vk::MENU},          {Qt::Key_Pause, vk::PAUSE},
        {Qt::Key_CapsLock, vk::CAPITAL},    {Qt::Key_Escape, vk::ESCAPE},
        {Qt::Key_Space, vk::SPACE},         {Qt::Key_PageUp, vk::PRIOR},
        {Qt::Key_PageDown, vk::NEXT},       {Qt::Key_End, vk::END},
        {Qt::Key_Home, vk::HOME},           {Qt::Key_Left, vk::LEFT},
        {Qt::Key_Up, vk::UP},               {Qt::Key_Right, vk::RIGHT},
        {Qt::Key_Down, vk::DOWN},           {Qt::Key_Insert, vk::INSERT},
        {Qt::Key_Delete, vk::DELETE_KEY},   {Qt::Key_NumLock, vk::NUMLOCK},
        {Qt::Key_ScrollLock, vk::SCROLL},   {Qt::Key_Asterisk, vk::MULTIPLY},
        {Qt::Key_Semicolon, vk::OEM_1},     {Qt::Key_Colon, vk::OEM_1},
        {Qt::Key_Equal, vk::OEM_PLUS},      {Qt::Key_Comma, vk::OEM_COMMA},
        {Qt::Key_Less, vk::OEM_COMMA},      {Qt::Key_Period, vk::OEM_PERIOD},
        {Qt::Key_Greater, vk::OEM_PERIOD},  {Qt::Key_Slash, vk::OEM_2},
        {Qt::Key_Question, vk::OEM_2},      {Qt::Key_QuoteLeft, vk::OEM_3},
        {Qt::Key_AsciiTilde, vk::OEM_3},    {Qt::Key_BracketLeft, vk::OEM_4},
        {Qt::Key_BraceLeft, vk::OEM_4},     {Qt::Key_Backslash, vk::OEM_5},
        {Qt::Key_Bar, vk::OEM_5},           {Qt::Key_BracketRight, vk::OEM_6},
        {Qt::Key_BraceRight, vk::OEM_6},    {Qt::Key_Apostrophe, vk::OEM_7},
        {Qt::Key_QuoteDbl, vk::OEM_7},
    };
    // The keypad's operators have keys of their own; on the main keyboard "+" and "-" share
    // the "=" and "-" keys.
    if (qt_key == Qt::Key_Plus) return keypad ? vk::ADD : vk::OEM_PLUS;
    if (qt_key == Qt::Key_Minus) return keypad ? vk::SUBTRACT : vk::OEM_MINUS;
    if (qt_key == Qt::Key_Underscore) return vk::OEM_MINUS;
    if (qt_key == Qt::Key_Slash && keypad) return vk::DIVIDE;
    if (qt_key == Qt::Key_Period && keypad) return vk::DECIMAL;
    for (const auto& p : table)
        if (p.qt == qt_key) return p.code;
    return 0;
}

}  // namespace quovex::native
