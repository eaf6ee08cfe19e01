// The pop-up menus of the two views, the menu commands, and the companion's share of the keys.

#include <string_view>

#include "framework/menu.h"
#include "native/events.h"
#include "runtime/config.h"
#include "runtime/localize_str.h"
#include "viewer/vistrel.h"

namespace quovex {

namespace {

// A row serves twice: directory_menu() makes an item from it and command() matches the same key,
// so a mode added here gets both its menu item and its handling.
struct Mode_item {
    const char* key;
    mode_view mode;
    Txt caption;
};

constexpr Mode_item kModes[] = {
    {"VIEW_COLL", mode_view::COLLAGE, Txt::Additional_collage_Collage_mode},
    {"VIEW_THUM", mode_view::THUMB, Txt::Additional_collage_Thumb_mode},
    {"VIEW_TEXT", mode_view::CAPTIONS, Txt::Additional_collage_Captions_mode},
};

// Works like Mode_item: the key that directory_menu() writes into the menu is the one command()
// looks up to set the order.
struct Order_item {
    const char* key;
    sort_by order;
    Txt caption;
};

constexpr Order_item kOrders[] = {
    {"SORT_BY_DIM", sort_by::BY_DIM, Txt::Additional_collage_by_dimensions},
    {"SORT_BY_NAME", sort_by::BY_NAME, Txt::Additional_collage_by_name},
    {"SORT_BY_SIZE", sort_by::BY_SIZE, Txt::Additional_collage_by_size},
    {"SORT_BY_CREATE", sort_by::BY_CREATE, Txt::Additional_collage_by_create_date},
    {"SORT_BY_MODIFY", sort_by::BY_MODIFY, Txt::Additional_collage_by_modify_date},
};

// One item line; `flags` is "", ",c" (checked) or ",d" (disabled).
std::string item(const Str& name, const Str& caption, const Str& shortcut = Str(),
                 std::string_view flags = "") {
    // The flags travel inside the name: "VIEW_COLL" with ",c" is passed on as "VIEW_COLL,c".
    return C_Menu::with_shortcut(C_Menu::menu_item(name + Str(flags), caption), shortcut).text();
}

std::string item(const Str& name, Txt caption, const Str& shortcut = Str(),
                 std::string_view flags = "") {
    return item(name, tr(caption), shortcut, flags);
}

std::string_view checked_if(bool on) {
    return on ? ",c" : "";
}

// `children` is finished item text; it has to stand between the begin and end marks to belong to
// this entry.
std::string submenu(const Str& name, const Str& caption, const std::string& children) {
    return (C_Menu::menu_item(name, caption) + C_Menu::submenu_begin()).text() + children +
           C_Menu::submenu_end().text();
}

}  // namespace

// --- menu texts -------------------------------------------------------------------------------

Str C_Additional_collage::language_submenu() {
    // "Deutsch;de;English;EN": names and codes alternate.
    const Str languages = Localize_str::program().list_languages();
    // The views below point into `languages`, which therefore has to live until the loop is done.
    std::string_view list = languages.view();
    std::string out;
    // Each turn takes one name and one code off the front. From "Deutsch;de;English;EN" the first
    // turn takes "Deutsch" and "de" and leaves "English;EN"; the second finds no further semicolon
    // after "EN", which empties the list and ends the loop.
    while (!list.empty()) {
        auto cut = list.find(';');
        std::string_view name = list.substr(0, cut);
        list = cut == std::string_view::npos ? std::string_view() : list.substr(cut + 1);
        cut = list.find(';');
        std::string_view code = list.substr(0, cut);
        list = cut == std::string_view::npos ? std::string_view() : list.substr(cut + 1);
        // A name without a code is left out, since the code is what window_command() cuts from the
        // key again: "LANG_de" gives "de".
        if (!code.empty()) out += item("LANG_" + Str(code), Str(name));
    }
    return Str(out);
}

// The text is put together from the current state on each call, so check marks and optional items
// need no updating elsewhere. The keys given here are what on_menu() later dispatches on.
Str C_Additional_collage::single_menu() {
    Ref<C_Vistrel> w = window.lock();
    const std::string sep = C_Menu::menu_separator().text();
    std::string m =
        submenu("SCALE", tr(Txt::Vistrel_Scale),
                item("SCALE_I", Txt::Vistrel_Increase, "+," + tr(Txt::Vistrel_Wheel_dn)) +
                    item("SCALE_D", Txt::Vistrel_Decrease, "-," + tr(Txt::Vistrel_Wheel_up)) +
                    item("SCALE_R", Txt::Vistrel_Reset, "1"));
    m += item("INVERSE", Txt::Vistrel_Inverse, "I");
    m += item("ROTATEL", Txt::Vistrel_Rotate_left, tr(Txt::Vistrel_Left_key));
    m += item("ROTATER", Txt::Vistrel_Rotate_rt, tr(Txt::Vistrel_Right_key));
    m += item("FLIP_X", Txt::Vistrel_Flip_h, "Shift+" + tr(Txt::Vistrel_Left2));
    m += item("FLIP_Y", Txt::Vistrel_Flip_v, "Shift+" + tr(Txt::Vistrel_Up2));
    m += sep;
    m += item("ALPHA+", Txt::Vistrel_Inc_alpha, "Alt+" + tr(Txt::Vistrel_Dn));
    m += item("ALPHA-", Txt::Vistrel_Dec_alpha, "Alt+" + tr(Txt::Vistrel_Up));
    m += sep;
    if (!w->cur_file.empty()) m += item("COPY ", Txt::Additional_collage_Copy, "Ctrl+C");
    // Offered even with no current file, because pasting brings its own picture.
    m += item("PASTE", Txt::Additional_collage_Paste, "Ctrl+V");
    if (!w->cur_file.empty()) m += item("SAVAS", Txt::Additional_collage_Save_as, "Ctrl+S | F2");
    // Offered for a pasted image, and kept while on (each save makes its file the current one),
    // so that it can be switched off.
    bool pasted = clip_image->in_memory && !clip_from_cut;
    if (pasted || auto_save)
        m += item("SAVAUTO", Txt::Additional_collage_Auto_save, "", checked_if(auto_save));
    // These items act on the current picture. Their separators are added inside the condition, so
    // that leaving the group out does not leave two separators in a row.
    if (!w->get_current_image().is_none()) {
        m += sep;
        m += item("MOVETO", Txt::Additional_collage_Move_to_dir, "F6");
        m += item("DELETE", Txt::Additional_collage_Delete_file, "DELETE");
        m += sep;
        m += item("EDIT", Txt::Additional_collage_Edit_collage_print, "F7");
        m += item("CUT", Txt::Additional_collage_Cut_rect,
                  "Ctrl+" + tr(Txt::Additional_collage_LMdrag));
    }
    if (!w->dir.empty()) m += item("EXPLOREDIR", Txt::Additional_collage_Explore_dir_1);
    m += item("SINGLE_ALWAYS", Txt::Additional_collage_SingleAlways, "", checked_if(single_always));
    m += item("FULLSCREEN", Txt::Additional_collage_FullScreen, "F11", checked_if(full_screen));
    m += sep;
    m += submenu("LANG", tr(Txt::Vistrel_Language) + "...", language_submenu().text());
    m += item("EXIT", Txt::Vistrel_Exit_1, tr(Txt::Vistrel_LandR1));
    return Str(m);
}

// Shares keys such as "MOVETO", "DELETE" and "PASTE" with single_menu(), so both menus end in the
// same branches of command(); several captions have their own text entries here.
Str C_Additional_collage::directory_menu() {
    Ref<C_Vistrel> w = window.lock();
    const std::string sep = C_Menu::menu_separator().text();
    std::string m = item("REFRESH", Txt::Vistrel_Refresh, "F5");
    m += item("PASTE", Txt::Additional_collage_Paste_2, "Ctrl+V");
    bool file_items = !w->get_current_image().is_none();
    if (file_items) {
        m += sep;
        m += item("MOVETO", Txt::Additional_collage_Move_to_dir_2, "F6");
        m += item("DELETE", Txt::Additional_collage_Delete_file_2, "DELETE");
    }
    if (!w->dir.empty()) {
        // Exploring joins the group of the file items when there is one. Without a current picture
        // that group and its separator are missing, so the separator is added here.
        if (!file_items) m += sep;
        m += item("EXPLOREDIR", Txt::Additional_collage_Explore_dir_2);
    }
    m += sep;
    std::string modes;
    // The modes exclude each other, so the comparison checks just the row of the current one.
    for (const auto& v : kModes) modes += item(v.key, v.caption, "", checked_if(mode == v.mode));
    m += submenu("VIEW", tr(Txt::Additional_collage_View_mode), modes);
    std::string orders;
    for (const auto& o : kOrders)
        orders += item(o.key, o.caption, "", checked_if(order == o.order));
    // The direction is a separate switch that combines with whichever order is checked above,
    // hence its place behind a separator.
    orders += sep;
    orders +=
        item("SORT_DESCENDANT", Txt::Additional_collage_descendant, "", checked_if(descendant));
    m += submenu("ORDER", tr(Txt::Additional_collage_Order_by), orders);
    m += sep;
    // Outside the thumbnail mode the item stays in the menu but is disabled.
    m += item("RESIZETH", Txt::Additional_collage_Resize_thumb, tr(Txt::Additional_collage_RMBdrag),
              mode == mode_view::THUMB ? "" : ",d");
    m += item("FULLSCREEN", Txt::Additional_collage_FullScreen2, "F11", checked_if(full_screen));
    m += submenu("LANG", tr(Txt::Vistrel_Language2), language_submenu().text());
    m += item("EXIT", Txt::Vistrel_Exit_2, tr(Txt::Vistrel_LandR2));
    return Str(m);
}

Str C_Vistrel::menu_text() {
    return single ? additional->single_menu() : additional->directory_menu();
}

// --- menu commands ----------------------------------------------------------------------------

void C_Vistrel::on_menu() {
    Str key = item_name;
    // The window gets the key first; one it does not know goes on to the companion, whose
    // command() does nothing for a key it does not know either.
    if (!window_command(key)) additional->command(key);
}

// Returns true when the key belongs to the window, even if the command had nothing to do in the
// present view. False is what makes on_menu() pass the key on, so a new command here must not
// reuse a key of command().
bool C_Vistrel::window_command(const Str& key) {
    if (key.starts_with("LANG_")) {
        // Five is the length of "LANG_": the key "LANG_de" leaves "de".
        language = Str(key.view().substr(5));
        C_Config::open_for_write("Quovex6", area::USER, "")->write_string("Language", language);
        // The new table has to be loaded before the steps below, because the caption and the
        // filter are rebuilt from its texts.
        Localize_str::program().load_language(language, true);
        // Menus and the painted texts are built from the table each time; the caption and the
        // save dialog's filter were made before and are made again in the new words.
        if (single) {
            show_image(get_current_image());
        } else if (!dir.empty()) {
            refresh_caption_directory();
        }
        // The dialog exists only once a save has been prepared; until then there is no filter to
        // renew. The null argument asks for the filter text alone, so the default extension stays
        // as it was.
        if (!additional->save_dialog.is_none())
            additional->save_dialog->filter = additional->save_filter(nullptr);
        pb->invalidate();
        return true;
    }
    if (key == "SCALE_I" || key == "SCALE_D" || key == "SCALE_R") {
        if (key == "SCALE_I") {
            single_view.zoom_in();
        } else if (key == "SCALE_D") {
            single_view.zoom_out();
        } else {
            single_view.reset_zoom();
        }
        // Zooming alters only the view's state, so a repaint is requested here for all three
        // commands.
        pb->invalidate();
    } else if (key == "INVERSE") {
        // In a directory view the command has no effect, yet it still counts as handled and does
        // not reach the companion.
        if (single) toggle_invert();
    } else if (key == "ROTATEL" || key == "ROTATER") {
        // The menu shows the arrow keys' shortcuts, and Shift with an arrow mirrors.
        if (shift_held()) {
            toggle_flip_x();
        } else {
            rotate(key == "ROTATEL" ? -1 : 1);
        }
    } else if (key == "FLIP_X") {
        toggle_flip_x();
    } else if (key == "FLIP_Y") {
        toggle_flip_y();
    } else if (key == "ALPHA+" || key == "ALPHA-") {
        // One step is a tenth either way, the sign coming from the key.
        set_transparency(key == "ALPHA+" ? 0.1 : -0.1);
    } else if (key == "EXIT") {
        close_now();
    } else {
        return false;
    }
    return true;
}

// With no directory shown there is nothing to list again, so refreshing instead tries to go back
// to the directory that a paste replaced. If there is none to return to, nothing happens.
void C_Vistrel::refresh() {
    if (dir.empty()) {
        return_from_paste();
        return;
    }
    // Clearing dir first makes open_directory list it afresh instead of keeping the list.
    Str remembered = dir;
    dir = Str();
    open_directory(remembered);
}

// True when a directory was reopened. That takes three things: no directory is shown, the clip
// image is in memory only, and paste_image() remembered a directory. A cut picture leaves `dir` as
// it was, so with a directory shown the first test already ends the attempt.
bool C_Vistrel::return_from_paste() {
    const Ref<C_Image>& pasted = additional->clip_image;
    if (!dir.empty() || !pasted->in_memory || additional->pasted_over.empty()) return false;
    open_directory(additional->pasted_over);
    return true;
}

// Looks the key up among the modes, then the orders, and then the single commands. The menu and
// the keyboard meet in the methods called here: on_key() and on_char() call several of them
// directly.
void C_Additional_collage::command(const Str& key) {
    Ref<C_Vistrel> w = window.lock();
    for (const auto& v : kModes) {
        if (key != v.key) continue;
        // Choosing the mode already in use keeps the layout and the scroll position, which the
        // steps below would reset.
        if (mode == v.mode) return;
        mode = v.mode;
        // Places of the old mode would mislead the new layout and the look-ahead of the decodes.
        for (const auto& e : w->images) e->place = rect{};
        // The old layout is dropped and the view moved to the top before the new layout starts,
        // since a scroll position from one mode means nothing in another.
        w->dir_view.reset_layout();
        w->dir_view.show_at(0);
        w->restart_layout();
        w->pb->invalidate();
        save_settings();
        return;
    }
    for (const auto& o : kOrders) {
        if (key != o.key) continue;
        // Unlike the modes, there is no early return: choosing the current order again sorts the
        // entries again.
        order = o.order;
        // Sorting comes before the layout restarts, so that the entries are placed in their new
        // sequence.
        sort_entries();
        w->listing_order_changed();
        w->restart_layout();
        save_settings();
        return;
    }
    if (key == "SORT_DESCENDANT") {
        // Only the direction flips; `order` stays, and the entries go through the same steps as
        // for a new order.
        descendant = !descendant;
        sort_entries();
        w->listing_order_changed();
        w->restart_layout();
        save_settings();
    } else if (key == "COPY") {
        copy_image();
    } else if (key == "PASTE") {
        paste_image();
    } else if (key == "SAVAS") {
        save_as();
    } else if (key == "SAVAUTO") {
        toggle_auto_save();
    } else if (key == "DELETE") {
        delete_current();
    } else if (key == "EXPLOREDIR") {
        explore();
    } else if (key == "FULLSCREEN") {
        set_full_screen(!full_screen);
    } else if (key == "SINGLE_ALWAYS") {
        single_always = !single_always;
        save_settings();
    } else if (key == "REFRESH") {
        w->refresh();
    } else if (key == "MOVETO") {
        w->open_move_window();
    } else if (key == "EDIT") {
        w->open_editor();
    }
}

// --- keys -------------------------------------------------------------------------------------

bool C_Additional_collage::on_key(const St_key_info& key) {
    // The function keys are numbered in sequence, so F1 + 1 is F2, F1 + 5 is F6, F1 + 6 is F7 and
    // F1 + 10 is F11, the shortcuts the menus show. True means the key is used up here, false lets
    // the window go on with it.
    switch (key.key) {
        case vk::DELETE_KEY:
            delete_current();
            return false;  // the window's handler still sees the key
        case vk::F1 + 1: save_as(); return true;
        case vk::F1 + 5: window.lock()->open_move_window(); return true;
        case vk::F1 + 6: window.lock()->open_editor(); return true;
        case vk::F1 + 10: set_full_screen(!full_screen); return true;
        default: return false;
    }
}

// The tests run in a fixed order: Backspace, then digits for the move window, then the Ctrl
// letters. As in on_key(), true ends the handling of the key.
bool C_Additional_collage::on_char(const St_key_info& key) {
    Ref<C_Vistrel> w = window.lock();
    // Backspace and the digits belong to the move window while it is there.
    if (key.key == vk::BACK || key.text == "\b") {
        // Here it is enough that the move window exists, so a move can be taken back while it is
        // hidden; the digits below need it visible.
        if (w->move_window.is_none()) return false;
        w->move_window->restore_last_move();
        return true;
    }
    // Only a row above zero counts as a digit for the move window. While that window is hidden,
    // digits fall through to the tests below.
    int64_t row = digit_row(key);
    if (row > 0 && w->move_window_visible()) {
        // Ctrl+digit here starts the choice in the window's own directory; processing goes on,
        // so "1" also resets the scale.
        w->move_window->digit_key(row, key.ctrl, Str());
        return false;
    }
    if (!key.ctrl) return false;
    // Compared in upper case, so "c" and "C" both copy.
    Str c = key.text.upper();
    if (c == "C") {
        copy_image();
    } else if (c == "S") {
        save_as();
    } else if (c == "V") {
        paste_image();
    } else {
        return false;
    }
    return true;
}

}  // namespace quovex
