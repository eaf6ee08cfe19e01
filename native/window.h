#pragma once
// Native windows, layout columns, standard controls and timers, known to the framework only by
// handles. Geometry crosses this boundary in points (1/72 inch), except where a name says px.

#include <cstdint>
#include <functional>

#include "native/events.h"
#include "runtime/dyn_array.h"
#include "runtime/str.h"

namespace quovex::native {

// What a native window and its controls report to their form. The form decides what runs
// when (queueing, coalescing) and calls its hooks. `control` is the control's handle, 0 for
// the window itself. The result means "handled" for MOUSE_WHEEL and "keep open" for CLOSING.
class Window_client {
public:
    virtual bool native_event(event kind, int64_t control) = 0;
    // A timer fired; `timer` is its handle.
    virtual void native_timer(int64_t timer) = 0;

protected:
    ~Window_client() = default;
};

struct Point {
    double x = 0, y = 0;
};
struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
};

// --- windows -----------------------------------------------------------------------------
// A new window is 300 × 200 points, accepts dropped files and previews keys.
int64_t create_window(Window_client* client, const Str& font_name, double font_points);
void destroy_window(int64_t window);
bool window_exists(int64_t window);
void show_window(int64_t window);
void hide_window(int64_t window);
// Shows the window in front of the others, restored when minimised, with the keyboard focus
// (as far as the window manager lets a program take it).
void raise_window(int64_t window);
// Shows the window in front of the others. While a modal window is up, the window stands over
// it (as its transient child): the modal window neither covers it nor keeps input from it.
void show_window_over_modal(int64_t window);
// Whether a modal window keeps input from the window.
bool window_blocked(int64_t window);
// Hands the window's form files to open, as dropping them onto it does.
void open_files_in_window(int64_t window, const DynAStr& paths);
// Asks the window to close: the close query (CLOSING) runs first.
void close_window(int64_t window);
bool window_visible(int64_t window);
// Whether the window has the keyboard focus among the program's windows.
bool window_active(int64_t window);
bool window_closing(int64_t window);
void set_window_enabled(int64_t window, bool enabled);
void set_window_caption(int64_t window, const Str& caption);
Str window_caption(int64_t window);
Rect window_bounds(int64_t window);  // outer frame
void set_window_bounds(int64_t window, const Rect& r);
void move_window(int64_t window, double x, double y);
void resize_window(int64_t window, double width, double height);
double client_width(int64_t window);
double client_height(int64_t window);
Point client_origin(int64_t window);  // screen position of the client area
// Sets the client size; false when the platform cannot (the caller then sizes the frame).
bool set_client_size(int64_t window, double width, double height);
void set_min_size(int64_t window, double width, double height);
state window_state(int64_t window);
void set_window_state(int64_t window, state s);
void set_borderless(int64_t window, bool borderless);
// The platform's full-screen state on monitor `monitor` (an index of monitor_rect; -1 = where
// the window is); off restores the size and place the window had before.
void set_full_screen(int64_t window, bool on, int64_t monitor);
// 0 = opaque … 1 = invisible; alpha = 255 − round(t × 255), and alpha ≤ 0 shows opaque.
void set_transparency(int64_t window, double t);
int64_t transparency_alpha(int64_t window);  // 255 when opaque
void set_window_colors(int64_t window, int64_t background, int64_t foreground);
void repaint_window(int64_t window);
void focus_window(int64_t window);
// Mouse, key and wheel state recorded before the event being delivered.
Point mouse_position(int64_t window);  // client coordinates, points
// The same position relative to the control that reported the event (points).
Point control_mouse_position(int64_t window);
button mouse_button(int64_t window);
double wheel_amount(int64_t window);
// The horizontal turn of the same wheel event (a tilt, or a touchpad's sideways swipe), in the
// same units, positive to the left.
double wheel_amount_x(int64_t window);
// Whether the last KEYBOARD_FOCUS reported a control gaining the focus (else losing it).
bool focus_entered(int64_t window);
const St_key_info& key_info(int64_t window);
St_key_info& mutable_key_info(int64_t window);

// SHIFT, CONTROL and ALT as the last key or mouse event of any window reported them, so a
// paint can ask what is held right now.
struct Held_keys {
    bool shift = false, ctrl = false, alt = false;
};
Held_keys held_keys();

// Input for automation and tests: records the mouse (client points; the control position is
// taken the same), the button, the wheel and the key as a real event would, then delivers
// `kind` for `control` (0 = the window). The key's modifiers become the held keys.
struct Simulated_input {
    Point mouse;
    button pressed = button::NO_B;
    double wheel = 0;
    double wheel_x = 0;
    St_key_info key;
};
bool simulate_event(int64_t window, event kind, int64_t control, const Simulated_input& input);
// The pointer leaves the window for `at` (client points, outside the window) as the platform
// reports it: the pointer is put there and the window is told that it left.
void simulate_leave(int64_t window, Point at);
// A wheel turn of `angle_delta` eighths of a degree (120 a notch, positive away from the user)
// sent to a paint box as the platform sends it, through its own wheel handling, at `at` (points
// within the control), with the keys of `keys` held; `angle_delta_x` is the sideways (tilt)
// turn of the same event, positive to the left. True when the event was taken.
bool simulate_wheel(int64_t control, Point at, int angle_delta, Held_keys keys,
                    int angle_delta_x = 0);

