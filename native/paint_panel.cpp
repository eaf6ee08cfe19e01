/*
 * Shows a caller's pixel rows in a widget with optional scroll bars and turns Qt's input and paint
 * events into window events tagged with the panel's handle. State such as the mouse position is
 * stored in the owning window first, because handlers run inside the deliver call. Painting lets
 * the handlers run and then draws whatever image they left. The free functions find a panel by
 * handle, and do nothing or return zero or false without one; their sizes are in device pixels,
 * while the widget works in logical ones.
 */
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <climits>

#include "native/qt_bridge.h"
#include "native/system.h"
#include "native/window.h"
#include "native/window_widgets.h"

namespace quovex::native {

// The option bits combine: 1 gives a vertical bar, 2 a horizontal one, 3 both. A bar not asked for
// stays null for the panel's life.
Paint_panel::Paint_panel(QWidget* parent, int64_t options) : QWidget(parent) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel comes from the image
    setFocusPolicy(Qt::StrongFocus);
    if (options & 1) vertical = make_bar(Qt::Vertical);
    if (options & 2) horizontal = make_bar(Qt::Horizontal);
}

// Uses the size hints, so the result does not depend on the bars being placed already: a 200 wide
// panel with a 16 wide bar leaves 184.
QSize Paint_panel::area() const {
    return QSize(width() - (vertical ? vertical->sizeHint().width() : 0),
                 height() - (horizontal ? horizontal->sizeHint().height() : 0));
}

void Paint_panel::deliver_mouse(Event kind, QMouseEvent* e) {
    Zant_window* w = owner_window(this);
    if (!w) return;
    Zant_window::hold(e->modifiers());
    w->record_mouse(mapTo(w, e->position().toPoint()));
    w->control_mouse = {pt(e->position().x()), pt(e->position().y())};
    // A move carries no button of its own, so the last one pressed or released is kept.
    if (kind != Event::MOUSE_MOVE) w->last_button = button_of(e->button());
    w->deliver(kind, handle);
}

void Paint_panel::paintEvent(QPaintEvent*) {
    Zant_window* w = owner_window(this);
    // The events come before the image is looked at, so a handler may still set or replace it for
    // this very paint.
    if (w) {
        w->deliver(Event::BEFORE_PAINT, handle);
        w->deliver(Event::PAINT, handle);
        w->deliver(Event::AFTER_PAINT, handle);
    }
    QPainter painter(this);
    QSize a = area();
    if (image.isNull()) {
        painter.fillRect(QRect(QPoint(0, 0), a), Qt::black);
        return;
    }
    painter.setClipRect(QRect(QPoint(0, 0), a));
    painter.drawImage(QPoint(0, 0), image);  // one image pixel per device pixel
}

void Paint_panel::resizeEvent(QResizeEvent*) {
    place_bars();
}

void Paint_panel::mouseMoveEvent(QMouseEvent* e) {
    deliver_mouse(Event::MOUSE_MOVE, e);
}

void Paint_panel::mousePressEvent(QMouseEvent* e) {
    deliver_mouse(Event::MOUSE_DOWN, e);
}

void Paint_panel::mouseReleaseEvent(QMouseEvent* e) {
    // As on the platforms this program comes from, the click arrives before the release.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        deliver_mouse(Event::CLICK, e);
    deliver_mouse(Event::MOUSE_UP, e);
}

// Qt sends the second press of a double click here, so it gives no MOUSE_DOWN; its release still
// gives CLICK and MOUSE_UP.
void Paint_panel::mouseDoubleClickEvent(QMouseEvent* e) {
    deliver_mouse(Event::MOUSE_DOUBLE_CLICK, e);
}

void Paint_panel::wheelEvent(QWheelEvent* e) {
    Zant_window* w = owner_window(this);
    if (!w) return;
    w->record_mouse(mapTo(w, e->position().toPoint()));
    w->wheel = e->angleDelta().y() * 0.5 / 240.0;
    w->wheel_x = e->angleDelta().x() * 0.5 / 240.0;
    // Not taken: the scroll bar of the event's direction turns instead.
    bool sideways = e->angleDelta().y() == 0 && e->angleDelta().x() != 0;
    QScrollBar* bar = sideways ? horizontal : vertical;
    // A handler that takes the event keeps the bar still; otherwise a turn that moves the bar
    // comes back as SCROLLED.
    if (w->deliver(Event::MOUSE_WHEEL, handle)) {
        e->accept();
    } else if (bar) {
        QApplication::sendEvent(bar, e);
    }
}

