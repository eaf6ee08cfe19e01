// The page view of the collage editor: painting the cards at the current zoom with the
// selection's frames and corner handles, the mouse gestures (select, add to the selection,
// rubber band, move, resize by a handle, double clicks for the stacking order) and the wheel.
// Everything here is in the paint box's pixels; page units are pixels at zoom 1.

#include <algorithm>
#include <cmath>
#include <map>

#include "editor/edit_collage_print.h"
#include "native/system.h"
#include "native/window.h"
#include "runtime/exceptions.h"

namespace quovex {

namespace {

constexpr int64_t kWhite = 0xFFFFFFFF, kRed = 0xFF0000FF, kAqua = 0xFFFFFF00, kBlue = 0xFFFF0000;
constexpr int64_t kPending = 0xFFF0F0F0, kMissing = 0xFFD8D8D8, kMissingInk = 0xFF909090;

double pixels_per_point() {
    return native::screen_density().exact_pixels(1);
}

// The corner of a handle kind: 1 top-left, 2 top-right, 3 bottom-right, 4 bottom-left.
point corner(const rect& r, int64_t kind) {
    switch (kind) {
        case 1: return {r.left(), r.top()};
        case 2: return {r.right(), r.top()};
        case 3: return {r.right(), r.bottom()};
        default: return {r.left(), r.bottom()};
    }
}

rect spanned(point a, point b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(a.x - b.x), std::fabs(a.y - b.y)};
}

// The picture's own width and height as the card shows it (turned or not).
void shown_size(const St_card& card, double& w, double& h) {
    w = static_cast<double>(card.entry->width);
    h = static_cast<double>(card.entry->height);
    if (card.rotation % 2 != 0) std::swap(w, h);
}

}  // namespace

// --- coordinates --------------------------------------------------------------------------------

point C_Edit_collage_print::box_mouse() const {
    point p = pbox->mouse_position();
    double k = pixels_per_point();
    return {p.x * k, p.y * k};
}

double C_Edit_collage_print::box_width() const {
    return pbox->size('H') * pixels_per_point();
}

double C_Edit_collage_print::box_height() const {
    return pbox->size('V') * pixels_per_point();
}

point C_Edit_collage_print::scroll_px() const {
    rect v = pbox->visible_area();
    double k = pixels_per_point();
    return {v.x * k, v.y * k};
}

void C_Edit_collage_print::set_scroll_px(point p) {
    double k = pixels_per_point();
    pbox->set_scroll_position(false, p.x / k);
    pbox->set_scroll_position(true, p.y / k);
}

point C_Edit_collage_print::page_point(point box_px) const {
    point s = scroll_px();
    return {(box_px.x + s.x) / scale, (box_px.y + s.y) / scale};
}

rect C_Edit_collage_print::screen_rect(const rect& r) const {
    // A paint asks for every card: the scroll position is read once for all of them.
    point s = painting_ ? paint_scroll_ : scroll_px();
    return {r.x * scale - s.x, r.y * scale - s.y, r.width * scale, r.height * scale};
}

// --- decoding -----------------------------------------------------------------------------------

void C_Edit_collage_print::deliver_decodes() {
    if (!decoder) return;
    std::vector<Ref<C_Image>> changed = decoder->deliver([this](const std::string& path) {
        for (const St_card& c : page.cards)
            if (c.entry->file_name == path) return c.entry;
        return Ref<C_Image>();
    });
    if (changed.empty()) return;
    ++layer_generation_;  // new pixels for cards that may be in the layer
    // A card whose size was unknown when it was added takes the picture's size now, as a new
    // card would.
    for (St_card& c : page.cards) {
        if (c.bounds.width > 0 || c.bounds.height > 0) continue;
        double w = 0, h = 0;
        shown_size(c, w, h);
        rect size = new_card_size(w, h, box_width() / scale, box_height() / scale);
        c.bounds.width = size.width;
        c.bounds.height = size.height;
    }
    pbox->invalidate();
}

