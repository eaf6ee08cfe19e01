#pragma once
// The pixel arithmetic of a form's layout: the order of its columns, the rectangle each
// column gets in the client area, and where a column puts its controls. Nothing here knows
// widgets; the form and the native columns apply the results.

#include <cstdint>
#include <vector>

#include "runtime/enum_names.h"

namespace quovex {

// The place of a column in its form.
QUOVEX_ENUM(layout, CENTER, LEFT, RIGHT, TOP, BOTTOM)

// How a column arranges its controls. Hidden controls take no space; `gap` separates
// neighbours but the area's own edges get none, so a lone filling control covers it all.
//   CONTROLS_LEFT               rows, left-aligned, wrapping when the width runs out
//   CONTROLS_RIGHT              the same rows, right-aligned
//   CONTROLS_CENTER             the same rows, centred
//   CONTROLS_JUSTIFY            the same rows, their free width shared out as equal gaps
//   CONTROLS_LEFT_LAST_RIGHT    left-aligned rows, the very last control at the right edge
//   CONTROLS_TOP_TO_BOTTOM      one control under the other; width 0 means the full width
//   CONTROLS_VERTICAL_2         pairs, one per line: first left, second after the widest first
//   CONTROLS_LEFT_LABELS_ABOVE  left-aligned rows where a label sits above the next control
//   CONTROLS_MANUAL             every control at its own x, y (from the area's corner)
// In the row modes controls are centred vertically in their row, and a single row spans
// the whole height, so a tool bar's buttons sit in its middle.
QUOVEX_ENUM(controls_layout, CONTROLS_LEFT, CONTROLS_RIGHT, CONTROLS_CENTER, CONTROLS_JUSTIFY,
            CONTROLS_LEFT_LAST_RIGHT, CONTROLS_TOP_TO_BOTTOM, CONTROLS_VERTICAL_2,
            CONTROLS_LEFT_LABELS_ABOVE, CONTROLS_MANUAL)

struct i_rect {
    int64_t x = 0, y = 0, width = 0, height = 0;

    int64_t right() const { return x + width; }
    int64_t bottom() const { return y + height; }
    friend bool operator==(const i_rect&, const i_rect&) = default;
};

// TOP 0, LEFT 1, CENTER 2, RIGHT 3, BOTTOM 4.
int64_t layout_priority(layout kind);

// Where a new column of `kind` goes in a form's column list (`order` holds the layouts of
// the columns already there): before the first column of another layout whose priority is
// not lower, so columns of one layout keep their creation order.
int64_t column_insert_position(const std::vector<layout>& order, layout kind);

// A column as the form arranges it: its own size in pixels (the width matters for LEFT and
// RIGHT, the height for TOP and BOTTOM).
struct Column_box {
    layout kind = layout::CENTER;
    int64_t width = 0, height = 0;
    bool hidden = false;
    bool has_parent = false;
};

struct Column_place {
    i_rect rect;
    bool visible = true;
    bool apply_width = false;   // false: the column keeps its own width
    bool apply_height = false;  // false: the column keeps its own height
};

// The columns' places in a client area, one per column of `columns_in_order` (the form's
// column order). TOP and BOTTOM columns span the width, LEFT and RIGHT ones the height
// between them, and the first CENTER column takes the rest; further CENTER columns are
// hidden. With no CENTER column, LEFT and RIGHT columns share the width equally.
std::vector<Column_place> arrange_columns(const std::vector<Column_box>& columns_in_order,
                                          int64_t client_width, int64_t client_height);

// A control as its column arranges it. `x` and `y` are read only by CONTROLS_MANUAL.
struct Control_box {
    int64_t width = 0, height = 0;
    bool fill = false;  // takes all the space of its column the others leave
    bool hidden = false;
    bool is_label = false;
    int64_t x = 0, y = 0;
};

// The controls' rectangles, one per control, in the coordinates of `area` (hidden controls
// get an empty rectangle). Sizes are never negative.
std::vector<i_rect> arrange_controls(controls_layout mode, const i_rect& area,
                                     const std::vector<Control_box>& controls, int64_t gap);

}  // namespace quovex
