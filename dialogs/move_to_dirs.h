#pragma once
// The move-to window: nine numbered rows, each a target directory with a few of its pictures.
// A digit or a click files the main window's current picture into that row's directory, never
// replacing a file; Backspace undoes the moves newest first. The nine directories persist.

#include <cstdint>
#include <memory>
#include <vector>

#include "browse/entry_decoding.h"
#include "browse/entry_list.h"
#include "dialogs/dialog_replace.h"
#include "dialogs/file_moves.h"
#include "dialogs/move_host.h"
#include "framework/control.h"
#include "framework/form.h"
#include "framework/geometry.h"
#include "framework/paintbox.h"

namespace quovex {

// One row of the window.
struct St_dir {
    Str path;           // empty: no directory assigned
    rect outline;       // as drawn last, for hit-testing (points, in the list's coordinates)
    Entry_list thumbs;  // at most kThumbs pictures of the directory
    // The directory was listed for thumbnails: an empty or unreadable one is not listed again
    // at every paint, and the rows below it get their turn.
    bool listed = false;
};

class C_Move_to_dirs : public Zant_class<C_Move_to_dirs, C_Form> {
public:
    static constexpr int64_t kRows = 9, kThumbs = 10;

    Ref<C_Paintbox> ld;
    Ref<C_Dialog_dir> seld;
    Ref<C_Timer> timer_3;    // repaints while directories are still to be listed
    Weak<C_Form> main_form;  // implements Move_host
    std::vector<St_dir> dirs = std::vector<St_dir>(kRows + 1);  // rows 1 to 9; 0 is unused
    int64_t hot_row = 0;
    Entry_list all_thumbs;
    Ref<C_Dialog_replace> replace_dialog;
    Move_history history;  // moved_from, moved_to
    Str last_message;      // the last message shown, for whoever needs to read it back

    // Creates the window for `main` (which must implement Move_host).
    static Ref<C_Move_to_dirs> open_for(const Ref<C_Form>& main);

    void init() override;
    void load_dirs();
    void save_dirs();
    void choose_dir(const Str& start, int64_t row);
    void move_to(int64_t row);
    void restore_last_move();
    void load_row_thumbs(int64_t row);
    // The row lists its directory again at the next paint.
    void relist(int64_t row);
    // Every row whose directory holds `file` (a picture came or went) lists it again.
    void relist_rows_of(const Str& file);
    // A digit key, here or in the main window: Ctrl chooses the row's directory (starting at
    // `start`), otherwise the current picture moves there.
    void digit_key(int64_t row, bool ctrl, const Str& start);
    // The row whose outline holds `at` (the list's coordinates, points); 0 for none.
    int64_t row_at(point at) const;
    Str popup_text() const;

    // Paints and installs what the decoding workers deliver until they are idle, or `ms` pass;
    // false on the timeout.
    bool settle_thumbs(int64_t ms);

    void on_paint() override;
    void on_timer() override;
    void on_mouse_move() override;
    void on_mouse_down() override;
    void on_mouse_up() override;
    void on_menu() override;
    bool on_key_down() override;
    void on_resize() override;
    void on_moved() override;
    bool on_closing() override;

private:
    Move_host* host() const;
    void tell(const Str& text);
    void save_placement();
    void paint_row(const Ref<C_Canvas>& canvas, int64_t n, double width, double u,
                   bool& listed_one);
    void deliver_thumbs();
    void finalize() override;
    // Row thumbnails decode on workers of their own, as the folder views' tiles do.
    std::unique_ptr<Entry_decoder> decoder_;
    int64_t cell_px_ = 0;
};

// The row of a digit key: 1 to 9 from the key's text, or from its key code when the text is
// not a digit (Ctrl held, other layouts); 0 for any other key.
int64_t digit_row(const St_key_info& key);

}  // namespace quovex
