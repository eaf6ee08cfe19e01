/*
 * Turns a glyph's command text into triangles and lines, and shows them as a button that may be
 * split into parts. interpret_glyph runs a Turtle over the text: a cursor walks it, groups
 * re-enter run on their own stretch, and moves append shapes in glyph coordinates. The control
 * stores the text rather than the shapes, so before_paint interprets it again at each repaint and
 * scales the result to the current size. Presses and releases only change hot_part and pressed and
 * then invalidate; the look follows with the next paint.
 */
#include "framework/paint_turtle.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <string_view>

#include "framework/canvas.h"
#include "framework/colors.h"
#include "framework/form.h"
#include "framework/paint_lines.h"
#include "framework/system_colors.h"
#include "native/window.h"

namespace quovex {

namespace {

// The cast is needed for bytes above 127: std::isdigit is undefined for the negative values a
// signed char would give.
bool is_digit(char ch) {
    return std::isdigit(static_cast<unsigned char>(ch)) != 0;
}

// Reads the glyph text once; groups run their stretch of it again.
class Turtle {
public:
    // C and A are looked for in the whole text, comments included, as the rule for moves must be
    // settled before the first one. The start is also the saved place, so a G without an earlier S
    // returns there.
    Turtle(std::string_view text, point start, double heading)
        : text_(text),
          exact_(text.find_first_of("CA") != std::string_view::npos),
          at_(start),
          saved_at_(start) {
        // Going through turn brings the start into range: -90 is stored as 270.
        turn(heading);
        saved_heading_ = heading_;
    }

    St_glyph_drawing drawing;

    // Reads the stretch from `from` up to but not including `to`; each pass costs one unit of
    // budget_, which nested runs share. Position, heading, pen and filling carry over too, so each
    // round of a group goes on from where the last one ended.
    void run(size_t from, size_t to) {
        size_t i = from;
        while (i < to && budget_ > 0) {
            --budget_;
            if (number_at(i, to)) {
                double n = 0;
                i = read_number(i, to, n);
                // What a number means depends on the next non-blank character: "90 C" turns, while
                // "10 R" moves 10 and leaves the R for a later pass.
                size_t next = i;
                while (next < to && text_[next] == ' ') ++next;
                char letter = next < to ? text_[next] : '\0';
                if (letter == 'C' || letter == 'A') {
                    turn(letter == 'C' ? n : -n);
                    i = next + 1;
                } else {
                    move(n);
                }
                continue;
            }
            switch (text_[i]) {
                case 'R': turn(45); break;
                case 'L': turn(-45); break;
                case 'B': turn(180); break;
                case 'D': pen_ = true; break;
                case 'U': pen_ = false; break;
                // Each move from here on adds the triangle of this centre, the old position and
                // the new one; a move straight from the centre therefore gives one without area.
                case 'F':
                    filling_ = true;
                    centre_ = at_;
                    break;
                case 'N': filling_ = false; break;
                case 'S':
                    saved_at_ = at_;
                    saved_heading_ = heading_;
                    break;
                // The jump draws nothing, and pen, filling and the fan's centre stay as they are.
                case 'G':
                    at_ = saved_at_;
                    heading_ = saved_heading_;
                    break;
                // comment_end and group return the index to go on from, so `continue` must skip
                // the ++i below.
                case '[': i = comment_end(i, to); continue;
                case '(': i = group(i, to); continue;
                default: break;
            }
            ++i;
        }
    }

private:
    // True for the starts of "7", ".5", "-7" and "-.5"; a lone "-" or "." is no number, and run
    // ignores it. `i` must be below `to`, since text_[i] is read without a check.
    bool number_at(size_t i, size_t to) const {
        auto digit_at = [&](size_t k) { return k < to && is_digit(text_[k]); };
        if (digit_at(i)) return true;
        if (text_[i] == '.') return digit_at(i + 1);
        if (text_[i] == '-')
            return digit_at(i + 1) || (i + 2 < to && text_[i + 1] == '.' && digit_at(i + 2));
        return false;
    }

    // Expects number_at to have accepted `i`; returns the index just past the number.
    size_t read_number(size_t i, size_t to, double& value) const {
        bool negative = text_[i] == '-';
        if (negative) ++i;
        double whole = 0, scale = 1;
        for (; i < to && is_digit(text_[i]); ++i) whole = whole * 10 + (text_[i] - '0');
        // The scale shrinks tenfold per digit: "1.25" goes from 1 to 1 + 2 × 0.1, then adds 5 ×
        // 0.01.
        if (i < to && text_[i] == '.')
            for (++i; i < to && is_digit(text_[i]); ++i) whole += (text_[i] - '0') * (scale /= 10);
        value = negative ? -whole : whole;
        return i;
    }

