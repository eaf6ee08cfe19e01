#pragma once
// Drawing helpers shared by every list of pictures: the directory views, the move window's rows.

#include <cstdint>

#include "framework/bitmap.h"
#include "framework/canvas.h"
#include "framework/geometry.h"

namespace quovex {

// Text at (x, y) in the canvas's units and font, in `color`.
void put_text(const Ref<C_Canvas>& canvas, double x, double y, const Str& text, int64_t color);
// Draws `b` into the tile `t`, stretched when the aspect ratios are within 10 %, else its
// centre part with the tile's aspect ratio: the tile is always filled.
void draw_tile(const Ref<C_Canvas>& canvas, const rect& t, const Ref<C_Bitmap>& b);
// A picture whose file gives nothing: the area in dark grey with a torn picture in its middle
// and, where it fits, `reason` under it in the canvas's font. A tile still loading stays black,
// so the two never look alike. Units are the canvas's.
void draw_broken_mark(const Ref<C_Canvas>& canvas, const rect& area, const Str& reason);
// The source rectangle draw_tile takes from a `bw` × `bh` bitmap for tile `t`.
rect tile_source(const rect& t, double bw, double bh);

}  // namespace quovex
