#include "framework/heartbeat.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <vector>

#include "framework/form.h"
#include "native/application.h"
#include "runtime/exceptions.h"

namespace quovex {

namespace {

int64_t steady_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// One form's handling of an event, and when it began.
struct Handling {
    C_Form* form = nullptr;
    int64_t started = 0;
};

struct Heartbeat {
    Long_operation_window* window = nullptr;
    // Innermost last. A form whose event the pump delivers in the middle of another form's long
    // handling must not take the other's place or hide the window when it ends.
    std::vector<Handling> handlings;
    // For each modal loop running, innermost last: how many handlings lay below it.
    std::vector<size_t> floors;
    int64_t last_started = 0;  // of the last handling, for heartbeats between events
    bool pumping = false;
    Clock_ms clock = steady_ms;
};

Heartbeat& beat() {
    static Heartbeat state;
    return state;
}

// How many handlings belong to the loops outside the innermost modal one.
size_t modal_floor(const Heartbeat& b) {
    return b.floors.empty() ? 0 : b.floors.back();
}

}  // namespace

void set_long_operation_window(Long_operation_window* window) {
    beat().window = window;
}
Long_operation_window* long_operation_window() {
    return beat().window;
}
void set_heartbeat_clock(Clock_ms clock) {
    beat().clock = clock ? clock : steady_ms;
}

void long_operation_started(C_Form* form) {
    Heartbeat& b = beat();
    b.last_started = b.clock();
    b.handlings.push_back({form, b.last_started});
}

void long_operation_ended(C_Form* form) {
    Heartbeat& b = beat();
    auto& h = b.handlings;
    auto mine =
        std::find_if(h.rbegin(), h.rend(), [form](const Handling& x) { return x.form == form; });
    if (mine != h.rend()) h.erase(std::next(mine).base(), h.end());
    // Hidden only when no handling is left running, in the innermost modal loop.
    if (h.size() <= modal_floor(b) && b.window) b.window->end_long_operation(false);
}

void modal_loop_started() {
    Heartbeat& b = beat();
    b.floors.push_back(b.handlings.size());
}

void modal_loop_ended() {
    Heartbeat& b = beat();
    if (!b.floors.empty()) b.floors.pop_back();
    // The handlings below waited for the user, not worked: their time starts again now.
    int64_t now = b.clock();
    for (Handling& h : b.handlings) h.started = now;
    b.last_started = now;
}

void check_long_operation() {
    Heartbeat& b = beat();
    int64_t now = b.clock();
    Handling none{nullptr, b.last_started};
    Handling& current = b.handlings.size() <= modal_floor(b) ? none : b.handlings.back();
    if (now - current.started < 100) return;
    if (current.form && current.form->wait_cursor && now - current.started > 2000) {
        current.started = now;  // not shown again for another two seconds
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
