/*
 * Runs the collage editor's window. Buttons, menus and most keys are turned into command names,
 * and run_command either changes the view or applies an edit from editor/card.h to page. Edits
 * stand between begin_step and end_step, which compare whole copies of the page and put the
 * earlier one on the undo list when something changed. The page is saved and loaded as a list of
 * St_page_card, and the same list tells whether there are unsaved changes. Closing normally just
 * hides the window; unsaved cards are also written to a separate kept file, from which
 * bring_back_kept_page can restore them.
 */
#include "editor/edit_collage_print.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "browse/image_loading.h"
#include "editor/editor_host.h"
#include "editor/page_file.h"
#include "framework/menu.h"
#include "native/system.h"
#include "runtime/exceptions.h"
#include "runtime/file_path.h"
#include "runtime/localize_str.h"

namespace quovex {

namespace {

constexpr const char* kNotImplemented = "Not implemented yet !";

// A disabled item is marked by adding ",d" to its name, so UNDO becomes "UNDO,d". The result is
// plain menu text, and a menu is built by joining such lines.
std::string menu_line(const char* name, bool disabled, const Str& caption,
                      const Str& shortcut = Str()) {
    Str line = C_Menu::menu_item(Str(name) + (disabled ? ",d" : ""), caption);
    return (shortcut.empty() ? line : C_Menu::with_shortcut(line, shortcut)).text();
}

std::string submenu(const char* name, const Str& caption, const std::string& items) {
    return menu_line(name, false, caption) + C_Menu::submenu_begin().text() + items +
           C_Menu::submenu_end().text();
}

bool is_one_of(const Str& s, std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return s == n; });
}

}  // namespace

Ref<C_Edit_collage_print> C_Edit_collage_print::open_for(const Ref<C_Form>& main) {
    Ref<C_Edit_collage_print> editor = C_Edit_collage_print::create();
    // The main window is held weakly in both places, so the editor does not keep it alive.
    // main_form is locked again when F7 is pressed.
    editor->main_form = Weak<C_Form>(main);
    editor->owner = Weak<C_Form>(main);
    return editor;
}

void C_Edit_collage_print::init() {
    C_Form::init();
    Ref<C_Form> self(this);
    create_column("COL_PAGE", layout::CENTER, St_sizes_col{});
    pbox = new_paintbox(self, "PBOX", "VH");
    pbox->set_fill(true);
    create_column("COL_BUTTONS", layout::BOTTOM, St_sizes_col{});
    b_zoom = new_button(self, "B_ZOOM", tr(Txt::Edit_collage_print_Zoom));
    b_select = new_button(self, "B_SELECT", tr(Txt::Edit_collage_print_Select));
    b_selection = new_button(self, "B_SELECTION", tr(Txt::Edit_collage_print_Selection));
    b_add_text = new_button(self, "B_ADD_TEXT", tr(Txt::Edit_collage_print_AddText));
    b_print = new_button(self, "B_PRINT", tr(Txt::Edit_collage_print_Print));
    timer_press_p = new_timer(self, "TIMER_PRESS_P", 100);
    // The timer stays off until P is pressed; on_timer turns it off again.
    timer_press_p->set_enabled(false);
    b_save = new_button(self, "B_SAVE", tr(Txt::Edit_collage_print_Save));
    // These three buttons are greyed by the answers of is_disabled, which depend on the cards and
    // the selection.
    disable_polled.add(b_select);
    disable_polled.add(b_selection);
    disable_polled.add(b_print);
    dialog_open_page = new_open_dialog(self, "DIALOG_OPEN_PAGE");
    dialog_save_page = new_save_dialog(self, "DIALOG_SAVE_PAGE");
    for (const auto& d : {dialog_open_page, dialog_save_page}) {
        d->filter = tr(Txt::Edit_collage_print_PageFiles) + "|*.json";
        d->default_extension = ".json";
    }
    resize_to(sizing::FIT_TO_DISPLAY, 600, 600);
    set_caption(tr(Txt::Edit_collage_print_EditCollagePrint_caption));
    // The decoder belongs to the editor, so its callback holds the editor weakly; a strong
    // reference would form a cycle that keeps both alive.
    Weak<C_Edit_collage_print> weak(Ref<C_Edit_collage_print>(this));
    decoder = std::make_unique<Entry_decoder>([weak] { weak.lock()->deliver_decodes(); }, "");
    end_init();
}

