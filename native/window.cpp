/*
 * Connects Qt's top-level windows to client code that knows them by integer handles. Qt events
 * arrive in the overrides of Zant_window, which store mouse, wheel or key state in the window and
 * then call deliver; during that call the client reads the state back through functions such as
 * mouse_position and key_info. In the other direction, free functions look up the handle in one
 * table and do nothing, or return a neutral value, when it is gone. Closing, end_modal and
 * destroy_window each end the nested event loop that run_modal starts.
 */
#include "native/window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <QWindow>
#include <cmath>

#include "native/key_map.h"
#include "native/qt_bridge.h"
#include "native/system.h"
#include "native/window_table.h"
#include "native/window_widgets.h"

namespace quovex::native {

// One state for all windows, because the modifiers belong to the keyboard and not to a window. A
// simulated event overwrites it too.
Held_keys held;
Handle_table<Zant_window> windows;

// Buttons beyond these three, such as back and forward, become NO_B; their events are still
// delivered.
button button_of(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton: return button::LMB;
        case Qt::RightButton: return button::RMB;
        case Qt::MiddleButton: return button::MMB;
        default: return button::NO_B;
    }
}

Zant_window* window_of(int64_t handle) {
    return windows.get(handle);
}

// Null when the widget's top-level window is of another kind, for instance a dialog; deliver_from
// then reports nothing.
Zant_window* owner_window(QWidget* w) {
    return w ? dynamic_cast<Zant_window*>(w->window()) : nullptr;
}

void deliver_from(QWidget* control, int64_t handle, Event kind) {
    if (Zant_window* w = owner_window(control)) w->deliver(kind, handle);
}

// The paths replace the program's arguments and COMMAND tells the client to read them. Item 0, the
// program, is carried over, so two dropped files give a list of three.
void Zant_window::open_files(const DynAStr& paths) {
    DynAStr list{argument(0)};
    for (const Str& p : paths) list.add(p);
    set_arguments(list);
    deliver(Event::COMMAND);
}

int64_t Zant_window::focused_control() const {
    // The focus may sit on an inner widget of a control, so the walk goes up through the parents
    // until one carries a handle. Reaching the window itself gives 0.
    for (QWidget* w = focusWidget(); w && w != this; w = w->parentWidget()) {
        QVariant id = w->property(kHandleProperty);
        if (id.isValid()) return id.toLongLong();
    }
    return 0;
}

void Zant_window::mouseMoveEvent(QMouseEvent* e) {
    hold(e->modifiers());
    // State is recorded before the event is delivered, since the client asks for the position
    // while it handles the event.
    record_mouse(e->position());
    deliver(Event::MOUSE_MOVE);
}

void Zant_window::mousePressEvent(QMouseEvent* e) {
    hold(e->modifiers());
    record_mouse(e->position());
    last_button = button_of(e->button());
    deliver(Event::MOUSE_DOWN);
}

void Zant_window::mouseReleaseEvent(QMouseEvent* e) {
    record_mouse(e->position());
    last_button = button_of(e->button());
    // As on the platforms this program comes from, the click arrives before the release.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        deliver(Event::CLICK);
    deliver(Event::MOUSE_UP);
}

void Zant_window::mouseDoubleClickEvent(QMouseEvent* e) {
    record_mouse(e->position());
    last_button = button_of(e->button());
    deliver(Event::MOUSE_DOUBLE_CLICK);
}

void Zant_window::wheelEvent(QWheelEvent* e) {
    record_mouse(e->position());
    // One standard notch (120) is a quarter: the platform's deltas × 0.5 / 240.
    wheel_pending += e->angleDelta().y();
    // Fine-grained devices send less than a notch: a delta of 30 gives 0.0625. The pending sum is
    // cleared below, before delivery, so that each event reports its own turn and none is counted
    // twice.
    wheel = wheel_pending * 0.5 / 240.0;
    wheel_x = e->angleDelta().x() * 0.5 / 240.0;
    wheel_pending = 0;
    // An event the client did not handle is left unaccepted, as Qt expects.
    e->setAccepted(deliver(Event::MOUSE_WHEEL));
}

void Zant_window::leaveEvent(QEvent* e) {
    // A pointer flicked out of the window makes no move on its way out: the last one recorded
    // lies inside, and whatever follows the pointer (the single image panned under it) would
    // stay as if it were still there. Where it went is reported as one more move. A leave
    // with the pointer still over the window (a popup opened above it) changes nothing.
    QPointF at = mapFromGlobal(QPointF(QCursor::pos()));
    if (!rect().contains(at.toPoint())) {
        record_mouse(at);
        deliver(Event::MOUSE_MOVE);
    }
    QWidget::leaveEvent(e);
}

