/*
 * Turns the platform's window events into calls of a form's hooks and applies the form's state and
 * geometry to its native window. An event comes in through native_event or native_timer, and
 * deliver takes it through event_begin, call_hook and event_end before refresh_state brings
 * columns and controls up to date. The shared busy count, raised by 2 for each running event,
 * decides what is refused, queued or put off. init has to run first, since a native_id of 0 turns
 * moving, resizing and refreshing into no-ops.
 */
#include "framework/form.h"

#include <algorithm>
#include <cmath>

#include "framework/heartbeat.h"
#include "framework/screen.h"
#include "native/application.h"
#include "native/system.h"
#include "runtime/exceptions.h"

namespace quovex {

namespace {

// Counts the platform's calls into forms that are under way. When the outermost one returns,
// nothing of the handled event is still running, so what it read through NONE can go.
class Platform_call {
public:
    Platform_call() { ++depth_; }
    ~Platform_call() {
        // A click inside a modal dialog's nested loop brings the depth to 2; releasing when it
        // returns would take away what the outer hook may still be reading.
        if (--depth_ == 0) release_none_scratch();
    }
    // A copy would lower the count without having raised it.
    Platform_call(const Platform_call&) = delete;
    Platform_call& operator=(const Platform_call&) = delete;

private:
    // One count for all forms, because one form's hook can lead to events in another.
    static inline int depth_ = 0;
};

// The policy holds one letter per event, in the enum's order; events past its end count as 'k'. In
// event_begin 'i' and 'k' run at once even inside another event, 's' keeps an equal event that is
// already waiting, and other letters let the newer one take its place.
char policy_letter(const Str& policy, event kind) {
    auto i = static_cast<size_t>(kind);
    return i < policy.text().size() ? policy.text()[i] : 'k';
}

}  // namespace

// --- lifecycle -------------------------------------------------------------------------------

void C_Form::init() {
    // Holds off refresh_state while the form is only partly built; such calls are dropped, not
    // remembered.
    initialising = true;
    Ref<C_Screen> scr = C_Screen::current();
    screen = scr;
    native_id = native::create_window(this, scr->default_font_name, scr->default_font_size);
    scr->add_form(Ref<C_Form>(this));
}

void C_Form::finalize() {
    // Set first so that events raised while the controls and the window are torn down are turned
    // away by native_event and native_timer.
    destroying = true;
    // These references would otherwise keep the two buttons alive after the control list is
    // cleared.
    default_button = Ref<C_Button>();
    cancel_button = Ref<C_Button>();
    for (auto& control : controls) control->destroy();
    controls.clear();
    disable_polled.clear();
    hide_polled.clear();
    // The window may already be gone: handling CLOSED destroys it and zeroes the id.
    if (native_id) native::destroy_window(native_id);
    native_id = 0;
    screen.lock()->remove_form(this);
}

void C_Form::close() {
    // Must precede the native call, so that closing_query reports PROGRAM instead of USER.
    close_requested = true;
    native::close_window(native_id);
}

void C_Form::show() {
    native::show_window(native_id);
}
void C_Form::hide() {
    native::hide_window(native_id);
}
void C_Form::bring_to_front() {
    native::raise_window(native_id);
}

void C_Form::on_shown() {
    layout_form();
    // A size asked for earlier is applied once, after the first layout. The fields are cleared
    // before the resize, and a side left at 0 keeps its present size: 400 and 0 give 400 by the
    // current height.
    if (saved_width > 0 || saved_height > 0) {
        double w = saved_width, h = saved_height;
        saved_width = saved_height = 0;
        native::resize_window(native_id, w > 0 ? w : width(), h > 0 ? h : height());
    }
    refresh_state();
}

void C_Form::on_closed() {
    closed = true;
    // Only the screen's list is updated here; native_event destroys the window after this hook
    // returns.
    screen.lock()->remove_form(this);
}

// --- events ----------------------------------------------------------------------------------

Ref<C_Control> C_Form::control_by_native(int64_t handle, bool timer) const {
    // Dialogs on the form have native_id 0 and would match a zero handle.
    if (handle == 0) return Ref<C_Control>();
    // The timer flag is compared as well as the handle, so a timer and a widget with the same
    // number are not confused.
    for (const auto& c : controls)
        if (c->native_id == handle && c->is_timer() == timer) return c;
    return Ref<C_Control>();
}

bool C_Form::closing_query() {
    // A dialog being ended by close_with closes without asking.
    if (is_dialog() && answered) return false;
    // A system shutdown outranks a close asked for by the program, and only what is left counts as
    // the user's.
    why_closing = native::shutting_down() ? reason_closing::SHUTDOWN
                  : close_requested       ? reason_closing::PROGRAM
                                          : reason_closing::USER;
    // True keeps the window open. An exception in on_closing is logged in deliver and leaves
    // false, so the window then closes.
    bool keep = deliver(event::CLOSING, Ref<C_Control>());
    if (!keep) close_requested = true;
    return keep;
}

bool C_Form::native_event(event kind, int64_t handle) {
    if (destroying) return false;
    // Declared before keep_alive and so destroyed after it: the scratch is released once the
    // form's reference is gone.
    Platform_call call;
    // A hook may drop the last other reference to the form.
    Ref<C_Form> keep_alive(this);
    Ref<C_Control> control = control_by_native(handle, false);
    switch (kind) {
        case event::CLICK:
        case event::MOUSE_DOUBLE_CLICK:
            // One running event makes busy 2, so a click still gets through to deliver, where the
            // policy may queue it. With a second event nested inside, busy is 4 and the click is
            // refused.
            if (busy > 2) return false;
            break;
        case event::MOUSE_DOWN:
        case event::MOUSE_UP:
        case event::KEY_UP:
            // Stricter than for clicks: one running event is enough to refuse these, unless
            // timer_disabled has lowered busy to 1.
            if (busy > 1) return false;
            break;
        case event::KEY_DOWN:
            if (busy > 1) return true;  // swallowed
            break;
        case event::KEY_PRESS: {
            const St_key_info& k = key_info();
            // A missing or disabled button returns false and lets the key go on to on_key_press.
            // Otherwise the key counts as handled, whatever the click hook did.
            auto press = [&](const Ref<C_Button>& b) {
                if (b.is_none() || b->disabled) return false;
                deliver(event::CLICK, b);
                return true;
            };
            if (k.key == 13 && press(default_button)) return true;
            if (k.key == 27 && press(cancel_button)) return true;
            break;
        }
        // The layout comes before on_resize, so the hook sees the controls in their new places.
        case event::RESIZE: layout_form(); break;
        case event::CLOSING: return closing_query();
        case event::CLOSED: {
            // The hook runs while the window still exists. Zeroing the id afterwards keeps
            // finalize from destroying it twice and stops later refreshes.
            deliver(event::CLOSED, control);
            native::destroy_window(native_id);
            native_id = 0;
            return false;
        }
        case event::COMMAND:
            if (!accepts_command()) return false;
            break;
        default: break;
    }
    return deliver(kind, control);
}

void C_Form::native_timer(int64_t handle) {
    if (destroying) return;
    Platform_call call;
    Ref<C_Form> keep_alive(this);
    deliver(event::TIMER, control_by_native(handle, true));
}

bool C_Form::event_begin(event kind, const Ref<C_Control>& control) {
    char letter = policy_letter(event_policy, kind);
    if (!(letter == 'i' || letter == 'k' || busy == 0)) {
        auto same = [&](const St_event_q& q) { return q.kind == kind && q.control == control; };
        // An equal event that is in delivery, or waiting its turn there, already covers this one.
        if (std::any_of(dispatching.begin(), dispatching.end(), same)) return false;
        // Going backwards keeps the remaining indices valid after an erase. With A and B waiting,
        // a new A gives B, A unless the letter is 's', which leaves A, B.
        for (auto i = static_cast<int64_t>(pending.size()) - 1; i >= 0; --i) {
            if (!same(pending[i])) continue;
            if (letter == 's') return false;  // the older one stays
            pending.erase(pending.begin() + i);
        }
        // Nothing runs now; the event_end of a running event delivers the entry. The false
        // returned makes deliver stop without calling event_end.
        pending.push_back({kind, control});
        return false;
    }
    // Steps of 2 leave the odd values free for timer_disabled, which gives back 1.
    busy += 2;
    // The outer event's sender and kind are put aside, so a nested event does not change what the
    // outer hook sees once it resumes.
    sender_stack.push_back(sender);
    event_stack.push_back(current_event);
    current_event = kind;
    sender = control;
    if (wait_cursor) {
        Ref<C_Screen> scr = screen.lock();
        bool other_active = !scr->active_form.is_none() && scr->active_form.lock().get() != this;
        if ((wait_depth == 0 || other_active) && scr->active_form.is_none()) {
            if (wait_depth == 0) busy_sender_name = sender_name();
            scr->active_form = Weak<C_Form>(Ref<C_Form>(this));
        }
        // Only the outermost event starts the long operation; wait_depth counts the nested ones,
        // and event_end counts them down again.
        if (wait_depth == 0) long_operation_started(this);
        ++wait_depth;
    }
    return true;
}

void C_Form::event_end(event) {
    // Moving pending last-to-first and delivering last-to-first keeps the arrival order. An
    // event that ends inside a deferred hook delivers only the entries it moved: the ones
    // below, the hook's own among them, belong to the delivery that is running.
    const size_t base = dispatching.size();
    // With A then B waiting, dispatching receives B, A, and taking from the back delivers A first.
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) dispatching.push_back(*it);
    pending.clear();
    while (dispatching.size() > base) {
        // Copied, because the hook may cause events that grow the vector and move its elements.
        St_event_q entry = dispatching.back();
        sender = entry.control;
        // Caught for each entry, so one failing hook neither loses the others nor skips the
        // restoring of busy and sender below.
        try {
            call_hook(entry.kind, true);
        } catch (const std::exception& e) {
            log_exception(e);
        }
        // The entry leaves only after its hook, which is how event_begin recognises and drops an
        // equal event raised by that hook.
        if (dispatching.size() > base) dispatching.pop_back();
    }
    // A timer that disabled itself has already given up 1, so 2 became 1 and the subtraction would
    // end at -1 without the limit.
    busy = std::max<int64_t>(0, busy - 2);
    // refresh_state asked for this while an event was running. It comes after busy is lowered;
    // inside an outer event it is simply put off again.
    if (refresh_deferred) {
        refresh_deferred = false;
        if (update_lock == 0) repaint();
        refresh_state();
    }
    // Restored after the queue is delivered, since each queued entry sets its own sender.
    if (!sender_stack.empty()) {
        sender = sender_stack.back();
        sender_stack.pop_back();
    }
    if (!event_stack.empty()) {
        current_event = event_stack.back();
        event_stack.pop_back();
    }
    // The wait state ends with the outermost event, and the screen's active form is cleared only
    // if it is this one.
    if (wait_cursor && wait_depth > 0 && --wait_depth == 0) {
        long_operation_ended(this);
        Ref<C_Screen> scr = screen.lock();
        if (scr->active_form.lock().get() == this) scr->active_form = Weak<C_Form>();
    }
}

