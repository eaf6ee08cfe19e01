#include "dialogs/long_operation.h"

#include "framework/screen.h"
#include "native/window.h"
#include "runtime/localize_str.h"

namespace quovex {

namespace {

// The heartbeat's view of the window: it makes the form on first need.
class Heartbeat_window final : public Long_operation_window {
public:
    Ref<C_Long_operation> form;

    void show_progress() override {
        if (form.is_none() || form->native_id == 0) form = C_Long_operation::create();
        // The work may run in a dialog's own loop (a folder opened in the directory chooser):
        // the window goes over that dialog, where Pause and Cancel can be pressed.
        native::show_window_over_modal(form->native_id);
    }
    bool progress_visible() const override { return !form.is_none() && form->visible(); }
    bool take_cancel_request() override { return !form.is_none() && form->take_cancel_request(); }
    void end_long_operation(bool activate_main) override {
        if (!form.is_none()) form->end_long_operation(activate_main);
    }
};

// Never destroyed: the form must not outlive the platform's application object in a static
// destructor at exit.
Heartbeat_window& heartbeat_window() {
    static auto* window = new Heartbeat_window;
    return *window;
}

}  // namespace

void install_long_operation_window() {
    set_long_operation_window(&heartbeat_window());
}

Ref<C_Long_operation> long_operation_form() {
    return heartbeat_window().form;
}

void C_Long_operation::init() {
    C_Form::init();
    Ref<C_Form> self(this);
    // Its own events must never make it appear.
    wait_cursor = false;
    own_message_boxes = true;  // the pause message, closed like any of our dialogs
    create_column("COL_TEXT", layout::CENTER, St_sizes_col{});
    label_1 = new_label(self, "LABEL_1", tr(Txt::Long_operation_Started));
    label_2 = new_label(self, "LABEL_2", " ");
    progress = new_progress(self, "PROGRESS");
    create_column("COL_BUTTONS", layout::BOTTOM, St_sizes_col{});
    set_controls_layout(controls_layout::CONTROLS_CENTER);
    pause = new_button(self, "PAUSE", tr(Txt::Long_operation_Pause1));
    cancel = new_button(self, "CANCEL", tr(Txt::Long_operation_Cancel));
    resize_to(sizing::FIT_TO_DISPLAY, 250, 114);
    set_caption(tr(Txt::Long_operation_PleaseWait));
    end_init();
}

void C_Long_operation::on_click() {
    Str clicked = sender_name();
    if (clicked == "PAUSE") {
        // The running handler is suspended in the heartbeat's pump until the message is closed.
        paused = true;
        show_message(tr(Txt::Long_operation_ClickOK));
        paused = false;
    } else if (clicked == "CANCEL") {
        cancel_requested = true;
        hide();
    }
}

bool C_Long_operation::take_cancel_request() {
    if (!cancel_requested) return false;
    cancel_requested = false;
    hide();
    return true;
}

bool C_Long_operation::on_closing() {
    if (may_close || why_closing == reason_closing::SHUTDOWN) return false;
    hide();
    return true;
}

void C_Long_operation::end_long_operation(bool activate_main) {
    // The pause message's own events end too; the window stays while the work is held.
    if (visible() && !paused) hide();
    if (!activate_main) return;
    Ref<C_Form> main = C_Screen::current()->main_form.lock();
    if (!main.is_none()) native::focus_window(main->native_id);
}

}  // namespace quovex
