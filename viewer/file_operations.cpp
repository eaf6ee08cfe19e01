// The companion's file commands: the clipboard (copy, paste, cut rectangle), save as and the
// automatic paste & save, delete to the trash, and showing the file in the file manager.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "browse/image_loading.h"
#include "formats/bmp.h"
#include "formats/format_names.h"
#include "framework/form.h"
#include "native/clipboard.h"
#include "native/file_manager.h"
#include "native/system.h"
#include "runtime/file_path.h"
#include "runtime/localize_str.h"
#include "runtime/trash.h"
#include "viewer/vistrel.h"

namespace quovex {

namespace {

constexpr const char* kClipboardName = "<clipboard>";
constexpr const char* kCutName = "<cut>";
// The candidates of the save dialog, in the order it offers them.
constexpr const char* kSaveExtensions[] = {".jpg", ".jpeg", ".png", ".gif", ".bmp", ".webp"};
// Auto-save numbers stay within what the program has always written.
constexpr int64_t kLastAutoNumber = 2147483646;

// The name without directory and extension: what the save dialog proposes.
Str bare_name(const Str& path) {
    std::string name = File_path::file_name_of(path).text();
    auto dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return Str(name);
}

// Whether the type a name would be written as (its extension) is one the program writes.
bool writable_type(const Str& name) {
    Str ext = format_extension(name);  // ".jpg"; "" without one
    return ext.view().size() > 1 && can_save_format(Str(ext.view().substr(1)).upper());
}

// The pixels the viewer shows for the entry: its bitmap, or the current frame of its GIF.
Ref<C_Bitmap> shown_pixels(C_Image& entry) {
    if (!entry.bitmap.is_none() && !entry.bitmap->empty()) return entry.bitmap;
    if (!entry.gif.is_none()) return entry.gif->frame_bitmap();
    return Ref<C_Bitmap>();
}

// The part (x, y, w, h) of `source`, which the caller has clipped to it.
Ref<C_Bitmap> crop(const Ref<C_Bitmap>& source, int64_t x, int64_t y, int64_t w, int64_t h) {
    Ref<C_Bitmap> part = C_Bitmap::new_bitmap(32, w, h);
    if (part.is_none()) return part;
    for (int64_t row = 0; row < h; ++row)
        std::memcpy(part->row(row), source->row(y + row) + x * 4, static_cast<size_t>(w) * 4);
    part->changed();
    return part;
}

// Messages go through here so that the last one stays readable afterwards.
void tell(C_Additional_collage& companion, const Str& text) {
    companion.last_message = text;
    companion.window.lock()->show_message(text);
}

}  // namespace

// --- the clipboard ----------------------------------------------------------------------------

void C_Additional_collage::copy_image() {
    Ref<C_Image> e = window.lock()->get_current_image();
    if (e.is_none()) return;
    load_image(*e);
    if (e->bitmap.is_none() || e->bitmap->empty()) return;
    Ref<C_Bitmap> pixels = file_colours_picture(*e, e->bitmap);
    if (pixels.is_none() || pixels->empty()) {
        tell(*this, tr(Txt::Additional_collage_Copy_failed));
        return;
    }
    C_Bmp::put_to_clipboard(pixels);
    if (C_Bmp::get_from_clipboard().is_none()) tell(*this, tr(Txt::Additional_collage_Copy_failed));
}

void C_Additional_collage::paste_image() {
    Ref<C_Bitmap> bitmap = C_Bmp::get_from_clipboard();
    if (bitmap.is_none() || bitmap->empty()) {
        // With auto paste & save on, the tick pastes (and clears) each picture as it arrives:
        // an empty clipboard then means the paste has happened, not that it failed.
        if (!auto_save) tell(*this, tr(Txt::Additional_collage_Paste_failed));
        return;
    }
    Ref<C_Vistrel> w = window.lock();
    // The directory shown is where leaving the picture returns to; a paste over a pasted picture
    // keeps the directory of the first.
    if (!w->dir.empty() || clip_image.is_none()) pasted_over = w->dir;
    // A pasted image belongs to no directory: the list goes, the image stays.
    w->forget_list();
    w->dir = Str();
    w->scan_dir = Str();
    take_clip_image(bitmap, kClipboardName, clip_kind::PASTED);
}

void C_Additional_collage::take_clip_image(const Ref<C_Bitmap>& bitmap, const Str& name,
                                           clip_kind kind) {
    Ref<C_Vistrel> w = window.lock();
    if (clip_image.is_none()) clip_image = C_Image::create();
    C_Image& c = *clip_image;
    c.file_name = name;
    c.in_memory = kind != clip_kind::AUTO_SAVED;
    clip_from_cut = kind == clip_kind::CUT;
    take_unfiled_picture(c, bitmap);
    c.gif = Ref<C_Gif>();
    c.thumb = Ref<C_Bitmap>();
    c.needs_full_load = false;
    c.width = c.shown_width = bitmap->width();
    c.height = c.shown_height = bitmap->height();
    // The new pixels carry no rotation or mirroring yet.
    c.rotation = 0;
    c.flip_x = c.flip_y = c.inverted = false;
    c.applied_rotation = 0;
    c.applied_flip_x = c.applied_flip_y = c.applied_inverted = false;
    w->cur_file = name;
    w->single = true;
    w->stop_auto_scroll();
    w->start_gif_timer(clip_image);  // stops an animation that was playing
    w->pb->invalidate();
    w->show_image(clip_image);
}

void C_Additional_collage::copy_file() {
    Ref<C_Vistrel> w = window.lock();
    Str name = w->cur_file;
    if (w->get_current_image()->in_memory || !File_path::file_exists(name)) return;
    native::clipboard_set_files(DynAStr{name}, native::file_drop_op::COPY);
}

// --- the cut rectangle ------------------------------------------------------------------------

void C_Additional_collage::cut_track() {
    Ref<C_Vistrel> w = window.lock();
    if (!cutting) {
        if (!w->single || !w->control_held() || !w->lmb_down) return;
        cutting = true;
        cut_rect = {w->press_point.x, w->press_point.y, 0, 0};
    }
    if (!w->single) return;
    point mouse = w->mouse_in_box();
    cut_rect.width = mouse.x - cut_rect.x;
    cut_rect.height = mouse.y - cut_rect.y;
    w->pb->invalidate();
}

bool C_Additional_collage::cut_finish() {
    if (!cutting) return false;
    cutting = false;
    Ref<C_Vistrel> w = window.lock();
    w->pb->invalidate();
    Ref<C_Image> e = w->get_current_image();
    if (e.is_none()) return true;
    load_image(*e);  // a reduced first decode may still be on screen
    // The part goes to the clipboard in the file's colours, not the monitor's.
    Ref<C_Bitmap> source = file_colours_picture(*e, shown_pixels(*e));
    if (source.is_none() || source->empty()) return true;
    rect from = cut_source_rect(source->width(), source->height());
    auto x = static_cast<int64_t>(from.x), y = static_cast<int64_t>(from.y);
    auto width = static_cast<int64_t>(from.width), height = static_cast<int64_t>(from.height);
    if (width <= 0 || height <= 0) return true;
    Ref<C_Bitmap> part = crop(source, x, y, width, height);
    if (part.is_none()) return true;

    C_Bmp::put_to_clipboard(part);
    if (!e->in_memory) cut_source = e->file_name;
    // The image is taken back from the clipboard, so what is shown is what another program
    // would paste.
    Ref<C_Bitmap> pasted = C_Bmp::get_from_clipboard();
    if (pasted.is_none() || pasted->empty()) {
        tell(*this, tr(Txt::Additional_collage_Paste_failed));
    } else {
        take_clip_image(pasted, kCutName, clip_kind::CUT);  // the directory and its list stay
    }
    return true;
}

rect C_Additional_collage::cut_source_rect(int64_t image_w, int64_t image_h) const {
    Ref<C_Vistrel> w = window.lock();
    // Dragged up or left, the rectangle has negative sizes.
    rect r = cut_rect;
    if (r.width < 0) r = {r.x + r.width, r.y, -r.width, r.height};
    if (r.height < 0) r = {r.x, r.y + r.height, r.width, -r.height};
    double left = static_cast<double>(w->px(r.x)), top = static_cast<double>(w->px(r.y));
    rect pixels = {left, top, w->px(r.right()) - left, w->px(r.bottom()) - top};
    const rect& shown = w->single_view.image_rect();
    rect cut = intersection(pixels, shown);
    double k = image_w > 0 ? shown.width / static_cast<double>(image_w) : 0;
    if (cut.empty() || !(k > 0)) return {};
    auto x = std::max<int64_t>(0, static_cast<int64_t>((cut.x - shown.x) / k));
    auto y = std::max<int64_t>(0, static_cast<int64_t>((cut.y - shown.y) / k));
    int64_t width = std::min(static_cast<int64_t>(cut.width / k), image_w - x);
    int64_t height = std::min(static_cast<int64_t>(cut.height / k), image_h - y);
    if (width <= 0 || height <= 0) return {};
    return {static_cast<double>(x), static_cast<double>(y), static_cast<double>(width),
            static_cast<double>(height)};
}

Str C_Additional_collage::cut_label() {
    // The image's size as shown: turned a quarter, its sides swap.
    Ref<C_Image> e = window.lock()->get_current_image();
    bool turned = e->rotation % 2 != 0;
    Ref<C_Bitmap> b = shown_pixels(*e);
    int64_t w = !b.is_none() ? b->width() : turned ? e->height : e->width;
    int64_t h = !b.is_none() ? b->height() : turned ? e->width : e->height;
    rect from = cut_source_rect(w, h);
    return Str(std::to_string(static_cast<int64_t>(from.width)) + " x " +
               std::to_string(static_cast<int64_t>(from.height)));
}

// --- saving -----------------------------------------------------------------------------------

DynAStr C_Additional_collage::save_extensions() {
    DynAStr offered;
    for (const char* ext : kSaveExtensions)
        if (can_save_format(Str(ext + 1).upper())) offered.add(Str(ext));
    return offered;
}

Str C_Additional_collage::save_types_text() {
    std::string text;
    for (const Str& ext : save_extensions()) text += (text.empty() ? "" : ", ") + ext.text();
    return Str(text);
}

Str C_Additional_collage::save_filter(Str* first) const {
    std::string filter;
    for (const Str& ext : save_extensions()) {
        filter +=
            "|" + tr(Txt::Additional_collage_Images).text() + " *" + ext.text() + "|*" + ext.text();
        if (first && first->empty()) *first = ext;
    }
    return Str(filter.empty() ? filter : filter.substr(1));
}

void C_Additional_collage::prepare_save_dialog() {
    Ref<C_Vistrel> w = window.lock();
    if (save_dialog.is_none()) save_dialog = new_save_dialog(w, "DLGSAV");
    if (save_dialog->filter.empty()) {
        Str first;
        save_dialog->filter = save_filter(&first);
        save_dialog->default_extension = first;
    }
    bool own_file = !w->get_current_image()->in_memory && File_path::file_exists(w->cur_file);
    Str proposed = own_file ? w->cur_file : cut_source;
    // The name is proposed whole, with the type it would be written as: the file's own when it
    // can be written, else the first on offer. A bare name would hide that the file exists.
    DynAStr offered = save_extensions();
    Str own = File_path::extension_of(File_path::file_name_of(proposed)).lower();
    save_dialog->filter_index = std::max<int64_t>(0, offered.index_of(own));
    Str bare = bare_name(proposed);
    save_dialog->file_name = bare.empty() ? bare : bare + offered.get(save_dialog->filter_index);
    if (!proposed.empty()) save_dialog->initial_dir = File_path::directory_of(proposed);
}

bool C_Additional_collage::save_as() {
    Ref<C_Vistrel> w = window.lock();
    Ref<C_Image> e = w->get_current_image();
    if (!e.is_none()) load_image(*e);
    if (e.is_none() || e->needs_full_load || (e->bitmap.is_none() && e->gif.is_none())) {
        tell(*this, tr(Txt::Additional_collage_Nothing_save));
        return false;
    }
    prepare_save_dialog();
    // A bare name takes the type chosen in the dialog; an existing file is replaced only when
    // the user agrees, and "No" brings the dialog back.
    if (!save_dialog->execute_save()) return false;
    Str chosen = save_dialog->file_name;
    if (!writable_type(chosen)) {
        // Nothing is tried: the message says which types would have been written.
        tell(*this, tr(Txt::Additional_collage_Save_op_failed) + "\n" +
                        tr(Txt::Additional_collage_Save_types) + " " + save_types_text());
        return false;
    }

    int64_t frame = e->gif.is_none() ? 0 : e->gif->current_index;
    if (!save_image(*e, w, chosen, frame)) {
        tell(*this, tr(Txt::Additional_collage_Save_op_failed));
        return false;
    }
    last_saved = chosen;
    if (clip_image.is_none()) {
        // Writing over a listed file changes its size and dates; the caption tells the new size.
        int64_t listed = w->find_entry(chosen);
        if (listed >= 0) read_file_details(*w->images.get(listed));
        if (chosen == e->file_name) {
            read_file_details(*e);
            w->show_image(e);
        }
        return true;
    }

    // The saved clipboard image is a file now: show it in its directory.
    clip_image = Ref<C_Image>();
    e->file_name = chosen;
    e->in_memory = false;
    e->width = e->height = 0;
    read_file_details(*e);  // a reused clipboard entry still holds the last file's details
    probe_image(*e, 1, 1);
    w->cur_file = chosen;
    w->dir = File_path::without_trailing_separator(File_path::directory_of(chosen));
    w->scan_dir = w->dir;
    w->forget_list();
    // It is the folder's first entry until the listing puts it in its place among the others.
    w->images.add(e);
    w->tick_stop();
    w->scan_directory(true);
    w->tick_start();
    int64_t listed = w->find_entry(chosen);
    w->show_image(listed >= 0 ? w->images.get(listed) : e);
    return true;
}

void C_Additional_collage::toggle_auto_save() {
    if (auto_save) {
        auto_save = false;
        return;
    }
    if (!save_as()) return;
    auto_save = true;
    window.lock()->tick_start();
    // Only images copied from now on are saved.
    native::clipboard_set_text(Str());
}

Str C_Additional_collage::next_auto_name(const Str& current) {
    std::string name = current.empty() ? "0.jpg" : current.text();
    auto slash = name.rfind('/');
    auto dot = name.rfind('.');
    std::string ext;
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        ext = name.substr(dot);
        name.erase(dot);
    }
    size_t digits = name.size();
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
    int64_t number = 0;
    for (size_t i = digits; i < name.size(); ++i) {
        number = number * 10 + (name[i] - '0');
        if (number > kLastAutoNumber) break;  // no number left to go on with
    }
    name.erase(digits);
    for (int64_t j = number + 1; j <= kLastAutoNumber; ++j) {
        Str candidate(name + std::to_string(j) + ext);
        if (!File_path::file_exists(candidate)) return candidate;
    }
    return Str();
}

