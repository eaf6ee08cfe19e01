/*
 * Files the picture shown in the main window into one of nine directories, previews some pictures
 * of each and undoes earlier moves. Digits, clicks and the popup menu all resolve to a row number,
 * which choose_dir, move_to and relist use as an index into dirs. Painting drives the previews: a
 * paint lists at most one directory not yet listed, asks the decoder for the tiles that fit and
 * arms a timer if more directories wait, while decoded tiles come back through deliver_thumbs and
 * cause another paint. The outlines stored by painting serve the mouse handlers, and hot_row links
 * hovering with the menu. The main window is reached only through host(), which can be null.
 */
#include "dialogs/move_to_dirs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "browse/entry_list.h"
#include "browse/rescan_dir.h"
#include "formats/thumbnail_cache.h"
#include "framework/heartbeat.h"
#include "framework/menu.h"
#include "framework/system_colors.h"
#include "framework/tile_drawing.h"
#include "native/file_manager.h"
#include "native/system.h"
#include "runtime/config.h"
#include "runtime/exceptions.h"
#include "runtime/file_path.h"
#include "runtime/localize_str.h"
#include "runtime/trash.h"

namespace quovex {

namespace {

constexpr int64_t kRed = 0xFF0000FF;

// Reading and writing name the same store, so the rows written by save_dirs are the ones load_dirs
// finds again.
Ref<C_Config> dirs_store(bool write) {
    return write ? C_Config::open_for_write("Vistrel", area::USER, "Move_to_dirs")
                 : C_Config::open_for_read("Vistrel", area::USER, "Move_to_dirs");
}

Str row_key(int64_t row) {
    return Str(std::to_string(row));
}

// "Move operation failed" with what the system said, so a read-only or vanished folder is
// recognisable.
Str failure_text(Txt what, const Str& path, int error) {
    Str text = tr(what) + ":\n" + path;
    // Zero means that no system reason is known, and strerror(0) would describe a success, so the
    // parenthesis is left out.
    if (error != 0) text = text + "\n(" + Str(std::strerror(error)) + ")";
    return text;
}

std::string menu_line(const char* name, bool disabled, const Str& caption,
                      const Str& shortcut = Str()) {
    // A disabled item carries ",d" after its name, as in "EXPLORE,d"; on_menu compares against the
    // bare name.
    Str line = C_Menu::menu_item(Str(name) + (disabled ? ",d" : ""), caption);
    return (shortcut.empty() ? line : C_Menu::with_shortcut(line, shortcut)).text();
}

}  // namespace

int64_t digit_row(const St_key_info& key) {
    std::string_view t = key.text.view();
    // The typed text is tried before the key code, so a layout that produces digits from other
    // keys works too. Zero is excluded because row 0 is unused.
    if (t.size() == 1 && t[0] >= '1' && t[0] <= '9') return t[0] - '0';
    if (key.key >= '1' && key.key <= '9') return key.key - '0';
    // The numeric keypad counts from its own zero key: NUMPAD0 + 3 gives row 3.
    if (key.key >= vk::NUMPAD0 + 1 && key.key <= vk::NUMPAD0 + 9) return key.key - vk::NUMPAD0;
    return 0;
}

Ref<C_Move_to_dirs> C_Move_to_dirs::open_for(const Ref<C_Form>& main) {
    Ref<C_Move_to_dirs> window = C_Move_to_dirs::create();
    // The references are weak, so this window doesn't keep the main window alive. They are set
    // after create() returns; until then host() gives null.
    window->main_form = Weak<C_Form>(main);
    window->owner = Weak<C_Form>(main);
    return window;
}

// Gives null when the main window is gone or doesn't implement Move_host, so callers must test it.
// The pointer owns nothing: fetch it afresh for each action instead of storing it.
Move_host* C_Move_to_dirs::host() const {
    Ref<C_Form> main = main_form.lock();
    return main.is_none() ? nullptr : dynamic_cast<Move_host*>(main.get());
}

void C_Move_to_dirs::tell(const Str& text) {
    last_message = text;
    show_message(text);
}

void C_Move_to_dirs::init() {
    C_Form::init();
    Ref<C_Form> self(this);
    create_column("COL_1", layout::CENTER, St_sizes_col{});
    ld = new_paintbox(self, "LD", "");
    ld->set_fill(true);
    timer_3 = new_timer(self, "TIMER_3", 200);
    // Off until a paint finds directories still to be listed; on_paint switches it on and off.
    timer_3->set_enabled(false);
    seld = new_dir_dialog(self, "SELD");
    // The decoder belongs to this window and keeps the callback, so a strong reference in the
    // callback would be a cycle that holds the window forever.
    Weak<C_Move_to_dirs> weak(Ref<C_Move_to_dirs>(this));
    decoder_ = std::make_unique<Entry_decoder>([weak] { weak.lock()->deliver_thumbs(); },
                                               thumbnail_cache_root());
    resize_to(sizing::FIT_TO_DISPLAY, 600, 450);
    load_dirs();
    end_init();
}

// Sets only the paths and leaves thumbs and listed alone, so it counts on rows that have not been
// listed yet.
void C_Move_to_dirs::load_dirs() {
    restore_position("Vistrel", "Move to dir", "");
    set_caption(tr(Txt::Move_to_dirs_Select_where_to_move_to));
    auto store = dirs_store(false);
    for (int64_t i = 1; i <= kRows; ++i)
        dirs[static_cast<size_t>(i)].path = store->read_string(row_key(i));
    ld->invalidate();
}

void C_Move_to_dirs::save_dirs() {
    auto store = dirs_store(true);
    // Empty rows are written as well, so the store mirrors all nine rows.
    for (int64_t i = 1; i <= kRows; ++i)
        store->write_string(row_key(i), dirs[static_cast<size_t>(i)].path);
}

void C_Move_to_dirs::save_placement() {
    // A maximised size would replace the normal placement the user expects back, and resizing
    // during set-up would overwrite the saved one.
    if (initialising || state() == quovex::state::MAXIMIZED) return;
    save_position("Vistrel", "Move to dir", "");
}

// --- choosing and moving ----------------------------------------------------------------------

void C_Move_to_dirs::choose_dir(const Str& start, int64_t row) {
    if (row < 1 || row > kRows) return;
    Move_host* h = host();
    // The start falls back from the given directory, if it still exists, to the main window's
    // directory, and to an empty path without a main window.
    seld->directory = File_path::dir_exists(start) ? start : h ? h->current_directory() : Str();
    seld->title = tr(Txt::Move_to_dirs_Select_target);
    if (!seld->execute()) return;
    dirs[static_cast<size_t>(row)].path = seld->directory;
    // The pictures of the former directory must go before the row is painted with its new path.
    relist(row);
    save_dirs();
}

void C_Move_to_dirs::relist(int64_t row) {
    St_dir& d = dirs[static_cast<size_t>(row)];
    // Each thumbnail entry is in two lists. It has to leave all_thumbs too, or deliver_thumbs
    // would go on finding entries that no row shows.
    for (const auto& t : d.thumbs) {
        int64_t i = all_thumbs.index_of(t);
        if (i >= 0) all_thumbs.remove(i, 1);
    }
    d.thumbs.clear();
    d.listed = false;
    ld->invalidate();
}

void C_Move_to_dirs::relist_rows_of(const Str& file) {
    Str dir = File_path::directory_of(file);
    for (int64_t n = 1; n <= kRows; ++n) {
        const Str& path = dirs[static_cast<size_t>(n)].path;
        // A stored path may lack the trailing separator, so one is added before comparing. The
        // loop runs through all rows because several may name the same directory.
        if (!path.empty() && File_path::with_trailing_separator(path) == dir) relist(n);
    }
}

void C_Move_to_dirs::move_to(int64_t row) {
    Move_host* h = host();
    if (!h || row < 1 || row > kRows) return;
    Ref<C_Image> entry = h->current_entry();
    if (entry.is_none()) return;
    const St_dir& d = dirs[static_cast<size_t>(row)];
    // An empty row has nowhere to move to: it asks for its directory first.
    if (d.path.empty()) {
        choose_dir(Str(), row);
        return;
    }
    Str source = entry->file_name;
    Str target = File_path::with_trailing_separator(d.path) + File_path::file_name_of(source);
    if (!File_path::dir_exists(d.path)) {
        // dir_exists only answers yes or no, so ENOENT supplies the reason shown in the message.
        tell(failure_text(Txt::Move_to_dirs_Move_failed, d.path, ENOENT));
        return;
    }
    if (name_taken(target)) {
        // A picture already in the row's directory clashes with itself; going on would offer to
        // rename or delete the only copy.
        if (File_path::directory_of(target) == File_path::directory_of(source)) {
            tell(tr(Txt::Move_to_dirs_Ignored));
            return;
        }
        if (replace_dialog.is_none()) replace_dialog = C_Dialog_replace::create();
        replace_dialog->set_clash(entry, source, target);
        Str choice = replace_dialog->show_modal(Ref<C_Form>(this));
        if (choice == "DELETE_SOURCE") {
            // To the trash, not to oblivion: the choice was made on two small pictures.
            move_to_trash(source);
            // Success is judged by the file being gone. If it is still there, the entry stays in
            // the main window's list.
            if (File_path::file_exists(source)) {
                tell(failure_text(Txt::Additional_collage_Delete_failed, source, 0));
                return;
            }
            // Nothing is added to history here, so Backspace undoes earlier moves but doesn't
            // bring this file back from the trash.
            h->drop_entry(entry);
            return;
        }
        // Any other answer leaves both files and the list as they were.
        if (choice != "RENAME") return;
        // Taken numbers are skipped: with photo.jpg and photo1.jpg present, the picture becomes
        // photo2.jpg. An empty result means that no number was left.
        target = next_free_name(target);
        if (target.empty()) {
            tell(tr(Txt::Move_to_dirs_Move_failed));
            return;
        }
    }
    // The heartbeat can raise an exception when the user cancels. It leaves this method before the
    // steps below, so neither the undo stack nor the main window's list records an unfinished
    // move.
    Move_result moved = move_file(source, target, check_long_operation);
    if (!moved.ok()) {
        tell(failure_text(Txt::Move_to_dirs_Move_failed, target, moved.error));
        return;
    }
    history.record(source, target);
    relist_rows_of(target);  // the row shows the picture it just got
    h->drop_entry(entry);
}

void C_Move_to_dirs::restore_last_move() {
    Restore_result r = history.restore_last(check_long_operation);
    switch (r.outcome) {
        case restore_outcome::NOTHING: return;
        // restore_last has already taken this move off the stack, so the next undo goes on with
        // the one before it.
        case restore_outcome::NOT_FOUND:
            tell(tr(Txt::Move_to_dirs_Not_found) + ": " + r.to);
            return;
        case restore_outcome::RESTORED:
            // The picture has left r.to, so the rows showing that directory are the ones to
            // refresh.
            relist_rows_of(r.to);
            if (Move_host* h = host()) h->bring_back(r.from);
            return;
        default: break;
    }
    // The old name is taken, or the way back is refused: the user looks at both places.
    last_message = "Undo move operation failed. Explore ?";
    if (!ask(last_message)) return;
    // The moved file is pointed out in its present folder; for the old place only the folder is
    // opened.
    native::show_in_file_manager(
        File_path::without_trailing_separator(File_path::directory_of(r.to)), r.to);
    native::show_in_file_manager(
        File_path::without_trailing_separator(File_path::directory_of(r.from)), Str());
}

void C_Move_to_dirs::digit_key(int64_t row, bool ctrl, const Str& start) {
    // Failures of either action end in the log here, since the caller may also be the main
    // window's key handling.
    try {
        if (ctrl) {
            choose_dir(start, row);
        } else {
            move_to(row);
        }
    } catch (const std::exception& e) {
        log_exception(e);
    }
}

// --- thumbnails -------------------------------------------------------------------------------

void C_Move_to_dirs::load_row_thumbs(int64_t row) {
    St_dir& d = dirs[static_cast<size_t>(row)];
    // Set before anything can return or fail, so empty rows and unreadable directories count as
    // done too.
    d.listed = true;
    if (d.path.empty()) return;
    DynAStr paths = list_directory_paths(d.path);
    sort_paths(paths);
    for (const Str& path : paths) {
        // The limit counts accepted pictures, so subdirectories and other files don't use up the
        // ten places.
        if (d.thumbs.count() >= kThumbs) break;
        if (path.ends_with("/") || !is_image_file(path)) continue;
        Ref<C_Image> entry = C_Image::create();
        entry->file_name = path;
        entry->start();
        // Both lists hold the same entry: all_thumbs lets a decoded result be found by path, and
        // the row's own list gives the drawing order.
        all_thumbs.add(entry);
        d.thumbs.add(entry);
    }
}

void C_Move_to_dirs::finalize() {
    decoder_.reset();  // stops the workers before the entries go
    C_Form::finalize();
}

void C_Move_to_dirs::on_timer() {
    ld->invalidate();  // the next directory to list
}

void C_Move_to_dirs::deliver_thumbs() {
    // finalize drops the decoder, and a notification may still arrive after that.
    if (!decoder_) return;
    auto changed = decoder_->deliver([this](const std::string& path) {
        int64_t i = find_entry(all_thumbs, Str(path));
        // A relist may have removed the entry while it was being decoded; its result then finds no
        // entry.
        return i >= 0 ? all_thumbs.get(i) : Ref<C_Image>();
    });
    if (!changed.empty()) ld->invalidate();
}

bool C_Move_to_dirs::settle_thumbs(int64_t ms) {
    return decoder_->settle([this] { ld->invalidate(), ld->paint_now(); },
                            [this] { deliver_thumbs(); }, ms);
}

// --- painting ---------------------------------------------------------------------------------

void C_Move_to_dirs::paint_row(const Ref<C_Canvas>& canvas, int64_t n, double width, double u,
                               bool& listed_one) {
    St_dir& d = dirs[static_cast<size_t>(n)];
    // Each row is inset by 2 points. With u = 50, row 3 starts at y = 102 and is 46 high, which
    // leaves a gap of 4 between neighbours.
    rect box{2, static_cast<double>(n - 1) * u + 2, width - 4, u - 4};
    double h = box.height;
    // The two rounded ends, each drawn in a square of side h, need at least this width.
    if (2 * h > box.width) box.width = 2 * h;
    bool hot = n == hot_row;
    int64_t ink = hot ? kRed : system_color_value(system_color::BUTTON_TEXT);

    canvas->set_font(C_Font::new_font("Arial", h));
    Str number(std::to_string(n));
    put_text(canvas, box.x + h / 2, box.y, number, ink);
    double number_w = canvas->text_size(number).width;

    canvas->set_font(C_Font::new_font("Arial", u / 2));
    double path_x = h / 2 + number_w + 4, path_w = 0;
    if (!d.path.empty()) {
        put_text(canvas, path_x, box.y + u / 4, d.path, ink);
        path_w = canvas->text_size(d.path).width;
        // A long path widens the box beyond the window. The room test below then comes to 2 - h,
        // so such a row shows no thumbnails.
        if (box.width < path_w + path_x + 4) box.width = path_w + path_x + 4;
    }
    d.outline = box;

    if (!d.listed && !listed_one) {
        load_row_thumbs(n);  // one directory listed per paint, the first not listed yet
        listed_one = true;
    }
    if (!d.path.empty()) {
        double x = path_x + path_w + 4;
        for (int64_t k = 0; k < d.thumbs.count(); ++k) {
            // A cell is drawn only if it ends before the box does: with the right edge at 598 and
            // h = 46, x must be below 552.
            if (box.right() - h - x <= 0) break;
            const Ref<C_Image>& entry = d.thumbs.get(k);
            // k stays below kThumbs, so the numbers don't overlap between rows: row 1 uses 10 to
            // 19, row 2 uses 20 to 29.
            decoder_->want_tile(*entry, cell_px_, cell_px_, Decode_lane::VISIBLE, n * kThumbs + k);
            Ref<C_Bitmap> picture = !entry->bitmap.is_none() ? entry->bitmap : entry->thumb;
            // x advances only past drawn pictures, so those still being decoded leave no gap and
            // the others close up.
            if (picture.is_none() || picture->empty()) continue;
            rect cell{std::round(x), std::round(box.y), std::round(h), std::round(h)};
            cell = inflate(cell, -1, -1);
            auto saved = canvas->units;
            rect pixels{static_cast<double>(canvas->to_pixels(cell.x)),
                        static_cast<double>(canvas->to_pixels(cell.y)),
                        static_cast<double>(canvas->to_pixels(cell.width)),
                        static_cast<double>(canvas->to_pixels(cell.height))};
            // The tile is drawn in whole pixels; the saved units must return because the outline
            // below is measured in points.
            canvas->units = units::PIXELS;
            draw_tile(canvas, pixels, picture);
            canvas->units = saved;
            x += h;
        }
    }

    canvas->pen_color = ink;
    canvas->pen_width = hot ? 2.0 : 1.0;
    canvas->brush_style = brush_style::CLEAR_BRUSH;
    canvas->arc({box.x, box.y, h, h}, 270, 90, false);
    canvas->arc({box.right() - h, box.y, h, h}, 90, 270, false);
    canvas->line({box.x + h / 2, box.y}, {box.right() - h / 2, box.y});
    canvas->line({box.x + h / 2, box.bottom()}, {box.right() - h / 2, box.bottom()});
    canvas->pen_width = 1.0;
}

void C_Move_to_dirs::on_paint() {
    if (sender_name() != "LD") return;
    timer_3->set_enabled(false);
    Ref<C_Canvas> canvas = ld->canvas;
    double width = ld->size('H'), height = ld->size('V');
    double u = height / static_cast<double>(kRows);
    canvas->units = units::POINTS;
    canvas->pen_style = pen_style::CLEAR_PEN;
    canvas->brush_style = brush_style::SOLID_BRUSH;
    canvas->brush_color = system_color_value(system_color::BUTTON);
    canvas->rectangle({0, 0, width, height});
    canvas->pen_style = pen_style::SOLID_PEN;
    canvas->brush_style = brush_style::CLEAR_BRUSH;
    // A very low window makes u - 4 zero or negative, hence the minimum of one pixel.
    cell_px_ = std::max<int64_t>(1, native::points_to_pixels(u - 4));
    bool listed_one = false;
    decoder_->begin_round();
    for (int64_t n = 1; n <= kRows; ++n) paint_row(canvas, n, width, u, listed_one);
    decoder_->end_round();
    // Painted again while a directory is still to be listed; decodes repaint as they arrive.
    bool to_come = false;
    // Empty rows count until they have had their turn, so a new window takes nine paints to get
    // through all rows.
    for (int64_t n = 1; n <= kRows; ++n) to_come = to_come || !dirs[static_cast<size_t>(n)].listed;
    if (to_come) timer_3->set_enabled(true);
}

// --- mouse, menu, keys, placement -------------------------------------------------------------

int64_t C_Move_to_dirs::row_at(point at) const {
    for (int64_t n = 1; n <= kRows; ++n) {
        const rect& o = dirs[static_cast<size_t>(n)].outline;
        // The edges belong to the row. A row not drawn yet has an outline without size, which the
        // last condition rules out even at the origin.
        if (at.x >= o.x && at.y >= o.y && o.x + o.width - at.x >= 0 && o.y + o.height - at.y >= 0 &&
            (o.width > 0 || o.height > 0))
            return n;
    }
    return 0;
}

void C_Move_to_dirs::on_mouse_move() {
    int64_t row = row_at(ld->mouse_position());
    // Only a change of row alters the highlight, so movement within a row costs no repaint.
    if (row == hot_row) return;
    hot_row = row;
    ld->invalidate();
}

void C_Move_to_dirs::on_mouse_down() {
    if (mouse_button() == button::RMB) return;
    int64_t row = row_at(ld->mouse_position());
    if (row == 0) return;
    // Asked here as well as in move_to, which gives up first when there is no current picture; a
    // directory can thus be assigned without one.
    if (dirs[static_cast<size_t>(row)].path.empty()) {
        choose_dir(Str(), row);
    } else {
        move_to(row);
    }
}

Str C_Move_to_dirs::popup_text() const {
    bool empty_row =
        hot_row < 1 || hot_row > kRows || dirs[static_cast<size_t>(hot_row)].path.empty();
    std::string text = menu_line("SELECT", false, tr(Txt::Move_to_dirs_Select_target));
    text += menu_line("EXPLORE", empty_row, tr(Txt::Move_to_dirs_Explore_dir));
    text += menu_line("RESTORE", history.empty(), tr(Txt::Move_to_dirs_Restore_move),
                      tr(Txt::Move_to_dirs_Backsp));
    return Str(text);
}

void C_Move_to_dirs::on_mouse_up() {
    if (mouse_button() != button::RMB) return;
    int64_t row = row_at(ld->mouse_position());
    if (row == 0) return;
    // on_menu acts on hot_row, so it must name the clicked row before the menu opens.
    hot_row = row;
    popup_menu(popup_text());
}

void C_Move_to_dirs::on_menu() {
    Str key = item_name;
    if (hot_row < 1 || hot_row > kRows) return;
    const Str& path = dirs[static_cast<size_t>(hot_row)].path;
    if (key == "SELECT") {
        choose_dir(path, hot_row);
    } else if (key == "EXPLORE") {
        if (!path.empty())
            native::show_in_file_manager(File_path::without_trailing_separator(path), Str());
    } else if (key == "RESTORE") {
        restore_last_move();
    }
}

bool C_Move_to_dirs::on_key_down() {
    const St_key_info& key = key_info();
    int64_t row = digit_row(key);
    if (row > 0) {
        digit_key(row, key.ctrl, dirs[static_cast<size_t>(row)].path);
        return true;
    }
    if (key.key == vk::BACK) {
        try {
            restore_last_move();
        } catch (const std::exception& e) {
            log_exception(e);
        }
        return true;
    }
    // Escape stays here: in the main window it would end the program.
    if (key.key == vk::ESCAPE) return false;
    // Stepping, viewing and the other keys of the main window work the same from here, so one
    // picture after another is filed without going back to the main window.
    if (Move_host* h = host()) {
        h->take_key(key);
        return true;
    }
    return false;
}

void C_Move_to_dirs::on_resize() {
    save_placement();
}
void C_Move_to_dirs::on_moved() {
    save_placement();
}

bool C_Move_to_dirs::on_closing() {
    if (why_closing == reason_closing::SHUTDOWN) return false;  // refusing would keep us running
    // The window is hidden and kept, so its rows and the undo history are still there when it is
    // shown again.
    hide();
    return true;
}

}  // namespace quovex
