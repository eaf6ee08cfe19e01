#include "native/menu_popup.h"
#include "native/menu_builder.h"
#include "native/window.h"
#include "native/window_table.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace quovex::native {
namespace {

Menu_entry item(const char* name, const char* caption, int64_t tag) {
    Menu_entry e;
    e.name = Str(name);
    e.caption = Str(caption);
    e.tag = tag;
    return e;
}

// OPEN, a separator, a disabled SAVE, a checked GRID and a VIEW submenu holding FIT, then
// an empty (so disabled) MORE submenu.
std::vector<Menu_entry> sample_entries() {
    std::vector<Menu_entry> entries{item("OPEN", "&Open\tCtrl+O", 0), item("-", "-", 1),
                                    item("SAVE", "Save", 2),          item("GRID", "Grid", 3),
                                    item("VIEW", "View", 4),          item("MORE", "More", 6)};
    entries[2].disabled = true;
    entries[3].checked = true;
    entries[4].opens_submenu = true;
    entries[4].children.push_back(item("FIT", "Fit\tF", 5));
    entries[5].opens_submenu = true;
    entries[5].disabled = true;
    return entries;
}

TEST(MenuBuild, ActionsMatchTheEntries) {
    std::unique_ptr<QMenu> menu(build_menu(sample_entries(), nullptr));
    QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 6);

    // The caption goes through whole, an "&" shown as itself (Qt's "&&"); QMenu shows the part
    // after the tab as the shortcut.
    EXPECT_EQ(actions[0]->text(), "&&Open\tCtrl+O");
    EXPECT_EQ(actions[0]->iconText(), "&Open\tCtrl+O");  // what Qt shows, mnemonics resolved
    EXPECT_TRUE(actions[0]->isEnabled());
    EXPECT_FALSE(actions[0]->isCheckable());
    EXPECT_EQ(actions[0]->data().toLongLong(), 0);

    EXPECT_TRUE(actions[1]->isSeparator());

    EXPECT_EQ(actions[2]->text(), "Save");
    EXPECT_FALSE(actions[2]->isEnabled());
    EXPECT_EQ(actions[2]->data().toLongLong(), 2);

    EXPECT_TRUE(actions[3]->isCheckable());
    EXPECT_TRUE(actions[3]->isChecked());
    EXPECT_TRUE(actions[3]->isEnabled());

    QMenu* view = actions[4]->menu();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(actions[4]->text(), "View");
    EXPECT_TRUE(actions[4]->isEnabled());
    ASSERT_EQ(view->actions().size(), 1);
    EXPECT_EQ(view->actions()[0]->text(), "Fit\tF");
    EXPECT_EQ(view->actions()[0]->data().toLongLong(), 5);

    ASSERT_NE(actions[5]->menu(), nullptr);
    EXPECT_FALSE(actions[5]->isEnabled());
    EXPECT_TRUE(actions[5]->menu()->actions().isEmpty());
}

TEST(MenuBuild, ParentOwnsTheMenu) {
    QWidget window;
    QMenu* menu = build_menu({item("A", "a", 0)}, &window);
    EXPECT_EQ(menu->parent(), &window);
    EXPECT_TRUE(menu->isWindow());  // still a popup, not a child widget of the window
}

TEST(MenuBuild, ShortcutLabelIsRightAligned) {
    std::unique_ptr<QMenu> menu(build_menu(
        {item("A", "Open\tX", 0), item("B", "A much longer caption than Open", 1)}, nullptr));
    menu->resize(menu->sizeHint());
    QImage image = menu->grab().toImage();
    QRect row = menu->actionGeometry(menu->actions()[0]);
    // Inset so that the menu's frame, which the row touches, does not count as ink.
    QRect inside = row.adjusted(3, 3, -3, -3);
    int rightmost_ink = -1;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) rightmost_ink = std::max(rightmost_ink, x);
        }
    }
    // Shown inline, "X" would end just after "Open", well left of the row's middle.
    EXPECT_GT(rightmost_ink, row.left() + row.width() * 3 / 4);
}

