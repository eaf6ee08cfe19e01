#include "native/menu_popup.h"

#include "native/menu_builder.h"
#include "native/window_table.h"

namespace quovex::native {

int64_t popup_menu(int64_t window_handle, const std::vector<Menu_entry>& entries, int64_t x,
                   int64_t y) {
    return show_menu(entries, window_widget(window_handle), x, y);
}

}  // namespace quovex::native
