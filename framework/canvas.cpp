/*
 * Turns drawing calls in the canvas's units into calls on a native painter that writes straight
 * into a bitmap's pixel rows. A drawing method first calls prepare(), which writes back locked
 * pixels, opens or replaces the painter and hands over pen, brush, transform and clip, then
 * converts coordinates, draws, and calls painted() so that the target bitmap counts a change.
 * Bitmaps draw themselves through the same two steps on the canvas they are given. Fonts are
 * handed over separately, just before text is drawn or measured.
 */
#include "framework/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "native/system.h"
#include "runtime/numbers.h"

namespace quovex {

namespace {

// Whole device pixels, by the density's one rule.
int64_t rounded(double pixels) {
    return St_pixel_density::whole(pixels);
}

// Pixels with their fraction cut off, held within the integer range as rounded ones are.
int64_t cut_off(double pixels) {
    // Truncation goes towards zero, so 2.9 gives 2 and -2.9 gives -2; rounding afterwards only
    // brings the value into the integer range.
    return rounded(std::trunc(pixels));
}

// Borrows the bitmap's pixels without copying, so the result must not outlive them or be kept
// across a resize.
native::Pixel_rows rows_of(const C_Bitmap& b) {
    return {b.data(), b.width(), b.height(), b.stride()};
}

}  // namespace

// ---- fonts ----------------------------------------------------------------------------------

Ref<C_Font> C_Font::new_font(const Str& name, double size) {
    Ref<C_Font> f = create();
    f->name = name;
    f->size = size;
    return f;
}

void C_Font::set_attr(font_attr attr, bool on) {
    switch (attr) {
        case font_attr::BOLD: bold = on; break;
        case font_attr::ITALIC: italic = on; break;
        case font_attr::UNDERLINE: underline = on; break;
        case font_attr::STRIKE: strike = on; break;
    }
}

// Shifts by the enumerator's position, so the order of font_attr has to match the order of the
// native style bits that style_bits() combines.
bool C_Font::has_attr(font_attr attr) const {
    return (style_bits() >> static_cast<int>(attr)) & 1;
}

int64_t C_Font::style_bits() const {
    return (bold ? native::kFontBold : 0) | (italic ? native::kFontItalic : 0) |
           (underline ? native::kFontUnderline : 0) | (strike ? native::kFontStrike : 0);
}

// ---- canvas: set-up and units ---------------------------------------------------------------

void C_Canvas::init() {
    font = C_Font::create();
    density = native::screen_density();
}

void C_Canvas::finalize() {
    close_painter();
}

// Only remembers the surface; the painter for it is opened by the next prepare(). Closing first
// ends an owned painter while its old surface is being given up.
void C_Canvas::paint_on(const Ref<C_Bitmap>& surface) {
    close_painter();
    surface_ = surface;
}

// Converts without rounding, so callers choose how to reach whole pixels. At 96 pixels per inch,
// 2.54 centimetres become 2.54 / 2.54 × 96 = 96 pixels.
double C_Canvas::exact_pixels(double v) const {
    switch (units) {
        case quovex::units::PIXELS: return v;
        case quovex::units::INCHES: return v * density.ppi;
        case quovex::units::CENTIMETERS: return v / 2.54 * density.ppi;
        default: return density.exact_pixels(v);
    }
}

int64_t C_Canvas::to_pixels(double v) const {
    // Pixel units lose their fraction while other units are rounded: 2.7 pixels become 2, but a
    // length in inches that works out at 2.7 pixels becomes 3.
    return units == quovex::units::PIXELS ? cut_off(v) : rounded(exact_pixels(v));
}

double C_Canvas::from_pixels(double v) const {
    switch (units) {
        case quovex::units::PIXELS: return v;
        case quovex::units::INCHES: return v / density.ppi;
        case quovex::units::CENTIMETERS: return v * 2.54 / density.ppi;
        default: return density.points(v);
    }
}

native::Pixel_rect C_Canvas::pixel_rect(const rect& r) const {
    // Converts the far edges from the sums, not from the sizes, so rectangles that share an edge
    // also share its pixel. In pixel units x = 0.5 with width 1.5 gives left 0 and right 2.
    return {to_pixels(r.x), to_pixels(r.y), to_pixels(r.x + r.width), to_pixels(r.y + r.height)};
}

// ---- canvas: the native painter -------------------------------------------------------------

void C_Canvas::close_painter() {
    // Ends only a painter that this canvas opened. A native_id set from elsewhere is neither ended
    // nor cleared.
    if (owns_painter_) native::end_painter(native_id);
    if (owns_painter_) native_id = 0;
    owns_painter_ = false;
    painted_rows_ = nullptr;
}

// Must succeed before anything uses native_id. It returns false when no painter exists, and
// callers then draw nothing.
bool C_Canvas::prepare() {
    Ref<C_Bitmap> target = surface_.lock();
    if (!target.is_none()) {
        // Locked pixels are written back before drawing; a later write-back would overwrite what
        // was drawn with the older copy.
        if (target->locked) target->unlock(true);
        // Resizing a bitmap can replace its pixel array, and the painter works on the rows it was
        // opened with, so a change of address or size means a new painter.
        if (target->data() != painted_rows_ || target->width() != painted_width_ ||
            target->height() != painted_height_ || !native::painter_exists(native_id)) {
            close_painter();
            native_id = native::painter_for_image(target->data(), target->width(), target->height(),
                                                  target->stride());
            owns_painter_ = native_id != 0;
            painted_rows_ = target->data();
            painted_width_ = target->width();
            painted_height_ = target->height();
        }
    } else if (owns_painter_) {
        close_painter();  // the surface is gone
    }
    if (!native::painter_exists(native_id)) return false;

    // Pen, brush, transform and clip are handed over on every call, so a field changed between two
    // drawing calls takes effect at the next one.
    native::set_pen(native_id, pen_color, to_int(pen_width),
                    pen_style == quovex::pen_style::CLEAR_PEN);
    native::set_brush(native_id, brush_color, static_cast<native::brush_pattern>(brush_style));
    native::set_transform(native_id, transform_);
    // The clip is in device coordinates; it follows a translation but is dropped while
    // the canvas is turned or scaled.
    bool moved_only =
        transform_.m11 == 1 && transform_.m12 == 0 && transform_.m21 == 0 && transform_.m22 == 1;
    // A default rectangle means no clip. Otherwise the clip is moved by hand: left edge 10 under a
    // translation of 5 is set as 15.
    if (clip != rect{} && moved_only) {
        native::Pixel_rect r = pixel_rect(clip);
        auto dx = rounded(transform_.dx), dy = rounded(transform_.dy);
        native::set_clip(native_id, {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy});
    } else {
        native::clear_clip(native_id);
    }
    return true;
}

void C_Canvas::painted() {
    // Advances the bitmap's generation, without which its cached scaled copy would go on showing
    // the old pixels.
    Ref<C_Bitmap> target = surface_.lock();
    if (!target.is_none()) target->changed();
}

// ---- canvas: drawing ------------------------------------------------------------------------

void C_Canvas::clear() {
    if (!prepare()) return;
    native::clear_surface(native_id, brush_color);
    painted();
}

void C_Canvas::rectangle(const rect& r) {
    if (!prepare()) return;
    native::draw_rectangle(native_id, pixel_rect(r));
    painted();
}

void C_Canvas::line(point from, point to) {
    if (!prepare()) return;
    native::draw_line(native_id, {to_pixels(from.x), to_pixels(from.y)},
                      {to_pixels(to.x), to_pixels(to.y)});
    painted();
}

void C_Canvas::ellipse(const rect& r) {
    if (!prepare()) return;
    native::Pixel_rect px = pixel_rect(r);
    ++px.right;  // the right and bottom edges belong to the ellipse
    ++px.bottom;
    native::draw_ellipse(native_id, px);
    painted();
}

void C_Canvas::arc(const rect& r, double start_angle, double end_angle, bool pie) {
    if (!prepare()) return;
    native::Pixel_rect px = pixel_rect(r);
    int64_t cx = (px.left + px.right) / 2, cy = (px.top + px.bottom) / 2;
    // Points 100 pixels out along each angle only name the rays; y grows downwards.
    auto ray = [&](double degrees) {
        // With y growing downwards, angles run clockwise on screen: 0 degrees names the point (cx
        // + 100, cy) and 90 degrees (cx, cy + 100), straight below the centre.
        double a = degrees * std::numbers::pi / 180;
        return native::Pixel_point{cx + to_int(100 * std::cos(a)), cy + to_int(100 * std::sin(a))};
    };
    native::draw_arc(native_id, px, ray(start_angle), ray(end_angle), pie);
    painted();
}

void C_Canvas::polygon(const DynA<point>& points, bool closed) {
    if (points.count() < 2 || !prepare()) return;
    std::vector<native::Pixel_point> px;
    px.reserve(static_cast<size_t>(points.count()));
    for (const point& p : points) px.push_back({to_pixels(p.x), to_pixels(p.y)});
    native::draw_polygon(native_id, px, closed);
    painted();
}

void C_Canvas::text_out(point at, const Str& text) {
    if (text.empty() || !prepare()) return;
    set_native_font();
    native::draw_text(native_id, {to_pixels(at.x), to_pixels(at.y)}, text);
    painted();
}

rect C_Canvas::text_size(const Str& text) {
    // Measuring needs a live painter too, so without one the result is an all-zero rectangle, as
    // for empty text. Nothing is drawn, so painted() is not called.
    if (text.empty() || !prepare()) return {};
    set_native_font();
    native::Pixel_size size = native::measure_text(native_id, text);
    return {0, 0, from_pixels(static_cast<double>(size.width)),
            from_pixels(static_cast<double>(size.height))};
}

void C_Canvas::set_native_font() {
    // The size's whole part in points, as whole device pixels: 10 points are 13 pixels at 96
    // pixels per inch and 17 at 120.
    double points = static_cast<double>(std::clamp<int64_t>(to_int(font->size), 1, 10000));
    native::set_font(native_id, font->name, density.pixels(points), font->style_bits());
}

void C_Canvas::set_font(const Ref<C_Font>& new_font) {
    // NONE leaves the current font in place, because set_native_font() reads the font without
    // checking it.
    if (!new_font.is_none()) font = new_font;
}

// ---- canvas: transforms ---------------------------------------------------------------------

// by × current: `by` acts first, in the coordinates the current transform sets up.
void C_Canvas::multiply(const native::Pixel_transform& by) {
    // m refers to transform_ itself, yet the braces build the complete new value before it is
    // assigned, so each term still reads the old matrix.
    const native::Pixel_transform& m = transform_;
    transform_ = {by.m11 * m.m11 + by.m12 * m.m21,      by.m11 * m.m12 + by.m12 * m.m22,
                  by.m21 * m.m11 + by.m22 * m.m21,      by.m21 * m.m12 + by.m22 * m.m22,
                  by.dx * m.m11 + by.dy * m.m21 + m.dx, by.dx * m.m12 + by.dy * m.m22 + m.dy};
}

void C_Canvas::reset_transform() {
    transform_ = {};
}

void C_Canvas::translate(double dx, double dy) {
    // The distance is made whole pixels first and then passes through the current transform: after
    // scale(2, 2), moving by 10 pixels shifts the drawing by 20 device pixels.
    multiply({1, 0, 0, 1, static_cast<double>(to_pixels(dx)), static_cast<double>(to_pixels(dy))});
}

void C_Canvas::rotate(double angle) {
    double a = angle * std::numbers::pi / 180;
    double c = std::cos(a), s = std::sin(a);
    // A positive angle turns clockwise on screen: at 90 degrees the point (1, 0) moves to (0, 1),
    // which lies below the origin.
    multiply({c, s, -s, c, 0, 0});
}

void C_Canvas::scale(double sx, double sy) {
    multiply({sx, 0, 0, sy, 0, 0});
}

// ---- bitmaps --------------------------------------------------------------------------------

void C_Canvas::draw_bitmap(const rect& dest, const Ref<C_Bitmap>& source_bitmap,
                           const rect& source) {
    if (source_bitmap.is_none() || source_bitmap->empty()) return;
    if (source_bitmap->locked) source_bitmap->unlock(true);
    if (!prepare()) return;
    // The source rectangle is in the bitmap's own pixels whatever the canvas units are; only the
    // destination is converted.
    native::Pixel_rect from{rounded(source.x), rounded(source.y),
                            rounded(source.x) + rounded(source.width),
                            rounded(source.y) + rounded(source.height)};
    // Rounds in pixel units as well, unlike to_pixels(), so a destination at 2.7 pixels lands on
    // 3.
    int64_t x = rounded(exact_pixels(dest.x)), y = rounded(exact_pixels(dest.y));
    int64_t w = rounded(exact_pixels(dest.width)), h = rounded(exact_pixels(dest.height));
    // Equal sizes need no resampling and are copied pixel for pixel; otherwise the quality setting
    // decides whether scaling is smoothed.
    if (w == from.right - from.left && h == from.bottom - from.top)
        native::draw_image(native_id, rows_of(*source_bitmap), from, {x, y});
    else
        native::draw_image_scaled(native_id, rows_of(*source_bitmap), from, {x, y, x + w, y + h},
                                  quality != quovex::quality::LOW);
    painted();
}

Ref<C_Canvas> C_Bitmap::canvas() {
    if (is_none()) return {};
    if (locked) unlock(true);
    // Created once and then kept, so later calls return the same canvas with its pen, font and
    // transform as they were left.
    if (canvas_.is_none()) {
        Ref<C_Bitmap> self(this);
        canvas_ = C_Canvas::create();
        canvas_->bitmap = self;
        canvas_->paint_on(self);
    }
    return canvas_;
}

void C_Bitmap::draw(const Ref<C_Canvas>& canvas, point at) {
    // Expresses the pixel size in canvas units because stretch_draw() converts it back, which
    // normally brings it to the unscaled copy.
    stretch_draw(canvas, {at.x, at.y, canvas->from_pixels(static_cast<double>(width())),
                          canvas->from_pixels(static_cast<double>(height()))});
}

void C_Bitmap::stretch_draw(const Ref<C_Canvas>& canvas, rect dest) {
    if (is_none() || empty()) return;
    if (locked) unlock(true);
    if (!canvas->prepare()) return;
    int64_t x = rounded(canvas->exact_pixels(dest.x));
    int64_t y = rounded(canvas->exact_pixels(dest.y));
    int64_t w = rounded(canvas->exact_pixels(dest.width));
    int64_t h = rounded(canvas->exact_pixels(dest.height));
    native::Pixel_rect whole_image{0, 0, width(), height()};
    if (w == width() && h == height()) {
        native::draw_image(canvas->native_id, rows_of(*this), whole_image, {x, y});
    } else if (w <= 0 || h <= 0) {
        // Nothing was drawn, so the target's change count stays as it is.
        return;
    } else if (canvas->quality == quovex::quality::LOW) {
        native::draw_image_scaled(canvas->native_id, rows_of(*this), whole_image,
                                  {x, y, x + w, y + h}, false);
    } else {
        // Area averaging, cached while the size stays, so repaints at one zoom only copy.
        Ref<C_Bitmap> sized = scaled(w, h);
        if (sized.is_none() || sized->empty()) return;
        native::draw_image(canvas->native_id, rows_of(*sized),
                           {0, 0, sized->width(), sized->height()}, {x, y});
    }
    canvas->painted();
}

// ---- icons ----------------------------------------------------------------------------------

Ref<C_Icon> C_Icon::load_icon(const Str& file) {
    std::vector<uint8_t> pixels;
    int64_t w = 0, h = 0;
    if (!native::load_icon_file(file, C_Bitmap::kMaxPixels, pixels, w, h)) return {};
    Ref<C_Icon> icon = create();
    // The pixels may start undefined because the loader's bytes are copied over them. A failed
    // load or allocation gives NONE.
    if (!icon->allocate(w, h, false)) return {};
    icon->bits = 32;
    std::memcpy(icon->data(), pixels.data(), pixels.size());
    icon->changed();
    return icon;
}

}  // namespace quovex
