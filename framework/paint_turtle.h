#pragma once
// Glyph buttons: a small picture described by turtle commands, optionally divided into named
// parts side by side, so one control can hold several buttons (the part pressed is
// `hot_part`).
//
// The glyph text, read left to right:
//   n C / n A     turn n degrees clockwise / anticlockwise (blanks may precede the letter)
//   n             any other number moves forward n units ("-" directly before a digit
//                 makes it negative)
//   R L B         turn 45 degrees clockwise, 45 anticlockwise, 180
//   D U           pen down, pen up
//   F N           start filling (the current position is the fan's centre), stop filling
//   S G           save position and direction, go back to them
//   ( … )n        the group n times in all (n written right after the parenthesis; none
//                 means once)
//   [ … ]         a comment; every other character is ignored
// Degrees grow clockwise on the screen. Coordinates run 0…100 down the drawing area and 0…100
// across each part: a glyph of two parts is 200 wide, its second part drawn from x = 100 on.

#include <cstdint>

#include "framework/geometry.h"
#include "framework/paintbox.h"
#include "runtime/dyn_array.h"
#include "runtime/str.h"

namespace quovex {

class C_Form;

struct St_glyph_triangle {
    point a, b, c;
    friend bool operator==(const St_glyph_triangle&, const St_glyph_triangle&) = default;
};

struct St_glyph_line {
    point from, to;
    friend bool operator==(const St_glyph_line&, const St_glyph_line&) = default;
};

// What a glyph draws, in glyph coordinates: the fills are painted first, then the lines.
struct St_glyph_drawing {
    DynAObj<St_glyph_triangle> fills;
    DynAObj<St_glyph_line> lines;
};

// The turtle starts at `start` (the middle, (50, 50), unless told) facing `heading` degrees (0:
// right), pen up, not filling. Moves follow the exact direction when the text holds "C" or "A"
// anywhere; otherwise each coordinate changes by n in the sign of the direction's cosine and
// sine, so a move at 45 degrees goes n along both axes.
St_glyph_drawing interpret_glyph(const Str& glyph, point start = {50, 50}, double heading = 0);

class C_Paint_turtle : public Zant_class<C_Paint_turtle, C_Paintbox> {
public:
    Str glyph;
    // Where the turtle starts and which way it faces (see interpret_glyph).
    point glyph_start{50, 50};
    double glyph_heading = 0;
    DynAStr parts;  // empty: one undivided control
    Str hot_part;   // the part being pressed
    bool pressed = false;

    void set_glyph(const Str& commands);
    // Part names from a comma-separated text; blanks around the names are dropped.
    void set_parts(const Str& comma_separated);
    // The part index under x (box coordinates); may lie outside the list.
    int64_t part_at(double x) const;

    // A left press at x (box coordinates) and its release.
    void press_at(double x);
    void release();

    void on_control_mouse(event kind) override;
    void before_paint() override;
};

// `parts` is the comma-separated text of part names ("" for one part).
Ref<C_Paint_turtle> new_turtle(const Ref<C_Form>& form, const Str& name, const Str& glyph,
                               const Str& parts);

}  // namespace quovex