Ref<C_Print_dialog> C_Edit_collage_print::print_dialog_for_use() {
    // Created on first use and then kept, so later prints get the same dialog. It refers back to
    // the editor weakly, since the editor already holds the dialog.
    if (print_dialog.is_none()) {
        print_dialog = C_Print_dialog::create();  // built by its init
        print_dialog->editor = Weak<C_Edit_collage_print>(Ref<C_Edit_collage_print>(this));
        print_dialog->owner = owner;
    }
    return print_dialog;
}

void C_Edit_collage_print::finalize() {
    if (!print_dialog.is_none()) print_dialog->destroy();
    decoder.reset();  // stops the workers before the entries go
    C_Form::finalize();
}

void C_Edit_collage_print::tell(const Str& text) {
    last_message = text;
    show_message(text);
}

// --- cards ------------------------------------------------------------------------------------

Ref<C_Image> C_Edit_collage_print::entry_for(const Str& file) {
    // Cards of one file share one entry, so an entry already in use on the page, or in an undo
    // step, is returned before a new one is made. A new entry has just its file name; its size is
    // still to be filled in.
    for (const St_card& c : page.cards)
        if (c.entry->file_name == file) return c.entry;
    for (const St_page& p : undo_steps_)
        for (const St_card& c : p.cards)
            if (c.entry->file_name == file) return c.entry;
    Ref<C_Image> e = C_Image::create();
    e->file_name = file;
    return e;
}

void C_Edit_collage_print::add_image(const Ref<C_Image>& source) {
    if (source.is_none() || source->file_name.empty()) return;
    Ref<C_Image> entry = entry_for(source->file_name);
    // A shared entry may already know its size. If not, the size is taken from the source, and the
    // file itself is probed only when the source has none either.
    if (entry->width <= 0 || entry->height <= 0) {
        if (source->width > 0 && source->height > 0) {
            entry->width = source->width;
            entry->height = source->height;
        } else {
            probe_image(*entry, 1, 1);
        }
    }
    // A photo comes in whole but no larger than the page in view, so it is seen and its
    // handles can be reached.
    rect size = new_card_size(static_cast<double>(entry->width), static_cast<double>(entry->height),
                              box_width() / scale, box_height() / scale);
    // The entry's size is settled before the step begins, so the step covers nothing but the
    // change to the page.
    begin_step();
    add_card(entry, size.width, size.height);
    end_step();
}

void C_Edit_collage_print::add_card(const Ref<C_Image>& entry, double width, double height) {
    // Opens no undo step of its own; add_image wraps the call in one. The id comes from a counter
    // that also serves duplicated and loaded cards, so they do not share ids.
    ++next_card_id;
    // The place is worked out before the card joins the list, or the card would be tested for
    // overlap against itself.
    point at = place_new_card(page.cards, width, height, box_width(), scale);
    St_card card;
    card.id = next_card_id;
    card.entry = entry;
    card.bounds = {at.x, at.y, width, height};
    page.cards.push_back(card);
    page.selection = {page.count() - 1};
    pbox->invalidate();
    update_caption();
}

void C_Edit_collage_print::duplicate_selection() {
    // The copies go on top, a little down and right of their originals, and become the
    // selection, as layout programs do.
    std::vector<int64_t> copies;
    // Sorted so that the copies keep the stacking order of their originals. With three cards and
    // the selection {2, 0}, the copy of 0 lands at 3, the copy of 2 at 4, and the selection
    // becomes {3, 4}. Appending leaves the indexes of the originals valid.
    std::vector<int64_t> order = page.selection;
    std::sort(order.begin(), order.end());
    for (int64_t i : order) {
        if (i < 0 || i >= page.count()) continue;
        St_card copy = page.cards[static_cast<size_t>(i)];
        // A copy needs its own id: restack finds the selected cards by id and would otherwise move
        // the original along with it.
        copy.id = ++next_card_id;
        copy.bounds = offset_rect(copy.bounds, 20, 20);
        page.cards.push_back(copy);
        copies.push_back(page.count() - 1);
    }
    page.selection = copies;
    update_caption();
}