bool C_Form::deliver(event kind, const Ref<C_Control>& control) {
    Ref<C_Form> keep_alive(this);
    // A queued or dropped event returns false, just like a hook that did not keep its event.
    if (!event_begin(kind, control)) return false;
    bool result = false;
    try {
        result = call_hook(kind, false);
    } catch (const std::exception& e) {
        // Nothing may cross back into the platform's event loop: log it and go on.
        log_exception(e);
    }
    // Reached after an exception too, so each successful event_begin gets its matching end.
    event_end(kind);
    // Hooks can change anything the polled hooks report, so the state is asked for again once busy
    // is down.
    refresh_state();
    return result;
}

// True tells the caller that the event was kept. `deferred` marks a call from the queue, made
// after the platform's own call was answered.
bool C_Form::call_hook(event kind, bool deferred) {
    switch (kind) {
        case event::MOUSE_MOVE:
        case event::MOUSE_DOWN:
        case event::MOUSE_UP:
        case event::MOUSE_DOUBLE_CLICK:
        case event::MOUSE_WHEEL:
            // The control under the mouse sees it first and may keep it.
            sender->handled = false;
            sender->on_control_mouse(kind);
            if (sender->handled) return true;
            break;
        default: break;
    }
    switch (kind) {
        case event::CLICK: on_click(); break;
        case event::ACTIVATED: on_activated(); break;
        case event::VALUE_CHANGE: on_value_change(); break;
        case event::SELECTION_CHANGE: on_selection_change(); break;
        case event::RESIZE: on_resize(); break;
        case event::MOVED: on_moved(); break;
        case event::SHOWN: on_shown(); break;
        case event::MOUSE_MOVE: on_mouse_move(); break;
        case event::MOUSE_DOWN: on_mouse_down(); break;
        case event::MOUSE_UP: on_mouse_up(); break;
        case event::MOUSE_DOUBLE_CLICK: on_mouse_double_click(); break;
        case event::TIMER: on_timer(); break;
        case event::MENU: on_menu(); break;
        case event::COMMAND: on_command(); break;
        default:
            // The rest run only at once, never from the queue.
            if (deferred) return false;
            // Several of these hooks return an answer or paint on request, which is of use only
            // while the platform is waiting for it.
            switch (kind) {
                case event::CLOSING: return on_closing();
                case event::CLOSED: on_closed(); break;
                case event::MOUSE_WHEEL: return on_mouse_wheel();
                case event::KEY_DOWN:
                    // The focused control goes first, and a true from it keeps the key from the
                    // form.
                    if (sender->on_control_key(kind)) return true;
                    return on_key_down();
                case event::KEY_UP: return on_key_up();
                case event::KEY_PRESS: return on_key_press();
                case event::SCROLLED: sender->on_scrolled(); break;
                case event::BEFORE_PAINT: sender->before_paint(); break;
                case event::PAINT:
                    if (sender->wants_form_paint()) on_paint();
                    break;
                case event::AFTER_PAINT: sender->after_paint(); break;
                case event::KEYBOARD_FOCUS:
                    // The platform raises one event for both directions, so the window is asked
                    // which one it was.
                    if (native::focus_entered(native_id)) {
                        on_focus_enter();
                    } else {
                        on_focus_leave();
                    }
                    break;
                default: break;
            }
    }
    return false;
}

