/*
 * Gives each window repeating timers known to callers by integer handles. A timer is a child of
 * its window, so Qt deletes it along with the window, and its ticks reach the window's client
 * through native_timer.
 */
#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <climits>

#include "native/window.h"
#include "native/window_widgets.h"

namespace quovex::native {

Handle_table<QTimer> timers;

// --- timers ----------------------------------------------------------------------------------

int64_t create_timer(int64_t window, int64_t interval_ms) {
    auto* w = window_of(window);
    if (!w) return 0;
    auto* timer = new QTimer(w);
    timer->setInterval(static_cast<int>(std::clamp<int64_t>(interval_ms, 0, INT32_MAX)));
    int64_t handle = timers.add_low(timer);
    QObject::connect(timer, &QTimer::timeout, [timer, handle] {
        auto* owner = dynamic_cast<Zant_window*>(timer->parent());
        // destroy_window clears the client before the window is really deleted, so a late tick
        // finds nobody to call.
        if (owner && owner->client_ && !QCoreApplication::closingDown())
            owner->client_->native_timer(handle);
    });
    timer->start();
    return handle;
}

void destroy_timer(int64_t timer) {
    if (auto* t = timers.get(timer)) {
        timers.remove(timer);
        t->stop();
        // Deferred, because a client may destroy the timer from inside its own tick.
        t->deleteLater();
    }
}

void set_timer_interval(int64_t timer, int64_t interval_ms) {
    if (auto* t = timers.get(timer))
        t->setInterval(static_cast<int>(std::clamp<int64_t>(interval_ms, 0, INT32_MAX)));
}

void set_timer_enabled(int64_t timer, bool enabled) {
    auto* t = timers.get(timer);
    if (!t) return;
    // start() on a running timer would begin its interval again.
    if (enabled && !t->isActive()) t->start();
    if (!enabled) t->stop();
}

bool timer_enabled(int64_t timer) {
    auto* t = timers.get(timer);
    return t && t->isActive();
}

}  // namespace quovex::native
