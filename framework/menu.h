#pragma once
// Menu description texts: composing their lines and parsing them into menu entries.
//
// One line per item, lines separated by "\r\n":
//   NAME:Caption     an item (",d" after the name disables it, ",c" checks it)
//   (                the item on the line before opens a submenu holding the lines that follow
//   )                closes the innermost submenu
//   -                a separator
// A tab in the caption separates the text from its shortcut label.

#include <vector>

#include "native/menu_popup.h"
#include "runtime/dyn_array.h"
#include "runtime/str.h"

namespace quovex {

struct Parsed_menu {
    std::vector<native::Menu_entry> entries;
    // Item names in creation order, submenu parents before their children; each entry's tag
    // is its name's index here.
    DynAStr names;
};

// Never fails: stray ")" end the menu, missing ")" are implied at the end of the text.
Parsed_menu parse_menu(const Str& text);

class C_Menu {
public:
    // `name` up to its first ":" (so a name cannot split the line), ":", caption, line end.
    static Str menu_item(const Str& name, const Str& caption);
    // The line without its trailing blanks and line end, a tab and the shortcut label when
    // there is one, and the line end again.
    static Str with_shortcut(const Str& line, const Str& shortcut);
    static Str menu_separator() { return "-\r\n"; }
    static Str submenu_begin() { return "(\r\n"; }
    static Str submenu_end() { return ")\r\n"; }
};

}  // namespace quovex
