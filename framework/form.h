#pragma once
// C_Form: a top-level window with named controls in layout columns, an event queue and
// virtual hooks. The native window reports every notification through native_event; the form
// decides whether it runs now or waits (and is coalesced) until the running handler ends.

#include <cstdint>
#include <vector>

#include "framework/column_layout.h"
#include "framework/control.h"
#include "framework/geometry.h"
#include "native/events.h"
#include "native/window.h"
#include "runtime/dyn_array.h"
#include "runtime/object.h"
#include "runtime/str.h"

namespace quovex {

class C_Screen;

QUOVEX_ENUM(reason_closing, USER, PROGRAM, SHUTDOWN)
QUOVEX_ENUM(positioning, KEEP_ON_SCREEN, CENTER_ON_SCREEN, POSITION_AS_IS)
QUOVEX_ENUM(sizing, FIT_TO_DISPLAY, FIT_TO_DESKTOP, SIZE_AS_IS)
QUOVEX_ENUM(action, ACCEPT, DECLINE)

// One deferred event.
struct St_event_q {
    event kind = event::CLICK;
    Ref<C_Control> control;  // NONE when the form itself or a menu raised it
};

// The sizes a layout column is created with.
struct St_sizes_col {
    double size = 0;         // points: initial width and height (200 when not positive)
    double second_size = 0;  // points, kept with the column
    uint8_t flag_a = 0;
    uint8_t flag_b = 0;
    Str parent = {};  // parent column's name; empty = the form itself
};

// The monitor (index into `monitors`) whose rectangle holds most of `form_rect`; -1 for none.
int64_t monitor_holding(const rect& form_rect, const std::vector<rect>& monitors);
// Where a form goes in a work area: centred, or moved just far enough to be inside it.
point place_in_area(positioning how, const rect& form_rect, const rect& area);

class C_Form : public Zant_class<C_Form>, public native::Window_client {
public:
    // Letters per event kind: k and i run at once, q is deferred and replaces an older
    // queued event of its kind and control, s is deferred and dropped when one is queued.
    static constexpr const char* kDefaultPolicy = "kiiqiqqqqqssssskkkqkkiiiqqk";

    struct Column {
        int64_t native_id = 0;
        Str name;
        uint8_t flags = 0;
        layout kind = layout::CENTER;
        Str parent;
        controls_layout arrangement = controls_layout::CONTROLS_LEFT;
        double second_size_px = 0;
        bool hidden = false;
    };

    Str name;
    DynAObj<Ref<C_Control>> controls;
    int64_t native_id = 0;
    Weak<C_Screen> screen;
    bool initialising = false;
    Str caption;
    bool borderless = false;
    bool plain_columns = false;
    bool colors_set = false;
    int64_t background = 0;
    int64_t foreground = 0;
    double saved_width = 0, saved_height = 0;
    double min_width = 0, min_height = 0;
    std::vector<Column> columns;  // in layout order (TOP, LEFT, CENTER, RIGHT, BOTTOM)
    Ref<C_Control> sender;
    reason_closing why_closing = reason_closing::USER;
    bool closed = false;
    bool close_requested = false;
    Ref<C_Form> active_dialog;
    Str item_name;
    Str current_column;
    Ref<C_Button> default_button, cancel_button;
    double wheel_override = 0;
    bool destroying = false;
    int64_t busy = 0;  // 2 × the immediate events being handled now
    bool refresh_deferred = false;
    int64_t update_lock = 0;
    bool refresh_pending = false;
    DynAObj<Ref<C_Control>> disable_polled;
    DynAObj<Ref<C_Control>> hide_polled;
    bool wait_cursor = true;
    int64_t wait_depth = 0;
    Str event_policy = kDefaultPolicy;
    event current_event = event::CLICK;
    Str busy_sender_name;
    std::vector<Ref<C_Control>> sender_stack;
    std::vector<event> event_stack;
    std::vector<St_event_q> pending;
    std::vector<St_event_q> dispatching;
    Weak<C_Form> owner;
    Str answer;
    bool answered = false;
    bool positioned = false;
    point message_size;
    bool center_on_owner = true;
    bool own_message_boxes = false;

    // --- lifecycle -------------------------------------------------------------------------
    // Subclasses call the inherited init first: it creates the native window and registers
    // the form with the screen. `initialising` stays set until end_init().
    void init() override;
    void end_init() { initialising = false; }
    void finalize() override;

    // --- virtual operations -------------------------------------------------------------------
    virtual bool is_dialog() const { return false; }
    virtual void close();
    virtual void on_command() {}
    virtual bool accepts_command() { return false; }
    virtual void on_activated() {}
    virtual void show();
    virtual void hide();
    // Shows the window in front of the others with the keyboard focus, restored when minimised.
    void bring_to_front();
    // Whether the window has the keyboard focus among the program's windows.
    bool is_active() const { return native::window_active(native_id); }
    virtual void on_shown();
    virtual bool on_closing() { return false; }
    virtual void on_closed();
    virtual void on_menu() {}
    virtual void on_click() {}
    virtual void on_mouse_move() {}
    virtual void on_mouse_down() {}
    virtual void on_mouse_up() {}
    virtual void on_mouse_double_click() {}
    virtual bool on_mouse_wheel() { return false; }
    virtual void on_focus_enter() {}
    virtual void on_focus_leave() {}
    virtual void on_paint() {}
    virtual bool on_key_down() { return false; }
    virtual bool on_key_up() { return false; }
    virtual bool on_key_press() { return false; }
    virtual void on_timer() {}
    virtual void on_moved() {}
    virtual void on_resize() {}
    virtual void on_value_change() {}
    virtual void on_selection_change() {}
    // Polled by refresh_state for every control of disable_polled, with `sender` set to it.
    virtual bool is_disabled() { return false; }
    virtual bool is_hidden() { return false; }
    virtual bool is_column_hidden(const Str&) { return false; }
    virtual void close_with(const Str&) {}
    virtual Str show_modal(const Ref<C_Form>&) { return Str(); }

