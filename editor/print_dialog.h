#pragma once
// "Print collage": the editor's page printed as a poster over a grid of sheets, with margins,
// overlap bands, cut lines, a fit percentage, a 3 × 3 alignment and colour or grey, a live
// preview of every sheet side by side, and the printer (a queue of the printer service or a
// PDF file) to print on.

#include <cstdint>
#include <map>

#include "editor/grey_conversion.h"
#include "editor/poster_print.h"
#include "framework/control.h"
#include "framework/dialog.h"
#include "framework/paint_turtle.h"
#include "framework/paintbox.h"
#include "framework/printer.h"

namespace quovex {

class C_Edit_collage_print;

class C_Print_dialog : public Zant_class<C_Print_dialog, C_Dialog_common> {
public:
    Weak<C_Edit_collage_print> editor;
    int64_t align_h = 0, align_v = 0;  // 0 left / top, 1 centre, 2 right / bottom
    bool fit_dragging = false;
    bool updating = false;  // the dialog itself writes "FIT"
    Ref<C_Printer> printer;

    Ref<C_Combo> paper, layout_kind, drawing_mode, printer_list;
    Ref<C_Edit> rows, columns, fit, overlaps, margin_top, margin_left, margin_right, margin_bottom,
        copies;
    Ref<C_Paint_turtle> incdec_rows, incdec_cols;
    Ref<C_Paintbox> fit_box, align_box, preview;
    Ref<C_Checkbox> cut_lines, as_images;
    Ref<C_Button> b_reset, b_print, b_cancel;
    Ref<C_Dialog_file> dialog_pdf;

    Str last_message;                                    // the last message shown
    print_result last_result = print_result::NOT_BEGUN;  // of the last "Print"
    int64_t preview_paints = 0;

    // The paper list: a name and the size in centimetres, which is read back from the text.
    static const char* const kPapers[];

    void init() override;
    void on_shown() override;
    void on_click() override;
    void on_value_change() override;
    void on_selection_change() override;
    void on_mouse_down() override;
    void on_mouse_move() override;
    void on_mouse_up() override;
    void on_paint() override;
    bool is_disabled() override;

    // The settings as the layout reads them; a text that is no number reads as 0.
    St_sheet_options sheet_options() const;
    grey_mode drawing() const;
    // The print of the editor's page with the current settings.
    St_poster poster() const;
    // "Collage 3 x 2 (5)".
    Str job_title() const;
    // The printer list again: "Default printer", the queues, "Print to PDF file"; the stored
    // or previously chosen printer stays selected.
    void refill_printers();
    // Prints with the current settings on the chosen printer; messages say what went wrong.
    void print();
    void reset_options();
    // The fit taken from a mouse at x (points, in "FIT_BOX").
    void fit_from_mouse(double x);

private:
    void tell(const Str& text);
    void paint_preview();
    static Ref<C_Canvas> box_canvas(const Ref<C_Paintbox>& box);
    void paint_fit_box();
    void paint_align_box();
    void step_edit(const Ref<C_Edit>& edit, int64_t by);
    // A card's picture as the preview shows it: turned, mirrored and in the drawing mode.
    Ref<C_Bitmap> preview_picture(const St_card& card);

    struct Shown {
        const C_Bitmap* source = nullptr;
        uint64_t generation = 0;
        int64_t rotation = 0;
        bool flip_x = false, flip_y = false;
        grey_mode mode = grey_mode::COLORS;
        Ref<C_Bitmap> picture;
    };
    std::map<int64_t, Shown> shown_;  // by card id
};

}  // namespace quovex