void C_Edit_collage_print::update_caption() {
    Str text = caption;
    // The old count is cut off before the new one is added, so counts do not pile up: "Page [3]"
    // goes back to "Page" and then becomes "Page [4]". The extra 1 removes the space before the
    // bracket.
    int64_t bracket = text.index_of("[");
    if (bracket >= 0) text = text.substring(0, bracket - 1);
    text = text.trimmed();
    if (text.empty()) text = tr(Txt::Edit_collage_print_EditCollagePrint_caption);
    if (!page.cards.empty()) text = text + " [" + Str(std::to_string(page.count())) + "]";
    set_caption(text);
}

// --- undo ---------------------------------------------------------------------------------------

void C_Edit_collage_print::begin_step() {
    // Steps may nest, and only the outermost one copies the page. Each call needs its end_step; a
    // missing one would leave the depth above 0, and no later edit would be recorded.
    if (step_depth_++ == 0) before_step_ = page;
}

void C_Edit_collage_print::end_step() {
    if (--step_depth_ > 0) return;
    // Steps that changed nothing leave no trace, such as a nudge with no card selected. The
    // comparison includes the selection, so selecting cards can be undone as well.
    if (page == before_step_) return;
    undo_steps_.push_back(std::move(before_step_));
    // Beyond kUndoSteps the oldest step is dropped.
    if (static_cast<int64_t>(undo_steps_.size()) > kUndoSteps)
        undo_steps_.erase(undo_steps_.begin());
    // The undone pages followed from a state that this edit has now replaced, so they can no
    // longer be redone.
    redo_steps_.clear();
}

void C_Edit_collage_print::undo() {
    if (undo_steps_.empty()) return;
    // The current page is stored before it is overwritten, which is what lets redo return to it.
    // Scale is not part of St_page, so the zoom stays as it is.
    redo_steps_.push_back(page);
    page = std::move(undo_steps_.back());
    undo_steps_.pop_back();
    update_caption();
    pbox->invalidate();
}

void C_Edit_collage_print::redo() {
    if (redo_steps_.empty()) return;
    // No limit is checked here: a redo only returns a step that undo took off this list, so its
    // length cannot pass kUndoSteps.
    undo_steps_.push_back(page);
    page = std::move(redo_steps_.back());
    redo_steps_.pop_back();
    update_caption();
    pbox->invalidate();
}

// --- commands -----------------------------------------------------------------------------------

void C_Edit_collage_print::run_command(const Str& command) {
    // One request to repaint serves every branch below, including those that return early.
    pbox->invalidate();
    if (command == "SCALE_UP") {
        // The limit is tested before the step, so the scale can end a little past it: 99 becomes
        // 108.9 and then stays.
        if (scale < 100) scale *= 1.1;
        return;
    }
    if (command == "SCALE_DN") {
        if (scale > 0.01) scale /= 1.1;
        return;
    }
    if (command == "SCALE_RESET") {
        scale = 1.0;
        return;
    }
    // Undo and redo have to return before begin_step. Inside a step, the restored page would look
    // like a new edit, and end_step would clear the redo list.
    if (command == "UNDO") return undo();
    if (command == "REDO") return redo();
    if (command == "PRINT") {
        if (!page.cards.empty()) print_dialog_for_use()->show_modal(Ref<C_Form>(this));
        return;
    }
    if (command == "ROT_ANGLE" || command == "ADD_TEXT") return tell(kNotImplemented);
    if (command == "SAVE_PAGE") {
        // A cancelled file dialog leaves everything as it was.
        if (dialog_save_page->execute_save()) save_page(dialog_save_page->file_name);
        return;
    }
    if (command == "OPEN_PAGE") {
        if (dialog_open_page->execute()) open_page(dialog_open_page->file_name);
        return;
    }
    // From here on the page itself may change. No branch may return before end_step, or the step
    // depth would stay raised. A command that none of the branches knows changes nothing, and no
    // step is recorded.
    begin_step();
    if (is_one_of(command, {"SEL_ALL", "SEL_INV", "SEL_RESET", "GO_NEXT", "GO_PREV"})) {
        select_command(page, command);
    } else if (is_one_of(command, {"Z_TOP", "Z_UP", "Z_DOWN", "Z_BOTTOM"})) {
        restack(page, command);
    } else if (is_one_of(command, {"ALIGN_LEFT", "ALIGN_RIGHT", "ALIGN_TOP", "ALIGN_BOTTOM"})) {
        align(page, command);
    } else if (command == "DEL") {
        delete_selected(page);
        update_caption();
    } else if (command == "DUP") {
        duplicate_selection();
    } else if (is_one_of(command, {"ROT_LEFT", "ROT_RIGHT", "FLIP_HOR", "FLIP_VERT"})) {
        // All selected cards are turned or mirrored within the one step, so a single undo takes
        // the whole change back.
        for (int64_t i : page.selection) {
            if (i < 0 || i >= page.count()) continue;
            St_card& card = page.cards[static_cast<size_t>(i)];
            if (command == "ROT_LEFT") turn_card(card, -1);
            if (command == "ROT_RIGHT") turn_card(card, 1);
            if (command == "FLIP_HOR") mirror_card(card, true);
            if (command == "FLIP_VERT") mirror_card(card, false);
        }
    }
    end_step();
}