    // Past the "]" (or the end of the stretch when it is missing).
    size_t comment_end(size_t i, size_t to) const {
        size_t close = text_.find(']', i);
        return close == std::string_view::npos || close >= to ? to : close + 1;
    }

    // Runs the group opening at `i` its number of times; returns where reading goes on.
    size_t group(size_t i, size_t to) {
        // Finds the matching parenthesis by counting levels. Without one, `close` ends at `to`,
        // and the rest of the stretch runs once.
        size_t close = i + 1;
        for (int level = 1; close < to; ++close) {
            char ch = text_[close];
            if (ch == '[') {
                // Parentheses inside a comment must not count. The -1 makes up for the loop's
                // ++close.
                close = comment_end(close, to) - 1;
            } else if (ch == '(') {
                ++level;
            } else if (ch == ')' && --level == 0) {
                break;
            }
        }
        size_t after = std::min(close + 1, to);
        int64_t times = 1;
        // The count must touch the parenthesis: "(10 R)8" runs eight times, but in "(10 R) 8" the
        // group runs once and the 8 is a move. Fractions are cut off, so 2.9 gives 2, and zero or
        // a negative count skips the group.
        if (close < to && after < to && number_at(after, to)) {
            double n = 0;
            after = read_number(after, to, n);
            times = n > 0 ? static_cast<int64_t>(n) : 0;
        }
        for (int64_t k = 0; k < times && budget_ > 0; ++k) run(i + 1, close);
        return after;
    }

    void turn(double degrees) {
        // fmod keeps the sign of its first argument, so a left turn from 0 gives -45, which the
        // next line makes 315.
        heading_ = std::fmod(heading_ + degrees, 360.0);
        if (heading_ < 0) heading_ += 360;
    }

    void move(double n) {
        double radians = heading_ * std::numbers::pi / 180;
        double c = std::cos(radians), s = std::sin(radians);
        point to = at_;
        // With n = 10 at 45 degrees from (50, 50), the exact rule ends near (57.07, 57.07) and the
        // other at (60, 60).
        if (exact_) {
            to.x += n * c;
            to.y += n * s;
        } else {
            // Directions here are multiples of 45 degrees, where cos and sin are 0 only up to
            // rounding.
            auto sign = [](double v) { return std::fabs(v) < 1e-9 ? 0.0 : (v > 0 ? 1.0 : -1.0); };
            to.x += n * sign(c);
            to.y += n * sign(s);
        }
        // Filling and pen are independent: a move can add a triangle, a line, both or neither.
        if (filling_) drawing.fills.add({centre_, at_, to});
        if (pen_) drawing.lines.add({at_, to});
        at_ = to;
    }

