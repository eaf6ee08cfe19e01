// A window whose X window another client destroyed (XDestroyWindow, as "xdotool windowclose"
// does) is closed as if the user had closed it. Qt itself keeps such a widget as it was, visible
// in its own eyes and drawing into nothing: the program would run on with no window on the
// screen, holding its name on the session bus, and every later launch would hand its files to a
// window nobody can see.

#include <xcb/xcb.h>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QPointer>
#include <unordered_set>

#include "native/window_widgets.h"

namespace quovex::native {

namespace {

class Destroyed_window_filter final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        uint8_t kind = event->response_type & 0x7F;
        if (kind == 0) {
            // What Qt still asks of a window that is gone (unmap it, draw into it, destroy it)
            // fails, as expected: no warning for that.
            auto* error = reinterpret_cast<xcb_generic_error_t*>(event);
            bool about_window = error->error_code == XCB_WINDOW ||
                                error->error_code == XCB_DRAWABLE || error->error_code == XCB_MATCH;
            return about_window && gone_.count(error->resource_id) > 0;
        }
        if (kind != XCB_DESTROY_NOTIFY) return false;
        xcb_window_t id = reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* w = dynamic_cast<Zant_window*>(top);
            // Only a window the program still uses: one it destroyed itself, or whose X window
            // Qt replaced (a change of flags), has another id or none by now.
            if (!w || w->internalWinId() != id) continue;
            gone_.insert(id);
            QPointer<Zant_window> guard(w);
            // Not inside Qt's handling of the X event: the form's close runs on the event loop.
            QMetaObject::invokeMethod(
                w,
                [guard] {
                    if (guard) guard->native_window_gone();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::unordered_set<uint32_t> gone_;  // X windows destroyed from outside
};

}  // namespace

void watch_for_destroyed_windows() {
    static bool installed = false;
    if (installed || QGuiApplication::platformName() != QLatin1String("xcb")) return;
    installed = true;
    QCoreApplication::instance()->installNativeEventFilter(new Destroyed_window_filter);
}

void Zant_window::native_window_gone() {
    if (closing) return;
    // The form's close query and close, as when the user closes the window. What Qt asks of the
    // X window on the way fails, unseen (above).
    close();
    if (closing) {
        // The last window of the program went this way: the program ends, as it does when the
        // user closes its last window.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible()) return;
        QApplication::quit();
        return;
    }
    // The form keeps its window (it hides instead of closing, or asks first): Qt lets go of the
    // X window it no longer has and makes a new one when the window is shown, at once when it
    // stays on the screen.
    bool stays = isVisible();
    hide();
    destroy(true, true);
    if (stays) show();
}

}  // namespace quovex::native