// --- window, buttons, menus, keys -------------------------------------------------------------

bool C_Edit_collage_print::is_disabled() {
    // Asked for one control at a time, with the sender naming it. Printing and selecting need a
    // card on the page; the selection menu needs a selected card.
    Str s = sender_name();
    if (s == "B_PRINT" || s == "B_SELECT") return page.cards.empty();
    if (s == "B_SELECTION") return page.selection.empty();
    return false;
}

// The item names here and in the other menus are the command names of run_command, because on_menu
// passes the chosen name straight on. Renaming one means changing both places.
Str C_Edit_collage_print::zoom_menu() const {
    std::string m = menu_line("SCALE_UP", false, tr(Txt::Edit_collage_print_ZoomIn),
                              tr(Txt::Edit_collage_print_CtrWheelDn_CtrlPlus));
    m += menu_line("SCALE_DN", false, "ZoomOut", tr(Txt::Edit_collage_print_CtrlWheelUp_CtrlMinus));
    m += C_Menu::menu_separator().text();
    m += menu_line("SCALE_RESET", false, tr(Txt::Edit_collage_print_ScaleReset), "1");
    return Str(m);
}

Str C_Edit_collage_print::select_menu() const {
    std::string m = menu_line("SEL_ALL", false, tr(Txt::Edit_collage_print_SelectAll), "CTRL+A");
    m += menu_line("SEL_INV", false, tr(Txt::Edit_collage_print_InvertSel), "CTRL+I");
    m += menu_line("SEL_RESET", false, tr(Txt::Edit_collage_print_ResetSel));
    m += C_Menu::menu_separator().text();
    m += menu_line("GO_NEXT", false, tr(Txt::Edit_collage_print_SelNext), "]");
    m += menu_line("GO_PREV", false, tr(Txt::Edit_collage_print_SelPrev), "[");
    return Str(m);
}

Str C_Edit_collage_print::selection_menu() const {
    std::string m = menu_line("DUP", false, tr(Txt::Edit_collage_print_Duplicate));
    m += menu_line("DEL", false, tr(Txt::Edit_collage_print_Delete), "DELETE");
    std::string rotate =
        menu_line("ROT_LEFT", false, tr(Txt::Edit_collage_print_RotLeft),
                  tr(Txt::Edit_collage_print_CtrlLeftArrow)) +
        menu_line("ROT_RIGHT", false, tr(Txt::Edit_collage_print_Rotright),
                  tr(Txt::Edit_collage_print_CtrlRight)) +
        menu_line("ROT_ANGLE", false, tr(Txt::Edit_collage_print_Arbitrary), "Ctrl+R");
    // The name ROTATE, like FLIP, ZORDER and ALIGN below, only labels a submenu; run_command has
    // no branch for it.
    m += submenu("ROTATE", tr(Txt::Edit_collage_print_Rotate), rotate);
    std::string flip = menu_line("FLIP_HOR", false, tr(Txt::Edit_collage_print_FlipHor), "H") +
                       menu_line("FLIP_VERT", false, tr(Txt::Edit_collage_print_FlipVert), "V");
    m += submenu("FLIP", tr(Txt::Edit_collage_print_Flip), flip);
    std::string order = menu_line("Z_TOP", false, tr(Txt::Edit_collage_print_ToTop),
                                  tr(Txt::Edit_collage_print_DblClkLMB)) +
                        menu_line("Z_UP", false, tr(Txt::Edit_collage_print_MoveUp),
                                  tr(Txt::Edit_collage_print_CtrlUp)) +
                        menu_line("Z_DOWN", false, tr(Txt::Edit_collage_print_MoveDown),
                                  tr(Txt::Edit_collage_print_CtrlDown)) +
                        menu_line("Z_BOTTOM", false, tr(Txt::Edit_collage_print_ToBottom),
                                  tr(Txt::Edit_collage_print_DoubleClickRMB));
    m += submenu("ZORDER", tr(Txt::Edit_collage_print_Zorder), order);
    std::string aligns =
        menu_line("ALIGN_LEFT", false, tr(Txt::Edit_collage_print_AlignLeft), "{") +
        menu_line("ALIGN_RIGHT", false, tr(Txt::Edit_collage_print_AlignRight), "}") +
        menu_line("ALIGN_TOP", false, tr(Txt::Edit_collage_print_AlignTop), "^") +
        menu_line("ALIGN_BOTTOM", false, tr(Txt::Edit_collage_print_AlignBottom),
                  tr(Txt::Edit_collage_print_underline));
    m += submenu("ALIGN", tr(Txt::Edit_collage_print_Align), aligns);
    return Str(m);
}

