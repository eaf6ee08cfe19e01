// The single image: placement (fit, zoom, panning by the mouse, the CONTROL fit), the lazy
// rotation, mirrors and inversion, stepping through the list, GIF playback, the slideshow,
// transparency and full screen.

#include <algorithm>
#include <cmath>

#include "browse/image_loading.h"
#include "formats/format_names.h"
#include "formats/probe.h"
#include "framework/colors.h"
#include "native/system.h"
#include "native/window.h"
#include "viewer/captions.h"
#include "viewer/vistrel.h"

namespace quovex {

namespace {

// Draws `b` into `dest` (pixels) inside a `u` × `h` view. Shrinking goes through the
// bitmap's cached area-averaged copy, so panning and repaints only blit. Enlarging draws only
// the source pixels that reach the view: a zoomed photo never allocates its full zoomed size.
void draw_scaled(const Ref<C_Canvas>& canvas, const Ref<C_Bitmap>& b, const rect& dest, double u,
                 double h) {
    double bw = static_cast<double>(b->width()), bh = static_cast<double>(b->height());
    if (dest.width <= bw && dest.height <= bh) {
        b->stretch_draw(canvas, dest);
        return;
    }
    rect visible = intersection(dest, rect{0, 0, u, h});
    if (visible.empty()) return;
    double kx = dest.width / bw, ky = dest.height / bh;
    double sx0 = std::floor((visible.x - dest.x) / kx), sy0 = std::floor((visible.y - dest.y) / ky);
    double sx1 = std::min(bw, std::ceil((visible.right() - dest.x) / kx));
    double sy1 = std::min(bh, std::ceil((visible.bottom() - dest.y) / ky));
    rect source{sx0, sy0, sx1 - sx0, sy1 - sy0};
    rect target{dest.x + sx0 * kx, dest.y + sy0 * ky, source.width * kx, source.height * ky};
    canvas->draw_bitmap(target, b, source);
}

}  // namespace

Ref<C_Bitmap> C_Vistrel::transformed(C_Image& entry, const Ref<C_Bitmap>& source) {
    if (source.is_none() || source->empty()) return source;
    bool own = source == entry.bitmap;
    int64_t applied_rotation = own ? entry.applied_rotation : 0;
    bool applied_x = own && entry.applied_flip_x, applied_y = own && entry.applied_flip_y;
    bool applied_inverted = own && entry.applied_inverted;
    Ref<C_Bitmap> b = source;
    bool flip_x = entry.flip_x != applied_x, flip_y = entry.flip_y != applied_y;
    if (entry.rotation != applied_rotation || flip_x || flip_y) {
        if (flip_x || flip_y) {
            // The bitmap holds "mirrored, then turned": undo the turn so that the mirrors
            // compose, then mirror and turn to the requested state.
            if (applied_rotation != 0) b = b->rotated(false, false, -90 * applied_rotation);
            b = b->rotated(flip_x, flip_y, 90 * entry.rotation);
        } else {
            b = b->rotated(false, false, 90 * (entry.rotation - applied_rotation));
        }
    }
    if (entry.inverted != applied_inverted) b = b->inverted();
    if (b.is_none()) return source;
    if (own) {
        entry.bitmap = b;
        entry.applied_rotation = entry.rotation;
        entry.applied_flip_x = entry.flip_x;
        entry.applied_flip_y = entry.flip_y;
        entry.applied_inverted = entry.inverted;
    }
    return b;
}

rect Single_view::place(int64_t image_w, int64_t image_h, const Surroundings& s) {
    double u = s.view_w, h = s.view_h;
    double bw = static_cast<double>(image_w), bh = static_cast<double>(image_h);
    if (s.mouse_inside && (bw * scale_ >= u || bh * scale_ >= h) && !s.ctrl) {
        fitted_ = false;
        double w = std::trunc(bw * scale_), hh = std::trunc(bh * scale_);
        double e = 5 * s.edge;
        // A mouse e pixels from an edge shows that edge of the image, linearly in between.
        auto pan = [e](double mouse, double view, double size) {
            if (size <= view) return (view - size) / 2;
            double at = view - 2 * e != 0 ? (mouse - e) * (view - size) / (view - 2 * e) : 0;
            return std::clamp(at, view - size, 0.0);
        };
        return {pan(s.mouse.x, u, w), pan(s.mouse.y, h, hh), w, hh};
    }
    fitted_ = true;
    double f = 1;
    if (bw > u || bh > h || scale_ > 1 || s.ctrl) f = std::min(u / bw, h / bh);
    if (scale_ != 1 && s.mouse_inside && !s.ctrl) f = scale_;
    double w = std::trunc(bw * f), hh = std::trunc(bh * f);
    rect r{(u - w) / 2, (h - hh) / 2, w, hh};
    if (s.ctrl && w > 3 * s.thin && hh > 3 * s.thin) r = inflate(r, -s.thin, -s.thin);
    return r;
}

rect C_Vistrel::single_placement(int64_t image_w, int64_t image_h) {
    Single_view::Surroundings s;
    s.view_w = view_width_px();
    s.view_h = view_height_px();
    s.mouse_inside = mouse_in_inner_area(&s.mouse);
    s.ctrl = control_held();
    s.edge = static_cast<double>(px(25));
    s.thin = static_cast<double>(px(8));
    return single_view.place(image_w, image_h, s);
}

void C_Vistrel::fitted_box(const C_Image& entry, int64_t& box_width, int64_t& box_height) {
    double u = view_width_px(), h = view_height_px();
    bool turned = entry.rotation % 2 != 0;
    double w = static_cast<double>(turned ? entry.height : entry.width);
    double hh = static_cast<double>(turned ? entry.width : entry.height);
    double f = std::min({1.0, u / std::max(1.0, w), h / std::max(1.0, hh)});
    auto fw = static_cast<int64_t>(std::max(1.0, std::trunc(w * f)));
    auto fh = static_cast<int64_t>(std::max(1.0, std::trunc(hh * f)));
    box_width = turned ? fh : fw;
    box_height = turned ? fw : fh;
}

void C_Vistrel::prepare_for_view(C_Image& entry) {
    if (entry.is_none() || entry.in_memory) return;  // pasted or cut: there is no file to read
    // The header's size chooses the scale of the decode; it is one small read.
    if (entry.width <= 0 && entry.height <= 0 && !entry.needs_full_load) {
        Image_size size = probe_file(entry.file_name);
        if (size.width > 0 && size.height > 0 && size.width <= kMaxProbedSide &&
            size.height <= kMaxProbedSide) {
            entry.width = size.width;
            entry.height = size.height;
        }
    }
    int64_t box_w = static_cast<int64_t>(view_width_px()),
            box_h = static_cast<int64_t>(view_height_px());
    if (entry.width > 0 && entry.height > 0) fitted_box(entry, box_w, box_h);
    decoder->want_view(entry, box_w, box_h, Decode_lane::SHOWN);
}

void C_Vistrel::want_neighbours(const Ref<C_Image>& entry) {
    int64_t i = find_entry(entry->file_name);
    if (i < 0) return;
    for (int64_t j : {i + 1, i - 1}) {
        if (j < 0 || j >= images.count()) continue;
        C_Image& next = *images.get(j);
        if (next.width <= 0 || next.height <= 0) continue;  // its own paint will ask for it
        int64_t box_w = 0, box_h = 0;
        fitted_box(next, box_w, box_h);
        decoder->want_view(next, box_w, box_h, Decode_lane::NEIGHBOUR);
    }
}

void C_Vistrel::paint_single(const Ref<C_Canvas>& canvas) {
    // Counted here too, so stepping through a folder gives back the images left behind.
    if (++last_paint == 0) ++last_paint;
    Ref<C_Image> entry = get_current_image();
    if (entry.is_none()) return;
    double u = view_width_px(), h = view_height_px();
    if (entry->broken()) {
        // Not a black window: the broken mark, and why, in a box in the middle.
        double w = std::min(u * 0.8, static_cast<double>(px(360)));
        double hh = std::min(h * 0.8, static_cast<double>(px(270)));
        canvas->set_font(C_Font::new_font("Arial", 12));
        draw_broken_mark(canvas, {(u - w) / 2, (h - hh) / 2, w, hh},
                         unreadable_text(entry->why_unreadable));
        single_view.drawn_at(rect{});  // no picture to cut from
        entry->paint_mark = last_paint;
        want_neighbours(entry);
        return;
    }
    if (entry->bitmap.is_none() && entry->gif.is_none() && !entry->in_memory) {
        // Without the whole image the native size places the picture and the fitted decode
        // (or, until it arrives, a stand-in) fills the place; 1:1 and zoom ask for the whole.
        prepare_for_view(*entry);
        if (entry->width > 0 && entry->height > 0) {
            bool turned = entry->rotation % 2 != 0;
            rect r = single_placement(turned ? entry->height : entry->width,
                                      turned ? entry->width : entry->height);
            int64_t box_w = 0, box_h = 0;
            fitted_box(*entry, box_w, box_h);
            double fit_w = static_cast<double>(turned ? box_h : box_w);
            double fit_h = static_cast<double>(turned ? box_w : box_h);
            if (r.width > fit_w + 1 || r.height > fit_h + 1) decoder->want_full(*entry);
            if (!entry->thumb.is_none()) {
                single_view.drawn_at(r);
                draw_scaled(canvas, transformed(*entry, entry->thumb), r, u, h);
            }
            entry->paint_mark = last_paint;
        }
        want_neighbours(entry);
        return;
    }
    Ref<C_Bitmap> b = entry->gif.is_none() ? entry->bitmap : entry->gif->frame_bitmap();
    if (b.is_none() || b->width() <= 0 || b->height() <= 0) return;
    b = transformed(*entry, b);
    rect r = single_placement(b->width(), b->height());
    single_view.drawn_at(r);
    draw_scaled(canvas, b, r, u, h);
    entry->paint_mark = last_paint;
    if (!entry->in_memory) want_neighbours(entry);
}

void C_Vistrel::zoom_step(double x) {
    if (!single) {
        request_wheel_scroll(x);
        return;
    }
    if (rmb_down || !mouse_in_inner_area()) {
        rmb_wheel = true;  // the right button's release shows no menu
        if (x > 0) {
            previous_image();
        } else {
            next_image(0);
        }
        return;
    }
    if (slideshow) {
        slideshow_interval = x >= 0 ? slideshow_interval * 1.1 : slideshow_interval / 1.1;
        return;
    }
    if (x < 0) single_view.zoom_in();
    if (x > 0) single_view.zoom_out();
    pb->invalidate();
}

void C_Vistrel::next_image(int64_t key) {
    int64_t i = find_entry(cur_file), n = images.count();
    int64_t next = -1;
    if (i < 0) {
        if (n > 0 && key == vk::SPACE) next = 0;
    } else if (i == n - 1) {
        if (key == vk::SPACE) next = 0;
    } else {
        next = i + 1;
    }
    if (next < 0) return;
    Ref<C_Image> entry = images.get(next);
    prepare_for_view(*entry);
    cur_file = entry->file_name;
    show_image(entry);
    start_gif_timer(entry);
    pb->invalidate();
}

void C_Vistrel::previous_image() {
    int64_t i = find_entry(cur_file);
    if (i < 1) return;
    Ref<C_Image> entry = images.get(i - 1);
    prepare_for_view(*entry);
    cur_file = entry->file_name;
    show_image(entry);
    start_gif_timer(entry);
    pb->invalidate();
}

void C_Vistrel::start_gif_timer(const Ref<C_Image>& entry) {
    if (!single) return;
    // A GIF still being read starts its timer when it arrives.
    if (entry->gif.is_none() || entry->gif->frame_count() <= 1) {
        timer_gif->set_enabled(false);
        return;
    }
    entry->gif->loops_played = 0;
    timer_gif->set_interval(std::max<int64_t>(20, entry->gif->frame_delay()));
    timer_gif->set_enabled(true);
}

void C_Vistrel::gif_tick() {
    Ref<C_Image> entry = get_current_image();
    if (entry.is_none() || entry->gif.is_none() || entry->gif->frame_count() <= 1) return;
    Ref<C_Gif> gif = entry->gif;
    int64_t next = gif->current_index + 1 < gif->frame_count() ? gif->current_index + 1 : 0;
    // An animation that plays a given number of times stays on its last frame after them.
    if (next == 0 && gif->loop_count > 0 && ++gif->loops_played >= gif->loop_count) {
        timer_gif->set_enabled(false);
        return;
    }
    gif->set_frame(next);
    int64_t interval = std::max<int64_t>(20, gif->frame_delay());
    if (interval != timer_gif->interval_ms) timer_gif->set_interval(interval);
    pb->invalidate();
}

bool C_Vistrel::slideshow_step() {
    if (!slideshow || !single) return false;
    if (now_date_time() - slideshow_started < slideshow_interval) return false;
    // One SPACE as if pressed: the next image, wrapping at the end, and a new start time.
    slideshow = false;
    St_key_info space;
    space.key = vk::SPACE;
    space.text = " ";
    window_key(space);
    slideshow = true;
    slideshow_started = now_date_time();
    tick_start();
    return true;
}

void C_Vistrel::rotate(int64_t quarter_turns) {
    Ref<C_Image> entry = get_current_image();
    entry->rotation = ((entry->rotation + quarter_turns) % 4 + 4) % 4;
    pb->invalidate();
}

void C_Vistrel::mirror_as_seen(bool horizontal) {
    Ref<C_Image> entry = get_current_image();
    // The entry is mirrored first and turned after: a picture seen after a quarter turn is
    // mirrored left to right by mirroring it top to bottom before the turn, and the other way.
    bool before_turn_x = entry->rotation % 2 == 0 ? horizontal : !horizontal;
    bool& flip = before_turn_x ? entry->flip_x : entry->flip_y;
    flip = !flip;
    pb->invalidate();
}

void C_Vistrel::toggle_flip_x() {
    mirror_as_seen(true);
}

void C_Vistrel::toggle_flip_y() {
    mirror_as_seen(false);
}

void C_Vistrel::toggle_invert() {
    if (!single) return;
    Ref<C_Image> entry = get_current_image();
    entry->inverted = !entry->inverted;
    pb->invalidate();
}

void C_Vistrel::set_transparency(double delta) {
    transparency = std::max(0.0, std::min(1.0, transparency + delta));
    C_Form::set_transparency(transparency);
}

void C_Vistrel::enter_single() {
    Ref<C_Image> entry = get_current_image();
    if (entry.is_none()) return;
    prepare_for_view(*entry);
    slideshow = false;
    single = true;
    stop_auto_scroll();
    single_view.reset_zoom();
    show_image(entry);
    start_gif_timer(entry);
    pb->invalidate();
}

void C_Vistrel::enter_directory_view() {
    single = false;
    scanning = true;
    slideshow = false;
    timer_gif->set_enabled(false);
    if (caption_dir.empty()) caption_dir = dir;
    refresh_caption_directory();
    if (dir_view.layout().built < images.count()) layout_step();
    scroll_to_current();
    tick_start();
    pb->invalidate();
}

int64_t C_Additional_collage::monitor_at(double x, double y) {
    for (int64_t i = 0; i < native::monitor_count(); ++i) {
        native::Screen_rect m = native::monitor_rect(i);
        if (x >= m.x && y >= m.y && x < m.x + m.width && y < m.y + m.height) return i;
    }
    return -1;
}

void C_Additional_collage::set_full_screen(bool on, int64_t monitor) {
    Ref<C_Vistrel> w = window.lock();
    bool was_loading = w->placement_loading;
    w->placement_loading = true;  // these size changes are not the user's placement
    if (on) {
        if (monitor < 0) monitor = monitor_at(w->left() + 20, w->top() + 20);
        // The platform's full-screen state covers the monitor without a frame; the flag keeps
        // the placement from being saved meanwhile.
        w->borderless = true;
        native::set_full_screen(w->native_id, true, monitor);
        full_screen_pending = true;
        w->tick_start();
    } else {
        native::set_full_screen(w->native_id, false, -1);
        w->borderless = false;
        w->restore_placement();
        w->C_Form::set_caption(caption);
    }
    w->placement_loading = was_loading;
    full_screen = on;
    save_settings();
}

void C_Additional_collage::paint_overlay(const Ref<C_Canvas>& canvas) {
    Ref<C_Vistrel> w = window.lock();
    double height = w->pb->size('V');
    point m = w->mouse_in_box();
    canvas->units = units::POINTS;
    canvas->brush_style = brush_style::CLEAR_BRUSH;
    if (full_screen && (m.y < height / 10 || m.y > height * 9 / 10)) {
        // The caption goes to the edge away from the mouse, with a two-pixel black shadow.
        double y = m.y > height / 2 ? 2 : height - 20;
        canvas->set_font(C_Font::new_font("Arial", 16));
        put_text(canvas, 5, y + 1, caption, C_Colors::BLACK);
        put_text(canvas, 4, y, caption, C_Colors::BLACK);
        put_text(canvas, 3, y - 1, caption, C_Colors::WHITE);
    }
    if (cutting) {
        rect r = cut_rect;
        if (r.width < 0) r = {r.x + r.width, r.y, -r.width, r.height};
        if (r.height < 0) r = {r.x, r.y + r.height, r.width, -r.height};
        canvas->pen_color = C_Colors::WHITE;
        canvas->pen_width = 1;
        canvas->rectangle(r);
        canvas->set_font(C_Font::new_font("Arial", 8));
        put_text(canvas, 0, height - 8, cut_label(), C_Colors::WHITE);
    }
    canvas->units = units::PIXELS;
}

}  // namespace quovex