Str C_Form::sender_name() const {
    // Senders without a name are identified by the chosen item's name instead.
    return sender->name.empty() ? item_name : sender->name;
}

point C_Form::mouse_position() const {
    native::Point p = native::mouse_position(native_id);
    return {p.x, p.y};
}

double C_Form::wheel_delta() const {
    // A non-zero override replaces the vertical amount and makes wheel_delta_x report 0, so the
    // two never mix a set value with a real one.
    return wheel_override != 0 ? wheel_override : native::wheel_amount(native_id);
}

double C_Form::wheel_delta_x() const {
    return wheel_override != 0 ? 0 : native::wheel_amount_x(native_id);
}

// Acts once per tick: busy goes from 2 to 1, and being odd it is left alone if the timer is
// disabled again.
void C_Form::timer_disabled(const C_Control* timer) {
    // Mouse presses are ignored above busy 1; inside the timer's own tick that would hold
    // for the rest of the tick, so the tick gives up its share.
    if (current_event == event::TIMER && sender.get() == timer && busy % 2 == 0 && busy > 0) --busy;
}

// --- state refresh ---------------------------------------------------------------------------

void C_Form::end_update() {
    // Locks nest. Only the release of the last one refreshes, and only if a refresh was asked for
    // meanwhile; a call without a lock does nothing.
    if (update_lock > 0 && --update_lock == 0 && refresh_pending) {
        refresh_pending = false;
        refresh_state();
    }
}

