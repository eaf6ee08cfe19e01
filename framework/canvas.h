#pragma once
// Device-independent drawing: a canvas draws shapes, text and bitmaps in real coordinates of
// its `units` and hands each operation to the native painter in device pixels. Fonts and
// icons live here too, as the canvas is what uses them.

#include <cstdint>

#include "framework/bitmap.h"
#include "framework/colors.h"
#include "framework/control.h"
#include "framework/geometry.h"
#include "native/painter.h"
#include "runtime/dyn_array.h"
#include "runtime/enum_names.h"
#include "runtime/object.h"
#include "runtime/pixel_density.h"
#include "runtime/str.h"

namespace quovex {

QUOVEX_ENUM(units, POINTS, PIXELS, INCHES, CENTIMETERS)
QUOVEX_ENUM(quality, HIGH, MEDIUM, LOW)
QUOVEX_ENUM(pen_style, SOLID_PEN, CLEAR_PEN)
QUOVEX_ENUM(brush_style, SOLID_BRUSH, CLEAR_BRUSH, HORIZONTAL, VERTICAL, DIAGONAL, BDIAGONAL, CROSS,
            DIAGONAL_CROSS)
QUOVEX_ENUM(font_attr, BOLD, ITALIC, UNDERLINE, STRIKE)

class C_Font : public Zant_class<C_Font> {
public:
    Str name = "Arial";
    double size = 10;  // points; drawn at its whole part
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;

    static Ref<C_Font> new_font(const Str& name, double size);
    void set_attr(font_attr attr, bool on);
    bool has_attr(font_attr attr) const;
    // Bit 1 << attr for each attribute that is on: bold 1, italic 2, underline 4, strike 8.
    int64_t style_bits() const;
};

// Exactly one of `bitmap`, `control` and `device_id` says what the canvas is for. Pixels are
// painted on its surface: the bitmap itself, or the paint box's off-screen buffer. A canvas
// without a surface paints through a `native_id` its creator gives it (a printer page), or
// not at all.
class C_Canvas : public Zant_class<C_Canvas> {
public:
    // Weak, as the bitmap and the paint box keep their canvas.
    Weak<C_Bitmap> bitmap;
    Weak<C_Control> control;
    int64_t native_id = 0;
    int64_t device_id = 0;
    int64_t pen_color = C_Colors::BLACK;
    int64_t brush_color = C_Colors::WHITE;
    rect clip;  // all zero: no clipping
    double pen_width = 1;
    quovex::pen_style pen_style = quovex::pen_style::SOLID_PEN;
    quovex::brush_style brush_style = quovex::brush_style::SOLID_BRUSH;
    Ref<C_Font> font;
    quovex::units units = quovex::units::POINTS;
    quovex::quality quality = quovex::quality::HIGH;
    // The target's density (both axes): the screen's unless a printer sets its own.
    St_pixel_density density;

    void init() override;
    void finalize() override;

    // Where the pixels go; a paint box points its canvas at its buffer. The canvas does not
    // keep the surface alive.
    void paint_on(const Ref<C_Bitmap>& surface);

    // A coordinate or size in `units` as whole device pixels by the density's rule (pixels
    // have their fraction cut off), and back.
    int64_t to_pixels(double v) const;
    double from_pixels(double v) const;

    void clear();
    void rectangle(const rect& r);
    void line(point from, point to);
    void ellipse(const rect& r);
    // Angles in degrees, growing clockwise on screen; the arc runs counter-clockwise from the
    // start angle to the end angle, so (0, 270) is the upper right quarter. `pie` closes it to
    // the centre.
    void arc(const rect& r, double start_angle, double end_angle, bool pie);
    void polygon(const DynA<point>& points, bool closed);
    void text_out(point at, const Str& text);
    rect text_size(const Str& text);
    void set_font(const Ref<C_Font>& new_font);

    void reset_transform();
    void translate(double dx, double dy);
    void rotate(double angle);
    void scale(double sx, double sy);
    // In device pixels; translations were converted when they were applied.
    const native::Pixel_transform& transform() const { return transform_; }

    // Copies `source` (bitmap pixels) into `dest` (canvas units), both rounded; scales when
    // their sizes differ.
    void draw_bitmap(const rect& dest, const Ref<C_Bitmap>& source_bitmap, const rect& source);

private:
    friend class C_Bitmap;

    // `units` to pixels without rounding, for bitmaps placed at round(x), round(y).
    double exact_pixels(double v) const;
    native::Pixel_rect pixel_rect(const rect& r) const;
    // Hands the font to the painter at its size in device pixels.
    void set_native_font();
    // Opens the painter on the surface when needed and hands it the canvas's state; false
    // when there is nothing to paint on.
    bool prepare();
    // Tells the surface its pixels changed, so derived images are rebuilt.
    void painted();
    void close_painter();
    void multiply(const native::Pixel_transform& by);

    Weak<C_Bitmap> surface_;
    bool owns_painter_ = false;
    // What the open painter wraps; a bitmap that reallocates its rows gets a new painter.
    const uint8_t* painted_rows_ = nullptr;
    int64_t painted_width_ = 0;
    int64_t painted_height_ = 0;
    native::Pixel_transform transform_;
};

// A 32-bit bitmap loaded from an icon or cursor file: its largest image.
class C_Icon : public Zant_class<C_Icon, C_Bitmap> {
public:
    // NONE when the file cannot be read as an icon.
    static Ref<C_Icon> load_icon(const Str& file);
};

}  // namespace quovex
