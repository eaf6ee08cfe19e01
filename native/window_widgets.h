#pragma once
// Inside native/ only: the Qt widgets behind the framework's windows and paint boxes, and the
// handle tables that name windows, columns, controls and timers. The window layer lives in
// rooms that share them: window.cpp (windows and their input), controls.cpp (columns and
// controls), paint_panel.cpp, timers.cpp and dialogs.cpp.

#include <QEventLoop>
#include <QImage>
#include <QRect>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>
#include <cstdint>

#include "native/handle_table.h"
#include "native/units.h"
#include "native/window.h"

namespace quovex::native {

// Inside widgets "event" names QWidget::event, so the framework's kinds go by this name.
using Event = quovex::event;

// Qt's logical coordinates from and to points.
inline int px(double points) {
    return logical_from_points(points);
}
inline double pt(double pixels) {
    return points_from_logical(pixels);
}

button button_of(Qt::MouseButton b);

// The modifier keys as the last input event left them.
extern Held_keys held;

// The form's native window: it records mouse, key and wheel state and turns Qt's
// notifications into the framework's events.
class Zant_window : public QWidget {
public:
    Zant_window(Window_client* client) : client_(client) {
        setAttribute(Qt::WA_DeleteOnClose, false);
        setAcceptDrops(true);
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
    }

    int64_t handle = 0;
    Window_client* client_;
    Point mouse;
    Point control_mouse;  // the same position relative to the control that reported it
    button last_button = button::NO_B;
    double wheel = 0;
    double wheel_x = 0;        // the horizontal (tilt) turn of the same event, positive left
    double wheel_pending = 0;  // Qt's deltas since the last wheel event
    St_key_info key;
    bool was_shown = false;
    QRect normal_geometry;  // the place to return to from full screen
    bool full_screen = false;
    bool closing = false;
    int64_t alpha = 255;
    bool focus_entered = false;  // of the last KEYBOARD_FOCUS: gained (true) or lost
    QEventLoop* modal_loop = nullptr;
    bool blocked = false;  // a modal window keeps input from this one

    bool deliver(Event kind, int64_t control = 0) {
        return client_ && client_->native_event(kind, control);
    }
    // The files become the argument list and the form is told to open them (COMMAND).
    void open_files(const DynAStr& paths);
    // The X server destroyed the window at another client's request: the form closes as when
    // the user closes it, and the program ends when no window of it is left (window_gone.cpp).
    void native_window_gone();

    void record_mouse(const QPointF& at) {
        mouse = {pt(at.x()), pt(at.y())};
        control_mouse = mouse;
    }

    // The handle of the control that has the keyboard focus inside this window, 0 for none.
    int64_t focused_control() const;

    void fill_modifiers(Qt::KeyboardModifiers m) {
        key.shift = m & Qt::ShiftModifier;
        key.ctrl = m & Qt::ControlModifier;
        key.alt = m & Qt::AltModifier;
        key.win = m & Qt::MetaModifier;
        hold(m);
    }
    static void hold(Qt::KeyboardModifiers m) {
        held = {bool(m & Qt::ShiftModifier), bool(m & Qt::ControlModifier),
                bool(m & Qt::AltModifier)};
    }

protected:
    bool event(QEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent*) override;
    void moveEvent(QMoveEvent*) override;
    void showEvent(QShowEvent*) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;
};

// The drawing surface of a paint box: the form paints into an image of its own in the three
// stages, and the panel shows that image. Mouse input goes to the form with the panel as the
// control, in the form's client coordinates.
class Paint_panel : public QWidget {
public:
    Paint_panel(QWidget* parent, int64_t options);

    int64_t handle = 0;
    QImage image;
    QScrollBar* vertical = nullptr;
    QScrollBar* horizontal = nullptr;

    QSize area() const;

    void deliver_mouse(Event kind, QMouseEvent* e);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    QScrollBar* make_bar(Qt::Orientation orientation);
    void place_bars();
};

// Watches the X server for windows of the program that another client destroys (once; nothing
// on other platforms).
void watch_for_destroyed_windows();

extern Handle_table<Zant_window> windows;
extern Handle_table<QWidget> columns;
extern Handle_table<QWidget> controls;
extern Handle_table<QTimer> timers;

// Controls carry their handle, so that input inside them can name them.
constexpr const char* kHandleProperty = "quovex_handle";

Zant_window* window_of(int64_t handle);
// The window a column or control belongs to.
Zant_window* owner_window(QWidget* w);
void deliver_from(QWidget* control, int64_t handle, Event kind);
Paint_panel* panel_of(int64_t handle);

}  // namespace quovex::native