void C_Form::process_messages() {
    // An event handled in here may call this again; the inner call returns at once instead of
    // nesting the pump.
    if (in_process_messages_) return;
    in_process_messages_ = true;
    native::process_pending_events();
    in_process_messages_ = false;
}

void C_Form::refresh_state() {
    // A locked form and a busy one each remember the request in their own flag, which end_update
    // and event_end carry out later.
    if (update_lock > 0) {
        refresh_pending = true;
        return;
    }
    if (native_id == 0 || initialising) return;
    if (busy > 1) {
        refresh_deferred = true;
        return;
    }
    Ref<C_Form> keep_alive(this);
    bool columns_changed = false;
    for (auto& column : columns) {
        bool hide_it = is_column_hidden(column.name);
        // Only changes reach the platform, and one full layout at the end serves however many
        // columns changed.
        if (hide_it != column.hidden) {
            column.hidden = hide_it;
            native::set_column_visible(column.native_id, !hide_it);
            columns_changed = true;
        }
    }
    // is_disabled and is_hidden take no argument and learn from `sender` which control is meant,
    // so it is set for each and then put back.
    Ref<C_Control> saved = sender;
    for (const auto& control : disable_polled) {
        sender = control;
        control->set_disabled(is_disabled());
    }
    for (const auto& control : hide_polled) {
        sender = control;
        bool hide_it = is_hidden();
        if (hide_it != control->hidden) {
            control->set_hidden(hide_it);
            // A control that appears or disappears changes its neighbours' places, so its column
            // is arranged again at once.
            if (const Column* c = find_column(control->column)) layout_column(*c);
        }
    }
    sender = saved;
    repaint();
    if (columns_changed) layout_form();
}

