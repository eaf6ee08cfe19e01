/*
 * Supplies the picture-free window in three steps that share no state of their own: the caller
 * advances a hint by the clock, turns it into lines, and paints those lines.
 */
#include "viewer/empty_window.h"

#include <algorithm>

#include "framework/colors.h"
#include "runtime/localize_str.h"

namespace quovex {

namespace {
constexpr date_time kBlinkMs = 3000;
constexpr date_time kAlternateMs = 1000;
constexpr int64_t kCyan = -256;  // 0xFFFF00 in blue-green-red order
}  // namespace

bool advance_hint(Hint_state& hint, date_time now) {
    bool changed = false;
    if (now - hint.toggled >= kBlinkMs) {
        hint.visible = !hint.visible;
        hint.toggled = now;
        hint.blinked = now;
        changed = true;
    }
    // A toggle just above sets `blinked` to `now`, so this test fails in that call and a newly
    // shown hint keeps its wording for a full second.
    if (hint.visible && now - hint.blinked >= kAlternateMs) {
        hint.index = 1 - hint.index;
        hint.blinked = now;
        changed = true;
    }
    return changed;
}

std::vector<Empty_line> empty_window_lines(const Str& version_label, const Str& platform,
                                           const Hint_state& hint, int64_t text_color) {
    std::vector<Empty_line> lines{
        {"Quovex v" + version_label, 24, text_color},
        {"A fast viewer for folders full of pictures", 14, text_color},
        {"Open an image to step through its folder", 14, kCyan},
        {"", 14, text_color},
        {platform, 14, text_color},
    };
    if (hint.visible) {
        Txt which =
            hint.index == 0 ? Txt::Additional_collage_JustDrop : Txt::Additional_collage_OrClick;
        lines.push_back({tr(which), 10, text_color});
    }
    return lines;
}

void paint_empty(const Ref<C_Canvas>& canvas, double width, double height,
                 const std::vector<Empty_line>& lines) {
    auto saved_units = canvas->units;
    canvas->units = units::POINTS;
    // Estimated before any text is measured: five lines give 14 * 5 + 6 = 76, so in a height of
    // 476 the first starts at 200.
    double block = 14.0 * static_cast<double>(lines.size()) + 6;
    double y = (height - block) / 2;
    for (const auto& line : lines) {
        canvas->set_font(C_Font::new_font("Arial", line.points));
        canvas->pen_color = line.color;
        rect size = canvas->text_size(line.text);
        canvas->text_out({(width - size.width) / 2, y}, line.text);
        // A line that measures no height advances by its point size, and none by less than 10.
        y += std::max(10.0, size.height > 0 ? size.height : line.points);
    }
    canvas->units = saved_units;
}

}  // namespace quovex
