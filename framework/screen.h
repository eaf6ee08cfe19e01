#pragma once
// The single screen object: the registry of open forms, the main and active form, message
// boxes and popup menus, and the automation switches that let tests run forms unattended.

#include "framework/form.h"
#include "runtime/dyn_array.h"
#include "runtime/object.h"

namespace quovex {

class C_Screen : public Zant_class<C_Screen> {
public:
    DynAObj<Weak<C_Form>> forms;  // every open form, in creation order
    Weak<C_Form> main_form;
    int64_t flags = 0;
    Str status_text;
    Weak<C_Form> active_form;
    Ref<C_Control> focus_control;
    bool silent = false;         // message boxes are not shown
    bool silent_answer = false;  // what ask() answers while silent
    int64_t silenced = 0;        // how many message boxes and questions silent kept back
    Str preset_menu_item;        // when set, a popup menu chooses this item without showing

    // The control the last popup menu hung from (NONE: it opened at the mouse), shown or preset.
    Weak<C_Control> last_popup_anchor;
    Str default_font_name;
    double default_font_size = 0;
    Str application_title = "Quovex";

    // The screen of this run, created on first use.
    static Ref<C_Screen> current();

    void add_form(const Ref<C_Form>& form);
    void remove_form(const C_Form* form);
    // Shows `form` as the main form and runs the event loop until it closes.
    int run(const Ref<C_Form>& form);

    bool show_message(const Ref<C_Form>& form, const Str& text);
    bool ask(const Ref<C_Form>& form, const Str& text, bool default_yes = true);
    void popup(const Ref<C_Form>& form, const Str& menu_text);

private:
    bool message(const Ref<C_Form>& form, const Str& text, bool question, bool default_yes = true);
};

}  // namespace quovex
