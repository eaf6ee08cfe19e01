#pragma once
// What the main window shows before any image: a centred block of text lines and a hint that
// blinks every three seconds and alternates its wording every second while shown.

#include <cstdint>
#include <vector>

#include "framework/canvas.h"
#include "runtime/date_time.h"
#include "runtime/str.h"

namespace quovex {

struct Empty_line {
    Str text;
    double points = 14;
    int64_t color = 0;
};

struct Hint_state {
    bool visible = false;
    int64_t index = 0;
    date_time toggled = 0;  // last change of `visible`
    date_time blinked = 0;  // last change of `index`
};

// Advances the hint to `now`; true when what is shown changed.
bool advance_hint(Hint_state& hint, date_time now);

// The lines of the empty window, the hint last when it is visible.
std::vector<Empty_line> empty_window_lines(const Str& version_label, const Str& platform,
                                           const Hint_state& hint, int64_t text_color);

// Draws the lines centred in a `width` × `height` (points) area.
void paint_empty(const Ref<C_Canvas>& canvas, double width, double height,
                 const std::vector<Empty_line>& lines);

}  // namespace quovex
