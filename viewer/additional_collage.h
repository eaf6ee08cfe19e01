#pragma once
// The main window's companion: the persisted view settings, the caption and (as the views
// arrive) the clipboard and file commands.

#include <cstdint>

#include "browse/image.h"
#include "browse/sorting.h"
#include "framework/canvas.h"
#include "framework/control.h"
#include "framework/geometry.h"
#include "runtime/date_time.h"
#include "runtime/dyn_array.h"
#include "runtime/enum_names.h"
#include "runtime/object.h"
#include "runtime/str.h"
#include "viewer/empty_window.h"

namespace quovex {

class C_Vistrel;

QUOVEX_ENUM(mode_view, COLLAGE, THUMB, CAPTIONS)
// Where the picture of `clip_image` came from: the clipboard, a cut rectangle (both only in
// memory), or the clipboard by auto paste & save (written to its file at once).
QUOVEX_ENUM(clip_kind, PASTED, CUT, AUTO_SAVED)

class C_Additional_collage : public Zant_class<C_Additional_collage, C_Sorting> {
public:
    static constexpr int64_t kThumbWidth = 256, kThumbHeight = 192;

    Weak<C_Vistrel> window;
    mode_view mode = mode_view::COLLAGE;
    sort_by order = sort_by::BY_DIM;
    bool descendant = false;
    int64_t thumb_w = kThumbWidth;
    int64_t thumb_h = kThumbHeight;
    bool full_screen = false;
    bool single_always = false;
    bool auto_save = false;
    Str caption;
    Hint_state hint;  // the empty window's blinking hint
    Str version_label;
    bool full_screen_pending = true;  // the next housekeeping tick applies full screen again
    int64_t resize_start_w = 0, resize_start_h = 0;  // thumbnail sizes when a resize drag began
    int64_t load_position = -1;  // the look-ahead of the decodes goes on from here
    // File operations.
    Ref<C_Image> clip_image;     // a pasted or cut image: the current image while it is set
    bool clip_from_cut = false;  // clip_image is a cut rectangle
    // The directory the window showed when a picture was pasted over it: leaving the pasted
    // picture (Enter, a click, F5) goes back there.
    Str pasted_over;
    Ref<C_Dialog_file> save_dialog;
    Str cut_source;  // the file the last cut came from (default name when saving the cut)
    bool cutting = false;
    rect cut_rect;     // points, relative to the paint box; negative sizes while dragging back
    Str last_message;  // the last message a file operation showed
    Str last_saved;    // the file that save as or auto save wrote last

    // --- keys and commands (menus.cpp) ---------------------------------------------------------
    // The companion's share of the key map (before the window's) and of the characters
    // (before the window's); true when the key was consumed.
    bool on_key(const St_key_info& key);
    bool on_char(const St_key_info& key);
    // Menu commands of the companion (view mode, order, file commands, full screen).
    void command(const Str& key);
    // Menu texts of the two views.
    Str single_menu();
    Str directory_menu();
    Str language_submenu();

    // --- views (single_view.cpp, directory_view.cpp) -------------------------------------------
    // On the monitor holding the point 20 points into the window, or on `monitor` when given.
    void set_full_screen(bool on, int64_t monitor = -1);
    // The first monitor holding the screen point (points), or -1.
    static int64_t monitor_at(double x, double y);
    // Full screen's caption, and the cut rectangle while one is dragged.
    void paint_overlay(const Ref<C_Canvas>& canvas);
    void resize_thumbnails(const point& mouse);
    // The text block beside a tile in the thumbnail and caption views.
    void draw_caption(const Ref<C_Canvas>& canvas, C_Image& entry, const rect& tile);
    // Its lines: the file name, the picture's size (or why there is no picture) with the file's,
    // and the date it was modified.
    DynAStr caption_lines(const C_Image& entry) const;
    // Where that text block lies, for hit-testing; empty in the collage.
    rect caption_area(const rect& tile) const;

    // --- file operations (file_operations.cpp) ------------------------------------------------
    void copy_image();
    void paste_image();
    bool save_as();
    // Creates the save dialog on first use and proposes the current file's name and type.
    void prepare_save_dialog();
    void toggle_auto_save();
    // Every housekeeping tick: a pending full screen, auto paste & save; true when it worked.
    bool auto_step();
    void delete_current();
    void explore();
    void cut_track();
    bool cut_finish();
    // The part of the shown image (`image_w` × `image_h` pixels as shown) under the cut
    // rectangle, in the image's own pixels; empty when the rectangle misses it.
    rect cut_source_rect(int64_t image_w, int64_t image_h) const;
    // "w x h": the size in image pixels that the cut being dragged will take.
    Str cut_label();
    void copy_file();
    // The save dialog's extensions that can be written, in the order offered.
    static DynAStr save_extensions();
    // The same, as the message of a refused type lists them: ".jpg, .jpeg, .png".
    static Str save_types_text();
    // The save dialog's filter from the formats that can be written; `first` gets the first
    // extension.
    Str save_filter(Str* first) const;
    // The next numbered name after `current` that is not an existing file.
    static Str next_auto_name(const Str& current);
    // Makes `bitmap` the current image under `name`: a label for a pasted or cut picture, the
    // file it is about to be written to for auto save.
    void take_clip_image(const Ref<C_Bitmap>& bitmap, const Str& name, clip_kind kind);

    // Sets the window's base caption from the release history: "Quovex v" + label.
    void init_history();
    // Keeps the caption (with the product name of the program file) and shows it unless the
    // window is full screen.
    void set_caption(const Str& text);
    // The order of the main window's entry list: by name, or within each directory by size,
    // creation or modification time; equal keys (and the order by dimensions, which the collage
    // makes itself) go by name, so every sort of the same list gives the same order.
    int64_t compare(int64_t i, int64_t j) override;
    void swap(int64_t i, int64_t j) override;
    bool same_group(int64_t i, int64_t j) override;
    // Sorts the whole list, then each directory's run again from its first entry.
    void sort_entries();

    // Reads and clamps the seven view settings; writes them all back.
    void load_settings();
    void save_settings() const;
};

}  // namespace quovex
