#pragma once
// The heartbeat of long work on the main thread. Running code calls check_long_operation()
// often; once the current event's handling has lasted two seconds it shows the long-operation
// window, keeps the windows responsive by pumping events (one level deep), and turns a cancel
// request into Stop_exception("Long operation is cancelled").

#include <cstdint>

namespace quovex {

class C_Form;

// What the heartbeat needs of the long-operation window, which lives in a higher layer and
// registers itself with set_long_operation_window.
class Long_operation_window {
public:
    virtual void show_progress() = 0;
    virtual bool progress_visible() const = 0;
    // True once after the user pressed Cancel; the window then closes for good.
    virtual bool take_cancel_request() = 0;
    // Hides the window at the end of the outermost event (activating the main window when asked).
    virtual void end_long_operation(bool activate_main) = 0;

protected:
    ~Long_operation_window() = default;
};

void set_long_operation_window(Long_operation_window* window);
Long_operation_window* long_operation_window();

// Called by forms when the outermost handling of an event begins and ends.
void long_operation_started(C_Form* form);
void long_operation_ended(C_Form* form);

void check_long_operation();

// A modal dialog runs its own event loop inside the handling that opened it. What is handled
// inside that loop is timed and ended by itself: when the last of it ends, the long-operation
// window goes, though the handling that opened the dialog still waits for its answer. The time
// the dialog stood open is no work of that handling.
void modal_loop_started();
void modal_loop_ended();

// Milliseconds on a clock that only moves forward; tests may replace it.
using Clock_ms = int64_t (*)();
void set_heartbeat_clock(Clock_ms clock);

}  // namespace quovex