// Once the menu runs, walks the open popups: each step makes the action with that text
// active in the innermost popup and presses a key on it (Right opens a submenu, Return
// chooses, Escape closes).
void drive_popup(std::vector<std::pair<QString, Qt::Key>> steps) {
    if (steps.empty()) return;
    QTimer::singleShot(10, [steps] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!popup) return;
        auto [text, key] = steps.front();
        for (QAction* action : popup->actions()) {
            if (action->text() == text) popup->setActiveAction(action);
        }
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(popup, &press);
        drive_popup({steps.begin() + 1, steps.end()});
    });
}

// A menu that the driver failed to close would block its test for ever; this closes it and
// fails the test instead.
class MenuShow : public testing::Test {
protected:
    void SetUp() override {
        watchdog_.setSingleShot(true);
        QObject::connect(&watchdog_, &QTimer::timeout, [] {
            ADD_FAILURE() << "the menu was still open";
            while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        });
        watchdog_.start(5000);
    }

private:
    QTimer watchdog_;
};

TEST_F(MenuShow, ReturnsTheChosenTag) {
    QWidget window;
    window.resize(300, 200);
    window.show();
    drive_popup({{"Grid", Qt::Key_Return}});
    EXPECT_EQ(show_menu(sample_entries(), &window, 10, 10), 3);
}

TEST_F(MenuShow, ReturnsTheTagOfASubmenuItem) {
    drive_popup({{"View", Qt::Key_Right}, {"Fit\tF", Qt::Key_Return}});
    EXPECT_EQ(show_menu(sample_entries(), nullptr, 0, 0), 5);
}

TEST_F(MenuShow, SubmenuParentIsNoChoice) {
    drive_popup({{"View", Qt::Key_Return}, {"", Qt::Key_Escape}, {"", Qt::Key_Escape}});
    EXPECT_EQ(show_menu(sample_entries(), nullptr, 0, 0), -1);
}

TEST_F(MenuShow, PopupWithoutAWindowStillRuns) {
    drive_popup({{"Grid", Qt::Key_Return}});
    EXPECT_EQ(popup_menu(0, sample_entries(), 5, 5), 3);
}

TEST_F(MenuShow, NothingChosenGivesMinusOne) {
    drive_popup({{"", Qt::Key_Escape}});
    EXPECT_EQ(show_menu(sample_entries(), nullptr, 0, 0), -1);
}

struct Silent_client final : Window_client {
    bool native_event(event, int64_t) override { return false; }
    void native_timer(int64_t) override {}
};

// A button's menu drops from the button: below it, or above it at the bottom of the screen;
// never where the mouse was last seen.
TEST_F(MenuShow, ABelowMenuHangsFromItsControl) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect room = screen->availableGeometry();
    struct Case {
        const char* where;
        int window_y;  // from the top of the room
        bool opens_below;
    } cases[] = {{"room below", 0, true},
                 {"at the bottom of the screen", room.height() - 100, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        Silent_client client;
        int64_t window = create_window(&client, "", 0);
        QWidget* w = window_widget(window);
        w->setGeometry(room.x() + 40, room.y() + c.window_y, 300, 100);
        int64_t button = create_control(window, 0, control_kind::BUTTON, "Zoom...", 0);
        QWidget* b = control_widget(button);
        b->setGeometry(20, 60, 80, 24);
        w->show();
        QApplication::processEvents();  // placed where the platform put it
        const QRect at(b->mapToGlobal(QPoint(0, 0)), b->size());
        QRect menu_at;
        QTimer::singleShot(10, [&] {
            if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                menu_at = popup->geometry();
                popup->close();
            }
        });
        EXPECT_EQ(popup_menu_below(button, sample_entries()), -1);
        ASSERT_FALSE(menu_at.isEmpty());
        EXPECT_EQ(menu_at.left(), at.left());
        if (c.opens_below) {
            EXPECT_EQ(menu_at.top(), at.bottom() + 1);
        } else {
            EXPECT_EQ(menu_at.bottom() + 1, at.top());
        }
        destroy_window(window);
    }
    EXPECT_EQ(popup_menu_below(0, sample_entries()), -1);  // no control, no menu
}

}  // namespace
}  // namespace quovex::native