// One key press can raise two events: KEY_DOWN with the virtual key, then KEY_PRESS with the typed
// text. The key record is rebuilt for each, so nothing from an earlier key remains in it.
void Zant_window::keyPressEvent(QKeyEvent* e) {
    key = St_key_info();
    fill_modifiers(e->modifiers());
    key.toggled = false;
    set_key_from_virtual(
        key, virtual_key_of(e->key(), e->modifiers() & Qt::KeypadModifier, e->nativeScanCode()));
    // The client can claim the key in two ways: by its result, or by setting handled through
    // mutable_key_info during the call. Either one suppresses KEY_PRESS.
    bool handled = deliver(Event::KEY_DOWN, focused_control()) || key.handled;
    if (handled) return;
    QString text = e->text();
    // Control characters other than Enter, Escape and Backspace are not typed text.
    if (text.isEmpty()) return;
    // Ctrl+A, for instance, typically arrives as the character 1 and stops here, having raised
    // KEY_DOWN alone.
    char16_t first = text[0].unicode();
    if (first < 32 && first != '\r' && first != 27 && first != '\b') return;
    Str typed = from_qt(text);
    key = St_key_info();
    key.text = typed;
    // Only text of a single byte has a code here: "a" gives 97. Longer text leaves 0 and must be
    // read from key.text.
    key.key = typed.byte_length() == 1 ? static_cast<unsigned char>(typed.text()[0]) : 0;
    fill_modifiers(e->modifiers());
    if (key.ctrl && key.alt) key.ctrl = false;  // AltGr
    deliver(Event::KEY_PRESS);
}

void Zant_window::keyReleaseEvent(QKeyEvent* e) {
    key = St_key_info();
    fill_modifiers(e->modifiers());
    set_key_from_virtual(
        key, virtual_key_of(e->key(), e->modifiers() & Qt::KeypadModifier, e->nativeScanCode()));
    deliver(Event::KEY_UP);
}

void Zant_window::resizeEvent(QResizeEvent*) {
    // Geometry changes made while the window is being set up, before its first show, are not
    // reported; moveEvent follows the same rule.
    if (was_shown) deliver(Event::RESIZE);
}

void Zant_window::moveEvent(QMoveEvent*) {
    if (was_shown) deliver(Event::MOVED);
}

void Zant_window::showEvent(QShowEvent*) {
    // Set before the delivery, so a resize or move made while the client handles SHOWN is already
    // reported. SHOWN is raised by each show event, not just the first.
    was_shown = true;
    deliver(Event::SHOWN);
}

bool Zant_window::event(QEvent* e) {
    // Qt sends these two when a modal window starts or stops keeping input from this one;
    // window_blocked reads the flag.
    if (e->type() == QEvent::WindowBlocked) blocked = true;
    if (e->type() == QEvent::WindowUnblocked) blocked = false;
    return QWidget::event(e);
}

void Zant_window::changeEvent(QEvent* e) {
    // Losing the activation triggers this event as well, but only gaining it is reported.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) deliver(Event::ACTIVATED);
    QWidget::changeEvent(e);
}

void Zant_window::closeEvent(QCloseEvent* e) {
    // A further close request, such as one made while CLOSED is being handled, must not run the
    // query and CLOSED a second time.
    if (closing) {
        e->ignore();
        return;
    }
    // True means that the client wants the window kept open; closing is still false then, so a
    // later attempt asks again.
    if (deliver(Event::CLOSING)) {
        e->ignore();
        return;
    }
    closing = true;
    e->accept();
    // quit() only marks the loop to end. CLOSED is therefore delivered before run_modal returns to
    // its caller.
    if (modal_loop) modal_loop->quit();
    deliver(Event::CLOSED);
}

