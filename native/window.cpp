#include "native/window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QEventLoop>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPainter>
#include <QPaintEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <QWindow>
#include <cmath>
#include <memory>

#include "native/handle_table.h"
#include "native/key_map.h"
#include "native/system.h"
#include "native/units.h"
#include "native/window_table.h"

namespace quovex::native {

namespace {

// Inside widgets "event" names QWidget::event, so the framework's kinds go by this name.
using Event = quovex::event;

QString q(const Str& s) { return QString::fromUtf8(s.c_str(), static_cast<int>(s.byte_length())); }
Str s(const QString& q) { return Str(q.toUtf8().toStdString()); }

// Qt's logical coordinates from and to points.
int px(double points) { return logical_from_points(points); }
double pt(double pixels) { return points_from_logical(pixels); }

// Colours are 0xAABBGGRR values of which the low 24 bits count.
QColor color_of(int64_t c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

button button_of(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton: return button::LMB;
        case Qt::RightButton: return button::RMB;
        case Qt::MiddleButton: return button::MMB;
        default: return button::NO_B;
    }
}

Held_keys held;

Handle_table<QWidget> columns;
Handle_table<QWidget> controls;
Handle_table<QTimer> timers;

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
    double wheel_pending = 0;  // Qt's deltas since the last wheel event
    St_key_info key;
    bool was_shown = false;
    QRect normal_geometry;  // the place to return to from full screen
    bool full_screen = false;
    bool closing = false;
    int64_t alpha = 255;
    bool focus_entered = false;  // of the last KEYBOARD_FOCUS: gained (true) or lost
    QEventLoop* modal_loop = nullptr;

    bool deliver(Event kind, int64_t control = 0) { return client_ && client_->native_event(kind, control); }
    // The files become the argument list and the form is told to open them (COMMAND).
    void open_files(const DynAStr& paths) {
        DynAStr list{argument(0)};
        for (const Str& p : paths) list.add(p);
        set_arguments(list);
        deliver(Event::COMMAND);
    }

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
        held = {bool(m & Qt::ShiftModifier), bool(m & Qt::ControlModifier), bool(m & Qt::AltModifier)};
    }

protected:
    void mouseMoveEvent(QMouseEvent* e) override {
        hold(e->modifiers());
        record_mouse(e->position());
        deliver(Event::MOUSE_MOVE);
    }
    void mousePressEvent(QMouseEvent* e) override {
        hold(e->modifiers());
        record_mouse(e->position());
        last_button = button_of(e->button());
        deliver(Event::MOUSE_DOWN);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        record_mouse(e->position());
        last_button = button_of(e->button());
        // As on the platforms this program comes from, the click arrives before the release.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            deliver(Event::CLICK);
        deliver(Event::MOUSE_UP);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        record_mouse(e->position());
        last_button = button_of(e->button());
        deliver(Event::MOUSE_DOUBLE_CLICK);
    }
    void wheelEvent(QWheelEvent* e) override {
        record_mouse(e->position());
        // One standard notch (120) is a quarter: the platform's deltas × 0.5 / 240.
        wheel_pending += e->angleDelta().y();
        wheel = wheel_pending * 0.5 / 240.0;
        wheel_pending = 0;
        e->setAccepted(deliver(Event::MOUSE_WHEEL));
    }
    void keyPressEvent(QKeyEvent* e) override {
        key = St_key_info();
        fill_modifiers(e->modifiers());
        key.toggled = false;
        set_key_from_virtual(key, virtual_key_of(e->key(), e->modifiers() & Qt::KeypadModifier, e->nativeScanCode()));
        bool handled = deliver(Event::KEY_DOWN, focused_control()) || key.handled;
        if (handled) return;
        QString text = e->text();
        // Control characters other than Enter, Escape and Backspace are not typed text.
        if (text.isEmpty()) return;
        char16_t first = text[0].unicode();
        if (first < 32 && first != '\r' && first != 27 && first != '\b') return;
        Str typed = s(text);
        key = St_key_info();
        key.text = typed;
        key.key = typed.byte_length() == 1 ? static_cast<unsigned char>(typed.text()[0]) : 0;
        fill_modifiers(e->modifiers());
        if (key.ctrl && key.alt) key.ctrl = false;  // AltGr
        deliver(Event::KEY_PRESS);
    }
    void keyReleaseEvent(QKeyEvent* e) override {
        key = St_key_info();
        fill_modifiers(e->modifiers());
        set_key_from_virtual(key, virtual_key_of(e->key(), e->modifiers() & Qt::KeypadModifier, e->nativeScanCode()));
        deliver(Event::KEY_UP);
    }
    void resizeEvent(QResizeEvent*) override {
        if (was_shown) deliver(Event::RESIZE);
    }
    void moveEvent(QMoveEvent*) override {
        if (was_shown) deliver(Event::MOVED);
    }
    void showEvent(QShowEvent*) override {
        was_shown = true;
        deliver(Event::SHOWN);
    }
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::ActivationChange && isActiveWindow()) deliver(Event::ACTIVATED);
        QWidget::changeEvent(e);
    }
    void closeEvent(QCloseEvent* e) override {
        if (closing) {
            e->ignore();
            return;
        }
        if (deliver(Event::CLOSING)) {
            e->ignore();
            return;
        }
        closing = true;
        e->accept();
        if (modal_loop) modal_loop->quit();
        deliver(Event::CLOSED);
    }
    void dragEnterEvent(QDragEnterEvent* e) override {
        if (e->mimeData()->hasUrls()) e->acceptProposedAction();
    }
    void dropEvent(QDropEvent* e) override {
        DynAStr paths;
        for (const QUrl& url : e->mimeData()->urls())
            if (url.isLocalFile()) paths.add(s(url.toLocalFile()));
        if (paths.empty()) return;
        e->acceptProposedAction();
        open_files(paths);
    }
};

