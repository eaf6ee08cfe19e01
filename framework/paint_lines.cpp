/*
 * Converts between scroll offsets and line numbers in a paint box and paints the lines in view. A
 * new line count or height first updates the content size, then asks for a repaint. When painting
 * is due, before_paint clears the canvas and hands each line's place to draw_row, which derived
 * lists override. With a line height of zero or less, only the background is painted.
 */
#include "framework/paint_lines.h"

#include <algorithm>
#include <cmath>

#include "framework/colors.h"
#include "framework/form.h"
#include "framework/system_colors.h"

namespace quovex {

int64_t C_Paint_lines::top_line() const {
    if (line_height <= 0) return 0;
    return std::llround(visible_area().y / line_height);
}

int64_t C_Paint_lines::visible_lines() const {
    if (line_height <= 0) return 0;
    return static_cast<int64_t>(std::floor(visible_area().height / line_height));
}

void C_Paint_lines::set_top_line(int64_t n) {
    // A list shorter than the view gives a negative n: 3 lines with room for 10 make -7, and the
    // scroll position below is then held at 0.
    n = std::min(n, line_count - visible_lines());
    if (n == top_line()) return;
    // Without a bar the position is only recorded; with one the bar moves too.
    set_scroll_position(true, std::max(0.0, static_cast<double>(n) * line_height));
    invalidate();
}

void C_Paint_lines::set_line_count(int64_t n) {
    line_count = std::max<int64_t>(0, n);
    update_content_size();
    invalidate();
}

void C_Paint_lines::set_line_height(double points) {
    line_height = points;
    update_content_size();
    invalidate();
}

void C_Paint_lines::update_content_size() {
    set_content_size(content_width, static_cast<double>(line_count) * std::max(0.0, line_height));
}

int64_t C_Paint_lines::row_at(double y) const {
    if (line_height <= 0) return -1;
    // Rounding down keeps a y just above the first line at row -1; a plain cast would turn it into
    // row 0.
    return static_cast<int64_t>(std::floor((y + visible_area().y) / line_height));
}

int64_t C_Paint_lines::text_color() const {
    // -1 is the "default" marker, although it reads as opaque white.
    return foreground == -1 ? system_color_value(system_color::WINDOW_TEXT) : foreground;
}

void C_Paint_lines::before_paint() {
    C_Paintbox::before_paint();
    if (!needs_paint || canvas.is_none()) return;
    C_Canvas& c = *canvas;
    c.units = units::POINTS;
    c.brush_style = brush_style::SOLID_BRUSH;
    c.brush_color = background_color();
    c.clear();
    if (line_height <= 0) return;
    rect view = visible_area();
    double width = std::max(view.width, content_width);
    // Lines cut by the view's edges are included. With lines of 16, y 24 and height 40, first is 1
    // and last is 64 / 16 = 4. An empty list gives last = -1, so the loop does not run.
    int64_t first = std::max<int64_t>(0, static_cast<int64_t>(std::floor(view.y / line_height)));
    int64_t last = std::min(line_count - 1,
                            static_cast<int64_t>(std::floor((view.y + view.height) / line_height)));
    for (int64_t row = first; row <= last; ++row) {
        rect area{-view.x, static_cast<double>(row) * line_height - view.y, width, line_height};
        draw_row(c, row, area);
    }
}

void C_Paint_lines::draw_row(C_Canvas& c, int64_t row, const rect& area) {
    if (row != selected_row) return;
    c.pen_style = pen_style::CLEAR_PEN;
    c.brush_style = brush_style::SOLID_BRUSH;
    c.brush_color = system_color_value(system_color::HIGHLIGHT);
    c.rectangle(area);
}

Ref<C_Paint_lines> new_paint_lines(const Ref<C_Form>& form, const Str& name, const Str& options) {
    Ref<C_Paint_lines> lines = C_Paint_lines::create();
    attach_paint_panel(lines, form, name, options);
    return lines;
}

}  // namespace quovex