// --- geometry ----------------------------------------------------------------------------------

void C_Form::set_caption(const Str& text) {
    caption = text;
    native::set_window_caption(native_id, text);
}

point C_Form::client_origin() const {
    native::Point p = native::client_origin(native_id);
    return {p.x, p.y};
}

rect C_Form::bounds() const {
    native::Rect r = native::window_bounds(native_id);
    return {r.x, r.y, r.width, r.height};
}

void C_Form::set_bounds(const rect& r) {
    native::set_window_bounds(native_id, {r.x, r.y, r.width, r.height});
}

void C_Form::set_width(double w) {
    // Kept even when there is no window yet and resize_to returns early; on_shown then applies it.
    saved_width = w;
    resize_to(sizing::SIZE_AS_IS, w, height());
}

void C_Form::set_height(double h) {
    saved_height = h;
    resize_to(sizing::SIZE_AS_IS, width(), h);
}

int64_t monitor_holding(const rect& form_rect, const std::vector<rect>& monitors) {
    int64_t best = -1;
    // Starting below zero lets even an overlap of area 0 win, so -1 comes back only for an empty
    // list. Equal areas keep the lower index.
    double best_area = -1;
    for (size_t i = 0; i < monitors.size(); ++i) {
        rect overlap = intersection(form_rect, monitors[i]);
        double area = overlap.width * overlap.height;
        if (area > best_area) {
            best_area = area;
            best = static_cast<int64_t>(i);
        }
    }
    return best;
}

// In an area from 0 to 1000, a form 400 wide is centred at x 300. When only kept on screen, a form
// 300 wide at 900 moves back to 700, and one 1200 wide stays at 0 because its left edge takes
// precedence. Other values of `how` leave the position alone.
point place_in_area(positioning how, const rect& form_rect, const rect& area) {
    double x = form_rect.x, y = form_rect.y;
    if (how == positioning::CENTER_ON_SCREEN) {
        x = area.x + (area.width - form_rect.width) / 2;
        y = area.y + (area.height - form_rect.height) / 2;
    } else if (how == positioning::KEEP_ON_SCREEN) {
        x = std::max(x, area.x);
        y = std::max(y, area.y);
        if (x + form_rect.width > area.right())
            x = std::max(area.x, area.right() - form_rect.width);
        if (y + form_rect.height > area.bottom())
            y = std::max(area.y, area.bottom() - form_rect.height);
    }
    return {x, y};
}

void C_Form::move_to(positioning how, double x, double y) {
    if (native_id == 0) return;
    if (how != positioning::POSITION_AS_IS) {
        std::vector<rect> monitors;
        for (int64_t i = 0; i < native::monitor_count(); ++i) {
            auto m = native::monitor_rect(i);
            monitors.push_back({m.x, m.y, m.width, m.height});
        }
        // The requested position, not the present one, picks the monitor. When centring, x and y
        // serve only for that choice.
        rect me{x, y, width(), height()};
        int64_t chosen = monitor_holding(me, monitors);
        if (chosen >= 0) {
            // Monitors are compared by their full rectangles, but the form is placed within the
            // work area of the chosen one.
            auto w = native::work_area(chosen);
            point at = place_in_area(how, me, {w.x, w.y, w.width, w.height});
            x = at.x;
            y = at.y;
        }
    }
    native::move_window(native_id, x, y);
}

