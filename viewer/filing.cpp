// The main window's side of filing pictures: the move-to window it opens, and taking an entry
// out of the list when its file has gone (moved, or deleted to the trash).

#include <algorithm>

#include "runtime/file_path.h"
#include "viewer/vistrel.h"

namespace quovex {

void C_Vistrel::open_move_window() {
    if (move_window.is_none()) move_window = C_Move_to_dirs::open_for(Ref<C_Form>(this));
    move_window->show();
}

void C_Vistrel::open_editor() {
    if (editor.is_none()) {
        editor = C_Edit_collage_print::open_for(Ref<C_Form>(this));
        // The page a closed window kept comes back before the picture joins it.
        editor->bring_back_kept_page();
    }
    // In front, with the keys: F7 is pressed in this window, which would otherwise stay over it.
    // Shown before the picture comes, so that it is fitted into the page as the window shows it.
    editor->bring_to_front();
    Ref<C_Image> entry = current_entry();  // a pasted picture has no file to put on a page
    if (!entry.is_none()) editor->add_image(entry);
}

void C_Vistrel::on_closed() {
    // A move or editor window left open would keep the program running.
    if (!move_window.is_none()) move_window->hide();
    if (!editor.is_none()) {
        editor->keep_unsaved_page();
        editor->hide();
    }
    C_Form::on_closed();
}

bool C_Vistrel::move_window_visible() const {
    return !move_window.is_none() && move_window->visible();
}

Ref<C_Image> C_Vistrel::current_entry() {
    Ref<C_Image> e = get_current_image();
    // A pasted or cut picture has no file to move.
    if (e.is_none() || e->in_memory) return Ref<C_Image>();
    return e;
}

void C_Vistrel::drop_entry(const Ref<C_Image>& entry) {
    if (additional->clip_image == entry) additional->clip_image = Ref<C_Image>();
    // What the workers finished for the file goes to the entry that leaves; what they still do
    // for it is stopped, so a picture taken back later is decoded afresh, not marked broken by
    // a read of the file while it was away.
    deliver_decodes();
    if (decoder) decoder->forget(entry->file_name.text());
    if (!scan_dir.empty() && (names_dir != scan_dir || !scanner.is_none())) {
        // The folder's listing has not arrived yet, and it may predate the file's going: list
        // the folder now, so the picture after this one is known and the gone one stays gone.
        list_now(entry->file_name);  // it leaves below, where its neighbours are known
    }
    Ref<C_Image> next;
    int64_t i = find_entry(entry->file_name);
    if (i >= 0) {
        images.remove(i, 1);
        // The layout continues from the gap: the entries after it move up into its place.
        dir_view.layout_from(
            i, i < images.count() ? images.get(i)->place : dir_view.layout().cur_rect);
        if (additional->mode == mode_view::COLLAGE) {
            layout_step();
        } else {
            restart_layout();  // the lists are laid out whole, and cheaply
        }
        if (!images.empty()) next = images.get(std::min(i, images.count() - 1));
    }
    show_instead(next);
}

void C_Vistrel::list_now(const Str& keep) {
    scanner = Ref<C_Rescan_dir>();
    DynAStr paths = list_directory_paths(scan_dir);
    if (!keep.empty()) paths.add(keep);
    bool changed = merge_listing(images, paths);
    // What this listing named counts as listed, as if the listing thread had named it.
    ++listing_mark_;
    const std::string folder = listed_folder();
    for (const auto& entry : images)
        if (directory_view(entry->file_name) == folder) entry->listing_mark = listing_mark_;
    if (changed) restart_layout();
    names_dir = scan_dir;
}

void C_Vistrel::bring_back(const Str& file) {
    bool here = File_path::without_trailing_separator(File_path::directory_of(file)) == scan_dir;
    if (!single || !here) {
        refresh();  // a directory view lists it again, in its place
        return;
    }
    // Single pictures: the one the user took back is the one to look at.
    list_now(Str());
    int64_t i = find_entry(file);
    if (i >= 0) show_instead(images.get(i));
}

void C_Vistrel::show_instead(const Ref<C_Image>& next) {
    cur_file = next.is_none() ? Str() : next->file_name;
    // The entry itself, not one named alike: a file taken back is a new entry of the same name,
    // and the old one, gone from the list, would never receive its pixels.
    current_image = next;
    if (single && !next.is_none()) {
        prepare_for_view(*next);  // the listing's entries are not decoded yet
        show_image(next);
    }
    // The last picture went: the window is empty, and its caption no longer names the picture.
    if (single && next.is_none() && images.empty()) show_empty_caption();
    start_gif_timer(next);  // plays the GIF shown next, stops the one that went
    pb->invalidate();
}

}  // namespace quovex
