#pragma once
// The collage editor: a window with a page of cards (pictures that can be moved, resized,
// turned, mirrored and stacked), the buttons and their menus, the keys, undo and redo, and the
// page file. The page view's painting and mouse gestures live in page_view.cpp.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "browse/entry_decoding.h"
#include "editor/card.h"
#include "editor/page_file.h"
#include "editor/print_dialog.h"
#include "framework/canvas.h"
#include "framework/control.h"
#include "framework/form.h"
#include "framework/geometry.h"
#include "framework/paintbox.h"

namespace quovex {

class C_Edit_collage_print : public Zant_class<C_Edit_collage_print, C_Form> {
public:
    // Steps kept for undo; the oldest go first.
    static constexpr int64_t kUndoSteps = 200;
    // Screen pixels, whatever the zoom.
    static constexpr double kHandleSize = 6, kHandleHit = 3, kDragThreshold = 3;

    Ref<C_Paintbox> pbox;
    Ref<C_Button> b_zoom, b_select, b_selection, b_add_text, b_print, b_save;
    Ref<C_Timer> timer_press_p;
    Ref<C_Dialog_file> dialog_open_page, dialog_save_page;
    Ref<C_Print_dialog> print_dialog;  // made on the first "Print", kept with its settings
    Weak<C_Form> main_form;            // implements Editor_host
    int64_t next_card_id = 0;
    St_page page;  // the cards in stacking order and the selection
    double scale = 1.0;
    Str last_message;  // the last message shown, for whoever needs to read it back

    // The page view's mouse state; positions in the paint box's pixels.
    point press_point;
    point press_page_point;
    point press_box_point;
    button press_button = button::NO_B;
    bool move_armed = false, dragging = false, resizing = false;
    std::vector<rect> drag_start;  // the selected cards' bounds at the press, in selection order
    int64_t handle_card = -1;
    int64_t handle_kind = 0;  // 1 top-left, 2 top-right, 3 bottom-right, 4 bottom-left

    // Decoding for the cards runs on workers of the editor's own; cards draw from a copy
    // reduced to the size they are shown at.
    std::unique_ptr<Entry_decoder> decoder;

    // Creates the window for `main` (which implements Editor_host).
    static Ref<C_Edit_collage_print> open_for(const Ref<C_Form>& main);

    void init() override;
    void finalize() override;

    // Puts the picture of `file` (of that native size when known, else probed) on the page as
    // a new card, selected alone.
    void add_image(const Ref<C_Image>& entry);
    void update_caption();
    // The print dialog, made and set up on first use.
    Ref<C_Print_dialog> print_dialog_for_use();
    // One command by its menu name; an editing command that changed the page is one undo step.
    void run_command(const Str& command);
    void undo();
    void redo();
    bool can_undo() const { return !undo_steps_.empty(); }
    bool can_redo() const { return !redo_steps_.empty(); }

    // The page file: a small JSON text listing each card's file, bounds, turn and mirrors.
    // False (with a message) when it could not be written or read; a page that does not read
    // changes nothing.
    bool save_page(const Str& file);
    bool open_page(const Str& file);
    // The cards as the page file lists them.
    std::vector<St_page_card> page_cards() const;
    // Cards that are neither saved nor opened from a page file as they are now.
    bool has_unsaved_cards() const;
    // Work is never lost to a closing window: a page with unsaved cards is kept in the page
    // file of kept_page_file() (written whole or not at all); a page saved or emptied since
    // removes what this run kept. Called when the editor or the main window closes.
    void keep_unsaved_page();
    // An empty page takes back the kept page and the kept file goes; false when there was
    // none, or it does not read as a page (it is then left alone).
    bool bring_back_kept_page();

    // Page coordinates of a point of the paint box (pixels), and back.
    point page_point(point box_px) const;
    rect screen_rect(const rect& page_rect) const;
    // The paint box's mouse, size and scroll position in pixels.
    point box_mouse() const;
    double box_width() const;
    double box_height() const;
    point scroll_px() const;
    void set_scroll_px(point p);

    // Installs what the workers decoded and repaints.
    void deliver_decodes();
    // Waits up to `ms` for the workers to finish what the view asked for, painting in between;
    // true when nothing is left.
    bool settle_decodes(int64_t ms);

    bool is_disabled() override;
    void on_click() override;
    void on_menu() override;
    bool on_key_down() override;
    bool on_key_up() override;
    void on_timer() override;
    bool on_closing() override;
    void on_paint() override;
    void on_mouse_down() override;
    void on_mouse_move() override;
    void on_mouse_up() override;
    void on_mouse_double_click() override;
    bool on_mouse_wheel() override;

    Str zoom_menu() const;
    Str select_menu() const;
    Str selection_menu() const;
    Str page_menu() const;

private:
    void tell(const Str& text);
    // The page becomes `cards` (as read from a page file).
    void take_cards(const std::vector<St_page_card>& cards);
    // The editor's entry for `file` (shared by its cards), made when there is none.
    Ref<C_Image> entry_for(const Str& file);
    // Keeps the page before an edit; the edit becomes a step when the page then differs.
    void begin_step();
    void end_step();
    void add_card(const Ref<C_Image>& entry, double width, double height);
    void duplicate_selection();
    void paint_card(const Ref<C_Canvas>& canvas, const St_card& card, const rect& dest);
    void paint_handles(const Ref<C_Canvas>& canvas, const St_card& card);
    void paint_rubber_band(const Ref<C_Canvas>& canvas);
    // The card's picture turned and mirrored as the card shows it; cached per card.
    Ref<C_Bitmap> shown_picture(const St_card& card, const Ref<C_Bitmap>& source);
    void drag_to(point mouse, bool ctrl);
    void resize_to_mouse(point mouse, bool ctrl);
    // One wheel event: `delta` the vertical turn, `delta_x` the sideways one (a tilt).
    void wheel_scroll(double delta, double delta_x);
    Str key_command(const St_key_info& key) const;

    struct Turned {
        const C_Bitmap* source = nullptr;
        uint64_t generation = 0;
        int64_t rotation = 0;
        bool flip_x = false, flip_y = false;
        Ref<C_Bitmap> picture;
    };
    std::map<int64_t, Turned> turned_;
    std::vector<St_page> undo_steps_, redo_steps_;
    std::vector<St_page_card> saved_cards_;  // as last saved or opened
    std::vector<St_page_card> kept_cards_;   // as this run last kept them
    bool kept_here_ = false;                 // the kept file is this run's
    St_page before_step_;
    int64_t step_depth_ = 0;
    St_page before_gesture_;
    int64_t ctrl_click_card_ = -1;  // pressed with Ctrl while selected
    // Read once per paint.
    bool painting_ = false;
    point paint_scroll_, paint_mouse_;
    rect content_set_{-1, -1, 0, 0};
    // The cards below the moving ones, drawn once per gesture (see on_paint).
    struct Layer_key {
        double scale = 0;
        point scroll;
        rect view;
        int64_t first = -1;
        int64_t generation = 0;
        friend bool operator==(const Layer_key&, const Layer_key&) = default;
    };
    Ref<C_Bitmap> layer_;
    Layer_key layer_key_;
    int64_t layer_generation_ = 0;
    rect paint_view_;
};

}  // namespace quovex
