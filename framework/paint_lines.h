#pragma once
// A paint box showing a scrollable list of lines of equal height. The vertical scroll
// position gives the first line shown; the content is line_count × line_height tall, so the
// scroll bar's range follows the number of lines.

#include <cstdint>

#include "framework/canvas.h"
#include "framework/geometry.h"
#include "framework/paintbox.h"

namespace quovex {

class C_Form;

class C_Paint_lines : public Zant_class<C_Paint_lines, C_Paintbox> {
public:
    double line_height = 16;  // points
    int64_t line_count = 0;   // set by the control that derives from this one
    int64_t selected_row = -1;
    double content_width = 0;  // points, for a horizontal bar

    // The first line shown: the visible area's y over line_height, rounded to the nearest
    // line (0 when line_height is not positive).
    int64_t top_line() const;
    // Whole lines that fit in the visible height.
    int64_t visible_lines() const;
    // Scrolls so that line `n` is the first shown, but not beyond the last page.
    void set_top_line(int64_t n);

    void set_line_count(int64_t n);
    void set_line_height(double points);
    // Hands the content size (content_width × lines) to the scroll bars.
    void update_content_size();
    // The line under a y in box coordinates (may be past the last line; -1 above the first).
    int64_t row_at(double y) const;

    // Clears the buffer and draws the lines in view before the form paints.
    void before_paint() override;

protected:
    // Draws one line; `area` is its place in box coordinates, already moved by the scroll
    // positions. The plain list only marks the selected row.
    virtual void draw_row(C_Canvas& canvas, int64_t row, const rect& area);
    // The text colour: the control's own, else the window text.
    int64_t text_color() const;
};

// Options, lower-cased: "v" a vertical scroll bar, "h" a horizontal one, "f" option F.
Ref<C_Paint_lines> new_paint_lines(const Ref<C_Form>& form, const Str& name, const Str& options);

}  // namespace quovex