bool C_Edit_collage_print::settle_decodes(int64_t ms) {
    return decoder->settle(
        [this] {
            pbox->invalidate();
            pbox->paint_now();
        },
        [this] { deliver_decodes(); }, ms);
}

// --- painting -----------------------------------------------------------------------------------

Ref<C_Bitmap> C_Edit_collage_print::shown_picture(const St_card& card,
                                                  const Ref<C_Bitmap>& source) {
    if (card.rotation == 0 && !card.flip_x && !card.flip_y) {
        turned_.erase(card.id);
        return source;
    }
    Turned& t = turned_[card.id];
    if (t.source != source.get() || t.generation != source->generation() ||
        t.rotation != card.rotation || t.flip_x != card.flip_x || t.flip_y != card.flip_y ||
        t.picture.is_none()) {
        t = Turned{source.get(),  source->generation(),
                   card.rotation, card.flip_x,
                   card.flip_y,   source->rotated(card.flip_x, card.flip_y, card.rotation * 90)};
    }
    return t.picture;
}

void C_Edit_collage_print::paint_card(const Ref<C_Canvas>& canvas, const St_card& card,
                                      const rect& dest) {
    C_Image& e = *card.entry;
    Ref<C_Bitmap> source;
    if (!e.gif.is_none()) {
        source = e.gif->frame_bitmap();
    } else if (!e.thumb.is_none() &&
               (e.bitmap.is_none() ||
                (e.thumb->width() + 1 >= dest.width && e.thumb->height() + 1 >= dest.height) ||
                (e.thumb->height() + 1 >= dest.width && e.thumb->width() + 1 >= dest.height))) {
        source = e.thumb;
    } else if (!e.bitmap.is_none()) {
        source = e.bitmap;
    }
    if (source.is_none() || source->empty()) {
        // Not decoded yet, or the file is gone or unreadable: the card keeps its place.
        canvas->pen_style = pen_style::CLEAR_PEN;
        canvas->brush_style = brush_style::SOLID_BRUSH;
        canvas->brush_color = e.load_failed ? kMissing : kPending;
        canvas->rectangle(dest);
        canvas->pen_style = pen_style::SOLID_PEN;
        if (e.load_failed) {
            canvas->pen_color = kMissingInk;
            canvas->line({dest.left(), dest.top()}, {dest.right(), dest.bottom()});
            canvas->line({dest.right(), dest.top()}, {dest.left(), dest.bottom()});
        }
        return;
    }
    Ref<C_Bitmap> picture = shown_picture(card, source);
    rect seen = intersection(dest, paint_view_);
    if (seen == dest) {
        picture->stretch_draw(canvas, dest);  // resampled once per size, then only copied
        return;
    }
    // Only the part in view is scaled: a card zoomed far in would not fit in memory whole.
    double fx = static_cast<double>(picture->width()) / dest.width;
    double fy = static_cast<double>(picture->height()) / dest.height;
    rect from{(seen.x - dest.x) * fx, (seen.y - dest.y) * fy, seen.width * fx, seen.height * fy};
    canvas->draw_bitmap(seen, picture, from);
}

void C_Edit_collage_print::paint_handles(const Ref<C_Canvas>& canvas, const St_card& card) {
    rect frame = screen_rect(card.bounds);
    canvas->pen_color = kRed;
    canvas->pen_style = pen_style::SOLID_PEN;
    canvas->brush_style = brush_style::CLEAR_BRUSH;
    canvas->rectangle(frame);
    point mouse = paint_mouse_;
    for (int64_t kind = 1; kind <= 4; ++kind) {
        point c = corner(frame, kind);
        rect square{c.x - kHandleSize / 2, c.y - kHandleSize / 2, kHandleSize, kHandleSize};
        bool hot = contains(square, mouse);
        canvas->brush_style = hot ? brush_style::SOLID_BRUSH : brush_style::CLEAR_BRUSH;
        canvas->brush_color = kAqua;
        canvas->rectangle(square);
    }
    canvas->brush_style = brush_style::SOLID_BRUSH;
}