Str C_Edit_collage_print::page_menu() const {
    std::string m = menu_line("OPEN_PAGE", false, tr(Txt::Edit_collage_print_OpenPage), "Ctrl+O");
    // Greyed on an empty page, the same rule that key_command applies to Ctrl+S.
    m += menu_line("SAVE_PAGE", page.cards.empty(), tr(Txt::Edit_collage_print_SavePage), "Ctrl+S");
    m += C_Menu::menu_separator().text();
    m += menu_line("UNDO", !can_undo(), tr(Txt::Edit_collage_print_Undo), "Ctrl+Z");
    m += menu_line("REDO", !can_redo(), tr(Txt::Edit_collage_print_Redo), "Ctrl+Y");
    return Str(m);
}

void C_Edit_collage_print::on_click() {
    Str clicked = sender_name();
    if (clicked == "B_ZOOM") {
        popup_menu(zoom_menu());
    } else if (clicked == "B_SELECT") {
        popup_menu(select_menu());
    } else if (clicked == "B_SELECTION") {
        popup_menu(selection_menu());
    } else if (clicked == "B_SAVE") {
        popup_menu(page_menu());
    } else if (clicked == "B_ADD_TEXT") {
        run_command("ADD_TEXT");
    } else if (clicked == "B_PRINT") {
        run_command("PRINT");
    }
}

void C_Edit_collage_print::on_menu() {
    run_command(item_name);
}

void C_Edit_collage_print::on_timer() {
    if (sender_name() != "TIMER_PRESS_P") return;
    // Stopped before printing: the print dialog is modal, and a timer still running could fire
    // again while it is open.
    timer_press_p->set_enabled(false);
    if (!b_print->disabled) run_command("PRINT");
}