// --- modal loops ----------------------------------------------------------------------------
// Runs a nested event loop until end_modal(window) or until the window closes.
void run_modal(int64_t window);
void end_modal(int64_t window);

// Runs `fn` once on the event loop after `ms` milliseconds (0: as soon as the loop runs).
void call_later(int64_t ms, std::function<void()> fn);
// Runs `fn` on the main thread's event loop; the one call here that any thread may make.
// Whatever `fn` holds is destroyed on the main thread, but it is created on the caller's: it
// must hold no counted references. Without an application it does nothing.
void post_to_main(std::function<void()> fn);

// --- layout columns (panels) ------------------------------------------------------------
// A column lives on the window or inside another column (`parent` column handle, 0 = none).
int64_t create_column(int64_t window, int64_t parent, const Str& name, double width, double height,
                      bool border);
void set_column_geometry_px(int64_t column, int64_t x, int64_t y, int64_t width, int64_t height);
int64_t column_width_px(int64_t column);
int64_t column_height_px(int64_t column);
void set_column_visible(int64_t column, bool visible);
bool column_visible(int64_t column);

// --- controls ------------------------------------------------------------------------------
QUOVEX_ENUM(control_kind, LABEL, BUTTON, CHECKBOX, EDIT, DATE, MEMO, COMBO, LISTBOX, PROGRESS,
            SEPARATOR, PANEL, PAINT_PANEL)
int64_t create_control(int64_t window, int64_t column, control_kind kind, const Str& text,
                       int64_t options);
void destroy_control(int64_t control);
void set_control_geometry_px(int64_t control, int64_t x, int64_t y, int64_t width, int64_t height);
// The size the control asks for (its size hint), in pixels.
int64_t control_preferred_width_px(int64_t control);
int64_t control_preferred_height_px(int64_t control);
void set_control_text(int64_t control, const Str& text);
Str control_text(int64_t control);
void set_control_enabled(int64_t control, bool enabled);
bool control_enabled(int64_t control);
void set_control_visible(int64_t control, bool visible);
bool control_visible(int64_t control);
// The control's top-left corner in its window's client area (points).
Point control_origin(int64_t control);
void set_control_checked(int64_t control, bool checked);
bool control_checked(int64_t control);
void set_control_colors(int64_t control, int64_t background, int64_t foreground);
void set_control_read_only(int64_t control, bool read_only);
void set_control_items(int64_t control, const DynAStr& items);  // combo and list box
int64_t control_selected(int64_t control);
void set_control_selected(int64_t control, int64_t index);
void set_control_value(int64_t control, int64_t value);  // progress
void focus_control(int64_t control);
// Presses a button as a click of the user would (CLICK is raised).
void click_control(int64_t control);

// --- paint panels --------------------------------------------------------------------------
// A paint panel asks its form to paint (BEFORE_PAINT, PAINT, AFTER_PAINT, with the panel as
// the control) whenever the platform repaints it, then shows the image set here: 32-bit
// B,G,R,A rows that stay owned by the caller and must live until the next call.
void set_panel_image(int64_t panel, const uint8_t* bgra, int64_t width, int64_t height,
                     int64_t stride);
// The drawing area in device pixels (scroll bars excluded).
int64_t panel_width_px(int64_t panel);
int64_t panel_height_px(int64_t panel);
// Asks for a repaint of an area (device pixels) or, with a zero size, of everything.
void update_panel(int64_t panel, int64_t x, int64_t y, int64_t width, int64_t height);
// Scroll bars chosen at creation (option bits 1 vertical, 2 horizontal). Ranges in pixels;
// moving a bar raises SCROLLED for the panel.
void set_panel_scroll(int64_t panel, bool vertical, int64_t maximum, int64_t page,
                      int64_t position);
int64_t panel_scroll_position(int64_t panel, bool vertical);

// --- timers --------------------------------------------------------------------------------
int64_t create_timer(int64_t window, int64_t interval_ms);
void destroy_timer(int64_t timer);
void set_timer_interval(int64_t timer, int64_t interval_ms);
void set_timer_enabled(int64_t timer, bool enabled);
bool timer_enabled(int64_t timer);

// --- dialogs and boxes ----------------------------------------------------------------------
// The platform's file dialog; returns the chosen path, or "" when cancelled. `filter_index`,
// when given, selects the filter pair shown first and receives the one chosen. A save dialog
// never asks about replacing a file itself: the caller asks once the name is final.
Str run_file_dialog(int64_t window, bool save, const Str& title, const Str& filter,
                    const Str& initial_directory, const Str& file_name,
                    int64_t* filter_index = nullptr);
// The platform's message box; true for Yes (a plain message returns true). `default_yes`
// chooses the button that Enter presses in a question.
bool platform_message_box(int64_t window, const Str& title, const Str& text, bool question,
                          bool default_yes = true);

}  // namespace quovex::native
