#pragma once
// The main window's companion: the persisted view settings, the caption and (as the views
// arrive) the clipboard and file commands.

#include <cstdint>

#include "browse/sorting.h"
#include "runtime/date_time.h"
#include "runtime/enum_names.h"
#include "runtime/object.h"
#include "runtime/str.h"
#include "viewer/empty_window.h"

namespace quovex {

class C_Vistrel;

QUOVEX_ENUM(mode_view, COLLAGE, THUMB, CAPTIONS)
QUOVEX_ENUM(sort_by, BY_DIM, BY_NAME, BY_SIZE, BY_CREATE, BY_MODIFY)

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

    // Sets the window's base caption from the release history: "Quovex v" + label.
    void init_history();
    // Keeps the caption (with the product name of the program file) and shows it unless the
    // window is full screen.
    void set_caption(const Str& text);
    // The order of the main window's entry list: by name, or within each directory by size,
    // creation or modification time (by dimensions everything in a directory is equal).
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