void Zant_window::dragEnterEvent(QDragEnterEvent* e) {
    // Qt sends a drop only after the drag was accepted, so drags without URLs end here.
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void Zant_window::dropEvent(QDropEvent* e) {
    DynAStr paths;
    for (const QUrl& url : e->mimeData()->urls())
        if (url.isLocalFile()) paths.add(from_qt(url.toLocalFile()));
    // Web links are skipped above. When no local file is left, the drop stays unaccepted and the
    // argument list is untouched.
    if (paths.empty()) return;
    e->acceptProposedAction();
    open_files(paths);
}
QWidget* window_widget(int64_t window_handle) {
    return window_of(window_handle);
}

QWidget* control_widget(int64_t control_handle) {
    return controls.get(control_handle);
}

int64_t create_window(Window_client* client, const Str& font_name, double font_points) {
    watch_for_destroyed_windows();
    auto* w = new Zant_window(client);
    // An empty name or a size of 0 or less keeps that part of the default font.
    if (!font_name.empty() || font_points > 0) {
        QFont font = w->font();
        if (!font_name.empty()) font.setFamily(to_qt(font_name));
        if (font_points > 0) font.setPointSizeF(font_points);
        w->setFont(font);
    }
    w->resize(px(300), px(200));
    w->handle = windows.add(w);
    return w->handle;
}

void destroy_window(int64_t window) {
    Zant_window* w = window_of(window);
    if (!w) return;
    // From here on the handle finds nothing, although the widget lives until the event loop
    // deletes it. That delay matters because this may be called from one of the window's own
    // events, whose handler still has to return into the object.
    windows.remove(window);
    w->client_ = nullptr;  // no more events for a form that is going away
    if (w->modal_loop) w->modal_loop->quit();
    w->hide();
    w->deleteLater();
}

bool window_exists(int64_t window) {
    return window_of(window) != nullptr;
}

void show_window(int64_t window) {
    if (auto* w = window_of(window)) w->show();
}

void raise_window(int64_t window) {
    auto* w = window_of(window);
    if (!w) return;
    // Clears only the minimised flag, so a window that was maximised before comes back maximised.
    if (w->isMinimized()) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->show();
    w->raise();
    w->activateWindow();
}

void show_window_over_modal(int64_t window) {
    auto* w = window_of(window);
    if (!w) return;
    QWidget* modal = QApplication::activeModalWidget();
    // Stays null when no modal window is up or when this window is itself the modal one, as it
    // cannot be its own parent.
    QWindow* over = modal && modal->window() != w ? modal->window()->windowHandle() : nullptr;
    w->winId();  // the platform window, which takes the transient parent
    // Qt lets a transient child of the modal window take input; without a modal window up the
    // window is a plain top-level one again, tied to no dialog that may since have gone.
    if (QWindow* handle = w->windowHandle()) handle->setTransientParent(over);
    w->show();
    w->raise();
}

bool window_blocked(int64_t window) {
    auto* w = window_of(window);
    return w && w->blocked;
}

void open_files_in_window(int64_t window, const DynAStr& paths) {
    // An empty list is ignored; passing it on would wipe the current arguments.
    if (auto* w = window_of(window); w && !paths.empty()) w->open_files(paths);
}

void hide_window(int64_t window) {
    if (auto* w = window_of(window)) w->hide();
}

void close_window(int64_t window) {
    if (auto* w = window_of(window)) w->close();
}

bool window_visible(int64_t window) {
    auto* w = window_of(window);
    return w && w->isVisible();
}

bool window_active(int64_t window) {
    auto* w = window_of(window);
    return w && w->isActiveWindow();
}

// True once the close query has let the window go, hence already while CLOSED is handled.
bool window_closing(int64_t window) {
    auto* w = window_of(window);
    return w && w->closing;
}

void set_window_enabled(int64_t window, bool enabled) {
    if (auto* w = window_of(window)) w->setEnabled(enabled);
}

void set_window_caption(int64_t window, const Str& caption) {
    if (auto* w = window_of(window)) w->setWindowTitle(to_qt(caption));
}

Str window_caption(int64_t window) {
    auto* w = window_of(window);
    return w ? from_qt(w->windowTitle()) : Str();
}

Rect window_bounds(int64_t window) {
    auto* w = window_of(window);
    if (!w) return {};
    QRect frame = w->frameGeometry();
    return {pt(frame.x()), pt(frame.y()), pt(frame.width()), pt(frame.height())};
}

void set_window_bounds(int64_t window, const Rect& r) {
    if (auto* w = window_of(window)) {
        w->move(px(r.x), px(r.y));
        // move() places the outer frame but resize() sets the client area, so the frame's share is
        // subtracted. An outer width of 400 pixels with 8 pixels of border makes the client 392
        // wide; the result never drops below 1.
        QSize border = w->frameGeometry().size() - w->size();
        w->resize(std::max(1, px(r.width) - border.width()),
                  std::max(1, px(r.height) - border.height()));
    }
}

void move_window(int64_t window, double x, double y) {
    if (auto* w = window_of(window)) w->move(px(x), px(y));
}

void resize_window(int64_t window, double width, double height) {
    if (auto* w = window_of(window)) {
        QSize border = w->frameGeometry().size() - w->size();
        w->resize(std::max(1, px(width) - border.width()),
                  std::max(1, px(height) - border.height()));
    }
}

double client_width(int64_t window) {
    auto* w = window_of(window);
    return w ? pt(w->width()) : 0;
}

double client_height(int64_t window) {
    auto* w = window_of(window);
    return w ? pt(w->height()) : 0;
}

Point client_origin(int64_t window) {
    auto* w = window_of(window);
    if (!w) return {};
    // The client area starts inside the frame, so this differs from the corner given by
    // window_bounds by the title bar and border.
    QPoint origin = w->mapToGlobal(QPoint(0, 0));
    return {pt(origin.x()), pt(origin.y())};
}

bool set_client_size(int64_t window, double width, double height) {
    auto* w = window_of(window);
    if (!w) return false;
    // No border is subtracted here, since resize() already means the client area.
    w->resize(std::max(1, px(width)), std::max(1, px(height)));
    return true;
}

void set_min_size(int64_t window, double width, double height) {
    if (auto* w = window_of(window))
        w->setMinimumSize(std::max(0, px(width)), std::max(0, px(height)));
}

state window_state(int64_t window) {
    auto* w = window_of(window);
    if (!w) return state::NORMAL;
    // Tested first because a window minimised from the maximised state can carry both flags.
    if (w->isMinimized()) return state::MINIMIZED;
    if (w->isMaximized()) return state::MAXIMIZED;
    return state::NORMAL;
}

void set_window_state(int64_t window, state st) {
    auto* w = window_of(window);
    if (!w) return;
    switch (st) {
        case state::MINIMIZED: w->showMinimized(); break;
        case state::MAXIMIZED: w->showMaximized(); break;  // the work area is the platform's
        case state::NORMAL: w->showNormal(); break;
    }
}

void set_borderless(int64_t window, bool borderless) {
    auto* w = window_of(window);
    if (!w) return;
    // Read beforehand, because changing a window flag hides the window; it is shown again below
    // only if it was visible.
    bool visible = w->isVisible();
    QRect geometry = w->geometry();
    w->setWindowFlag(Qt::FramelessWindowHint, borderless);
    w->setGeometry(geometry);  // changing the flags re-creates the window: keep it in place
    if (visible) w->show();
}

void set_full_screen(int64_t window, bool on, int64_t monitor) {
    auto* w = window_of(window);
    if (!w) return;
    if (on) {
        // Saved only on entering. A second call that moves the window to another monitor would
        // otherwise store the full-screen size as the one to restore.
        if (!w->full_screen) w->normal_geometry = w->geometry();
        w->full_screen = true;
        const auto screens = QGuiApplication::screens();
        // An index out of range, such as -1 or 2 with two screens, means the screen the window is
        // on.
        QScreen* target = monitor >= 0 && monitor < screens.size()
                              ? screens[static_cast<int>(monitor)]
                              : w->screen();
        if (target && w->windowHandle()) w->windowHandle()->setScreen(target);
        w->showFullScreen();
        // Without a window manager the state alone changes nothing: cover the screen too.
        if (target) w->setGeometry(target->geometry());
    } else if (w->full_screen) {
        w->full_screen = false;
        w->showNormal();
        // Without a window manager nothing else would bring the old size back.
        if (w->normal_geometry.isValid()) w->setGeometry(w->normal_geometry);
    }
}

void set_transparency(int64_t window, double t) {
    auto* w = window_of(window);
    if (!w || std::isnan(t)) return;
    // For t = 0.25, 63.75 rounds to 64 and alpha is 191. For t = 1 alpha would be 0, which the
    // next line turns into 255, so the window shows opaque. A negative t is limited to 255 as
    // well.
    auto alpha = 255 - static_cast<int64_t>(std::nearbyint(t * 255));
    w->alpha = alpha <= 0 ? 255 : std::min<int64_t>(alpha, 255);
    w->setWindowOpacity(static_cast<double>(w->alpha) / 255.0);
}

int64_t transparency_alpha(int64_t window) {
    auto* w = window_of(window);
    return w ? w->alpha : 255;
}

void set_window_colors(int64_t window, int64_t background, int64_t foreground) {
    auto* w = window_of(window);
    if (!w) return;
    // Starts from the current palette so that its other colour roles are kept.
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, color_of(background));
    palette.setColor(QPalette::WindowText, color_of(foreground));
    w->setAutoFillBackground(true);
    w->setPalette(palette);
}

