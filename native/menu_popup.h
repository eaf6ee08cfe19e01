#pragma once
// Popup menus: the items a menu description text was parsed into, and showing them.

#include <cstdint>
#include <vector>

#include "runtime/str.h"

namespace quovex::native {

struct Menu_entry {
    Str name;
    Str caption;  // "-" shows a separator; text after a tab is the shortcut label
    bool disabled = false;
    bool checked = false;
    bool opens_submenu = false;
    int64_t tag = -1;  // returned by popup_menu when this entry is chosen
    std::vector<Menu_entry> children;
};

// Shows the menu at the window's client point (x, y) in pixels and returns when it closes:
// the chosen entry's tag, or -1 when nothing was chosen. Without a window (handle 0 or a
// closed one) the point is taken as a screen point.
int64_t popup_menu(int64_t window_handle, const std::vector<Menu_entry>& entries, int64_t x,
                   int64_t y);

// Shows the menu hanging from the control, as a drop-down button's menu opens: just below it,
// or just above it when the screen has no room below. Returns as popup_menu does; -1 without
// the control.
int64_t popup_menu_below(int64_t control_handle, const std::vector<Menu_entry>& entries);

}  // namespace quovex::native