bool C_Additional_collage::auto_step() {
    Ref<C_Vistrel> w = window.lock();
    if (full_screen_pending) {
        if (full_screen) {
            // Full screen goes to the monitor the mouse is on.
            point mouse = w->mouse_position();
            point origin = w->client_origin();
            set_full_screen(true, monitor_at(origin.x + mouse.x, origin.y + mouse.y));
        }
        // Cleared after set_full_screen, which asks for this step again.
        full_screen_pending = false;
    }
    if (!auto_save) return false;
    Ref<C_Bitmap> bitmap = C_Bmp::get_from_clipboard();
    if (bitmap.is_none() || bitmap->empty()) return false;
    // Numbered on from the current file; a pasted image has no file name, so then from the
    // last file saved (the one chosen when auto save began, or the last numbered one).
    Str name = next_auto_name(w->get_current_image()->in_memory ? last_saved : w->cur_file);
    // Cleared first, so that the same picture is never saved twice.
    native::clipboard_set_text(Str());
    if (!name.empty()) {
        take_clip_image(bitmap, name, clip_kind::AUTO_SAVED);
        if (save_image(*clip_image, w, name, 0)) {
            last_saved = name;
            return true;
        }
    }
    tell(*this, tr(Txt::Additional_collage_Save_fail) + ": " + name);
    return false;
}

// --- the file itself --------------------------------------------------------------------------

void C_Additional_collage::delete_current() {
    Ref<C_Vistrel> w = window.lock();
    Ref<C_Image> e = w->get_current_image();
    if (e.is_none()) return;
    if (e->in_memory) {
        // A pasted or cut image has no file: dropping it returns to where the cut came from.
        clip_image = Ref<C_Image>();
        int64_t source = cut_source.empty() ? -1 : w->find_entry(cut_source);
        w->show_instead(source >= 0 ? w->images.get(source) : Ref<C_Image>());
        return;
    }
    // Straight to the trash: recycle() would split a name holding ";" into several.
    move_to_trash(e->file_name);
    if (File_path::file_exists(e->file_name)) {
        tell(*this, tr(Txt::Additional_collage_Delete_failed));
        return;
    }
    w->drop_entry(e);
}

void C_Additional_collage::explore() {
    Ref<C_Vistrel> w = window.lock();
    Ref<C_Image> e = w->get_current_image();
    // A picture without a file has nothing to select: its directory opens alone.
    native::File_manager_target target =
        native::file_manager_target(e.is_none() || e->in_memory ? Str() : e->file_name, w->dir);
    native::show_in_file_manager(target.directory, target.file);
}

}  // namespace quovex
