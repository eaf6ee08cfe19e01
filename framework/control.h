#pragma once
// Controls: named children of a form, placed in its layout columns by the framework. Each
// kind is a thin wrapper over the platform's control of that kind.

#include <cstdint>
#include <functional>

#include "framework/column_layout.h"
#include "framework/geometry.h"
#include "native/events.h"
#include "native/window.h"
#include "runtime/dyn_array.h"
#include "runtime/object.h"
#include "runtime/str.h"

namespace quovex {

class C_Form;

class C_Control : public Zant_class<C_Control> {
public:
    Weak<C_Form> form;
    Str name;
    Str column;  // the form's current column when the control was created
    Str text;
    rect bounds;
    bool can_fill = false;
    bool fill = false;
    bool disabled = false;
    bool hidden = false;
    bool handled = false;  // set by a control's own mouse hook to stop the form's hook
    int64_t native_id = 0;
    // A size the form asks for, in points (0: the platform's size hint for that side).
    double wanted_width = 0, wanted_height = 0;

    // The control's own size in pixels for the column layout (0: the platform's size hint).
    virtual int64_t layout_width_px() const;
    virtual int64_t layout_height_px() const;
    virtual bool is_label() const { return false; }
    virtual bool is_timer() const { return false; }

    // Paint stages of drawing controls: before and after the form's on_paint, which runs
    // only while the control wants it.
    virtual void before_paint() {}
    virtual bool wants_form_paint() const { return true; }
    virtual void after_paint() {}
    // The control's own mouse hooks run before the form's; setting `handled` stops the form's.
    virtual void on_control_mouse(event) {}
    // A key pressed while the control has the focus; true keeps it from the form's hook.
    virtual bool on_control_key(event) { return false; }
    // The control's scroll bar moved.
    virtual void on_scrolled() {}

    void set_fill(bool flag);
    // Fixes the control's width and height (points) for the layout; 0 keeps the natural side.
    void set_wanted_size(double width, double height);
    void set_disabled(bool flag);
    void set_hidden(bool flag);
    void set_text(const Str& value);
    Str current_text() const;

    void finalize() override;

    // Adds the control to `owner`'s controls and current column and creates the native
    // control of `kind`; used by the new_<kind> factories.
    void attach(const Ref<C_Form>& owner, const Str& control_name, native::control_kind kind,
                const Str& initial_text, int64_t options = 0);
};

class C_Label : public Zant_class<C_Label, C_Control> {
public:
    bool is_label() const override { return true; }
};

class C_Button : public Zant_class<C_Button, C_Control> {
public:
    // A button that does not size itself is 6 points wide per caption character.
    bool sizes_itself = false;
    int64_t layout_width_px() const override;
};

class C_Checkbox : public Zant_class<C_Checkbox, C_Control> {
public:
    bool checked() const { return native::control_checked(native_id); }
    void set_checked(bool on) { native::set_control_checked(native_id, on); }
};

class C_Edit : public Zant_class<C_Edit, C_Control> {
public:
    bool numeric = false;  // only "0123456789.,+-" may be typed
};

class C_Date : public Zant_class<C_Date, C_Control> {};

class C_Memo : public Zant_class<C_Memo, C_Control> {
public:
    int64_t flags = 0;
};

class C_Combo : public Zant_class<C_Combo, C_Control> {
public:
    DynAStr items;
    // Replaces the list, quietly: the first item is selected (none of an empty list) and no
    // event is raised.
    void set_items(const DynAStr& list);
    int64_t selected() const { return native::control_selected(native_id); }
    // Selects an item (SELECTION_CHANGE follows when it changes); -1 selects none.
    void select(int64_t index) { native::set_control_selected(native_id, index); }
    int64_t index_of(const Str& item) const;
};
class C_Listbox : public Zant_class<C_Listbox, C_Control> {};
class C_Progress : public Zant_class<C_Progress, C_Control> {};

class C_Timer : public Zant_class<C_Timer, C_Control> {
public:
    int64_t interval_ms = 0;
    bool is_timer() const override { return true; }
    void set_interval(int64_t ms);
    bool enabled() const;
    // Disabling a timer inside its own tick lowers the form's busy count, so mouse presses
    // are not ignored for the rest of that tick.
    void set_enabled(bool flag);
    void finalize() override;
};

// The platform's open and save dialogs.
class C_Dialog_file : public Zant_class<C_Dialog_file, C_Control> {
public:
    bool save = false;
    Str title;
    Str filter;  // "Name|*.a;*.b|Other|*.c"
    Str initial_dir;
    Str file_name;          // the chosen file after execute
    Str default_extension;  // ".jpg", for a chosen name that has no extension
    // The filter pair shown first (0 = the first "Name|pattern" pair); after execute, the one
    // the user chose.
    int64_t filter_index = 0;
    // Answers for automation and tests, given without showing anything, one per execute:
    // `preset_answer` first, then each of `preset_answers` in turn. While the screen is silent,
    // an execute with no answer left is cancelled instead of shown: nothing waits on a window.
    Str preset_answer;
    DynAStr preset_answers;
    int64_t preset_filter = -1;  // the filter "chosen" with a preset answer; -1 keeps filter_index
    int64_t times_asked = 0;     // executes so far, answered or not
    bool execute();
    // A save dialog asked until the user settles on a name: a name chosen without an extension
    // gets the one of the chosen filter (else `default_extension`), and a file that exists is
    // replaced only when the user agrees; otherwise the dialog comes back with the name. False
    // when the user cancels.
    bool execute_save();
    // The extension of the filter pair at `index` when its pattern is one plain "*.ext", else "".
    Str filter_extension(int64_t index) const;
};

// Shows the program's directory chooser; the chooser registers itself here when it exists.
class C_Dialog_dir : public Zant_class<C_Dialog_dir, C_Control> {
public:
    Str title;
    Str directory;
    Str preset_answer;
    bool execute();
};

// The program's directory chooser, registered by the layer that has it: (form, title, start
// directory) -> chosen directory or "".
void set_directory_chooser(std::function<Str(const Ref<C_Form>&, const Str&, const Str&)> chooser);

// Creating controls on a form: each lands in the form's current column.
Ref<C_Label> new_label(const Ref<C_Form>& form, const Str& name, const Str& caption);
Ref<C_Button> new_button(const Ref<C_Form>& form, const Str& name, const Str& caption);
Ref<C_Checkbox> new_checkbox(const Ref<C_Form>& form, const Str& name, const Str& caption);
Ref<C_Edit> new_edit(const Ref<C_Form>& form, const Str& name, const Str& value, bool numeric);
Ref<C_Date> new_date(const Ref<C_Form>& form, const Str& name);
// Flag bits: 1 read-only, 2 no word wrap, 4 no scroll bar.
Ref<C_Memo> new_memo(const Ref<C_Form>& form, const Str& name, int64_t flags, const Str& value);
Ref<C_Combo> new_combo(const Ref<C_Form>& form, const Str& name);
Ref<C_Listbox> new_listbox(const Ref<C_Form>& form, const Str& name);
Ref<C_Progress> new_progress(const Ref<C_Form>& form, const Str& name);
// Enabled from the start.
Ref<C_Timer> new_timer(const Ref<C_Form>& form, const Str& name, int64_t interval_ms);
Ref<C_Dialog_file> new_open_dialog(const Ref<C_Form>& form, const Str& name);
Ref<C_Dialog_file> new_save_dialog(const Ref<C_Form>& form, const Str& name);
Ref<C_Dialog_dir> new_dir_dialog(const Ref<C_Form>& form, const Str& name);

}  // namespace quovex