// The command of a key; "" for none. Punctuation is matched by the character typed, so that
// the keys work on any keyboard layout, and by its key code where no text comes.
Str C_Edit_collage_print::key_command(const St_key_info& key) const {
    std::string_view t = key.text.view();
    if (key.ctrl) {
        switch (key.key) {
            case vk::LEFT: return "ROT_LEFT";
            case vk::RIGHT: return "ROT_RIGHT";
            case vk::UP: return "Z_UP";
            case vk::DOWN: return "Z_DOWN";
            case 'A': return "SEL_ALL";
            case 'I': return "SEL_INV";
            case 'R': return "ROT_ANGLE";
            case 'Z': return "UNDO";
            case 'Y': return "REDO";
            // On an empty page this is no command, so on_key_down reports the key as unused.
            case 'S': return page.cards.empty() ? "" : "SAVE_PAGE";
            case 'O': return "OPEN_PAGE";
            case vk::OEM_PLUS:
            case vk::ADD: return "SCALE_UP";
            case vk::OEM_MINUS:
            case vk::SUBTRACT: return "SCALE_DN";
            default: break;
        }
    }
    switch (key.key) {
        case vk::DELETE_KEY: return "DEL";
        case '1': return "SCALE_RESET";
        case '6':
            // Without Shift the 6 goes on to the text tests, matches none of them and ends as no
            // command.
            if (key.shift) return "ALIGN_TOP";  // the key of ^
            break;
        case 'H': return "FLIP_HOR";
        case 'V': return "FLIP_VERT";
        default: break;
    }
    if (t == "^") return "ALIGN_TOP";
    if (t == "+" || t == "=") return "SCALE_UP";
    if (t == "_") return "ALIGN_BOTTOM";
    if (t == "-") return "SCALE_DN";
    if (t == "{") return "ALIGN_LEFT";
    if (t == "}") return "ALIGN_RIGHT";
    // KEY_PREV and KEY_NEXT are not known to run_command. on_key_down turns them into GO_PREV and
    // GO_NEXT with by_key set, so that the first key press on an empty selection picks card 0.
    if (t == "[" || t == "," || t == "<") return "KEY_PREV";
    if (t == "]" || t == "." || t == ">") return "KEY_NEXT";
    // Text that matched nothing above settles the matter. Going on to the key codes would let a
    // key that types a letter on one layout act as the bracket it is on another.
    if (!t.empty()) return "";
    switch (key.key) {
        case vk::OEM_PLUS: return "SCALE_UP";
        case vk::OEM_MINUS: return key.shift ? "ALIGN_BOTTOM" : "SCALE_DN";
        case vk::OEM_4: return key.shift ? "ALIGN_LEFT" : "KEY_PREV";
        case vk::OEM_6: return key.shift ? "ALIGN_RIGHT" : "KEY_NEXT";
        case vk::OEM_COMMA: return "KEY_PREV";
        case vk::OEM_PERIOD: return "KEY_NEXT";
        default: return "";
    }
}

bool C_Edit_collage_print::on_key_down() {
    const St_key_info& key = key_info();
    if (key.key == vk::SHIFT) {
        pbox->invalidate();  // the rubber band comes with Shift
        return false;
    }
    // F7, as the codes of the function keys follow one another. The key counts as used even when
    // the main window is gone or is no Editor_host.
    if (key.key == vk::F1 + 6) {
        Ref<C_Form> main = main_form.lock();
        if (auto* host = main.is_none() ? nullptr : dynamic_cast<Editor_host*>(main.get()))
            host->add_current_to_editor();
        return true;
    }
    // P only starts the timer, so the print dialog opens from on_timer after this key press has
    // been dealt with. With Ctrl held, the key goes on to key_command instead.
    if (key.key == 'P' && !key.ctrl) {
        if (!page.cards.empty()) timer_press_p->set_enabled(true);
        return true;
    }
    bool arrow =
        key.key == vk::LEFT || key.key == vk::RIGHT || key.key == vk::UP || key.key == vk::DOWN;
    // Arrows with Ctrl are left to key_command, where they turn and restack cards.
    if (arrow && !key.ctrl) {
        // One page unit, ten with Shift, as layout programs nudge.
        double step = key.shift ? 10 : 1;
        double dx = key.key == vk::LEFT ? -step : key.key == vk::RIGHT ? step : 0;
        double dy = key.key == vk::UP ? -step : key.key == vk::DOWN ? step : 0;
        // Each key press is a step of its own, so one undo takes back one nudge.
        begin_step();
        nudge(page, dx, dy);
        end_step();
        pbox->invalidate();
        return true;
    }
    Str command = key_command(key);
    // Returning false marks the key as not used here.
    if (command.empty()) return false;
    if (command == "KEY_PREV" || command == "KEY_NEXT") {
        begin_step();
        select_command(page, command == "KEY_NEXT" ? "GO_NEXT" : "GO_PREV", true);
        end_step();
        pbox->invalidate();
        return true;
    }
    run_command(command);
    return true;
}

bool C_Edit_collage_print::on_key_up() {
    if (key_info().key == vk::SHIFT) pbox->invalidate();  // and goes with it
    return false;
}

bool C_Edit_collage_print::on_closing() {
    // Done before the two ways out part, so unsaved cards are kept at a shutdown as well as when
    // the window is merely hidden.
    keep_unsaved_page();
    if (why_closing == reason_closing::SHUTDOWN) return false;  // refusing would keep us running
    // Closing only hides: the page stays for the next F7.
    hide();
    return true;
}

// --- the page file ------------------------------------------------------------------------------