void C_Edit_collage_print::paint_rubber_band(const Ref<C_Canvas>& canvas) {
    // From where the last plain press was on the page, so the band is the area a Shift click
    // takes, also after a scroll or a zoom.
    point a{press_page_point.x * scale - paint_scroll_.x,
            press_page_point.y * scale - paint_scroll_.y};
    point b = paint_mouse_;
    rect r = spanned(a, b);
    // Dashes of one-pixel steps counted from the edge's lower whole coordinate: step 1 of every
    // four blue, step 2 red, the others left out.
    auto dashes = [&](bool horizontal, double fixed, double from, double to) {
        double start = std::floor(from);
        for (double s = start; s < to; s += 1) {
            int64_t n = static_cast<int64_t>(s - start) % 4;
            if (n != 1 && n != 2) continue;
            canvas->pen_color = n == 1 ? kBlue : kRed;
            if (horizontal) {
                canvas->line({s, fixed}, {s + 1, fixed});
            } else {
                canvas->line({fixed, s}, {fixed, s + 1});
            }
        }
    };
    dashes(true, r.top(), r.left(), r.right());
    dashes(true, r.bottom(), r.left(), r.right());
    dashes(false, r.left(), r.top(), r.bottom());
    dashes(false, r.right(), r.top(), r.bottom());
}