Handle_table<Zant_window> windows;

Zant_window* window_of(int64_t handle) { return windows.get(handle); }

// Controls carry their handle, so that input inside them can name them.
constexpr const char* kHandleProperty = "quovex_handle";

int64_t Zant_window::focused_control() const {
    for (QWidget* w = focusWidget(); w && w != this; w = w->parentWidget()) {
        QVariant id = w->property(kHandleProperty);
        if (id.isValid()) return id.toLongLong();
    }
    return 0;
}

// The window a column or control belongs to.
Zant_window* owner_window(QWidget* w) { return w ? dynamic_cast<Zant_window*>(w->window()) : nullptr; }

void deliver_from(QWidget* control, int64_t handle, Event kind) {
    if (Zant_window* w = owner_window(control)) w->deliver(kind, handle);
}

// Reports a control gaining or losing the keyboard focus.
class Focus_watch : public QObject {
public:
    Focus_watch(QWidget* control, int64_t handle) : QObject(control), handle_(handle) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
            if (Zant_window* w = owner_window(static_cast<QWidget*>(watched))) {
                w->focus_entered = e->type() == QEvent::FocusIn;
                w->deliver(Event::KEYBOARD_FOCUS, handle_);
            }
        }
        return false;
    }

private:
    int64_t handle_;
};

// The drawing surface of a paint box: the form paints into an image of its own in the three
// stages, and the panel shows that image. Mouse input goes to the form with the panel as the
// control, in the form's client coordinates.
class Paint_panel : public QWidget {
public:
    Paint_panel(QWidget* parent, int64_t options) : QWidget(parent) {
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel comes from the image
        setFocusPolicy(Qt::StrongFocus);
        if (options & 1) vertical = make_bar(Qt::Vertical);
        if (options & 2) horizontal = make_bar(Qt::Horizontal);
    }

    int64_t handle = 0;
    QImage image;
    QScrollBar* vertical = nullptr;
    QScrollBar* horizontal = nullptr;

    QSize area() const {
        return QSize(width() - (vertical ? vertical->sizeHint().width() : 0),
                     height() - (horizontal ? horizontal->sizeHint().height() : 0));
    }