    std::string_view text_;
    bool exact_;
    point at_;
    double heading_ = 0;
    bool pen_ = false;
    bool filling_ = false;
    point centre_;
    point saved_at_;
    double saved_heading_ = 0;
    // Nested repeats multiply; a glyph is a handful of strokes, so this only stops a runaway.
    int64_t budget_ = 100000;
};

}  // namespace

St_glyph_drawing interpret_glyph(const Str& glyph, point start, double heading) {
    Turtle turtle(glyph.view(), start, heading);
    turtle.run(0, glyph.view().size());
    return turtle.drawing;
}

// --- the control -----------------------------------------------------------------------------

void C_Paint_turtle::set_glyph(const Str& commands) {
    glyph = commands;
    invalidate();
}

void C_Paint_turtle::set_parts(const Str& comma_separated) {
    parts.clear();
    std::string_view rest = comma_separated.view();
    // The loop below would turn an empty text into one part with an empty name.
    if (rest.empty()) return;
    for (;;) {
        size_t comma = rest.find(',');
        // After the last comma find gives npos, and substr then takes all that is left. Empty
        // names are kept, so "a,,b" makes three parts and the positions still match the cells.
        std::string_view item = rest.substr(0, comma);
        while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
        parts.add(Str(std::string(item)));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    invalidate();
}

// Cells are equally wide: with two parts in a width of 200, x = 150 gives floor(1.5) = 1, and x =
// 200 already gives 2. A control without width gives -1.
int64_t C_Paint_turtle::part_at(double x) const {
    double width = size('H');
    if (width <= 0) return -1;
    return static_cast<int64_t>(std::floor(x * static_cast<double>(parts.count()) / width));
}

void C_Paint_turtle::press_at(double x) {
    // An undivided control leaves hot_part alone; `pressed` is enough for before_paint to shade
    // all of it.
    if (parts.count() > 1) hot_part = parts.get(part_at(x));
    pressed = true;
    invalidate();
}

void C_Paint_turtle::release() {
    hot_part = Str();
    pressed = false;
    invalidate();
}

void C_Paint_turtle::on_control_mouse(event kind) {
    Ref<C_Form> owner = form.lock();
    if (owner->mouse_button() != button::LMB) return;
    if (kind == event::MOUSE_DOWN) {
        press_at(mouse_position().x);
    } else if (kind == event::MOUSE_UP && pressed) {
        release();  // the form's CLICK, which reads hot_part, came just before
    }
}

void C_Paint_turtle::before_paint() {
    C_Paintbox::before_paint();
    // The base call may itself set needs_paint, when it makes a new buffer, so the test has to
    // come after it. There is no canvas when the panel has no size.
    if (!needs_paint || canvas.is_none()) return;
    C_Canvas& c = *canvas;
    double width = size('H'), height = size('V');
    c.units = units::POINTS;
    c.pen_width = 1;
    c.brush_style = brush_style::SOLID_BRUSH;
    c.brush_color = background_color();
    c.clear();

    if (pressed) {
        int64_t cells = std::max<int64_t>(1, parts.count());
        // The pressed part is kept by name and turned back into a cell here; a negative index
        // leaves the shading out.
        int64_t cell = parts.count() > 1 ? parts.index_of(hot_part) : 0;
        if (cell >= 0) {
            double w = width / static_cast<double>(cells);
            rect area{w * static_cast<double>(cell), 0, w, height};
            c.pen_style = pen_style::CLEAR_PEN;
            c.brush_color =
                C_Colors::mix(40, background_color(), system_color_value(system_color::HIGHLIGHT));
            c.rectangle(area);
            // A sunken edge: shadow along the top and left.
            c.pen_style = pen_style::SOLID_PEN;
            c.pen_color = system_color_value(system_color::BUTTON_SHADOW);
            c.line({area.x, area.y}, {area.right() - 1, area.y});
            c.line({area.x, area.y}, {area.x, area.bottom() - 1});
        }
    }

    // Glyph space is 100 units across each part and 100 down, 1 point inside the control's
    // edges: each part draws its own mark in its own cell.
    double across = 100 * static_cast<double>(std::max<int64_t>(1, parts.count()));
    // Both axes scale separately, so the glyph stretches with the control. With two parts in a
    // width of 202, x = 100 lands at 1 + 100 × 200 / 200 = 101, the border between the cells.
    auto place = [&](point p) {
        return point{1 + p.x * (width - 2) / across, 1 + p.y * (height - 2) / 100};
    };
    // Being disabled wins over a chosen foreground, and -1 stands for no choice.
    int64_t ink = disabled           ? system_color_value(system_color::GRAY_TEXT)
                  : foreground == -1 ? system_color_value(system_color::BUTTON_TEXT)
                                     : foreground;
    St_glyph_drawing drawing = interpret_glyph(glyph, glyph_start, glyph_heading);
    c.pen_style = pen_style::SOLID_PEN;
    c.pen_color = ink;
    c.brush_style = brush_style::SOLID_BRUSH;
    c.brush_color = ink;
    // Outlined in the fill colour too, so the triangles of a fan leave no seams.
    for (const St_glyph_triangle& t : drawing.fills)
        c.polygon(DynA<point>{place(t.a), place(t.b), place(t.c)}, true);
    for (const St_glyph_line& l : drawing.lines) c.line(place(l.from), place(l.to));
}

Ref<C_Paint_turtle> new_turtle(const Ref<C_Form>& form, const Str& name, const Str& glyph,
                               const Str& parts) {
    Ref<C_Paint_turtle> turtle = C_Paint_turtle::create();
    // Attaching comes first, because set_parts can invalidate, which needs the native panel's id.
    attach_paint_panel(turtle, form, name, Str());
    turtle->glyph = glyph;
    turtle->set_parts(parts);
    return turtle;
}

}  // namespace quovex