void C_Edit_collage_print::on_paint() {
    if (sender_name() != "PBOX") return;
    Ref<C_Canvas> canvas = pbox->canvas;
    if (canvas.is_none()) return;
    try {
        canvas->units = units::PIXELS;
        canvas->reset_transform();
        canvas->brush_style = brush_style::SOLID_BRUSH;
        canvas->brush_color = kWhite;
        canvas->clear();
        rect view{0, 0, box_width(), box_height()};
        paint_view_ = view;
        paint_scroll_ = scroll_px();
        paint_mouse_ = box_mouse();
        painting_ = true;
        // The pictures the visible cards need, each entry at the largest size it is shown.
        struct Need {
            int64_t width = 0, height = 0, order = 0;
            bool whole_in_view = true;
        };
        std::map<C_Image*, Need> needs;
        double max_right = 0, max_bottom = 0;
        for (int64_t i = page.count() - 1; i >= 0; --i) {
            const St_card& card = page.cards[static_cast<size_t>(i)];
            max_right = std::max(max_right, card.bounds.right());
            max_bottom = std::max(max_bottom, card.bounds.bottom());
            rect dest = screen_rect(card.bounds);
            if (dest.empty() || !intersects(dest, view)) continue;
            double w = dest.width, h = dest.height;
            if (card.rotation % 2 != 0) std::swap(w, h);
            Need& n = needs[card.entry.get()];
            // Whole pixels as the drawing rounds them, so the workers' resampling is the one used.
            n.width = std::max<int64_t>({n.width, 1, static_cast<int64_t>(std::rint(w))});
            n.height = std::max<int64_t>({n.height, 1, static_cast<int64_t>(std::rint(h))});
            n.order = page.count() - 1 - i;
            n.whole_in_view = n.whole_in_view && intersection(dest, view) == dest;
        }
        decoder->begin_round();
        for (const St_card& card : page.cards) {
            auto it = needs.find(card.entry.get());
            if (it == needs.end()) continue;
            const Need& n = it->second;
            // Resampled by the workers to the drawn size only when the whole card is in view.
            bool exact = n.whole_in_view && n.width * n.height <= int64_t{16} << 20;
            decoder->want_tile(*card.entry, n.width, n.height, Decode_lane::VISIBLE, n.order,
                               exact ? n.width : 0, exact ? n.height : 0);
        }
        decoder->end_round();
        // While cards follow the mouse, the cards below the lowest of them do not change: they
        // are drawn once into a layer that each frame only copies.
        int64_t first = 0;
        if ((dragging || resizing) && !page.selection.empty()) {
            first = *std::min_element(page.selection.begin(), page.selection.end());
            Layer_key key{scale, paint_scroll_, view, first, layer_generation_};
            if (layer_.is_none() || !(key == layer_key_)) {
                layer_ = C_Bitmap::new_bitmap(32, static_cast<int64_t>(view.width),
                                              static_cast<int64_t>(view.height));
                layer_key_ = key;
                Ref<C_Canvas> below = layer_->canvas();
                below->units = units::PIXELS;
                below->brush_style = brush_style::SOLID_BRUSH;
                below->brush_color = kWhite;
                below->clear();
                for (int64_t i = 0; i < first && i < page.count(); ++i) {
                    const St_card& card = page.cards[static_cast<size_t>(i)];
                    rect dest = screen_rect(card.bounds);
                    if (!dest.empty() && intersects(dest, view)) paint_card(below, card, dest);
                }
            }
            canvas->draw_bitmap(layer_->size(), layer_, layer_->size());
        } else {
            layer_ = Ref<C_Bitmap>();
        }
        for (int64_t i = first; i < page.count(); ++i) {
            const St_card& card = page.cards[static_cast<size_t>(i)];
            rect dest = screen_rect(card.bounds);
            if (dest.empty() || !intersects(dest, view)) continue;
            paint_card(canvas, card, dest);
        }
        for (int64_t i = 0; i < page.count(); ++i)
            if (page.is_selected(i)) paint_handles(canvas, page.cards[static_cast<size_t>(i)]);
        // Shift shows the area a click would add, before any button is pressed.
        if (native::held_keys().shift) paint_rubber_band(canvas);
        double k = pixels_per_point();
        rect content{max_right * scale / k, max_bottom * scale / k, view.width, view.height};
        // The scroll bars are set again only when the arrangement's extent or the view changed.
        if (content != content_set_) pbox->set_content_size(content.x, content.y);
        content_set_ = content;
        // Cards that left the page leave their turned pictures behind.
        for (auto it = turned_.begin(); it != turned_.end();) {
            bool used = std::any_of(page.cards.begin(), page.cards.end(),
                                    [&](const St_card& c) { return c.id == it->first; });
            it = used ? std::next(it) : turned_.erase(it);
        }
    } catch (const std::exception& e) {
        log_exception(e);
    }
    painting_ = false;
}

// --- mouse --------------------------------------------------------------------------------------

