/*
 * Keeps track of the open forms and runs what the user sees outside them: the event loop, message
 * boxes and popup menus. Forms are held weakly, so being registered doesn't keep one alive.
 * Message boxes and menus each have a branch that skips the display and answers from preset
 * fields, with the callers receiving the result the same way in both cases.
 */
#include "framework/screen.h"

#include "framework/dialog.h"
#include "framework/menu.h"
#include "native/application.h"
#include "native/menu_popup.h"
#include "native/system.h"

namespace quovex {

Ref<C_Screen> C_Screen::current() {
    static Ref<C_Screen> screen = create();
    return screen;
}

void C_Screen::add_form(const Ref<C_Form>& form) {
    for (const auto& f : forms)
        if (f.lock() == form) return;
    forms.add(Weak<C_Form>(form));
}

// The same pass drops entries whose form no longer exists.
void C_Screen::remove_form(const C_Form* form) {
    auto& list = forms.items();
    std::erase_if(list,
                  [form](const Weak<C_Form>& f) { return f.is_none() || f.lock().get() == form; });
}

int C_Screen::run(const Ref<C_Form>& form) {
    main_form = Weak<C_Form>(form);
    form->show();
    int status = native::run_application();
    release_none_scratch();
    return status;
}

// A plain message returns true however it is closed, so the result tells something only for a
// question. Silent mode is tested before the form is used at all.
bool C_Screen::message(const Ref<C_Form>& form, const Str& text, bool question, bool default_yes) {
    if (silent) {
        ++silenced;
        return question ? silent_answer : true;
    }
    if (!form->own_message_boxes)
        return native::platform_message_box(form->native_id, application_title, text, question,
                                            default_yes);
    // Width and height fall back separately: a message_size of (400, 0) gives a box of 400 by 140.
    double w = form->message_size.x > 0 ? form->message_size.x : 300;
    double h = form->message_size.y > 0 ? form->message_size.y : 140;
    // A short one-line text sits lower in the box.
    Str shown = text.length() < 100 && text.view().find_first_of("\r\n") == std::string_view::npos
                    ? "\r\n" + text
                    : text;
    auto box = C_Message_box::create(shown, question, w, h, default_yes);
    Str answer = box->show_modal(form);
    box->destroy();
    // Closing a question with anything but "Y" counts as no.
    return question ? answer == "Y" : true;
}

bool C_Screen::show_message(const Ref<C_Form>& form, const Str& text) {
    return message(form, text, false);
}

bool C_Screen::ask(const Ref<C_Form>& form, const Str& text, bool default_yes) {
    return message(form, text, true, default_yes);
}

// The choice reaches the form as item_name followed by a MENU event; item_name has to be set first
// so the handler can read it.
void C_Screen::popup(const Ref<C_Form>& form, const Str& menu_text) {
    Ref<C_Control> anchor = form->popup_anchor();
    last_popup_anchor = Weak<C_Control>(anchor);
    // The preset item isn't checked against menu_text, and it stays set for later popups.
    if (!preset_menu_item.empty()) {
        form->item_name = preset_menu_item;
        form->deliver(event::MENU, Ref<C_Control>());
        return;
    }
    Parsed_menu menu = parse_menu(menu_text);
    form->begin_update();
    // Emptied before the menu opens, so a dismissed menu doesn't leave the previous choice behind.
    form->item_name = Str();
    native::Point at = native::mouse_position(form->native_id);
    int64_t chosen = !anchor.is_none() ? native::popup_menu_below(anchor->native_id, menu.entries)
                                       : native::popup_menu(form->native_id, menu.entries,
                                                            native::points_to_pixels(at.x),
                                                            native::points_to_pixels(at.y));
    // The update ends before the MENU event is delivered, so the handler runs outside it.
    form->end_update();
    if (chosen < 0 || chosen >= menu.names.count()) return;
    form->item_name = menu.names.get(chosen);
    form->deliver(event::MENU, Ref<C_Control>());
}

}  // namespace quovex
