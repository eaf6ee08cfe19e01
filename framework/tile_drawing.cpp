/*
 * Draws picture tiles and the sign shown in place of a picture that can't be displayed. A tile is
 * filled completely: tile_source picks the part of the bitmap to use, and draw_tile chooses the
 * drawing call by whether that part is the whole bitmap. The broken mark is built in layers, each
 * covering the last, and drops its text or its picture when the area is too small for them.
 */
#include "framework/tile_drawing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/colors.h"

namespace quovex {

// Text takes its colour from the pen, which keeps this colour after the call.
void put_text(const Ref<C_Canvas>& canvas, double x, double y, const Str& text, int64_t color) {
    canvas->pen_color = color;
    canvas->text_out({x, y}, text);
}

rect tile_source(const rect& t, double bw, double bh) {
    if (t.width <= 0 || t.height <= 0 || bw <= 0 || bh <= 0) return {0, 0, bw, bh};
    double kx = bw / t.width, ky = bh / t.height;
    double ratio = kx / ky;
    // Proportions within a tenth of each other use the whole bitmap and accept a slight stretch:
    // 200 by 210 in a square tile gives a ratio of about 0.95.
    if (ratio >= 0.9 && ratio <= 1.1) return {0, 0, bw, bh};
    // The smaller factor gives the largest part with the tile's proportions that still fits in the
    // bitmap. For a 100 by 100 tile and a 400 by 200 bitmap, k is min(4, 2) = 2, so a 200 by 200
    // part is taken from x 100, cutting equally from both sides.
    double k = std::min(kx, ky);
    double w = k * t.width, h = k * t.height;
    return {(bw - w) / 2, (bh - h) / 2, w, h};
}

void draw_tile(const Ref<C_Canvas>& canvas, const rect& t, const Ref<C_Bitmap>& b) {
    if (b.is_none() || b->empty()) return;
    rect source = tile_source(t, static_cast<double>(b->width()), static_cast<double>(b->height()));
    // Exact comparison of doubles works here because tile_source hands back the bitmap's own width
    // and height when it doesn't crop.
    if (source.x == 0 && source.y == 0 && source.width == b->width() &&
        source.height == b->height()) {
        b->stretch_draw(canvas, t);  // area-averaged and cached per size
    } else {
        canvas->draw_bitmap(t, b, source);
    }
}

void draw_broken_mark(const Ref<C_Canvas>& canvas, const rect& area, const Str& reason) {
    constexpr int64_t kBack = C_Colors::from_rgba(48, 48, 48);
    constexpr int64_t kFrame = C_Colors::from_rgba(176, 176, 176);
    constexpr int64_t kHills = C_Colors::from_rgba(112, 112, 112);
    constexpr int64_t kText = C_Colors::from_rgba(192, 192, 192);
    if (area.width <= 0 || area.height <= 0) return;
    canvas->brush_style = brush_style::SOLID_BRUSH;
    canvas->brush_color = kBack;
    canvas->pen_color = kBack;
    canvas->pen_width = 1;
    canvas->rectangle(area);
    // The picture takes half the shorter side, up to a size that reads as a sign, not a photo.
    double side = std::min({area.width, area.height}) * 0.5;
    side = std::min(side, canvas->from_pixels(120));
    // A very small area stays a plain dark tile, with the brush and pen width left as they are at
    // the normal end.
    if (side < canvas->from_pixels(8)) return;
    // The reason under the picture, on two lines after its colon when one is too wide.
    std::vector<Str> lines;
    if (!reason.empty()) lines.push_back(reason);
    rect line = reason.empty() ? rect{} : canvas->text_size(reason);
    int64_t colon = reason.index_of(": ");
    // The split skips the colon and the space after it; a reason that begins with them stays in
    // one piece.
    if (line.width > area.width - 4 && colon > 0)
        lines = {reason.substring(0, colon), reason.substring(colon + 2, reason.length() - 1)};
    double text_w = 0, text_h = 0;
    for (const Str& l : lines) {
        rect size = canvas->text_size(l);
        text_w = std::max(text_w, size.width);
        text_h += size.height;
    }
    // Text is shown only if it fits whole, with a spare line height above and below the group and
    // its half-line gap counted in. A picture 75 high with one line of 12 needs 75 + 12 + 24 =
    // 111.
    bool with_text = text_h > 0 && text_w <= area.width - 4 &&
                     side * 0.75 + text_h + 2 * line.height <= area.height;
    double w = side, h = side * 0.75;
    double x = area.x + (area.width - w) / 2;
    // Picture, half-line gap and text are centred as one group: in an area 200 high, with those
    // sizes, the picture starts 53.5 down and the text ends 53.5 above the bottom.
    double y = area.y + (area.height - h - (with_text ? text_h + line.height / 2 : 0)) / 2;
    double stroke = std::max(canvas->from_pixels(1), std::round(side / 24));
    // A picture: its frame, hills and a sun.
    canvas->brush_color = kHills;
    canvas->pen_color = kHills;
    canvas->polygon(DynA<point>{point{x, y + h}, point{x + w * 0.35, y + h * 0.45},
                                point{x + w * 0.55, y + h * 0.7}, point{x + w * 0.75, y + h * 0.5},
                                point{x + w, y + h * 0.8}, point{x + w, y + h}},
                    true);
    // Both diameters derive from w, since h is only three quarters of it and would flatten the
    // sun.
    canvas->ellipse({x + w * 0.68, y + h * 0.14, w * 0.14, w * 0.14});
    canvas->brush_style = brush_style::CLEAR_BRUSH;
    canvas->pen_color = kFrame;
    canvas->pen_width = stroke;
    canvas->rectangle({x, y, w, h});
    // Torn from top to bottom: a jagged gap in the background's colour.
    canvas->pen_color = kBack;
    // Drawn after the frame and reaching one stroke beyond it at both ends, so the gap cuts
    // through the top and bottom edges as well.
    canvas->pen_width = 3 * stroke;
    canvas->polygon(
        DynA<point>{point{x + w * 0.6, y - stroke}, point{x + w * 0.47, y + h * 0.22},
                    point{x + w * 0.58, y + h * 0.42}, point{x + w * 0.43, y + h * 0.62},
                    point{x + w * 0.55, y + h * 0.8}, point{x + w * 0.48, y + h + stroke}},
        false);
    canvas->brush_style = brush_style::SOLID_BRUSH;
    canvas->pen_width = 1;
    if (!with_text) return;
    double text_y = y + h + line.height / 2;
    for (const Str& l : lines) {
        rect size = canvas->text_size(l);
        put_text(canvas, area.x + (area.width - size.width) / 2, text_y, l, kText);
        text_y += size.height;
    }
}

}  // namespace quovex