void C_Edit_collage_print::on_mouse_down() {
    pbox->invalidate();
    ++layer_generation_;  // each gesture draws its layer afresh
    point m = box_mouse();
    press_point = m;
    press_button = mouse_button();
    ctrl_click_card_ = -1;
    move_armed = false;
    dragging = false;
    resizing = false;
    handle_card = -1;
    if (m.x < 0 || m.y < 0 || m.x > box_width() || m.y > box_height()) return;
    native::Held_keys held = native::held_keys();  // mouse events bring the modifiers here
    bool shift = held.shift, ctrl = held.ctrl, left = press_button == button::LMB;
    point p = page_point(m);
    double t = kHandleHit / scale;
    if (!shift) {
        for (int64_t i = page.count() - 1; i >= 0 && handle_card < 0; --i) {
            if (!page.is_selected(i)) continue;
            const rect& b = page.cards[static_cast<size_t>(i)].bounds;
            if (!contains(inflate(b, t, t), p)) continue;
            for (int64_t kind = 1; kind <= 4; ++kind) {
                if (distance(p, corner(b, kind)) <= t) {
                    handle_card = i;
                    handle_kind = kind;
                    break;
                }
            }
            if (handle_card >= 0) break;
            if (contains(b, p)) {
                move_armed = left;
                // Ctrl on a selected card: a drag moves the selection (snapping), a click
                // takes the card out of it when the button comes up.
                if (ctrl && left) ctrl_click_card_ = i;
                break;
            }
        }
    }
    if (handle_card < 0 && !move_armed && !shift && left) {
        for (int64_t i = page.count() - 1; i >= 0; --i) {
            if (!contains(page.cards[static_cast<size_t>(i)].bounds, p)) continue;
            if (!ctrl) {
                page.selection.clear();
                page.selection.push_back(i);
            } else if (page.is_selected(i)) {
                page.selection.erase(std::find(page.selection.begin(), page.selection.end(), i));
            } else {
                page.selection.push_back(i);
            }
            move_armed = true;
            break;
        }
    }
    if (!shift) {
        if (handle_card < 0 && !move_armed && left) page.selection.clear();
        drag_start.clear();
        if (move_armed || handle_card >= 0) {
            for (int64_t i : page.selection)
                drag_start.push_back(page.cards[static_cast<size_t>(i)].bounds);
            before_gesture_ = page;
        }
        press_page_point = p;
        press_box_point = m;
        return;
    }
    // Shift: every card touching the rectangle from the last plain press to here joins.
    move_armed = false;
    dragging = false;
    rect area = spanned(press_page_point, p);
    for (int64_t i = 0; i < page.count(); ++i)
        if (!page.is_selected(i) && intersects(page.cards[static_cast<size_t>(i)].bounds, area))
            page.selection.push_back(i);
}

void C_Edit_collage_print::drag_to(point mouse, bool ctrl) {
    point d{(mouse.x - press_point.x) / scale, (mouse.y - press_point.y) / scale};
    for (size_t j = 0; j < page.selection.size() && j < drag_start.size(); ++j) {
        int64_t i = page.selection[j];
        if (i < 0 || i >= page.count()) continue;
        rect& b = page.cards[static_cast<size_t>(i)].bounds;
        b.x = drag_start[j].x + d.x;
        b.y = drag_start[j].y + d.y;
        if (ctrl) {
            b.x = std::round(b.x);
            b.y = std::round(b.y);
        }
    }
}

void C_Edit_collage_print::resize_to_mouse(point mouse, bool ctrl) {
    bool left_handle = handle_kind == 1 || handle_kind == 4;
    bool top_handle = handle_kind == 1 || handle_kind == 2;
    for (size_t j = 0; j < page.selection.size() && j < drag_start.size(); ++j) {
        int64_t i = page.selection[j];
        if (i < 0 || i >= page.count()) continue;
        St_card& card = page.cards[static_cast<size_t>(i)];
        rect r = drag_start[j];
        double dx = (mouse.x - press_point.x) / scale, dy = (mouse.y - press_point.y) / scale;
        if (left_handle) dx = -dx;
        if (top_handle) dy = -dy;
        if (handle_kind == 1 || handle_kind == 3 || ctrl) {
            double iw = 0, ih = 0;
            shown_size(card, iw, ih);
            // Ctrl on the bottom-right handle brings the card back to the picture's proportions.
            if (ctrl && handle_kind == 3 && iw > 0 && ih > 0) r.height = r.width * ih / iw;
            if (r.width > 0 && r.height > 0) {
                if (dy >= dx) {
                    dx = (dy + r.height) * r.width / r.height - r.width;
                } else {
                    dy = (dx + r.width) * r.height / r.width - r.height;
                }
            }
        }
        rect n{r.x, r.y, r.width + dx, r.height + dy};
        if (left_handle) n.x = r.x - dx;
        if (top_handle) n.y = r.y - dy;
        // A card is never turned inside out: at least one unit, the opposite corner staying put.
        if (n.width < 1) {
            n.width = 1;
            if (left_handle) n.x = r.right() - 1;
        }
        if (n.height < 1) {
            n.height = 1;
            if (top_handle) n.y = r.bottom() - 1;
        }
        if (ctrl) n = {std::round(n.x), std::round(n.y), std::round(n.width), std::round(n.height)};
        card.bounds = n;
    }
}