std::vector<St_page_card> C_Edit_collage_print::page_cards() const {
    // Takes only what goes into the file. Ids and the selection are left out, so selecting a card
    // does not make the page count as unsaved, while a change in stacking order does.
    std::vector<St_page_card> cards;
    cards.reserve(page.cards.size());
    for (const St_card& c : page.cards)
        cards.push_back({c.file(), c.bounds, c.rotation, c.flip_x, c.flip_y});
    return cards;
}

bool C_Edit_collage_print::has_unsaved_cards() const {
    // An empty page never counts as unsaved, even when the last save held cards. Moving a card
    // back to its saved place makes the page count as saved again.
    return !page.cards.empty() && page_cards() != saved_cards_;
}

bool C_Edit_collage_print::save_page(const Str& file) {
    // Taken once, so that what is remembered as saved is exactly what was written. If writing
    // fails, saved_cards_ keeps its old value and the page still counts as unsaved.
    std::vector<St_page_card> cards = page_cards();
    Str error;
    if (write_page_file(file, page_to_json(cards), error)) {
        saved_cards_ = std::move(cards);
        return true;
    }
    tell(tr(Txt::Edit_collage_print_PageNotSaved) + ":\n" + file + "\n(" + error + ")");
    return false;
}

bool C_Edit_collage_print::open_page(const Str& file) {
    std::vector<St_page_card> cards;
    Str error;
    // Loaded into a local list first, so a file that cannot be read leaves the current page
    // untouched.
    if (!load_page_file(file, cards, error)) {
        tell(tr(Txt::Edit_collage_print_PageNotOpened) + ":\n" + file + "\n(" + error + ")");
        return false;
    }
    // Opening is an ordinary undo step: undo brings back the page that was there before.
    begin_step();
    take_cards(cards);
    end_step();
    // Read back from the page and not taken from the loaded list, so that it is built just as
    // has_unsaved_cards builds its side of the comparison.
    saved_cards_ = page_cards();
    return true;
}

void C_Edit_collage_print::take_cards(const std::vector<St_page_card>& cards) {
    // Replaces the whole page, selection included. Whether that can be undone is up to the caller:
    // open_page wraps the call in a step, bring_back_kept_page does not.
    page = St_page();
    for (const St_page_card& c : cards) {
        St_card card;
        // The file holds no ids, so each card gets a new one from the running counter.
        card.id = ++next_card_id;
        card.entry = entry_for(c.file);
        card.bounds = c.bounds;
        card.rotation = c.rotation;
        card.flip_x = c.flip_x;
        card.flip_y = c.flip_y;
        page.cards.push_back(card);
    }
    set_scroll_px({0, 0});
    update_caption();
    pbox->invalidate();
}

void C_Edit_collage_print::keep_unsaved_page() {
    Str kept = kept_page_file();
    // With no name for the kept file there is nowhere to keep the page.
    if (kept.empty()) return;
    if (has_unsaved_cards()) {
        std::vector<St_page_card> cards = page_cards();
        if (kept_here_ && cards == kept_cards_) return;  // kept as it is already
        Str error;
        File_path::make_directories(File_path::directory_of(kept), 0700);
        // Private like the settings: it lists the user's files.
        if (!write_page_file(kept, page_to_json(cards), error, 0600)) return;
        // Reached only after a successful write. After a failure both fields keep their old
        // values, so the next call tries again.
        kept_here_ = true;
        kept_cards_ = std::move(cards);
        return;
    }
    // A file this run did not write (another instance's, or one that did not read) stays.
    if (!kept_here_) return;
    // Nothing is unsaved any more, because the page was saved or emptied, so the copy this run
    // wrote is out of date and would bring back old cards.
    File_path::remove(kept);
    kept_here_ = false;
    kept_cards_.clear();
}

bool C_Edit_collage_print::bring_back_kept_page() {
    Str kept = kept_page_file();
    // Only an empty page is filled, so cards already on it are never replaced.
    if (kept.empty() || !page.cards.empty()) return false;
    std::vector<St_page_card> cards;
    Str error;
    if (!load_page_file(kept, cards, error) || cards.empty()) return false;
    // Not an undo step: the user did not make it, and undoing it would lose it again.
    take_cards(cards);
    // The file goes only after its cards are on the page; one that did not load, or held no cards,
    // was left in place above. saved_cards_ is not updated, so bringing a page back does not by
    // itself mark it as saved.
    File_path::remove(kept);
    return true;
}

}  // namespace quovex
