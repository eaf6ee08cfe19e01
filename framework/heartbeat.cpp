#include "framework/heartbeat.h"

#include <chrono>

#include "framework/form.h"
#include "native/application.h"
#include "runtime/exceptions.h"

namespace quovex {

namespace {

int64_t steady_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

struct Heartbeat {
    Long_operation_window* window = nullptr;
    C_Form* form = nullptr;  // the form whose event is being handled
    int64_t started = 0;     // when that handling began
    bool pumping = false;
    Clock_ms clock = steady_ms;
};

Heartbeat& beat() {
    static Heartbeat state;
    return state;
}

}  // namespace

void set_long_operation_window(Long_operation_window* window) { beat().window = window; }
Long_operation_window* long_operation_window() { return beat().window; }
void set_heartbeat_clock(Clock_ms clock) { beat().clock = clock ? clock : steady_ms; }

void long_operation_started(C_Form* form) {
    beat().form = form;
    beat().started = beat().clock();
}

void long_operation_ended(C_Form* form) {
    Heartbeat& b = beat();
    if (b.form == form) b.form = nullptr;
    if (b.window) b.window->end_long_operation(false);
}

void check_long_operation() {
    Heartbeat& b = beat();
    int64_t now = b.clock();
    if (now - b.started < 100) return;
    if (b.form && b.form->wait_cursor && now - b.started > 2000) {
        b.started = now;  // not shown again for another two seconds
        if (b.window && !b.window->progress_visible()) b.window->show_progress();
    }
    if (!b.window) return;
    if (!b.pumping) {
        // One level only: a heartbeat inside a handler that this pump delivered does not pump.
        b.pumping = true;
        native::process_pending_events();
        b.pumping = false;
    }
    if (b.window->take_cancel_request()) stop("Long operation is cancelled");
}

}  // namespace quovex
