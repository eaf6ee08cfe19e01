/*
 * Makes the columns and controls of a window as Qt widgets and lets callers reach them by integer
 * handles. The functions look the handle up in one of two tables; for an unknown one they do
 * nothing or return zero, false, -1 or an empty value. make_control connects each kind's signals,
 * and create_control then stores the handle on the widget, where report() finds it when a signal
 * fires. The functions ending in _px take or return device pixels, while Qt works in logical ones.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include "native/qt_bridge.h"
#include "native/window.h"
#include "native/window_widgets.h"

namespace quovex::native {

// Columns and controls have separate tables: a handle has to be looked up in the one it was added
// to.
Handle_table<QWidget> columns;
Handle_table<QWidget> controls;

namespace {

// Reports a control gaining or losing the keyboard focus.
class Focus_watch : public QObject {
public:
    // The control is the watcher's Qt parent, so the watcher is deleted with it and nobody has to
    // keep a pointer to it.
    Focus_watch(QWidget* control, int64_t handle) : QObject(control), handle_(handle) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
            // Gaining and losing focus are delivered as the same event, so focus_entered has to be
            // set before deliver() for the receiver to tell them apart.
            if (Zant_window* w = owner_window(static_cast<QWidget*>(watched))) {
                w->focus_entered = e->type() == QEvent::FocusIn;
                w->deliver(Event::KEYBOARD_FOCUS, handle_);
            }
        }
        // False passes the event on to the control; true would swallow it, and the control would
        // not react to its own focus change.
        return false;
    }

private:
    int64_t handle_;
};

}  // namespace

// --- columns ---------------------------------------------------------------------------------

int64_t create_column(int64_t window, int64_t parent, const Str& name, double width, double height,
                      bool border) {
    // The parent column wins; without one the column is placed in the window itself. 0 means
    // neither was found.
    QWidget* host = columns.get(parent);
    if (!host) host = window_of(window);
    if (!host) return 0;
    auto* column = new QFrame(host);
    column->setObjectName(to_qt(name));
    column->setFrameShape(border ? QFrame::Box : QFrame::NoFrame);
    column->setLineWidth(border ? 1 : 0);
    column->setMouseTracking(true);  // moves over the empty area reach the form
    column->resize(px(width), px(height));
    // A child added to a parent that is already on screen stays hidden until it is shown.
    column->show();
    return columns.add_low(column);
}

// Device pixels of the layers above to Qt's logical pixels, and back.
QRect logical_rect(int64_t x, int64_t y, int64_t width, int64_t height) {
    // Both edges are converted, not the size, so a rectangle's right edge and the left edge of a
    // neighbour starting there round alike and leave no gap. QRect counts its bottom right point
    // as inside, hence the - 1: at a scale of 2, x 100 and width 50 give 50 to 74, which is 25
    // wide.
    return QRect(QPoint(logical_from_device(x), logical_from_device(y)),
                 QPoint(logical_from_device(x + width) - 1, logical_from_device(y + height) - 1));
}

void set_column_geometry_px(int64_t column, int64_t x, int64_t y, int64_t width, int64_t height) {
    if (auto* c = columns.get(column)) c->setGeometry(logical_rect(x, y, width, height));
}

int64_t column_width_px(int64_t column) {
    auto* c = columns.get(column);
    // Qt keeps whole logical pixels, so at a fractional scale the width may differ slightly from
    // the one set.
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
    // isHidden() tells whether the column itself was hidden. isVisible() would also be false while
    // the window around it is not shown yet.
    return c && !c->isHidden();
}

// --- controls --------------------------------------------------------------------------------

namespace {

// Tells the form about `kind` in `control`, which carries its handle.
void report(QWidget* control, Event kind) {
    // The handle is read when the signal fires, because it does not exist yet when make_control
    // connects the signal.
    deliver_from(control, control->property(kHandleProperty).toLongLong(), kind);
}

// Each kind of control, made and connected in one place.
QWidget* make_control(control_kind kind, QWidget* host, const QString& text, int64_t options) {
    // The host becomes the widget's Qt parent and so its owner. Initial texts are set before the
    // signals are connected, so they report no change. The lambdas capture only the sender, and
    // their connections end with it.
    switch (kind) {
        case control_kind::LABEL: return new QLabel(text, host);
        case control_kind::BUTTON: {
            auto* b = new QPushButton(text, host);
            QObject::connect(b, &QPushButton::clicked, [b] { report(b, Event::CLICK); });
            return b;
        }
        case control_kind::CHECKBOX: {
            auto* c = new QCheckBox(text, host);
            // toggled also fires when the program changes the state, so set_control_checked
            // reports VALUE_CHANGE too.
            QObject::connect(c, &QCheckBox::toggled, [c] { report(c, Event::VALUE_CHANGE); });
            return c;
        }
        case control_kind::EDIT: {
            auto* e = new QLineEdit(text, host);
            // textEdited fires for the user's edits but not for setText(), so a text set by the
            // program is not filtered. Only characters are checked, not their order: "12a" becomes
            // "12", but "1-2+" stays.
            if (options & 1) {  // numeric: digits, the separators and signs only
                QObject::connect(e, &QLineEdit::textEdited, [e](const QString& t) {
                    QString kept;
                    for (QChar ch : t)
                        if (QStringLiteral("0123456789.,+-").contains(ch)) kept += ch;
                    // setText() moves the cursor to the end and drops the undo history, so it is
                    // called only when a character was removed.
                    if (kept != t) e->setText(kept);
                });
            }
            QObject::connect(e, &QLineEdit::textChanged, [e] { report(e, Event::VALUE_CHANGE); });
            return e;
        }
        case control_kind::DATE: {
            auto* d = new QDateEdit(host);
            QObject::connect(d, &QDateEdit::dateChanged, [d] { report(d, Event::VALUE_CHANGE); });
            return d;
        }
        case control_kind::MEMO: {
            auto* memo = new QPlainTextEdit(text, host);
            // Option bits: 1 read-only, 2 no word wrap, 4 no scroll bars.
            memo->setReadOnly(options & 1);
            if (options & 2) memo->setLineWrapMode(QPlainTextEdit::NoWrap);
            // Only the vertical bar is turned off; with bit 2 set as well, a long line can still
            // bring up the horizontal one.
            if (options & 4) memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            QObject::connect(memo, &QPlainTextEdit::textChanged,
                             [memo] { report(memo, Event::VALUE_CHANGE); });
            return memo;
        }
        case control_kind::COMBO: {
            auto* cb = new QComboBox(host);
            QObject::connect(cb, &QComboBox::currentIndexChanged,
                             [cb] { report(cb, Event::SELECTION_CHANGE); });
            return cb;
        }
        case control_kind::LISTBOX: {
            auto* l = new QListWidget(host);
            QObject::connect(l, &QListWidget::currentRowChanged,
                             [l] { report(l, Event::SELECTION_CHANGE); });
            return l;
        }
        case control_kind::PROGRESS: return new QProgressBar(host);
        case control_kind::SEPARATOR: {
            auto* line = new QFrame(host);
            line->setFrameShape(QFrame::HLine);
            return line;
        }
        case control_kind::PANEL: return new QWidget(host);
        case control_kind::PAINT_PANEL: return new Paint_panel(host, options);
    }
    // Reached only by a value outside the cases above; create_control turns the null into handle
    // 0.
    return nullptr;
}

}  // namespace

int64_t create_control(int64_t window, int64_t column, control_kind kind, const Str& text,
                       int64_t options) {
    QWidget* host = columns.get(column);
    if (!host) host = window_of(window);
    if (!host) return 0;
    QWidget* widget = make_control(kind, host, to_qt(text), options);
    if (!widget) return 0;
    // The handle exists only once the widget does. It then goes to the property read by report(),
    // to a paint panel's own field and to the focus watcher, all before the control is shown.
    int64_t handle = controls.add_low(widget);
    widget->setProperty(kHandleProperty, QVariant::fromValue<qlonglong>(handle));
    if (auto* panel = dynamic_cast<Paint_panel*>(widget)) panel->handle = handle;
    widget->installEventFilter(new Focus_watch(widget, handle));
    widget->show();
    return handle;
}

void destroy_control(int64_t control) {
    if (auto* c = controls.get(control)) {
        // The handle is dropped at once, so later calls with it find nothing. The widget is
        // deleted from the event loop, which lets a control be destroyed while it is still
        // handling its own signal.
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
    // A null widget fails every cast, so an unknown handle falls through. QAbstractButton covers
    // both push buttons and checkboxes. A combo box that is not editable selects the item with
    // this text and stays as it is when none matches.
    QWidget* c = controls.get(control);
    if (auto* l = dynamic_cast<QLabel*>(c))
        l->setText(to_qt(text));
    else if (auto* b = dynamic_cast<QAbstractButton*>(c))
        b->setText(to_qt(text));
    else if (auto* e = dynamic_cast<QLineEdit*>(c))
        e->setText(to_qt(text));
    else if (auto* m = dynamic_cast<QPlainTextEdit*>(c))
        m->setPlainText(to_qt(text));
    else if (auto* cb = dynamic_cast<QComboBox*>(c))
        cb->setCurrentText(to_qt(text));
}

Str control_text(int64_t control) {
    // Kinds not listed, such as date fields and list boxes, give an empty text.
    QWidget* c = controls.get(control);
    if (auto* l = dynamic_cast<QLabel*>(c)) return from_qt(l->text());
    if (auto* b = dynamic_cast<QAbstractButton*>(c)) return from_qt(b->text());
    if (auto* e = dynamic_cast<QLineEdit*>(c)) return from_qt(e->text());
    if (auto* m = dynamic_cast<QPlainTextEdit*>(c)) return from_qt(m->toPlainText());
    if (auto* cb = dynamic_cast<QComboBox*>(c)) return from_qt(cb->currentText());
    return Str();
}

void set_control_enabled(int64_t control, bool enabled) {
    if (auto* c = controls.get(control)) c->setEnabled(enabled);
}

bool control_enabled(int64_t control) {
    auto* c = controls.get(control);
    // Also false while a parent of the control is disabled, even if the control itself was
    // enabled.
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
    // Relative to the window, not to the column: a control at (5, 5) in a column at (100, 20)
    // gives (105, 25) in logical pixels, which pt() then converts.
    QPoint at = c->mapTo(c->window(), QPoint(0, 0));
    return {pt(at.x()), pt(at.y())};
}

void set_control_checked(int64_t control, bool checked) {
    // Push buttons are not checkable by default, so this takes effect on checkboxes.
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
    // Which role is painted depends on the widget: labels use Window, text fields and lists Base,
    // push buttons Button. Setting all three spares a case for each kind.
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
        palette.setColor(role, color_of(background));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, color_of(foreground));
    // Plain widgets such as labels do not paint their background without this.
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
    for (const auto& item : items) list << to_qt(item);
    if (auto* cb = dynamic_cast<QComboBox*>(c)) {
        // Clearing and refilling change the current item, which would be reported as
        // SELECTION_CHANGE. A refilled combo box stands on its first item without any report, so
        // callers that need the selection must ask for it.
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
    // The same value as for a list with nothing selected.
    return -1;
}

void set_control_selected(int64_t control, int64_t index) {
    // Signals are not blocked here, so a new index reports SELECTION_CHANGE; -1 clears the
    // selection.
    QWidget* c = controls.get(control);
    if (auto* cb = dynamic_cast<QComboBox*>(c)) cb->setCurrentIndex(static_cast<int>(index));
    if (auto* l = dynamic_cast<QListWidget*>(c)) l->setCurrentRow(static_cast<int>(index));
}

void set_control_value(int64_t control, int64_t value) {
    // make_control leaves Qt's default range of 0 to 100, and Qt ignores values outside the range:
    // 101 leaves the bar where it was.
    if (auto* p = dynamic_cast<QProgressBar*>(controls.get(control)))
        p->setValue(static_cast<int>(value));
}

void focus_control(int64_t control) {
    if (auto* c = controls.get(control)) c->setFocus();
}

void click_control(int64_t control) {
    // Takes the same path as a user's click: a button reports CLICK, a checkbox toggles and
    // reports VALUE_CHANGE, and a disabled one does nothing.
    if (auto* b = dynamic_cast<QAbstractButton*>(controls.get(control))) b->click();
}

}  // namespace quovex::native
