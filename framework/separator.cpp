/*
 * Sizes and paints a separator line. Along its direction the control takes the extent of its
 * column, and across it a fixed thickness. Painting happens in the stage before the form's own:
 * the buffer is filled with the background, then one or two one-pixel strokes are drawn near its
 * middle in the desktop's shadow and highlight colours.
 */
#include "framework/separator.h"

#include "framework/canvas.h"
#include "framework/form.h"
#include "framework/paint_lines.h"
#include "framework/system_colors.h"
#include "native/system.h"

namespace quovex {

namespace {

// The length of the column the separator sits in, along one axis, in pixels.
int64_t column_extent_px(const C_Control& control, bool horizontal) {
    // A column that can't be found gives length 0.
    const C_Form::Column* c = control.form.lock()->find_column(control.column);
    if (c == nullptr) return 0;
    return horizontal ? native::column_width_px(c->native_id)
                      : native::column_height_px(c->native_id);
}

}  // namespace

// Width is the long side only for a horizontal line; layout_height_px mirrors this for a vertical
// one.
int64_t C_Separator::layout_width_px() const {
    if (direction == quovex::direction::HORIZONTAL_LINE) return column_extent_px(*this, true);
    return native::points_to_pixels(kThickness);
}

int64_t C_Separator::layout_height_px() const {
    if (direction == quovex::direction::VERTICAL_LINE) return column_extent_px(*this, false);
    return native::points_to_pixels(kThickness);
}

void C_Separator::before_paint() {
    C_Paintbox::before_paint();
    // These are read after the base stage has run. When the form's paint isn't due, the buffer
    // keeps the line it already shows.
    if (!needs_paint || canvas.is_none() || buffer.is_none()) return;
    C_Canvas& c = *canvas;
    c.units = units::PIXELS;
    c.brush_style = brush_style::SOLID_BRUSH;
    c.brush_color = background_color();
    c.clear();
    int64_t shadow = system_color_value(system_color::BUTTON_SHADOW);
    int64_t light = system_color_value(system_color::BUTTON_HIGHLIGHT);
    bool horizontal = direction == quovex::direction::HORIZONTAL_LINE;
    // Pixel units, so the two strokes of an etched line lie side by side exactly.
    double length = static_cast<double>(horizontal ? buffer->width() : buffer->height());
    // The division is done in whole pixels, so the strokes fall on exact rows: a height of 8 gives
    // 3, and the strokes at offsets 0 and 1 take rows 3 and 4, with three rows free on either
    // side.
    double middle = static_cast<double>((horizontal ? buffer->height() : buffer->width()) / 2 - 1);
    auto stroke = [&](double offset, int64_t color) {
        c.pen_style = pen_style::SOLID_PEN;
        c.pen_width = 1;
        c.pen_color = color;
        double across = middle + offset;
        if (horizontal) {
            c.line({0, across}, {length - 1, across});
        } else {
            c.line({across, 0}, {across, length - 1});
        }
    };
    // The order of the two colours makes the relief: light above or left of shadow looks raised,
    // the reverse looks sunk in.
    switch (style) {
        case style_sepator::FLAT: stroke(0, shadow); break;
        case style_sepator::RAISED:
            stroke(0, light);
            stroke(1, shadow);
            break;
        case style_sepator::LOWERED:
            stroke(0, shadow);
            stroke(1, light);
            break;
    }
}

Ref<C_Separator> new_separator(const Ref<C_Form>& form, const Str& name, direction along,
                               style_sepator style) {
    // Direction and style are set before the panel is attached, so that a layout measured from
    // then on already uses the right axis.
    Ref<C_Separator> separator = C_Separator::create();
    separator->direction = along;
    separator->style = style;
    attach_paint_panel(separator, form, name, Str());
    return separator;
}

}  // namespace quovex
