#pragma once
// The paint box: a control that application code draws itself. It paints into an off-screen
// buffer in three stages (before, the form's on_paint, after), coalesces the areas asked to
// be repainted into one rectangle, offers scroll bars, and sees mouse input before the form.

#include "framework/bitmap.h"
#include "framework/canvas.h"
#include "framework/control.h"
#include "framework/geometry.h"

namespace quovex {

class C_Form;

class C_Paintbox : public Zant_class<C_Paintbox, C_Control> {
public:
    C_Paintbox() { can_fill = true; }

    bool vertical_bar = false, horizontal_bar = false, option_f = false;
    Str hint;
    bool option_on = true;
    bool skip_invalidate = false;  // while set, invalidate does nothing
    rect pending;                  // union of the areas asked to be repainted (device pixels)
    bool needs_paint = true;       // the form's on_paint runs at the next paint
    double scale = 1.0;
    double scroll_x = 0, scroll_y = 0;  // scroll positions (points) recorded at the last paint
    Ref<C_Bitmap> buffer;
    int64_t margin_x = 0, margin_y = 0;  // percent the buffer may exceed the client area
    bool in_paint = false;
    Ref<C_Canvas> canvas;  // the buffer's canvas during a paint
    rect clip;
    bool focus_frame = false;
    point origin;
    int64_t foreground = -1;
    int64_t background = -2;
    bool background_set = false;

    // "H": the client width, "V": the client height, in points.
    double size(char axis) const;
    // The part of the content in view: scroll positions plus `origin`, and the client size.
    rect visible_area() const;
    // Asks for `area` (points) to be repainted; all areas until the next paint become one.
    void invalidate(const rect& area);
    void invalidate();  // everything
    // The same for an area in device pixels, which goes to the platform as it is.
    void invalidate_pixels(const rect& area);
    // The screen's density, by which the box turns points into its device pixels.
    St_pixel_density density() const;
    // Paints at once (tests, and answers that must show before a long step).
    void paint_now();

    // Scroll bars: the content size and the position, in points.
    void set_content_size(double width, double height);
    double scroll_position(bool vertical) const;
    void set_scroll_position(bool vertical, double position);
    // Moves what is already painted by `dy` device pixels (content moving up for dy > 0) and
    // asks for the uncovered band only, so smooth scrolling repaints little.
    void scroll_buffer(int64_t dy);

    // Paint stages, called by the form.
    void before_paint() override;
    bool wants_form_paint() const override { return needs_paint; }
    void after_paint() override;
    // What is in view changed: paint it.
    void on_scrolled() override { invalidate(); }
    // The mouse position of the current event inside the box (points).
    point mouse_position() const;

    // The buffer's background: the box's own, else the form's, else the button face.
    int64_t background_color() const;

private:
    double content_width_ = 0, content_height_ = 0;
};

// Options, lower-cased: "v" a vertical scroll bar, "h" a horizontal one, "f" option F.
Ref<C_Paintbox> new_paintbox(const Ref<C_Form>& form, const Str& name, const Str& options);
// The same for the controls built on the paint box: reads the options into `box` and creates
// its native panel in the form's current column.
void attach_paint_panel(const Ref<C_Paintbox>& box, const Ref<C_Form>& form, const Str& name,
                        const Str& options);

}  // namespace quovex
