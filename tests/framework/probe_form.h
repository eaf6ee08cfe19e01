#pragma once
// Forms for the framework tests: they record every hook call as "hook:sender" and can run an
// action from inside a hook, so a test can raise events while a handler is running.

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/dialog.h"
#include "framework/form.h"
#include "framework/screen.h"
#include "native/window.h"

namespace quovex::test_support {

// Shared by the probe form and the probe dialog.
template <class Base>
class Recording : public Base {
public:
    std::vector<std::string> log;
    // Keyed by a log entry; runs once, right after that entry is recorded.
    std::map<std::string, std::function<void()>> actions;
    std::vector<std::string> disabled_names;  // what is_disabled answers true for

    void record(const std::string& hook) {
        std::string entry = hook + ":" + this->sender_name().text();
        log.push_back(entry);
        auto it = actions.find(entry);
        if (it == actions.end()) return;
        auto action = std::move(it->second);
        actions.erase(it);
        action();
    }

    void on_click() override { record("click"); }
    void on_menu() override { record("menu"); }
    void on_value_change() override { record("value_change"); }
    void on_selection_change() override { record("selection_change"); }
    void on_mouse_move() override { record("mouse_move"); }
    void on_mouse_down() override { record("mouse_down"); }
    void on_mouse_up() override { record("mouse_up"); }
    void on_mouse_double_click() override { record("mouse_double_click"); }
    bool on_mouse_wheel() override {
        record("mouse_wheel");
        return false;
    }
    void on_focus_enter() override { record("focus_enter"); }
    void on_focus_leave() override { record("focus_leave"); }
    bool on_key_down() override {
        record("key_down");
        return false;
    }
    bool on_key_up() override {
        record("key_up");
        return false;
    }
    bool on_key_press() override {
        record("key_press");
        return false;
    }
    void on_timer() override { record("timer"); }
    void on_moved() override { record("moved"); }
    void on_resize() override { record("resize"); }
    bool is_disabled() override {
        record("is_disabled");
        auto polled = this->sender_name().text();
        return std::find(disabled_names.begin(), disabled_names.end(), polled) !=
               disabled_names.end();
    }
};

// Column "C1" (CENTER) with buttons B1..B3, edit E1 and list box L1, and a timer T1 that
// never fires on its own (tests deliver its ticks).
class Probe_form : public Zant_class<Probe_form, Recording<C_Form>> {
public:
    Ref<C_Button> b1, b2, b3;
    Ref<C_Edit> e1;
    Ref<C_Listbox> l1;
    Ref<C_Timer> t1;

    void init() override {
        C_Form::init();
        Ref<C_Form> self(this);
        create_column("C1", layout::CENTER, St_sizes_col{});
        b1 = new_button(self, "B1", "One");
        b2 = new_button(self, "B2", "Two");
        b3 = new_button(self, "B3", "Three");
        e1 = new_edit(self, "E1", "", false);
        l1 = new_listbox(self, "L1");
        t1 = new_timer(self, "T1", 3600 * 1000);
        end_init();
    }
};

class Probe_dialog : public Zant_class<Probe_dialog, Recording<C_Dialog>> {
public:
    void init() override {
        C_Dialog::init();
        end_init();
    }
};

// A form whose init runs the given build step after the inherited init, as application
// forms create their columns and controls.
class Built_form : public Zant_class<Built_form, Recording<C_Form>> {
public:
    static inline std::function<void(Built_form&)> next_build;

    void init() override {
        C_Form::init();
        if (next_build) {
            auto build = std::move(next_build);
            next_build = nullptr;
            build(*this);
        }
        end_init();
    }
};

inline Ref<Built_form> make_form(std::function<void(Built_form&)> build) {
    Built_form::next_build = std::move(build);
    return Built_form::create();
}

// Ends a modal loop that a test failed to end, so a bug fails the test instead of hanging it.
class Modal_watchdog {
public:
    Modal_watchdog(const Ref<C_Form>& owner, int64_t ms = 5000) {
        auto armed = armed_;
        Weak<C_Form> watched(owner);
        native::call_later(ms, [armed, watched] {
            if (!*armed || watched.is_none()) return;
            Ref<C_Form> dialog = watched.lock()->active_dialog;
            if (dialog.is_none()) return;
            ADD_FAILURE() << "a modal loop was still running; ended by the watchdog";
            dialog->close_with("watchdog");
        });
    }
    ~Modal_watchdog() { *armed_ = false; }
    Modal_watchdog(const Modal_watchdog&) = delete;
    Modal_watchdog& operator=(const Modal_watchdog&) = delete;

private:
    std::shared_ptr<bool> armed_ = std::make_shared<bool>(true);
};

// Keeps the shared screen's automation switches as they were.
class Screen_switches {
public:
    Screen_switches() : screen_(C_Screen::current()) {
        silent_ = screen_->silent;
        silent_answer_ = screen_->silent_answer;
        preset_ = screen_->preset_menu_item;
    }
    ~Screen_switches() {
        screen_->silent = silent_;
        screen_->silent_answer = silent_answer_;
        screen_->preset_menu_item = preset_;
    }
    Screen_switches(const Screen_switches&) = delete;
    Screen_switches& operator=(const Screen_switches&) = delete;

    const Ref<C_Screen>& operator->() const { return screen_; }

private:
    Ref<C_Screen> screen_;
    bool silent_ = false;
    bool silent_answer_ = false;
    Str preset_;
};

}  // namespace quovex::test_support