    // --- events ----------------------------------------------------------------------------
    // The native side of delivery: thresholds, then begin, hook, end and refresh.
    bool native_event(event kind, int64_t control) override;
    void native_timer(int64_t timer) override;
    // Runs the event now or defers it; false when it was deferred or dropped.
    bool event_begin(event kind, const Ref<C_Control>& control);
    void event_end(event kind);
    // Begin, hook, end, refresh; exceptions of the hook are logged here and go no further.
    bool deliver(event kind, const Ref<C_Control>& control);

    Str sender_name() const;
    const St_key_info& key_info() const { return native::key_info(native_id); }
    St_key_info& mutable_key_info() { return native::mutable_key_info(native_id); }
    point mouse_position() const;
    button mouse_button() const { return native::mouse_button(native_id); }
    double wheel_delta() const;
    // The horizontal (tilt) turn of the same wheel event, in the same units, positive left.
    double wheel_delta_x() const;

    // --- geometry and appearance --------------------------------------------------------------
    void set_caption(const Str& text);
    double left() const { return native::window_bounds(native_id).x; }
    double top() const { return native::window_bounds(native_id).y; }
    double width() const { return native::window_bounds(native_id).width; }
    double height() const { return native::window_bounds(native_id).height; }
    double client_width() const { return native::client_width(native_id); }
    double client_height() const { return native::client_height(native_id); }
    point client_origin() const;
    rect bounds() const;
    void set_bounds(const rect& r);
    void set_left(double x) { move_to(positioning::POSITION_AS_IS, x, top()); }
    void set_top(double y) { move_to(positioning::POSITION_AS_IS, left(), y); }
    void set_width(double w);
    void set_height(double h);
    void move_to(positioning how, double x, double y);
    void resize_to(sizing how, double w, double h);
    void set_client_size(sizing how, double w, double h);
    void set_min_size(double w, double h);
    quovex::state state() const { return native::window_state(native_id); }
    void set_state(quovex::state s) { native::set_window_state(native_id, s); }
    void set_borderless(bool flag);
    void set_transparency(double t) { native::set_transparency(native_id, t); }
    void set_plain_columns(bool flag) { plain_columns = flag; }
    void set_colors(int64_t back, int64_t fore);
    void set_default_button(const Ref<C_Button>& b) { default_button = b; }
    void set_cancel_button(const Ref<C_Button>& b) { cancel_button = b; }
    bool visible() const { return native::window_visible(native_id); }

    void begin_update() { ++update_lock; }
    void end_update();
    void process_messages();
    void refresh_state();
    void repaint() { native::repaint_window(native_id); }

    bool show_message(const Str& text);
    // Yes / No; `default_yes` false makes No the answer of Enter (for questions about losing data).
    bool ask(const Str& text, bool default_yes = true);
    void popup_menu(const Str& menu_text);
    // What a popup menu opened now hangs from: the button whose click is being handled (a
    // button's menu drops from the button, wherever the mouse was last seen over the window);
    // NONE when it opens at the mouse.
    Ref<C_Control> popup_anchor() const;

    void save_position(const Str& config_name, const Str& section, const Str& flags);
    // The stored size and place, made to fit the work area of the monitor the window is on: a
    // placement stored at another scale or on a larger screen never leaves the window's edges
    // off the screen.
    void restore_position(const Str& config_name, const Str& section, const Str& flags);
    // Shrinks the window to the work area of the monitor holding most of it (the first one when
    // it is on none), then moves it just far enough to lie inside.
    void fit_into_work_area();

    // --- columns and controls -----------------------------------------------------------------
    void create_column(const Str& column_name, layout kind, const St_sizes_col& sizes);
    void select_column(const Str& column_name);
    void set_controls_layout(controls_layout mode);
    controls_layout get_controls_layout(const Str& column_name) const;
    const Column* find_column(const Str& column_name) const;
    void add_control(const Ref<C_Control>& control);
    Ref<C_Control> control_by_name(const Str& control_name) const;
    // Places the columns in the client area, then the controls in each column.
    void layout_form();
    void layout_column(const Column& column);

    // Called by a timer that is disabled; see C_Timer::set_enabled.
    void timer_disabled(const C_Control* timer);

private:
    bool call_hook(event kind, bool deferred);
    Ref<C_Control> control_by_native(int64_t handle, bool timer) const;
    bool closing_query();
    bool in_process_messages_ = false;
};

}  // namespace quovex
