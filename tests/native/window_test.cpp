/*
 * Drives the native window layer from outside: windows and controls are named by integer handles,
 * with 0 for none, and each window reports to a client object given when it is created. The window
 * tests act by handle or send Qt events straight to the widget behind it, then read state back by
 * handle or look at the event kinds the client recorded. A test destroys its window at its end,
 * before the client, a local declared earlier, goes out of scope. The key tests need no window and
 * compare tables of virtual keys, Qt keys and key codes with the expected result.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>
#include <Qt>

#include "native/events.h"
#include "native/handle_table.h"
#include "native/key_map.h"
#include "native/system.h"
#include "native/window.h"
#include "native/window_table.h"

namespace quovex {
namespace {

// A client that records what its window reports.
struct Recorder final : native::Window_client {
    std::vector<event> events;
    // The event's argument is dropped, so tests can check only which kinds arrived and in what
    // order.
    bool native_event(event kind, int64_t) override {
        events.push_back(kind);
        return false;
    }
    void native_timer(int64_t) override {}
};

// Handles count from 1. With 1 and 2 freed and 3 still in use, the next add meets slot 2 first and
// the one after gets 1, so a freed handle is soon reused for another object.
TEST(WindowHandles, NewWindowsTakeTheHighestFreeSlot) {
    int objects[5];
    native::Handle_table<int> table;
    EXPECT_EQ(table.add(&objects[0]), 1);
    EXPECT_EQ(table.add(&objects[1]), 2);
    EXPECT_EQ(table.add(&objects[2]), 3);
    table.remove(1);
    table.remove(2);
    EXPECT_EQ(table.add(&objects[3]), 2);  // scanning down from the end
    EXPECT_EQ(table.add(&objects[4]), 1);
    EXPECT_EQ(table.get(0), nullptr);
    // A handle past the end of the table reads as null, just like handle 0.
    EXPECT_EQ(table.get(99), nullptr);
    table.remove(0);  // handle 0 names nothing
    // Handle 3 still finding its object shows that removing 0 did not fall through to some other
    // slot.
    EXPECT_EQ(table.get(3), &objects[2]);
}

TEST(WindowHandles, OperationsOnNoWindowDoNothing) {
    native::show_window(0);
    native::set_window_caption(0, "x");
    EXPECT_EQ(native::window_caption(0), "");
    EXPECT_EQ(native::client_width(0), 0);
    EXPECT_EQ(native::transparency_alpha(0), 255);
    // A control needs an existing parent window; without one, creation gives back 0 instead of a
    // handle.
    EXPECT_EQ(native::create_control(0, 0, native::control_kind::BUTTON, "b", 0), 0);
}

// Alpha is 255 less the rounded product of 255 and t, and the rounding comes before the
// subtraction. For 0.25, 63.75 rounds to 64 and leaves 191. For 0.999, 254.745 rounds to 255 and
// leaves 0, which is reported as 255.
TEST(WindowTransparency, AlphaFollowsTheRoundingRule) {
    Recorder client;
    int64_t w = native::create_window(&client, "", 0);
    struct Case {
        double t;
        int64_t alpha;
    } cases[] = {// 127.5 rounds to the even 128; an alpha of 0 or less shows opaque.
                 {0, 255}, {0.5, 127}, {0.25, 191}, {0.999, 255}, {1, 255}, {1.5, 255}};
    for (const auto& c : cases) {
        native::set_transparency(w, c.t);
        EXPECT_EQ(native::transparency_alpha(w), c.alpha) << c.t;
    }
    native::destroy_window(w);
}

TEST(WindowEvents, ShowingAndClosingReachTheClient) {
    Recorder client;
    int64_t w = native::create_window(&client, "Arial", 10);
    // The size can be read before the window is shown; the tolerance of 1 leaves room for
    // rounding.
    EXPECT_NEAR(native::client_width(w), 300, 1);
    EXPECT_NEAR(native::client_height(w), 200, 1);
    native::show_window(w);
    native::close_window(w);
    // Searches the whole record, so these checks hold whatever other events arrive in between and
    // don't test the order.
    auto has = [&](event k) {
        return std::find(client.events.begin(), client.events.end(), k) != client.events.end();
    };
    EXPECT_TRUE(has(event::SHOWN));
    EXPECT_TRUE(has(event::CLOSING));
    EXPECT_TRUE(has(event::CLOSED));
    native::destroy_window(w);
    EXPECT_FALSE(native::window_exists(w));
}

// Punctuation gives text with key 0, arrows and function keys give a key with empty text, and
// letters, digits, Backspace, Return and Space give both. Two codes may share one text, as 186 and
// 58 do.
TEST(KeyInfo, VirtualKeysGiveTextAsTheFrameworkExpects) {
    struct Case {
        int64_t vk;
        int64_t key;
        const char* text;
    } cases[] = {{'A', 'A', "A"},
                 {'7', '7', "7"},
                 {vk::BACK, vk::BACK, "\b"},
                 {vk::RETURN, 13, "\r"},
                 {vk::SPACE, 32, " "},
                 {186, 0, ";"},
                 {58, 0, ";"},
                 {188, 0, "<"},
                 {190, 0, ">"},
                 {191, 0, "/"},
                 {192, 0, "~"},
                 {219, 0, "["},
                 {220, 0, "\\"},
                 {221, 0, "]"},
                 {222, 0, "'"},
                 {vk::LEFT, vk::LEFT, ""},
                 {vk::F1, vk::F1, ""}};
    for (const auto& c : cases) {
        // A fresh record for each case keeps the key or text of the case before from hiding a
        // field that was not set.
        St_key_info info;
        set_key_from_virtual(info, c.vk);
        EXPECT_EQ(info.key, c.key) << c.vk;
        EXPECT_EQ(info.text, c.text) << c.vk;
    }
}

// The keypad flag separates keys that share one Qt code: Key_5 becomes '5' without it and NUMPAD0
// + 5 with it. A key with no counterpart, here Meta, gives 0.
TEST(KeyInfo, QtKeysMapToVirtualKeys) {
    struct Case {
        int qt;
        bool keypad;
        int64_t vk;
    } cases[] = {{Qt::Key_A, false, 'A'},
                 {Qt::Key_5, false, '5'},
                 {Qt::Key_5, true, vk::NUMPAD0 + 5},
                 {Qt::Key_Plus, true, vk::ADD},
                 {Qt::Key_Plus, false, vk::OEM_PLUS},
                 {Qt::Key_Minus, true, vk::SUBTRACT},
                 {Qt::Key_Left, false, vk::LEFT},
                 {Qt::Key_PageUp, false, vk::PRIOR},
                 {Qt::Key_F5, false, vk::F1 + 4},
                 {Qt::Key_Escape, false, vk::ESCAPE},
                 {Qt::Key_Delete, false, vk::DELETE_KEY},
                 {Qt::Key_Meta, false, 0}};
    for (const auto& c : cases) EXPECT_EQ(native::virtual_key_of(c.qt, c.keypad), c.vk) << c.qt;
}

// Shortcuts follow the key under the finger in layouts whose keys type no Latin letters or
// digits (X11 key codes: 52 is Z, 53 X, 10 the "1" key, 24 Q, 38 A on a US keyboard).
TEST(KeyInfo, LettersAndDigitsFollowTheKeyInEveryLayout) {
    // The Qt key decides when it is a Latin letter or digit, so A typed at code 24 stays 'A'.
    // Otherwise the key code decides: Cyrillic 0x42f at code 52 gives 'Z'. Code 0 carries no
    // position, and then the Qt key alone has to do.
    struct Case {
        const char* layout;
        int qt;
        uint32_t code;
        int64_t vk;
    } cases[] = {
        {"us Z", Qt::Key_Z, 52, 'Z'},
        {"ru я on Z", 0x42f, 52, 'Z'},
        {"el χ on X", 0x3a7, 53, 'X'},
        {"fr & on 1", Qt::Key_Ampersand, 10, '1'},
        {"fr 1 shifted", Qt::Key_1, 10, '1'},
        {"fr A on Q", Qt::Key_A, 24, 'A'},  // the layout's Latin letter wins
        {"fr Q on A", Qt::Key_Q, 38, 'Q'},
        {"de Z on Y", Qt::Key_Z, 29, 'Z'},
        {"keypad 1", Qt::Key_1, 87, vk::NUMPAD0 + 1},
        {"offscreen, no code", Qt::Key_X, 0, 'X'},
        {"us F5", Qt::Key_F5, 71, vk::F1 + 4},
    };
    for (const auto& c : cases) {
        // The label is more than a message here: a case counts as a keypad key only if its label
        // starts with "keypad".
        bool keypad = std::string_view(c.layout).starts_with("keypad");
        EXPECT_EQ(native::virtual_key_of(c.qt, keypad, c.code), c.vk) << c.layout;
    }
}

}  // namespace
}  // namespace quovex

namespace quovex {
namespace {

// Qt counts the wheel in eighths of a degree, so a usual notch of 15 degrees is 120. The amount is
// the delta divided by 480, keeping its sign and fractions: 60 gives 0.125.
TEST(WindowEvents, OneWheelNotchIsAQuarter) {
    Recorder client;
    int64_t w = native::create_window(&client, "", 0);
    QWidget* widget = native::window_widget(w);
    struct Case {
        int delta;
        double amount;
    } cases[] = {{120, 0.25}, {-120, -0.25}, {240, 0.5}, {60, 0.125}};
    for (const auto& c : cases) {
        QWheelEvent wheel(QPointF(10, 20), widget->mapToGlobal(QPointF(10, 20)), QPoint(),
                          QPoint(0, c.delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        // sendEvent delivers before it returns and does not take ownership, so the event can live
        // on the stack and the result can be read at once.
        QApplication::sendEvent(widget, &wheel);
        EXPECT_DOUBLE_EQ(native::wheel_amount(w), c.amount) << c.delta;
        EXPECT_EQ(client.events.back(), event::MOUSE_WHEEL);
    }
    // A wheel event also updates the mouse position, kept in points while Qt gives pixels.
    EXPECT_NEAR(native::mouse_position(w).x, native::pixels_to_points(10), 1e-9);
    native::destroy_window(w);
}

// The focus events go directly to the control's widget, so the test does not depend on the window
// system granting real focus. The window's client must hear of them although the control received
// them.
TEST(WindowEvents, ControlFocusIsReportedWithItsDirection) {
    Recorder client;
    int64_t w = native::create_window(&client, "", 0);
    int64_t edit = native::create_control(w, 0, native::control_kind::EDIT, "", 0);
    QWidget* widget = native::window_widget(w);
    // Without a name, findChild returns the first widget found below the window, so the test
    // relies on that being the edit control.
    QWidget* edit_widget = widget->findChild<QWidget*>();
    ASSERT_NE(edit_widget, nullptr);
    QFocusEvent in(QEvent::FocusIn), out(QEvent::FocusOut);
    QApplication::sendEvent(edit_widget, &in);
    EXPECT_EQ(client.events.back(), event::KEYBOARD_FOCUS);
    EXPECT_TRUE(native::focus_entered(w));
    QApplication::sendEvent(edit_widget, &out);
    EXPECT_FALSE(native::focus_entered(w));
    // The control goes first, while the window that holds it still exists.
    native::destroy_control(edit);
    native::destroy_window(w);
}

}  // namespace
}  // namespace quovex