void C_Form::resize_to(sizing how, double w, double h) {
    if (native_id == 0) return;
    // Zero or a negative value keeps that side as it is.
    if (w <= 0) w = width();
    if (h <= 0) h = height();
    if (how == sizing::FIT_TO_DESKTOP && native::monitor_count() > 0) {
        rect desk;
        for (int64_t i = 0; i < native::monitor_count(); ++i) {
            auto m = native::monitor_rect(i);
            // Each monitor is taken one point smaller on every side: 0 to 1920 becomes 1 to 1919,
            // a width of 1918. The desktop is the rectangle around all of these.
            rect r{m.x + 1, m.y + 1, m.width - 2, m.height - 2};
            if (i == 0) {
                desk = r;
            } else {
                double l = std::min(desk.x, r.x), t = std::min(desk.y, r.y);
                desk = {l, t, std::max(desk.right(), r.right()) - l,
                        std::max(desk.bottom(), r.bottom()) - t};
            }
        }
        w = std::min(w, desk.width);
        h = std::min(h, desk.height);
        // Only the left and top edges are pulled in here.
        if (left() < desk.x || top() < desk.y)
            native::move_window(native_id, std::max(left(), desk.x), std::max(top(), desk.y));
    } else if (how == sizing::FIT_TO_DISPLAY) {
        // The first monitor holding the point one in from the form's top left corner limits it; if
        // none does, the size stays as asked.
        double l = left(), t = top();
        for (int64_t i = 0; i < native::monitor_count(); ++i) {
            auto m = native::monitor_rect(i);
            if (l + 1 < m.x || l + 1 >= m.x + m.width || t + 1 < m.y || t + 1 >= m.y + m.height)
                continue;
            w = std::min(w, m.width);
            h = std::min(h, m.height);
            // On a monitor from 0 to 1000, a form 300 wide at 800 moves to 700. At 700 it already
            // touches the edge, the result equals the old place, and no move is made.
            double nl = l + w + 1 > m.x + m.width ? m.x + m.width - w : l;
            double nt = t + h + 1 > m.y + m.height ? m.y + m.height - h : t;
            if (nl != l || nt != t) native::move_window(native_id, nl, nt);
            break;
        }
    }
    // The final size is remembered, so on_shown applies it again if the form is not shown yet.
    saved_width = w;
    saved_height = h;
    native::resize_window(native_id, w, h);
}

void C_Form::set_client_size(sizing how, double w, double h) {
    if (native::set_client_size(native_id, w, h)) return;
    // When the direct way is refused, the frame's share is added: with an outer width of 410
    // around a client width of 400, asking for 500 gives 510.
    resize_to(how, w + (width() - client_width()), h + (height() - client_height()));
}

void C_Form::set_min_size(double w, double h) {
    // The minimum is capped at 640 by 480 pixels, converted to points; a larger request is lowered
    // to that.
    min_width = std::min(native::pixels_to_points(640), w);
    min_height = std::min(native::pixels_to_points(480), h);
    native::set_min_size(native_id, min_width, min_height);
}

void C_Form::set_borderless(bool flag) {
    borderless = flag;
    native::set_borderless(native_id, flag);
}

void C_Form::set_colors(int64_t back, int64_t fore) {
    colors_set = true;
    background = back;
    foreground = fore;
    native::set_window_colors(native_id, back, fore);
}

// --- messages and menus --------------------------------------------------------------------

bool C_Form::show_message(const Str& text) {
    return screen.lock()->show_message(Ref<C_Form>(this), text);
}

bool C_Form::ask(const Str& text, bool default_yes) {
    return screen.lock()->ask(Ref<C_Form>(this), text, default_yes);
}

Ref<C_Control> C_Form::popup_anchor() const {
    // Only a button's click gives an anchor; for any other event or sender the result is empty.
    bool button_click = current_event == event::CLICK && !sender.is_none() &&
                        dynamic_cast<const C_Button*>(sender.get()) != nullptr;
    return button_click ? sender : Ref<C_Control>();
}

void C_Form::popup_menu(const Str& menu_text) {
    // No menu opens while a dialog is up over this form.
    if (!active_dialog.is_none()) return;
    auto v = menu_text.view();
    // Text made only of spaces and control characters counts as no menu, and so does an empty one,
    // for which all_of is true. Without the unsigned cast, bytes above 127 could be negative and
    // pass as blanks.
    if (std::all_of(v.begin(), v.end(), [](char c) { return static_cast<unsigned char>(c) < 33; }))
        return;
    screen.lock()->popup(Ref<C_Form>(this), menu_text);
}

}  // namespace quovex