void repaint_window(int64_t window) {
    // Only schedules the paint; several calls before the event loop runs are merged into one.
    if (auto* w = window_of(window)) w->update();
}

void focus_window(int64_t window) {
    if (auto* w = window_of(window)) {
        // Comes first because the focus brings keyboard input only in an active window.
        w->activateWindow();
        w->setFocus();
    }
}

Held_keys held_keys() {
    return held;
}

// Skips the Qt handlers and delivers exactly one event. What those handlers add must be simulated
// separately: MOUSE_UP brings no CLICK, and KEY_DOWN no KEY_PRESS. The result is what deliver
// returns, or false for an unknown window.
bool simulate_event(int64_t window, event kind, int64_t control, const Simulated_input& input) {
    auto* w = window_of(window);
    if (!w) return false;
    w->mouse = input.mouse;
    w->control_mouse = input.mouse;
    // A real move leaves the last button as it was, so a simulated one does too.
    if (kind != Event::MOUSE_MOVE) w->last_button = input.pressed;
    w->wheel = input.wheel;
    w->wheel_x = input.wheel_x;
    w->key = input.key;
    held = {input.key.shift, input.key.ctrl, input.key.alt};
    return w->deliver(kind, control);
}

void simulate_leave(int64_t window, Point at) {
    auto* w = window_of(window);
    if (!w) return;
    // leaveEvent asks the cursor where it went, so the pointer has to be moved before the event is
    // sent. sendEvent runs the handler at once, which lets the event live on the stack.
    QCursor::setPos(w->mapToGlobal(QPoint(px(at.x), px(at.y))));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w, &leave);
}

