/*
 * Resolves a window or control handle to its widget and hands the entries to the menu builder,
 * whose result goes back to the caller.
 */
#include "native/menu_popup.h"

#include "native/menu_builder.h"
#include "native/units.h"
#include "native/window_table.h"

namespace quovex::native {

int64_t popup_menu(int64_t window_handle, const std::vector<Menu_entry>& entries, int64_t x,
                   int64_t y) {
    // The position comes in device pixels.
    return show_menu(entries, window_widget(window_handle), logical_from_device(x),
                     logical_from_device(y));
}

int64_t popup_menu_below(int64_t control_handle, const std::vector<Menu_entry>& entries) {
    QWidget* control = control_widget(control_handle);
    // Without a control the answer is -1, as for a menu closed without a choice.
    return control ? show_menu_below(entries, control) : -1;
}

}  // namespace quovex::native
