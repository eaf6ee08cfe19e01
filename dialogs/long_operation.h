#pragma once
// The window that tells the user a handler is still running after two seconds, with Pause and
// Cancel. The heartbeat shows it; Cancel makes the next heartbeat raise Stop_exception, so the
// handler unwinds normally; Pause holds the work while its message is open.

#include "framework/control.h"
#include "framework/form.h"
#include "framework/heartbeat.h"

namespace quovex {

class C_Long_operation : public Zant_class<C_Long_operation, C_Form> {
public:
    Ref<C_Label> label_1, label_2;
    Ref<C_Progress> progress;
    Ref<C_Button> pause, cancel;
    bool paused = false;
    bool cancel_requested = false;
    bool may_close = false;  // until then closing only hides the window

    void init() override;
    void on_click() override;
    bool on_closing() override;
    // Hides the window; with `activate_main` the screen's main window gets the focus back.
    void end_long_operation(bool activate_main);
    // The heartbeat's question: true once after Cancel.
    bool take_cancel_request();
};

// Registers the long-operation window with the heartbeat; the window itself is created the
// first time a handler runs long, then kept.
void install_long_operation_window();
// The window, NONE until it was first needed.
Ref<C_Long_operation> long_operation_form();

}  // namespace quovex