    void deliver_mouse(Event kind, QMouseEvent* e) {
        Zant_window* w = owner_window(this);
        if (!w) return;
        Zant_window::hold(e->modifiers());
        w->record_mouse(mapTo(w, e->position().toPoint()));
        w->control_mouse = {pt(e->position().x()), pt(e->position().y())};
        if (kind != Event::MOUSE_MOVE) w->last_button = button_of(e->button());
        w->deliver(kind, handle);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        Zant_window* w = owner_window(this);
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
    void resizeEvent(QResizeEvent*) override { place_bars(); }
    void mouseMoveEvent(QMouseEvent* e) override { deliver_mouse(Event::MOUSE_MOVE, e); }
    void mousePressEvent(QMouseEvent* e) override { deliver_mouse(Event::MOUSE_DOWN, e); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // As on the platforms this program comes from, the click arrives before the release.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            deliver_mouse(Event::CLICK, e);
        deliver_mouse(Event::MOUSE_UP, e);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override { deliver_mouse(Event::MOUSE_DOUBLE_CLICK, e); }
    void wheelEvent(QWheelEvent* e) override {
        Zant_window* w = owner_window(this);
        if (!w) return;
        w->record_mouse(mapTo(w, e->position().toPoint()));
        w->wheel = e->angleDelta().y() * 0.5 / 240.0;
        if (w->deliver(Event::MOUSE_WHEEL, handle)) {
            e->accept();
        } else if (vertical) {
            QApplication::sendEvent(vertical, e);
        }
    }

private:
    QScrollBar* make_bar(Qt::Orientation orientation) {
        auto* bar = new QScrollBar(orientation, this);
        bar->setRange(0, 0);
        QObject::connect(bar, &QScrollBar::valueChanged, [this] {
            if (Zant_window* w = owner_window(this)) w->deliver(Event::SCROLLED, handle);
        });
        return bar;
    }
    void place_bars() {
        QSize a = area();
        if (vertical) vertical->setGeometry(a.width(), 0, width() - a.width(), a.height());
        if (horizontal) horizontal->setGeometry(0, a.height(), a.width(), height() - a.height());
    }
};

Paint_panel* panel_of(int64_t handle) { return dynamic_cast<Paint_panel*>(controls.get(handle)); }

}  // namespace

QWidget* window_widget(int64_t window_handle) { return window_of(window_handle); }

int64_t create_window(Window_client* client, const Str& font_name, double font_points) {
    auto* w = new Zant_window(client);
    if (!font_name.empty() || font_points > 0) {
        QFont font = w->font();
        if (!font_name.empty()) font.setFamily(q(font_name));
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
    windows.remove(window);
    w->client_ = nullptr;  // no more events for a form that is going away
    if (w->modal_loop) w->modal_loop->quit();
    w->hide();
    w->deleteLater();
}

bool window_exists(int64_t window) { return window_of(window) != nullptr; }

void show_window(int64_t window) {
    if (auto* w = window_of(window)) w->show();
}

void raise_window(int64_t window) {
    auto* w = window_of(window);
    if (!w) return;
    if (w->isMinimized()) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->show();
    w->raise();
    w->activateWindow();
}

void open_files_in_window(int64_t window, const DynAStr& paths) {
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

bool window_closing(int64_t window) {
    auto* w = window_of(window);
    return w && w->closing;
}

void set_window_enabled(int64_t window, bool enabled) {
    if (auto* w = window_of(window)) w->setEnabled(enabled);
}

void set_window_caption(int64_t window, const Str& caption) {
    if (auto* w = window_of(window)) w->setWindowTitle(q(caption));
}

Str window_caption(int64_t window) {
    auto* w = window_of(window);
    return w ? s(w->windowTitle()) : Str();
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
        QSize border = w->frameGeometry().size() - w->size();
        w->resize(std::max(1, px(r.width) - border.width()), std::max(1, px(r.height) - border.height()));
    }
}

void move_window(int64_t window, double x, double y) {
    if (auto* w = window_of(window)) w->move(px(x), px(y));
}

void resize_window(int64_t window, double width, double height) {
    if (auto* w = window_of(window)) {
        QSize border = w->frameGeometry().size() - w->size();
        w->resize(std::max(1, px(width) - border.width()), std::max(1, px(height) - border.height()));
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
    QPoint origin = w->mapToGlobal(QPoint(0, 0));
    return {pt(origin.x()), pt(origin.y())};
}

bool set_client_size(int64_t window, double width, double height) {
    auto* w = window_of(window);
    if (!w) return false;
    w->resize(std::max(1, px(width)), std::max(1, px(height)));
    return true;
}

void set_min_size(int64_t window, double width, double height) {
    if (auto* w = window_of(window)) w->setMinimumSize(std::max(0, px(width)), std::max(0, px(height)));
}

state window_state(int64_t window) {
    auto* w = window_of(window);
    if (!w) return state::NORMAL;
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
        if (!w->full_screen) w->normal_geometry = w->geometry();
        w->full_screen = true;
        const auto screens = QGuiApplication::screens();
        QScreen* target = monitor >= 0 && monitor < screens.size() ? screens[static_cast<int>(monitor)]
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
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, color_of(background));
    palette.setColor(QPalette::WindowText, color_of(foreground));
    w->setAutoFillBackground(true);
    w->setPalette(palette);
}

void repaint_window(int64_t window) {
    if (auto* w = window_of(window)) w->update();
}

void focus_window(int64_t window) {
    if (auto* w = window_of(window)) {
        w->activateWindow();
        w->setFocus();
    }
}

Held_keys held_keys() { return held; }

bool simulate_event(int64_t window, event kind, int64_t control, const Simulated_input& input) {
    auto* w = window_of(window);
    if (!w) return false;
    w->mouse = input.mouse;
    w->control_mouse = input.mouse;
    if (kind != Event::MOUSE_MOVE) w->last_button = input.pressed;
    w->wheel = input.wheel;
    w->key = input.key;
    held = {input.key.shift, input.key.ctrl, input.key.alt};
    return w->deliver(kind, control);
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

const St_key_info& key_info(int64_t window) { return mutable_key_info(window); }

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
    if (!w || w->modal_loop || w->closing) return;
    QEventLoop loop;
    QPointer<Zant_window> guard(w);
    w->modal_loop = &loop;
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
    loop.exec();
    if (guard) {
        guard->modal_loop = nullptr;
        guard->setWindowModality(Qt::NonModal);
    }
}

void end_modal(int64_t window) {
    auto* w = window_of(window);
    if (w && w->modal_loop) w->modal_loop->quit();
}

void call_later(int64_t ms, std::function<void()> fn) {
    QTimer::singleShot(static_cast<int>(std::max<int64_t>(0, ms)), QApplication::instance(),
                       std::move(fn));
}

void post_to_main(std::function<void()> fn) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

// --- columns ---------------------------------------------------------------------------------

int64_t create_column(int64_t window, int64_t parent, const Str& name, double width, double height,
                      bool border) {
    QWidget* host = columns.get(parent);
    if (!host) host = window_of(window);
    if (!host) return 0;
    auto* column = new QFrame(host);
    column->setObjectName(q(name));
    column->setFrameShape(border ? QFrame::Box : QFrame::NoFrame);
    column->setLineWidth(border ? 1 : 0);
    column->setMouseTracking(true);  // moves over the empty area reach the form
    column->resize(px(width), px(height));
    column->show();
    return columns.add_low(column);
}

// Device pixels of the layers above to Qt's logical pixels, and back.
QRect logical_rect(int64_t x, int64_t y, int64_t width, int64_t height) {
    return QRect(QPoint(logical_from_device(x), logical_from_device(y)),
                 QPoint(logical_from_device(x + width) - 1, logical_from_device(y + height) - 1));
}

void set_column_geometry_px(int64_t column, int64_t x, int64_t y, int64_t width, int64_t height) {
    if (auto* c = columns.get(column)) c->setGeometry(logical_rect(x, y, width, height));
}

int64_t column_width_px(int64_t column) {
    auto* c = columns.get(column);
    return c ? device_from_logical(c->width()) : 0;
}

int64_t column_height_px(int64_t column) {
    auto* c = columns.get(column);
    return c ? device_from_logical(c->height()) : 0;
}

void set_column_visible(int64_t column, bool visible) {
    if (auto* c = columns.get(column)) c->setVisible(visible);
}

bool column_visible(int64_t column) {
    auto* c = columns.get(column);
    return c && !c->isHidden();
}

// --- controls --------------------------------------------------------------------------------

int64_t create_control(int64_t window, int64_t column, control_kind kind, const Str& text,
                       int64_t options) {
    QWidget* host = columns.get(column);
    if (!host) host = window_of(window);
    if (!host) return 0;
    QWidget* widget = nullptr;
    switch (kind) {
        case control_kind::LABEL: widget = new QLabel(q(text), host); break;
        case control_kind::BUTTON: widget = new QPushButton(q(text), host); break;
        case control_kind::CHECKBOX: widget = new QCheckBox(q(text), host); break;
        case control_kind::EDIT: widget = new QLineEdit(q(text), host); break;
        case control_kind::DATE: widget = new QDateEdit(host); break;
        case control_kind::MEMO: {
            auto* memo = new QPlainTextEdit(q(text), host);
            // Option bits: 1 read-only, 2 no word wrap, 4 no scroll bars.
            memo->setReadOnly(options & 1);
            if (options & 2) memo->setLineWrapMode(QPlainTextEdit::NoWrap);
            if (options & 4) memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            widget = memo;
            break;
        }
        case control_kind::COMBO: widget = new QComboBox(host); break;
        case control_kind::LISTBOX: widget = new QListWidget(host); break;
        case control_kind::PROGRESS: widget = new QProgressBar(host); break;
        case control_kind::SEPARATOR: {
            auto* line = new QFrame(host);
            line->setFrameShape(QFrame::HLine);
            widget = line;
            break;
        }
        case control_kind::PANEL: widget = new QWidget(host); break;
        case control_kind::PAINT_PANEL: widget = new Paint_panel(host, options); break;
    }
    int64_t handle = controls.add_low(widget);
    widget->setProperty(kHandleProperty, QVariant::fromValue<qlonglong>(handle));
    if (auto* panel = dynamic_cast<Paint_panel*>(widget)) panel->handle = handle;
    if (auto* b = dynamic_cast<QPushButton*>(widget)) {
        QObject::connect(b, &QPushButton::clicked, [b, handle] { deliver_from(b, handle, Event::CLICK); });
    } else if (auto* c = dynamic_cast<QCheckBox*>(widget)) {
        QObject::connect(c, &QCheckBox::toggled, [c, handle] { deliver_from(c, handle, Event::VALUE_CHANGE); });
    } else if (auto* e = dynamic_cast<QLineEdit*>(widget)) {
        if (options & 1) {  // numeric: digits, the separators and signs only
            QObject::connect(e, &QLineEdit::textEdited, [e](const QString& t) {
                QString kept;
                for (QChar ch : t)
                    if (QStringLiteral("0123456789.,+-").contains(ch)) kept += ch;
                if (kept != t) e->setText(kept);
            });
        }
        QObject::connect(e, &QLineEdit::textChanged, [e, handle] { deliver_from(e, handle, Event::VALUE_CHANGE); });
    } else if (auto* m = dynamic_cast<QPlainTextEdit*>(widget)) {
        QObject::connect(m, &QPlainTextEdit::textChanged, [m, handle] { deliver_from(m, handle, Event::VALUE_CHANGE); });
    } else if (auto* d = dynamic_cast<QDateEdit*>(widget)) {
        QObject::connect(d, &QDateEdit::dateChanged, [d, handle] { deliver_from(d, handle, Event::VALUE_CHANGE); });
    } else if (auto* cb = dynamic_cast<QComboBox*>(widget)) {
        QObject::connect(cb, &QComboBox::currentIndexChanged, [cb, handle] { deliver_from(cb, handle, Event::SELECTION_CHANGE); });
    } else if (auto* l = dynamic_cast<QListWidget*>(widget)) {
        QObject::connect(l, &QListWidget::currentRowChanged, [l, handle] { deliver_from(l, handle, Event::SELECTION_CHANGE); });
    }
    widget->installEventFilter(new Focus_watch(widget, handle));
    widget->show();
    return handle;
}

void destroy_control(int64_t control) {
    if (auto* c = controls.get(control)) {
        controls.remove(control);
        c->deleteLater();
    }
}

void set_control_geometry_px(int64_t control, int64_t x, int64_t y, int64_t width, int64_t height) {
    if (auto* c = controls.get(control)) c->setGeometry(logical_rect(x, y, width, height));
}

int64_t control_preferred_width_px(int64_t control) {
    auto* c = controls.get(control);
    return c ? device_from_logical(c->sizeHint().width()) : 0;
}

int64_t control_preferred_height_px(int64_t control) {
    auto* c = controls.get(control);
    return c ? device_from_logical(c->sizeHint().height()) : 0;
}

void set_control_text(int64_t control, const Str& text) {
    QWidget* c = controls.get(control);
    if (auto* l = dynamic_cast<QLabel*>(c)) l->setText(q(text));
    else if (auto* b = dynamic_cast<QAbstractButton*>(c)) b->setText(q(text));
    else if (auto* e = dynamic_cast<QLineEdit*>(c)) e->setText(q(text));
    else if (auto* m = dynamic_cast<QPlainTextEdit*>(c)) m->setPlainText(q(text));
    else if (auto* cb = dynamic_cast<QComboBox*>(c)) cb->setCurrentText(q(text));
}

Str control_text(int64_t control) {
    QWidget* c = controls.get(control);
    if (auto* l = dynamic_cast<QLabel*>(c)) return s(l->text());
    if (auto* b = dynamic_cast<QAbstractButton*>(c)) return s(b->text());
    if (auto* e = dynamic_cast<QLineEdit*>(c)) return s(e->text());
    if (auto* m = dynamic_cast<QPlainTextEdit*>(c)) return s(m->toPlainText());
    if (auto* cb = dynamic_cast<QComboBox*>(c)) return s(cb->currentText());
    return Str();
}

void set_control_enabled(int64_t control, bool enabled) {
    if (auto* c = controls.get(control)) c->setEnabled(enabled);
}

bool control_enabled(int64_t control) {
    auto* c = controls.get(control);
    return c && c->isEnabled();
}

void set_control_visible(int64_t control, bool visible) {
    if (auto* c = controls.get(control)) c->setVisible(visible);
}

bool control_visible(int64_t control) {
    auto* c = controls.get(control);
    return c && !c->isHidden();
}

Point control_origin(int64_t control) {
    auto* c = controls.get(control);
    if (!c) return {};
    QPoint at = c->mapTo(c->window(), QPoint(0, 0));
    return {pt(at.x()), pt(at.y())};
}

void set_control_checked(int64_t control, bool checked) {
    if (auto* b = dynamic_cast<QAbstractButton*>(controls.get(control))) b->setChecked(checked);
}

bool control_checked(int64_t control) {
    auto* b = dynamic_cast<QAbstractButton*>(controls.get(control));
    return b && b->isChecked();
}

void set_control_colors(int64_t control, int64_t background, int64_t foreground) {
    auto* c = controls.get(control);
    if (!c) return;
    QPalette palette = c->palette();
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
        palette.setColor(role, color_of(background));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, color_of(foreground));
    c->setAutoFillBackground(true);
    c->setPalette(palette);
}

void set_control_read_only(int64_t control, bool read_only) {
    QWidget* c = controls.get(control);
    if (auto* e = dynamic_cast<QLineEdit*>(c)) e->setReadOnly(read_only);
    if (auto* m = dynamic_cast<QPlainTextEdit*>(c)) m->setReadOnly(read_only);
}

void set_control_items(int64_t control, const DynAStr& items) {
    QWidget* c = controls.get(control);
    QStringList list;
    for (const auto& item : items) list << q(item);
    if (auto* cb = dynamic_cast<QComboBox*>(c)) {
        QSignalBlocker quiet(cb);
        cb->clear();
        cb->addItems(list);
    } else if (auto* l = dynamic_cast<QListWidget*>(c)) {
        QSignalBlocker quiet(l);
        l->clear();
        l->addItems(list);
    }
}

int64_t control_selected(int64_t control) {
    QWidget* c = controls.get(control);
    if (auto* cb = dynamic_cast<QComboBox*>(c)) return cb->currentIndex();
    if (auto* l = dynamic_cast<QListWidget*>(c)) return l->currentRow();
    return -1;
}

void set_control_selected(int64_t control, int64_t index) {
    QWidget* c = controls.get(control);
    if (auto* cb = dynamic_cast<QComboBox*>(c)) cb->setCurrentIndex(static_cast<int>(index));
    if (auto* l = dynamic_cast<QListWidget*>(c)) l->setCurrentRow(static_cast<int>(index));
}

void set_control_value(int64_t control, int64_t value) {
    if (auto* p = dynamic_cast<QProgressBar*>(controls.get(control))) p->setValue(static_cast<int>(value));
}

void focus_control(int64_t control) {
    if (auto* c = controls.get(control)) c->setFocus();
}

void click_control(int64_t control) {
    if (auto* b = dynamic_cast<QAbstractButton*>(controls.get(control))) b->click();
}

// --- paint panels ----------------------------------------------------------------------------

void set_panel_image(int64_t panel, const uint8_t* bgra, int64_t width, int64_t height, int64_t stride) {
    Paint_panel* p = panel_of(panel);
    if (!p) return;
    if (!bgra || width <= 0 || height <= 0) {
        p->image = QImage();
        return;
    }
    // Wraps the caller's rows: no copy.
    p->image = QImage(bgra, static_cast<int>(width), static_cast<int>(height), static_cast<qsizetype>(stride),
                      QImage::Format_ARGB32);
    p->image.setDevicePixelRatio(device_pixel_ratio());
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
    double r = device_pixel_ratio();
    p->update(QRectF(x / r, y / r, width / r, height / r).toAlignedRect());
}

void set_panel_scroll(int64_t panel, bool vertical, int64_t maximum, int64_t page, int64_t position) {
    Paint_panel* p = panel_of(panel);
    QScrollBar* bar = p ? (vertical ? p->vertical : p->horizontal) : nullptr;
    if (!bar) return;
    QSignalBlocker quiet(bar);
    bar->setRange(0, static_cast<int>(std::clamp<int64_t>(maximum, 0, INT32_MAX)));
    bar->setPageStep(static_cast<int>(std::clamp<int64_t>(page, 1, INT32_MAX)));
    bar->setValue(static_cast<int>(std::clamp<int64_t>(position, 0, INT32_MAX)));
}

int64_t panel_scroll_position(int64_t panel, bool vertical) {
    Paint_panel* p = panel_of(panel);
    QScrollBar* bar = p ? (vertical ? p->vertical : p->horizontal) : nullptr;
    return bar ? bar->value() : 0;
}

// --- timers ----------------------------------------------------------------------------------

int64_t create_timer(int64_t window, int64_t interval_ms) {
    auto* w = window_of(window);
    if (!w) return 0;
    auto* timer = new QTimer(w);
    timer->setInterval(static_cast<int>(std::clamp<int64_t>(interval_ms, 0, INT32_MAX)));
    int64_t handle = timers.add_low(timer);
    QObject::connect(timer, &QTimer::timeout, [timer, handle] {
        auto* owner = dynamic_cast<Zant_window*>(timer->parent());
        if (owner && owner->client_ && !QCoreApplication::closingDown()) owner->client_->native_timer(handle);
    });
    timer->start();
    return handle;
}

void destroy_timer(int64_t timer) {
    if (auto* t = timers.get(timer)) {
        timers.remove(timer);
        t->stop();
        t->deleteLater();
    }
}

void set_timer_interval(int64_t timer, int64_t interval_ms) {
    if (auto* t = timers.get(timer)) t->setInterval(static_cast<int>(std::clamp<int64_t>(interval_ms, 0, INT32_MAX)));
}

void set_timer_enabled(int64_t timer, bool enabled) {
    auto* t = timers.get(timer);
    if (!t) return;
    if (enabled && !t->isActive()) t->start();
    if (!enabled) t->stop();
}

bool timer_enabled(int64_t timer) {
    auto* t = timers.get(timer);
    return t && t->isActive();
}

// --- dialogs -------------------------------------------------------------------------------

Str run_file_dialog(int64_t window, bool save, const Str& title, const Str& filter,
                    const Str& initial_directory, const Str& file_name, int64_t* filter_index) {
    // "Name|*.a;*.b|Other|*.c" becomes Qt's "Name (*.a *.b);;Other (*.c)".
    QStringList parts = q(filter).split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
    QString start = q(initial_directory) + q(file_name);
    QWidget* parent = window_of(window);
    QString selected;
    if (filter_index && *filter_index >= 0 && *filter_index < filters.size())
        selected = filters[*filter_index];
    QString chosen =
        save ? QFileDialog::getSaveFileName(parent, q(title), start, filters.join(";;"), &selected,
                                            QFileDialog::DontConfirmOverwrite)
             : QFileDialog::getOpenFileName(parent, q(title), start, filters.join(";;"), &selected);
    if (filter_index && !chosen.isEmpty()) *filter_index = filters.indexOf(selected);
    return s(chosen);
}

bool platform_message_box(int64_t window, const Str& title, const Str& text, bool question,
                          bool default_yes) {
    QWidget* parent = window_of(window);
    if (question)
        return QMessageBox::question(parent, q(title), q(text), QMessageBox::Yes | QMessageBox::No,
                                     default_yes ? QMessageBox::Yes : QMessageBox::No) ==
               QMessageBox::Yes;
    QMessageBox::information(parent, q(title), q(text));
    return true;
}

}  // namespace quovex::native
