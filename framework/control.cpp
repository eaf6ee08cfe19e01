/*
 * Creates a form's controls and keeps each object in step with its native counterpart, which it
 * reaches through native_id. The factories build widgets through make_control and attach, and
 * timers and dialogs through add_unseen, so both kinds end up in the form's control list. Setters
 * store the value in the object first and then hand it to the native layer. The dialogs' execute
 * functions return true only for a non-empty answer and leave it in file_name or directory.
 */
#include "framework/control.h"

#include "framework/form.h"
#include "framework/screen.h"
#include "native/system.h"
#include "runtime/file_path.h"
#include "runtime/localize_str.h"

namespace quovex {

namespace {

// Hooks for the directory chooser, which lives in a higher layer and registers itself.
std::function<Str(const Ref<C_Form>&, const Str&, const Str&)>& directory_chooser() {
    // A local static is built at its first use, so a chooser can be registered even while other
    // globals are still being initialised. Callers get a reference, which is how the setter
    // replaces it.
    static std::function<Str(const Ref<C_Form>&, const Str&, const Str&)> chooser;
    return chooser;
}

// T picks the C++ class and kind the native widget; nothing checks that the two match, so each
// factory has to pair them correctly.
template <class T>
Ref<T> make_control(const Ref<C_Form>& form, const Str& name, native::control_kind kind,
                    const Str& text, int64_t options = 0) {
    Ref<T> control = T::create();
    control->attach(form, name, kind, text, options);
    return control;
}

}  // namespace

void set_directory_chooser(std::function<Str(const Ref<C_Form>&, const Str&, const Str&)> chooser) {
    directory_chooser() = std::move(chooser);
}

void C_Control::attach(const Ref<C_Form>& owner, const Str& control_name, native::control_kind kind,
                       const Str& initial_text, int64_t options) {
    form = owner;
    name = control_name;
    text = initial_text;
    // The column is looked up only after this call, because adding the control is what puts it
    // into the form's current column.
    owner->add_control(Ref<C_Control>(this));
    if (const auto* c = owner->find_column(column)) {
        native_id =
            native::create_control(owner->native_id, c->native_id, kind, initial_text, options);
    } else {
        // With no column of that name the control is still created, with 0 in place of a column
        // handle.
        native_id = native::create_control(owner->native_id, 0, kind, initial_text, options);
    }
}

void C_Control::finalize() {
    native::destroy_control(native_id);
    // A zero id makes current_text fall back to the stored text, and control_by_native no longer
    // finds the control.
    native_id = 0;
}

int64_t C_Control::layout_width_px() const {
    // Wanted sizes are in points and the layout works in pixels, hence the conversion. Zero or
    // less leaves the side to the platform's preference.
    if (wanted_width > 0) return native::points_to_pixels(wanted_width);
    return native::control_preferred_width_px(native_id);
}
int64_t C_Control::layout_height_px() const {
    if (wanted_height > 0) return native::points_to_pixels(wanted_height);
    return native::control_preferred_height_px(native_id);
}

void C_Control::set_wanted_size(double width, double height) {
    // Only stored here; the sizes count the next time the layout asks for them.
    wanted_width = width;
    wanted_height = height;
}

void C_Control::set_fill(bool flag) {
    // A control that cannot fill stays unfilled whatever the flag says.
    fill = can_fill && flag;
    form.lock()->refresh_state();
}

void C_Control::set_disabled(bool flag) {
    disabled = flag;
    // The native call takes "enabled", so the flag is inverted. The form's refresh_state comes
    // here for each polled control at every refresh, changed or not.
    native::set_control_enabled(native_id, !flag);
}

void C_Control::set_hidden(bool flag) {
    // Neighbours are not moved here; refresh_state lays out the control's column after calling
    // this.
    hidden = flag;
    native::set_control_visible(native_id, !flag);
}

void C_Control::set_text(const Str& value) {
    text = value;
    native::set_control_text(native_id, value);
}

Str C_Control::current_text() const {
    // The native control is asked first because the user may have edited it since set_text; the
    // stored text serves when there is no native control.
    return native_id ? native::control_text(native_id) : text;
}

int64_t C_Button::layout_width_px() const {
    // The caption rule ignores the wanted width, which counts only for a button that sizes itself.
    // "Open" gives 6 * 4 = 24 points.
    if (sizes_itself) return C_Control::layout_width_px();
    return native::points_to_pixels(6.0 * static_cast<double>(text.length()));
}

// --- combo boxes -----------------------------------------------------------------------------

void C_Combo::set_items(const DynAStr& list) {
    items = list;
    native::set_control_items(native_id, list);
}

// The first of equal items wins. The -1 for an unknown item can go straight to select, where it
// means no selection.
int64_t C_Combo::index_of(const Str& item) const {
    for (int64_t i = 0; i < items.count(); ++i)
        if (items.get(i) == item) return i;
    return -1;
}

// --- timers ----------------------------------------------------------------------------------

void C_Timer::set_interval(int64_t ms) {
    interval_ms = ms;
    native::set_timer_interval(native_id, ms);
}

bool C_Timer::enabled() const {
    return native::timer_enabled(native_id);
}

void C_Timer::set_enabled(bool flag) {
    // The form must hear of this while the timer still reads as enabled; disabling an already
    // stopped timer then does not touch the busy count.
    if (!flag && enabled()) form.lock()->timer_disabled(this);
    native::set_timer_enabled(native_id, flag);
}

void C_Timer::finalize() {
    // Timers have their own native destroy call, so this replaces the base version instead of
    // adding to it.
    native::destroy_timer(native_id);
    native_id = 0;
}

// --- dialogs ---------------------------------------------------------------------------------

bool C_Dialog_file::execute() {
    ++times_asked;
    Str chosen;
    bool preset = true;
    // Each preset is used up as it is taken. An empty entry in preset_answers counts as a preset
    // too, so it acts as a cancel and shows no dialog.
    if (!preset_answer.empty()) {
        chosen = preset_answer;
        preset_answer = Str();
    } else if (!preset_answers.empty()) {
        chosen = preset_answers.get(0);
        preset_answers.remove(0, 1);
    } else {
        preset = false;
    }
    if (preset && !chosen.empty() && preset_filter >= 0) filter_index = preset_filter;
    if (!preset && !C_Screen::current()->silent) {
        // Doubled separators collapse to one, and the directory ends with one.
        std::string dir = initial_dir.text();
        // Each pass removes one slash, so runs of any length shrink: "a///b" becomes "a//b", then
        // "a/b".
        for (auto at = dir.find("//"); at != std::string::npos; at = dir.find("//"))
            dir.erase(at, 1);
        // An empty directory stays empty; adding a slash would turn it into the root.
        if (!dir.empty() && dir.back() != '/') dir += '/';
        // The proposed name (a save's default) starts the dialog; a full path stands alone.
        Str proposed = file_name;
        if (proposed.starts_with("/")) dir.clear();
        // filter_index goes in as the filter to show first and is passed by address so that the
        // user's choice can come back.
        chosen = native::run_file_dialog(form.lock()->native_id, save, title, filter, Str(dir),
                                         proposed, &filter_index);
    }
    // A cancel leaves file_name as it was.
    if (chosen.empty()) return false;
    file_name = chosen;
    return true;
}

bool C_Dialog_file::execute_save() {
    for (;;) {
        if (!execute()) return false;
        // Only the last part of the path is examined, so in "/a.b/photo" the dot of the directory
        // does not pass for an extension.
        if (File_path::extension_of(File_path::file_name_of(file_name)).empty()) {
            Str typed = filter_extension(filter_index);
            file_name = file_name + (typed.empty() ? default_extension : typed);
        }
        // Tested after the extension is added, so the question concerns the name that will really
        // be written.
        if (!File_path::file_exists(file_name)) return true;
        if (form.lock()->ask(tr(Txt::Additional_collage_Replace_file) + "\n" + file_name, false))
            return true;
        // "No" is not "cancel": the dialog comes back at the declined name, for another one.
    }
}

// Pair n has its pattern at part 2n + 1. In "Name|*.a;*.b|Other|*.c" index 1 reaches part 3 and
// gives ".c", while index 0 gives "" because its pattern lists two. A negative index skips the
// loop and gives "".
Str C_Dialog_file::filter_extension(int64_t index) const {
    std::string_view rest = filter.view();
    for (int64_t part = 0; part <= 2 * index + 1; ++part) {
        auto bar = rest.find('|');
        std::string_view piece = rest.substr(0, bar);
        if (part == 2 * index + 1) {
            // At least one character must follow "*.", and the search starts at 1 to pass over the
            // leading star.
            bool plain = piece.size() > 2 && piece.starts_with("*.") &&
                         piece.find_first_of("*?;[ ", 1) == std::string_view::npos;
            return plain ? Str(piece.substr(1)) : Str();
        }
        // The filter has fewer pairs than the index asks for.
        if (bar == std::string_view::npos) break;
        rest.remove_prefix(bar + 1);
    }
    return Str();
}

bool C_Dialog_dir::execute() {
    // The preset is not used up here, so it answers later calls as well. With neither a preset nor
    // a registered chooser the call counts as cancelled.
    Str chosen = preset_answer;
    if (chosen.empty() && directory_chooser())
        chosen = directory_chooser()(form.lock(), title, directory);
    if (chosen.empty()) return false;
    directory = chosen;
    return true;
}

// --- factories -----------------------------------------------------------------------------

Ref<C_Label> new_label(const Ref<C_Form>& form, const Str& name, const Str& caption) {
    return make_control<C_Label>(form, name, native::control_kind::LABEL, caption);
}

Ref<C_Button> new_button(const Ref<C_Form>& form, const Str& name, const Str& caption) {
    return make_control<C_Button>(form, name, native::control_kind::BUTTON, caption);
}

Ref<C_Checkbox> new_checkbox(const Ref<C_Form>& form, const Str& name, const Str& caption) {
    return make_control<C_Checkbox>(form, name, native::control_kind::CHECKBOX, caption);
}

Ref<C_Edit> new_edit(const Ref<C_Form>& form, const Str& name, const Str& value, bool numeric) {
    // The native control learns of the restriction through option 1 at creation; the field set
    // afterwards only records it.
    auto edit =
        make_control<C_Edit>(form, name, native::control_kind::EDIT, value, numeric ? 1 : 0);
    edit->numeric = numeric;
    return edit;
}

Ref<C_Date> new_date(const Ref<C_Form>& form, const Str& name) {
    return make_control<C_Date>(form, name, native::control_kind::DATE, Str());
}

Ref<C_Memo> new_memo(const Ref<C_Form>& form, const Str& name, int64_t flags, const Str& value) {
    auto memo = make_control<C_Memo>(form, name, native::control_kind::MEMO, value, flags);
    memo->flags = flags;
    return memo;
}

Ref<C_Combo> new_combo(const Ref<C_Form>& form, const Str& name) {
    return make_control<C_Combo>(form, name, native::control_kind::COMBO, Str());
}

Ref<C_Listbox> new_listbox(const Ref<C_Form>& form, const Str& name) {
    return make_control<C_Listbox>(form, name, native::control_kind::LISTBOX, Str());
}

Ref<C_Progress> new_progress(const Ref<C_Form>& form, const Str& name) {
    return make_control<C_Progress>(form, name, native::control_kind::PROGRESS, Str());
}

namespace {
// Controls without a native widget of their own: timers and dialogs.
template <class T>
Ref<T> add_unseen(const Ref<C_Form>& form, const Str& name) {
    // native_id stays 0, which control_by_native refuses to look up, so a dialog never becomes the
    // sender of a native event.
    Ref<T> control = T::create();
    control->form = form;
    control->name = name;
    form->add_control(control);
    return control;
}
}  // namespace

Ref<C_Timer> new_timer(const Ref<C_Form>& form, const Str& name, int64_t interval_ms) {
    auto timer = add_unseen<C_Timer>(form, name);
    timer->interval_ms = interval_ms;
    // The native timer gets its handle here, separately from add_unseen, and ticks reach the form
    // through native_timer.
    timer->native_id = native::create_timer(form->native_id, interval_ms);
    return timer;
}

Ref<C_Dialog_file> new_open_dialog(const Ref<C_Form>& form, const Str& name) {
    return add_unseen<C_Dialog_file>(form, name);
}

Ref<C_Dialog_file> new_save_dialog(const Ref<C_Form>& form, const Str& name) {
    auto dialog = add_unseen<C_Dialog_file>(form, name);
    // Open and save dialogs share one class; this flag is what execute passes on to tell them
    // apart.
    dialog->save = true;
    return dialog;
}

Ref<C_Dialog_dir> new_dir_dialog(const Ref<C_Form>& form, const Str& name) {
    return add_unseen<C_Dialog_dir>(form, name);
}

}  // namespace quovex
