#include "native/menu_builder.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace quovex::native {

namespace {

// QMenu draws the text after a tab in its right-aligned shortcut column, which is exactly
// where the caption's shortcut label belongs. Captions have no mnemonics: an "&" is doubled so
// that Qt shows it as itself ("Auto paste & save") instead of underlining the next letter.
QString caption_text(const Menu_entry& entry) {
    return QString::fromStdString(entry.caption.text()).replace('&', QStringLiteral("&&"));
}

void set_state(QAction* action, const Menu_entry& entry) {
    action->setEnabled(!entry.disabled);
    // Only checked items are checkable: an unchecked item shows no check box at all.
    action->setCheckable(entry.checked);
    action->setChecked(entry.checked);
}

void add_entries(QMenu* menu, const std::vector<Menu_entry>& entries) {
    for (const auto& entry : entries) {
        if (entry.caption == "-") {
            menu->addSeparator();
        } else if (entry.opens_submenu) {
            auto* submenu = new QMenu(caption_text(entry), menu);
            add_entries(submenu, entry.children);
            QAction* action = menu->addMenu(submenu);
            set_state(action, entry);
        } else {
            QAction* action = menu->addAction(caption_text(entry));
            action->setData(QVariant::fromValue<qint64>(entry.tag));
            set_state(action, entry);
        }
    }
}

// Window geometry in this layer is in Qt's logical pixels, the units widgets are placed in.
QPoint to_global(QWidget* parent, int64_t x, int64_t y) {
    QPoint at(static_cast<int>(x), static_cast<int>(y));
    return parent ? parent->mapToGlobal(at) : at;
}

// Runs the menu at a screen point and deletes it again; the chosen tag or -1.
int64_t run_menu(QMenu* built, QPoint at) {
    // The menu may die with its parent while its event loop runs; only a live one is deleted.
    QPointer<QMenu> menu = built;
    QAction* chosen = menu->exec(at);
    int64_t tag = -1;
    if (menu && chosen && !chosen->menu() && chosen->data().isValid())
        tag = chosen->data().toLongLong();
    delete menu;
    return tag;
}

}  // namespace

QMenu* build_menu(const std::vector<Menu_entry>& entries, QWidget* parent) {
    auto* menu = new QMenu(parent);
    add_entries(menu, entries);
    return menu;
}

int64_t show_menu(const std::vector<Menu_entry>& entries, QWidget* parent, int64_t x, int64_t y) {
    return run_menu(build_menu(entries, parent), to_global(parent, x, y));
}

int64_t show_menu_below(const std::vector<Menu_entry>& entries, QWidget* anchor) {
    QMenu* menu = build_menu(entries, anchor->window());
    QRect below(anchor->mapToGlobal(QPoint(0, anchor->height())), menu->sizeHint());
    QScreen* screen = anchor->screen();
    QRect room = screen ? screen->availableGeometry() : QRect();
    QPoint at = below.topLeft();
    // A button at the bottom of the screen opens its menu upwards, off the button either way.
    if (room.isValid() && below.bottom() > room.bottom())
        at.setY(anchor->mapToGlobal(QPoint(0, 0)).y() - below.height());
    return run_menu(menu, at);
}

}  // namespace quovex::native
