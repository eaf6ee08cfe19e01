#pragma once
// Inside native/ only: turning menu entries into a QMenu and running it. Kept apart from
// popup_menu so the menu can be built and driven without a window handle.

#include <cstdint>
#include <vector>

#include "native/menu_popup.h"

class QMenu;
class QWidget;

namespace quovex::native {

// A new menu owned by `parent` (none when null). Each choosable action carries its entry's
// tag as data; a caption "-" gives a separator and a submenu parent gets a QMenu of its own.
QMenu* build_menu(const std::vector<Menu_entry>& entries, QWidget* parent);

// Builds the menu, runs it at `parent`'s client point (x, y) in device pixels (a screen point
// when `parent` is null) and deletes it again. Returns the chosen tag or -1.
int64_t show_menu(const std::vector<Menu_entry>& entries, QWidget* parent, int64_t x, int64_t y);

// The same hanging from `anchor`: its top-left corner at the anchor's bottom-left one, or its
// bottom-left corner at the anchor's top-left one when the screen has no room below.
int64_t show_menu_below(const std::vector<Menu_entry>& entries, QWidget* anchor);

}  // namespace quovex::native