void C_Edit_collage_print::on_mouse_move() {
    pbox->invalidate();
    if (press_button == button::NO_B) return;
    point m = box_mouse();
    bool far = distance(m, press_point) > kDragThreshold;
    if (!resizing && !dragging && move_armed && far) dragging = true;
    if (!resizing && handle_card >= 0 && far) resizing = true;
    bool ctrl = native::held_keys().ctrl;
    if (resizing) {
        resize_to_mouse(m, ctrl);
    } else if (dragging) {
        drag_to(m, ctrl);
    }
}

void C_Edit_collage_print::on_mouse_up() {
    bool gesture = dragging || resizing;
    if (!gesture && ctrl_click_card_ >= 0) {
        auto& sel = page.selection;
        sel.erase(std::remove(sel.begin(), sel.end(), ctrl_click_card_), sel.end());
    }
    ctrl_click_card_ = -1;
    move_armed = dragging = resizing = false;
    handle_card = -1;
    press_button = button::NO_B;
    // A move or a resize is one step; what it selected on the way is part of it.
    if (gesture && page.cards != before_gesture_.cards) {
        undo_steps_.push_back(before_gesture_);
        if (static_cast<int64_t>(undo_steps_.size()) > kUndoSteps)
            undo_steps_.erase(undo_steps_.begin());
        redo_steps_.clear();
    }
    pbox->invalidate();
}

void C_Edit_collage_print::on_mouse_double_click() {
    point m = box_mouse();
    if (m.x < 0 || m.y < 0 || m.x > box_width() || m.y > box_height()) return;
    run_command(mouse_button() == button::LMB ? "Z_TOP" : "Z_BOTTOM");
}

void C_Edit_collage_print::wheel_scroll(double delta, double delta_x) {
    point m = box_mouse();
    double w = box_width(), h = box_height();
    if (w <= 0 || h <= 0) return;
    // A notch moves a tenth of the view with the mouse in the middle, up to three times that
    // towards the edges; in the bottom tenth the wheel goes sideways, as a tilt always does.
    double off_x = std::fabs(m.x - w / 2) / w, off_y = std::fabs(m.y - h / 2) / h;
    auto shift = [](double turn, double extent, double off) {
        return -(turn / 0.25) * extent / 10 * (1 + 4 * std::min(off, 0.5));
    };
    double dx = 0, dy = 0;
    if (m.y > 0.9 * h) {
        dx += shift(delta, w, off_x);
    } else {
        dy += shift(delta, h, std::max(off_x, off_y));
    }
    dx += shift(delta_x, w, std::max(off_x, off_y));
    point s = scroll_px();
    double max_right = 0, max_bottom = 0;
    for (const St_card& c : page.cards) {
        max_right = std::max(max_right, c.bounds.right() * scale);
        max_bottom = std::max(max_bottom, c.bounds.bottom() * scale);
    }
    auto clamp = [](double v, double content, double view) {
        return std::clamp(v, 0.0, std::max(0.0, content - view));
    };
    if (dx != 0) s.x = clamp(s.x + dx, max_right, w);
    if (dy != 0) s.y = clamp(s.y + dy, max_bottom, h);
    set_scroll_px(s);
}

bool C_Edit_collage_print::on_mouse_wheel() {
    double delta = wheel_delta(), delta_x = wheel_delta_x();
    // Ctrl zooms with the wheel; a tilt scrolls sideways with Ctrl or without.
    if (native::held_keys().ctrl && delta != 0) {
        run_command(delta > 0 ? "SCALE_DN" : "SCALE_UP");
    } else {
        wheel_scroll(delta, delta_x);
    }
    pbox->invalidate();
    // Taken: the page's scroll bar (and through it the page again) must not turn it once more.
    return true;
}

}  // namespace quovex
