#pragma once
// Inside native/ only: the widget behind a window handle, for the pieces of this layer that
// attach things to windows (menus, dialogs, painting).

#include <cstdint>

class QWidget;

namespace quovex::native {

QWidget* window_widget(int64_t window_handle);
// The widget of a control (a paint panel among them); null for none.
QWidget* control_widget(int64_t control_handle);

}  // namespace quovex::native
