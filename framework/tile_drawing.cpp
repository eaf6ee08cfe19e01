#include "framework/tile_drawing.h"

#include <algorithm>

namespace quovex {

void put_text(const Ref<C_Canvas>& canvas, double x, double y, const Str& text, int64_t color) {
    canvas->pen_color = color;
    canvas->text_out({x, y}, text);
}

rect tile_source(const rect& t, double bw, double bh) {
    if (t.width <= 0 || t.height <= 0 || bw <= 0 || bh <= 0) return {0, 0, bw, bh};
    double kx = bw / t.width, ky = bh / t.height;
    double ratio = kx / ky;
    if (ratio >= 0.9 && ratio <= 1.1) return {0, 0, bw, bh};
    double k = std::min(kx, ky);
    double w = k * t.width, h = k * t.height;
    return {(bw - w) / 2, (bh - h) / 2, w, h};
}

void draw_tile(const Ref<C_Canvas>& canvas, const rect& t, const Ref<C_Bitmap>& b) {
    if (b.is_none() || b->empty()) return;
    rect source = tile_source(t, static_cast<double>(b->width()), static_cast<double>(b->height()));
    if (source.x == 0 && source.y == 0 && source.width == b->width() &&
        source.height == b->height()) {
        b->stretch_draw(canvas, t);  // area-averaged and cached per size
    } else {
        canvas->draw_bitmap(t, b, source);
    }
}

}  // namespace quovex
