#include "framework/dialog.h"

#include "framework/heartbeat.h"
#include "framework/screen.h"
#include "runtime/localize_str.h"
#include "runtime/texts.h"

namespace quovex {

// --- modal dialogs -------------------------------------------------------------------------

Str C_Dialog::show_modal(const Ref<C_Form>& owner_form) {
    if (native_id == 0 || native::window_closing(owner_form->native_id)) return Str();
    // The long-operation window would stand over the question; its own pause message is the
    // exception (its owner is the one form that never shows it).
    Long_operation_window* busy_window = long_operation_window();
    if (busy_window && owner_form->wait_cursor) busy_window->end_long_operation(false);
    Ref<C_Dialog> keep_alive(this);
    answered = false;
    answer = Str();
    owner = Weak<C_Form>(owner_form);
    closed = false;
    if (!owner_form->active_dialog.is_none()) owner_form->active_dialog->close_with(Str());
    owner_form->active_dialog = Ref<C_Form>(this);
    if (center_on_owner) {
        double x = width() < 0.75 * owner_form->width()
                       ? owner_form->left() + (owner_form->width() - width()) / 2
                       : owner_form->left() + 60;
        double y = height() < 0.75 * owner_form->height()
                       ? owner_form->top() + (owner_form->height() - height()) / 2
                       : owner_form->top() + 60;
        move_to(positioning::KEEP_ON_SCREEN, x, y);
        resize_to(sizing::FIT_TO_DISPLAY, width(), height());
    }
    update_lock = 0;
    initialising = false;
    refresh_state();
    // The owner keeps handling its own events while the dialog is up.
    int64_t owner_busy = owner_form->busy;
    owner_form->busy = 0;
    if (!answered) {
        modal_loop_started();
        native::run_modal(native_id);
        modal_loop_ended();
    }
    owner_form->busy = owner_busy;
    return answer;
}

void C_Dialog::close_with(const Str& text) {
    if (answered) return;
    answer = text;
    answered = true;
    Ref<C_Form> owner_form = owner.lock();
    if (owner_form->active_dialog.get() == this) owner_form->active_dialog = Ref<C_Form>();
    native::focus_window(owner_form->native_id);
    native::end_modal(native_id);
    native::hide_window(native_id);
    if (screen.lock()->main_form.lock().get() == this) {
        close_requested = true;
        native::close_window(native_id);
    }
}

void C_Dialog::on_closed() {
    C_Form::on_closed();
    close_with(answer);
}

// --- common settings -----------------------------------------------------------------------

namespace {

// The appearance settings (custom colours, minimum sizes, hint colours) are not set anywhere
// in this program, so what remains common is the framework's own message box.
void apply_common(C_Form& form) {
    form.own_message_boxes = true;
}

}  // namespace

void C_Form_common::init() {
    C_Form::init();
    apply_common(*this);
}

void C_Dialog_common::init() {
    C_Dialog::init();
    apply_common(*this);
}

// --- the framework's own message box ---------------------------------------------------------

void C_Message_box::init() {
    C_Dialog_common::init();
    Ref<C_Form> self(this);
    set_caption(screen.lock()->application_title);
    resize_to(sizing::SIZE_AS_IS, box_width, box_height);
    create_column("C2", layout::BOTTOM, St_sizes_col{});
    set_controls_layout(controls_layout::CONTROLS_CENTER);
    if (question) {
        auto yes = new_button(self, "Y", tr(Txt::Form_containing_controls_Yes));
        auto no = new_button(self, "N", tr(Txt::Form_containing_controls_No));
        // Six points a letter leaves "Ok" narrower than its own caption.
        yes->sizes_itself = no->sizes_itself = true;
        set_default_button(default_yes ? yes : no);
        set_cancel_button(no);
    } else {
        auto ok = new_button(self, "OK", tr(Txt::Form_containing_controls_Ok));
        ok->sizes_itself = true;
        set_default_button(ok);
        set_cancel_button(ok);
    }
    create_column("C1", layout::CENTER, St_sizes_col{});
    auto memo = new_memo(self, "M1", 39, text);
    memo->can_fill = true;
    memo->fill = true;
    end_init();
}

void C_Message_box::on_click() {
    close_with(sender_name());
}

}  // namespace quovex
