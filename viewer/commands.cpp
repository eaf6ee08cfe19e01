// The main window's keys and mouse gestures. A key goes to the companion first, then to the
// window by key code, then to both character handlers; every key repaints.

#include <cmath>

#include "browse/image_loading.h"
#include "native/system.h"
#include "native/window.h"
#include "viewer/vistrel.h"

namespace quovex {

namespace {

constexpr int64_t kF5 = vk::F1 + 4;
constexpr double kDragStart = 3;  // points from the press before a drag begins

}  // namespace

bool C_Vistrel::on_key_down() {
    take_key(key_info());
    // The characters were handled here already; the typed text must not come again.
    return true;
}

void C_Vistrel::take_key(const St_key_info& pressed) {
    St_key_info key = pressed;  // a copy: what the handlers do may deliver other keys
    if (!additional->on_key(key) && !window_key(key) && !additional->on_char(key)) window_char(key);
    pb->invalidate();
}

bool C_Vistrel::on_key_up() {
    pb->invalidate();  // releasing CONTROL or SHIFT changes what is drawn
    return false;
}

// Directory views scroll on the smooth-scroll timer, which takes the pending amount.
void C_Vistrel::request_scroll(double steps) {
    queue_scroll(key_scroll_px(steps));
}

// The step is measured when the wheel turns: where the mouse was then decides its length.
void C_Vistrel::request_wheel_scroll(double wheel) {
    queue_scroll(wheel_scroll_px(wheel));
}

void C_Vistrel::queue_scroll(double pixels) {
    dir_view.add_pending(pixels);
    timer_2->set_enabled(true);
}

bool C_Vistrel::window_key(const St_key_info& key) {
    switch (key.key) {
        case vk::RETURN:
            if (!single || additional->single_always) {
                enter_single();
            } else if (!dir.empty()) {
                enter_directory_view();
                process_messages();
            } else {
                return_from_paste();
            }
            return true;
        case vk::ESCAPE: flash_and_close(); return true;
        case vk::SPACE:
            if (single) {
                slideshow = !slideshow;
                slideshow_started = now_date_time();
                next_image(vk::SPACE);
            } else {
                request_scroll(key.shift ? 1 : -1);
            }
            return true;
        case vk::PRIOR:
        case vk::NEXT:
            if (!single) page_group(key.key == vk::NEXT);
            return true;
        case vk::LEFT:
        case vk::RIGHT:
            if (!single) {
                request_scroll(key.key == vk::LEFT ? 1 : -1);
            } else if (key.shift) {
                toggle_flip_x();
            } else {
                rotate(key.key == vk::LEFT ? -1 : 1);
            }
            return true;
        case vk::UP:
        case vk::DOWN: {
            bool up = key.key == vk::UP;
            if (key.alt) {
                set_transparency(up ? 0.1 : -0.1);
            } else if (single && key.shift) {
                toggle_flip_y();
            } else if (slideshow) {
                slideshow_interval = up ? slideshow_interval * 1.5 : slideshow_interval / 1.5;
            } else if (single) {
                if (up) {
                    previous_image();
                } else {
                    next_image(key.key);
                }
            } else {
                request_scroll(up ? 1 : -1);
            }
            return true;
        }
        case kF5: refresh(); return true;
        case vk::OEM_PLUS:
        case vk::OEM_MINUS:
            if (!single) return false;
            zoom_step(key.key == vk::OEM_PLUS ? -1 : 1);
            return true;
        default: return false;
    }
}

bool C_Vistrel::window_char(const St_key_info& key) {
    Str c = key.text.upper();
    if (c == "+" || c == "=" || c == "-" || c == "_") {
        if (single) zoom_step(c == "+" || c == "=" ? -1 : 1);
    } else if (c == "Z" || c == "X") {
        if (single) {
            if (c == "Z") {
                previous_image();
            } else {
                next_image(key.key);
            }
        } else {
            request_scroll(c == "Z" ? 1 : -1);
        }
    } else if (c == "Q" || c == "A") {
        if (!single) request_scroll(c == "Q" ? 1 : -1);
    } else if (c == "I") {
        if (single) toggle_invert();
    } else if (c == "1") {
        single_view.reset_zoom();
        pb->invalidate();
    } else {
        return false;
    }
    return true;
}

void C_Vistrel::close_now() {
    closing = true;
    close();
}

void C_Vistrel::flash_and_close() {
    exit_flash = true;
    pb->invalidate();
    pb->paint_now();
    process_messages();
    close_now();
}

void C_Vistrel::on_mouse_down() {
    press_point = mouse_in_box();
    lmb_drag = false;
    button b = mouse_button();
    if (b == button::LMB) lmb_down = true;
    if (b == button::RMB) rmb_down = true;
}

int64_t C_Vistrel::view_zone() const {
    // What the directory views draw differently depending on the mouse: the side quarters
    // (indicator), the top and bottom quarters (buttons) and the button under the mouse.
    point m = mouse_in_box();
    double w = pb->size('H'), h = pb->size('V');
    int64_t zone = (m.x < w / 4 || m.x > w * 3 / 4) ? 1 : 0;
    zone |= m.y < h / 4 ? 2 : (m.y > h * 3 / 4 ? 4 : 0);
    return zone | ((button_under_mouse() + 1) << 3);
}

void C_Vistrel::on_mouse_move() {
    point m = mouse_in_box();
    date_time now = now_date_time();
    bool buttons = lmb_down || rmb_down;
    if (!single && !buttons && now - dir_view.last_hover() > 200 && dir_view.moved_since_hover(m)) {
        hover_select();
        dir_view.set_last_hover(now);
    }
    if (distance(m, last_mouse) > 1) dir_view.set_last_hover(now);
    if (single && std::fabs(m.x - last_mouse.x) + std::fabs(m.y - last_mouse.y) > 0.1)
        pb->invalidate();
    if (buttons && distance(m, press_point) >= kDragStart) lmb_drag = true;
    if (lmb_drag && !single) {
        if (rmb_down) additional->resize_thumbnails(m);
        if (lmb_down && m.x >= 0.9 * pb->size('H')) jump_scroll();
    }
    additional->cut_track();
    if (!single && dir_view.zone_changed(view_zone())) pb->invalidate();
    last_mouse = m;
}

int64_t C_Vistrel::entry_at_mouse() const {
    point mp = mouse_in_box();
    point m{static_cast<double>(px(mp.x)), static_cast<double>(px(mp.y))};
    int64_t best = -1;
    double best_distance = 0;
    for (int64_t i = 0; i < images.count(); ++i) {
        const Ref<C_Image>& entry = images.get(i);
        if (entry->place.height <= 0) continue;
        rect r = offset_rect(entry->place, 0, -dir_view.scroll_y());
        if (!contains(r, m) && !contains(additional->caption_area(r), m)) continue;
        // The tile with a corner nearest the mouse wins; on a tie the earlier one stays.
        double d =
            std::min({distance(m, {r.left(), r.top()}), distance(m, {r.right(), r.top()}),
                      distance(m, {r.left(), r.bottom()}), distance(m, {r.right(), r.bottom()})});
        if (best < 0 || d < best_distance) {
            best_distance = d;
            best = i;
        }
    }
    return best;
}

void C_Vistrel::on_mouse_up() {
    button b = mouse_button();
    if (lmb_down && rmb_down) {  // both buttons: "Left + Right mouse click"
        close_now();
        return;
    }
    if (exit_armed) {
        flash_and_close();
        return;
    }
    if (b == button::LMB && !lmb_down && rmb_down) {  // the left press was not seen
        exit_armed = true;
        return;
    }
    if (b == button::LMB) {
        // A release whose press went elsewhere (the second click of a double click, a press
        // outside the window) is no click.
        if (!lmb_down) return;
        lmb_down = false;
        bool dragged = lmb_drag;
        lmb_drag = false;
        if (additional->cut_finish()) return;
        if (!single && additional->clip_from_cut) additional->clip_image = Ref<C_Image>();
        if (!single && dragged && mouse_in_box().x >= 0.9 * pb->size('H')) {
            jump_scroll();
            return;
        }
        // A click on a scroll button scrolls; the tile under the button stays closed.
        if (!single && (dir_view.buttons_drawn() > 0 || dir_view.gliding()) &&
            button_under_mouse() >= 0) {
            start_button_scroll();
            return;
        }
        if (!single || additional->single_always) {
            // The tile under the mouse, else the current one (framed in red), opens alone.
            if (hover_select()) {
                enter_single();
            } else if (dir.empty()) {
                open_chosen_file();
            }
        } else if (!dir.empty()) {
            enter_directory_view();
        } else {
            return_from_paste();
        }
        return;
    }
    if (b == button::RMB) {
        rmb_down = false;
        if (rmb_wheel) {
            rmb_wheel = false;
            return;
        }
        bool resized = additional->resize_start_w != 0;
        bool dragged = lmb_drag || resized;
        lmb_drag = false;
        additional->resize_start_w = 0;
        if (resized) additional->save_settings();
        if (!dragged) popup_menu(menu_text());
    }
}

void C_Vistrel::open_chosen_file() {
    if (!dialog_open->execute()) return;
    native::set_arguments(DynAStr{native::argument(0), dialog_open->file_name});
    open_from_arguments();
}

void C_Vistrel::on_mouse_double_click() {
    additional->copy_file();
    if (!shift_held() || additional->single_always) return;
    // SHIFT double click empties the window; nothing is listed again.
    dir = Str();
    scan_dir = Str();
    scanner = Ref<C_Rescan_dir>();
    cur_file = Str();
    additional->clip_image = Ref<C_Image>();
    single = false;
    scanning = true;
    timer_gif->set_enabled(false);
    stop_auto_scroll();
    slideshow = false;
    forget_list();
    pb->invalidate();
}

bool C_Vistrel::on_mouse_wheel() {
    // A tilt alone turns nothing here: no view of this window scrolls sideways (the folder
    // views fit their width), and read as a wheel step of 0 it would step to the next picture.
    if (wheel_delta() == 0) return true;
    zoom_step(wheel_delta());
    return true;
}

}  // namespace quovex
