#pragma once
// Painting on pixel rows with the platform's painter, known to the layers above by handles.
// Every coordinate and size here is in device pixels; colours are 0xAABBGGRR values of which
// the low 24 bits count (what is painted is opaque). Nothing is antialiased except text, so
// shapes land on exactly the pixels their rectangles name.

#include <cstdint>
#include <vector>

#include "runtime/enum_names.h"
#include "runtime/str.h"

namespace quovex::native {

// The canvas's brush styles, in the same order.
QUOVEX_ENUM(brush_pattern, SOLID, CLEAR, HORIZONTAL, VERTICAL, DIAGONAL, BDIAGONAL, CROSS,
            DIAGONAL_CROSS)

// Font style bits.
constexpr int64_t kFontBold = 1;
constexpr int64_t kFontItalic = 2;
constexpr int64_t kFontUnderline = 4;
constexpr int64_t kFontStrike = 8;

struct Pixel_point {
    int64_t x = 0, y = 0;
};
// Right and bottom are excluded: (0, 0, 2, 2) covers four pixels.
struct Pixel_rect {
    int64_t left = 0, top = 0, right = 0, bottom = 0;
};
struct Pixel_size {
    int64_t width = 0, height = 0;
};
// Rows of 32-bit B, G, R, A pixels owned by the caller.
struct Pixel_rows {
    const uint8_t* bits = nullptr;
    int64_t width = 0, height = 0, stride = 0;
};
// Row-vector convention: x' = m11·x + m21·y + dx, y' = m12·x + m22·y + dy.
struct Pixel_transform {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
    bool identity() const {
        return m11 == 1 && m12 == 0 && m21 == 0 && m22 == 1 && dx == 0 && dy == 0;
    }
};

// Opens a painter straight on the caller's rows (no copy); they must stay put until
// end_painter. 0 when the rows cannot be painted.
int64_t painter_for_image(uint8_t* bgra, int64_t width, int64_t height, int64_t stride);
void end_painter(int64_t painter);
bool painter_exists(int64_t painter);

// A pen width below 1 paints 1 pixel. The pen colour is also the text colour, clear or not.
void set_pen(int64_t painter, int64_t color, int64_t width, bool clear);
void set_brush(int64_t painter, int64_t color, brush_pattern pattern);
// A font of `pixels` device pixels (at least 1) and the style bits above; text has no
// background.
void set_font(int64_t painter, const Str& name, int64_t pixels, int64_t style);
// The clip is in device coordinates: the transform does not move it.
void set_clip(int64_t painter, const Pixel_rect& r);
void clear_clip(int64_t painter);
void set_transform(int64_t painter, const Pixel_transform& t);

// Fills the whole surface, ignoring transform and clip.
void clear_surface(int64_t painter, int64_t color);
void fill_rect(int64_t painter, const Pixel_rect& r, int64_t color);
// The brush fills the rectangle and the pen outlines it inside its edges.
void draw_rectangle(int64_t painter, const Pixel_rect& r);
// Both end points are painted.
void draw_line(int64_t painter, Pixel_point from, Pixel_point to);
// Filled and outlined inside `r`, like draw_rectangle.
void draw_ellipse(int64_t painter, const Pixel_rect& r);
// The arc of the ellipse in `r` that runs counter-clockwise (on screen) from the ray through
// `start` to the ray through `end`; the same ray twice gives the whole ellipse. `pie` closes
// it to the centre and fills it with the brush.
void draw_arc(int64_t painter, const Pixel_rect& r, Pixel_point start, Pixel_point end, bool pie);
// Closed polygons are filled (alternate rule) and outlined; open ones are polylines.
void draw_polygon(int64_t painter, const std::vector<Pixel_point>& points, bool closed);
// The text's top-left corner at `at`, one line, in the pen colour.
void draw_text(int64_t painter, Pixel_point at, const Str& text);
Pixel_size measure_text(int64_t painter, const Str& text);
// Copies the `from` part of `source` unchanged (alpha included) with its top-left at `to`.
void draw_image(int64_t painter, const Pixel_rows& source, const Pixel_rect& from, Pixel_point to);
// Scales the `from` part of `source` into `to`; nearest pixel unless `smooth`.
void draw_image_scaled(int64_t painter, const Pixel_rows& source, const Pixel_rect& from,
                       const Pixel_rect& to, bool smooth);

// The desktop palette's colour for a system colour, by index in this order: ACTIVE_CAPTION,
// ACTIVE_GRADIENT, INACTIVE_GRADIENT, ACTIVE_BORDER, ACTIVE_TEXT, BUTTON, BUTTON_TEXT,
// BUTTON_HIGHLIGHT, BUTTON_SHADOW, DESKTOP, GRAY_TEXT, HELP, HELP_TEXT, INACTIVE_CAPTION,
// INACTIVE_BORDER, INACTIVE_TEXT, MENU, MENU_TEXT, MENU_HIGHLIGHT, SCROLLBAR, WINDOW,
// WINDOW_TEXT, WINDOW_FRAME, HIGHLIGHT, HIGHLIGHT_TEXT. Any other index gives ACTIVE_CAPTION.
// The result is 0xAABBGGRR with alpha 0xFF.
int64_t system_color_rgb(int index);

// The largest image of an icon or cursor file as 32-bit B, G, R, A rows (stride width × 4).
// False, with nothing changed, when the file is not an icon or its image would need more than
// `max_pixels`.
bool load_icon_file(const Str& path, int64_t max_pixels, std::vector<uint8_t>& bgra, int64_t& width,
                    int64_t& height);

}  // namespace quovex::native
