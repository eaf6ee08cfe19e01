/*
 * Keeps a control's picture in an off-screen bitmap and hands it to a native panel. Invalidating
 * gathers the dirty area in `pending`, sets needs_paint and asks the panel for an update.
 * before_paint then makes sure the buffer fits and lends out its canvas, and after_paint takes the
 * canvas back and passes the pixels to the panel. Sizes and scroll positions are in points for
 * callers but in pixels for the native calls and the buffer, with density() converting between
 * them. A box has to be attached to a form before the rest works, as the calls go through its
 * native id.
 */
#include "framework/paintbox.h"

#include <cmath>
#include <cstring>

#include "framework/colors.h"
#include "framework/form.h"
#include "framework/system_colors.h"
#include "native/system.h"

namespace quovex {

namespace {

// The smallest rectangle around both, gaps included: {0, 0, 10, 10} and {20, 5, 10, 10} give {0,
// 0, 30, 15}. An empty one is passed over, or a freshly reset `pending` would pull every union to
// the origin.
rect union_of(const rect& a, const rect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    double l = std::min(a.x, b.x), t = std::min(a.y, b.y);
    return {l, t, std::max(a.right(), b.right()) - l, std::max(a.bottom(), b.bottom()) - t};
}

}  // namespace

St_pixel_density C_Paintbox::density() const {
    return native::screen_density();
}

// Asks the panel each time, so a resize shows at once. Every axis other than 'H' means the height.
double C_Paintbox::size(char axis) const {
    int64_t px =
        axis == 'H' ? native::panel_width_px(native_id) : native::panel_height_px(native_id);
    return density().points(static_cast<double>(px));
}

double C_Paintbox::scroll_position(bool vertical) const {
    // Without a bar the recorded field is the only position there is; with one, the bar is asked.
    if (vertical ? !vertical_bar : !horizontal_bar) return vertical ? scroll_y : scroll_x;
    return density().points(
        static_cast<double>(native::panel_scroll_position(native_id, vertical)));
}

rect C_Paintbox::visible_area() const {
    // A bar that is within a point of the recorded position reads as that position, so the
    // rounding of the bar does not make the content jitter.
    auto axis = [&](bool vertical) {
        // With 10.4 recorded, a bar at 10 reads as 10.4, while a bar at 30 is taken as 30. The
        // origin is added after the clamp at 0, so it can still shift the area.
        double bar = scroll_position(vertical);
        double recorded = vertical ? scroll_y : scroll_x;
        return std::max(0.0, std::fabs(bar - recorded) <= 1 ? recorded : bar);
    };
    return {axis(false) + origin.x, axis(true) + origin.y, size('H'), size('V')};
}

void C_Paintbox::invalidate(const rect& area) {
    // The pixel values stay unrounded here; invalidate_pixels rounds only what it sends to the
    // panel, and `pending` keeps the exact area.
    St_pixel_density d = density();
    invalidate_pixels({d.exact_pixels(area.x), d.exact_pixels(area.y), d.exact_pixels(area.width),
                       d.exact_pixels(area.height)});
}

void C_Paintbox::invalidate_pixels(const rect& area) {
    // While the flag is set, requests are dropped, not postponed; after_paint clears it once it
    // has finished a picture.
    if (skip_invalidate) return;
    pending = union_of(pending, area);
    needs_paint = true;
    // Edges whole as the canvas makes them, and the right and bottom pixel too, where an
    // outline ends.
    rect whole = on_whole_pixels(area);
    native::update_panel(native_id, static_cast<int64_t>(whole.x), static_cast<int64_t>(whole.y),
                         static_cast<int64_t>(whole.width) + 1,
                         static_cast<int64_t>(whole.height) + 1);
}

void C_Paintbox::invalidate() {
    if (skip_invalidate) return;
    invalidate({0, 0, size('H'), size('V')});
}

void C_Paintbox::paint_now() {
    // The stages run here rather than waiting for the platform, which paints only windows it
    // has exposed; the platform then shows the buffer as it is.
    Ref<C_Form> owner = form.lock();
    Ref<C_Control> self(this);
    // The order matters: before_paint provides the canvas that drawing needs, and after_paint
    // takes it away again.
    for (event stage : {event::BEFORE_PAINT, event::PAINT, event::AFTER_PAINT})
        owner->deliver(stage, self);
    native::update_panel(native_id, 0, 0, 0, 0);
}

void C_Paintbox::set_content_size(double width, double height) {
    // Kept for set_scroll_position, which works out the bar's range from them again.
    content_width_ = width;
    content_height_ = height;
    St_pixel_density d = density();
    auto set_bar = [&](bool vertical, double content, double view) {
        int64_t page = d.pixels(view);
        // The range ends where the last page shows: 1000 pixels of content in a view of 300 give
        // 700. Content smaller than the view gives 0.
        int64_t maximum = std::max<int64_t>(0, d.pixels(content) - page);
        native::set_panel_scroll(native_id, vertical, maximum, page,
                                 native::panel_scroll_position(native_id, vertical));
    };
    if (vertical_bar) set_bar(true, height, size('V'));
    if (horizontal_bar) set_bar(false, width, size('H'));
}

void C_Paintbox::set_scroll_position(bool vertical, double position) {
    // Recorded even when there is a bar: the bar holds whole pixels, and visible_area gets the
    // exact fraction back from this value.
    if (vertical) {
        scroll_y = std::max(0.0, position);
    } else {
        scroll_x = std::max(0.0, position);
    }
    if (vertical ? vertical_bar : horizontal_bar) {
        St_pixel_density d = density();
        int64_t page = d.pixels(vertical ? size('V') : size('H'));
        double content = vertical ? content_height_ : content_width_;
        int64_t maximum = std::max<int64_t>(0, d.pixels(content) - page);
        native::set_panel_scroll(native_id, vertical, maximum, page, d.pixels(position));
    }
}

// `dy` is in pixels; a positive one moves the picture up. With 200 rows shown and dy = 30, row 30
// becomes row 0 and rows 170 to 199 are left to paint.
void C_Paintbox::scroll_buffer(int64_t dy) {
    if (buffer.is_none() || dy == 0) return;
    int64_t h = buffer->height(), stride = buffer->stride();
    // The buffer may be taller than the panel by its margin, so the new band is placed by what is
    // shown, not by the buffer's end.
    int64_t shown = std::min(h, native::panel_height_px(native_id));
    // No shown row would survive such a jump. Returning here also keeps the row counts in the
    // moves below positive.
    if (std::llabs(dy) >= shown) {
        invalidate();
        return;
    }
    uint8_t* data = buffer->data();
    // Source and target overlap, which memmove allows and memcpy does not.
    if (dy > 0) {
        std::memmove(data, data + dy * stride, static_cast<size_t>((h - dy) * stride));
    } else {
        std::memmove(data - dy * stride, data, static_cast<size_t>((h + dy) * stride));
    }
    buffer->changed();
    // Only the band that scrolled into view needs the form's painting.
    int64_t band = std::llabs(dy), top = dy > 0 ? shown - band : 0;
    invalidate_pixels({0, static_cast<double>(top),
                       static_cast<double>(native::panel_width_px(native_id)),
                       static_cast<double>(band)});
    native::update_panel(native_id, 0, 0, 0, 0);  // the moved part must show too
}

point C_Paintbox::mouse_position() const {
    native::Point p = native::control_mouse_position(form.lock()->native_id);
    return {p.x, p.y};
}

int64_t C_Paintbox::background_color() const {
    // The box's own colour comes first, then the form's if it has set colours, then the system's
    // button colour.
    if (background_set) return background;
    Ref<C_Form> owner = form.lock();
    if (owner->colors_set) return owner->background;
    return system_color_value(system_color::BUTTON);
}

void C_Paintbox::before_paint() {
    int64_t w = native::panel_width_px(native_id), h = native::panel_height_px(native_id);
    // A panel without size gets no canvas, which after_paint checks for before it draws or hands
    // over anything.
    if (w <= 0 || h <= 0) return;
    // A buffer is kept while it covers the panel and exceeds it by no more than the margin. At a
    // margin of 20, a panel of 100 pixels keeps widths from 100 to 120, so small growth needs no
    // new bitmap.
    auto fits = [](int64_t client, int64_t have, int64_t margin) {
        return client <= have && have <= client * (100 + margin) / 100;
    };
    bool fresh = false;
    if (!buffer.is_none() &&
        !(fits(w, buffer->width(), margin_x) && fits(h, buffer->height(), margin_y)))
        buffer = Ref<C_Bitmap>();
    if (buffer.is_none()) {
        buffer = C_Bitmap::new_bitmap(32, w * (100 + margin_x) / 100, h * (100 + margin_y) / 100);
        needs_paint = true;
        pending = rect();
        // A new buffer holds nothing drawn at an older position, so the record is brought in line
        // with the bars.
        scroll_x = scroll_position(false);
        scroll_y = scroll_position(true);
        fresh = true;
    }
    canvas = buffer->canvas();
    canvas->density = density();
    if (needs_paint) {
        // Clearing comes before the clip is set, so that the whole new bitmap gets the background
        // and not just the clipped part.
        if (fresh) {
            canvas->brush_color = background_color();
            canvas->clear();
        }
        if (clip.width > 0 && clip.height > 0) canvas->clip = clip;
    }
    in_paint = true;
}

void C_Paintbox::after_paint() {
    in_paint = false;
    needs_paint = false;
    if (canvas.is_none()) return;
    // The frame below is placed in plain control coordinates, so a transform left by the drawing
    // code must go first.
    canvas->reset_transform();
    if (focus_frame) {
        // The frame needs its own pen and brush; what the drawing code had set is put back
        // afterwards.
        auto saved_units = canvas->units;
        auto saved_brush_style = canvas->brush_style;
        auto saved_width = canvas->pen_width;
        auto saved_pen = canvas->pen_color, saved_brush = canvas->brush_color;
        canvas->units = units::POINTS;
        canvas->brush_style = brush_style::CLEAR_BRUSH;
        canvas->pen_width = 1.0;
        canvas->pen_color = C_Colors::BLACK;
        canvas->brush_color = C_Colors::WHITE;
        // One point short of the full size, so that the right and bottom strokes fall inside the
        // control.
        canvas->rectangle({0, 0, size('H') - 1, size('V') - 1});
        canvas->units = saved_units;
        canvas->brush_style = saved_brush_style;
        canvas->pen_width = saved_width;
        canvas->pen_color = saved_pen;
        canvas->brush_color = saved_brush;
    }
    // The clip belongs to this paint alone. Left in place, it would also confine the clearing of
    // the background in later paints.
    canvas->clip = rect();
    canvas = Ref<C_Canvas>();
    skip_invalidate = false;
    pending = rect();
    // Comes last so that the picture includes the focus frame. The stride goes along so the panel
    // can step from row to row.
    native::set_panel_image(native_id, buffer->data(), buffer->width(), buffer->height(),
                            buffer->stride());
}

Ref<C_Paintbox> new_paintbox(const Ref<C_Form>& form, const Str& name, const Str& options) {
    Ref<C_Paintbox> box = C_Paintbox::create();
    attach_paint_panel(box, form, name, options);
    return box;
}

void attach_paint_panel(const Ref<C_Paintbox>& box, const Ref<C_Form>& form, const Str& name,
                        const Str& options) {
    // Letters count in either case and at any position: "VH" and "h v" both ask for two bars.
    Str lower = options.lower();
    box->vertical_bar = lower.index_of("v") >= 0;
    box->horizontal_bar = lower.index_of("h") >= 0;
    box->option_f = lower.index_of("f") >= 0;
    // Bit 1 is the vertical bar and bit 2 the horizontal one, so both together give 3. They are
    // passed along as the native panel is attached.
    int64_t bars = (box->vertical_bar ? 1 : 0) | (box->horizontal_bar ? 2 : 0);
    box->attach(form, name, native::control_kind::PAINT_PANEL, Str(), bars);
}

}  // namespace quovex