QScrollBar* Paint_panel::make_bar(Qt::Orientation orientation) {
    auto* bar = new QScrollBar(orientation, this);
    bar->setRange(0, 0);
    QObject::connect(bar, &QScrollBar::valueChanged, [this] {
        if (Zant_window* w = owner_window(this)) w->deliver(Event::SCROLLED, handle);
    });
    return bar;
}

// Where both bars exist, the corner between them belongs to neither.
void Paint_panel::place_bars() {
    QSize a = area();
    if (vertical) vertical->setGeometry(a.width(), 0, width() - a.width(), a.height());
    if (horizontal) horizontal->setGeometry(0, a.height(), a.width(), height() - a.height());
}

Paint_panel* panel_of(int64_t handle) {
    return dynamic_cast<Paint_panel*>(controls.get(handle));
}

bool simulate_wheel(int64_t control, Point at, int angle_delta, Held_keys keys, int angle_delta_x) {
    Paint_panel* panel = panel_of(control);
    if (!panel) return false;
    // Set before sending, as sendEvent runs the handlers before it returns.
    held = keys;
    QPointF local(px(at.x), px(at.y));
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    if (keys.ctrl) modifiers |= Qt::ControlModifier;
    if (keys.shift) modifiers |= Qt::ShiftModifier;
    QWheelEvent wheel(local, panel->mapToGlobal(local), QPoint(),
                      QPoint(angle_delta_x, angle_delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(panel, &wheel);
    return wheel.isAccepted();
}

// --- paint panels ----------------------------------------------------------------------------

void set_panel_image(int64_t panel, const uint8_t* bgra, int64_t width, int64_t height,
                     int64_t stride) {
    Paint_panel* p = panel_of(panel);
    if (!p) return;
    if (!bgra || width <= 0 || height <= 0) {
        p->image = QImage();
        return;
    }
    p->image = bgra_view(bgra, width, height, stride);  // the caller's rows: no copy
    // At ratio 1.5 an image 300 pixels wide covers 200 logical ones.
    p->image.setDevicePixelRatio(screen_density().ratio);
}

int64_t panel_width_px(int64_t panel) {
    Paint_panel* p = panel_of(panel);
    return p ? device_from_logical(p->area().width()) : 0;
}

int64_t panel_height_px(int64_t panel) {
    Paint_panel* p = panel_of(panel);
    return p ? device_from_logical(p->area().height()) : 0;
}

void update_panel(int64_t panel, int64_t x, int64_t y, int64_t width, int64_t height) {
    Paint_panel* p = panel_of(panel);
    if (!p) return;
    if (width <= 0 || height <= 0) {
        p->update();
        return;
    }
    // Every logical pixel the device rectangle touches.
    double r = screen_density().ratio;
    // At ratio 1.5, x 10 and width 10 span 6.67 to 13.33, which widens to 6 to 14.
    p->update(QRectF(x / r, y / r, width / r, height / r).toAlignedRect());
}

void set_panel_scroll(int64_t panel, bool vertical, int64_t maximum, int64_t page,
                      int64_t position) {
    Paint_panel* p = panel_of(panel);
    QScrollBar* bar = p ? (vertical ? p->vertical : p->horizontal) : nullptr;
    if (!bar) return;
    // The program's own changes must not come back as SCROLLED.
    QSignalBlocker quiet(bar);
    // The range goes first because setValue bounds to it: maximum 100 and position 150 give 100.
    bar->setRange(0, static_cast<int>(std::clamp<int64_t>(maximum, 0, INT32_MAX)));
    bar->setPageStep(static_cast<int>(std::clamp<int64_t>(page, 1, INT32_MAX)));
    bar->setValue(static_cast<int>(std::clamp<int64_t>(position, 0, INT32_MAX)));
}

int64_t panel_scroll_position(int64_t panel, bool vertical) {
    Paint_panel* p = panel_of(panel);
    QScrollBar* bar = p ? (vertical ? p->vertical : p->horizontal) : nullptr;
    return bar ? bar->value() : 0;
}

}  // namespace quovex::native