Point mouse_position(int64_t window) {
    auto* w = window_of(window);
    return w ? w->mouse : Point{};
}

button mouse_button(int64_t window) {
    auto* w = window_of(window);
    return w ? w->last_button : button::NO_B;
}

Point control_mouse_position(int64_t window) {
    auto* w = window_of(window);
    return w ? w->control_mouse : Point{};
}

bool focus_entered(int64_t window) {
    auto* w = window_of(window);
    return w && w->focus_entered;
}

double wheel_amount(int64_t window) {
    auto* w = window_of(window);
    return w ? w->wheel : 0;
}

double wheel_amount_x(int64_t window) {
    auto* w = window_of(window);
    return w ? w->wheel_x : 0;
}

const St_key_info& key_info(int64_t window) {
    return mutable_key_info(window);
}

// For a known window the reference points into the window itself: the next key event overwrites
// it, and it must not be kept past the window's life. Unknown windows share one blank record that
// is reset on each such call, so whatever was written there is lost.
St_key_info& mutable_key_info(int64_t window) {
    static St_key_info nothing;
    auto* w = window_of(window);
    if (!w) {
        nothing = St_key_info();
        return nothing;
    }
    return w->key;
}

void run_modal(int64_t window) {
    auto* w = window_of(window);
    // A window runs at most one modal loop, and one that has been closed is not shown again this
    // way.
    if (!w || w->modal_loop || w->closing) return;
    QEventLoop loop;
    // The window may be deleted while the loop runs; the guard then turns null and the cleanup is
    // skipped.
    QPointer<Zant_window> guard(w);
    w->modal_loop = &loop;
    // Set before show(), as Qt applies the modality when the window appears.
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
    loop.exec();
    if (guard) {
        // The loop lives on this stack frame, so the pointer to it must not outlast the call. The
        // window is not hidden here: after end_modal it stays visible as an ordinary window.
        guard->modal_loop = nullptr;
        guard->setWindowModality(Qt::NonModal);
    }
}

void end_modal(int64_t window) {
    auto* w = window_of(window);
    // Returns at once; the loop ends when control gets back to it, so the rest of the calling
    // handler still runs.
    if (w && w->modal_loop) w->modal_loop->quit();
}

void call_later(int64_t ms, std::function<void()> fn) {
    // A negative delay counts as 0. The application is the timer's context, so the function runs
    // on its thread and is dropped if the application goes first.
    QTimer::singleShot(static_cast<int>(std::max<int64_t>(0, ms)), QApplication::instance(),
                       std::move(fn));
}

void post_to_main(std::function<void()> fn) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    // Queued even when called on the main thread, so the function never runs inside this call.
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

}  // namespace quovex::native
