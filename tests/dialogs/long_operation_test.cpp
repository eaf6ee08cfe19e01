#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dialogs/long_operation.h"
#include "framework/heartbeat.h"
#include "framework/probe_form.h"
#include "native/window.h"
#include "runtime/exceptions.h"

namespace quovex {
namespace {

int64_t fake_now = 0;
int64_t fake_clock() {
    return fake_now;
}

// "Long" work: heartbeats on the fake clock, 100 ms apart.
struct Long_work {
    std::function<void(int step)> at_step;
    int steps_done = 0;
    void run() {
        for (int step = 1; step <= 40; ++step) {
            fake_now += 100;
            check_long_operation();
            steps_done = step;
            if (at_step) at_step(step);
        }
    }
};

// A form whose click runs the work.
class C_Worker : public Zant_class<C_Worker, C_Form>, public Long_work {
public:
    void on_click() override { run(); }
};

// The same in a modal dialog, as a folder opened in the directory chooser.
class C_Worker_dialog : public Zant_class<C_Worker_dialog, C_Dialog>, public Long_work {
public:
    void on_click() override { run(); }
};

class Long_operation : public ::testing::Test {
protected:
    Ref<C_Worker> form = C_Worker::create();
    void SetUp() override {
        fake_now = 5000000;
        set_heartbeat_clock(fake_clock);
        install_long_operation_window();
        C_Screen::current()->silent = false;
    }
    void TearDown() override {
        set_heartbeat_clock(nullptr);
        form->destroy();
    }
    void run_work() { form->deliver(event::CLICK, Ref<C_Control>()); }
    static bool shown() {
        return !long_operation_form().is_none() && long_operation_form()->visible();
    }
};

TEST_F(Long_operation, AppearsAfterTwoSecondsAndGoesWhenTheHandlerEnds) {
    std::vector<int> visible_at;
    form->at_step = [&](int step) {
        if (shown()) visible_at.push_back(step);
    };
    run_work();
    ASSERT_FALSE(visible_at.empty());
    EXPECT_EQ(visible_at.front(), 21);  // the first heartbeat past two seconds
    EXPECT_EQ(form->steps_done, 40);
    EXPECT_FALSE(shown());
    EXPECT_EQ(long_operation_form()->caption, Str("Please, wait..."));
}

TEST_F(Long_operation, CancelStopsTheHandlerAtTheNextHeartbeat) {
    clear_exception_log();
    form->at_step = [&](int step) {
        if (step != 25) return;
        Ref<C_Long_operation> window = long_operation_form();
        window->native_event(event::CLICK, window->cancel->native_id);
        EXPECT_FALSE(window->visible());
    };
    run_work();
    EXPECT_EQ(form->steps_done, 25);
    EXPECT_FALSE(shown());
    // The next long handler shows it again.
    form->at_step = nullptr;
    std::vector<int> visible_at;
    form->at_step = [&](int step) {
        if (shown()) visible_at.push_back(step);
    };
    run_work();
    EXPECT_FALSE(visible_at.empty());
    EXPECT_EQ(form->steps_done, 40);
}

TEST_F(Long_operation, PauseHoldsTheWorkWhileItsMessageIsOpen) {
    std::vector<std::string> events;
    form->at_step = [&](int step) {
        if (step != 25) return;
        Ref<C_Long_operation> window = long_operation_form();
        test_support::Modal_watchdog watchdog(window);
        native::call_later(0, [&events, window] {
            events.push_back(window->paused ? "paused" : "not paused");
            events.push_back(window->visible() ? "visible" : "hidden");
            window->active_dialog->close_with("OK");
        });
        window->native_event(event::CLICK, window->pause->native_id);
        events.push_back(window->paused ? "still paused" : "going on");
    };
    run_work();
    EXPECT_EQ(events, (std::vector<std::string>{"paused", "visible", "going on"}));
    EXPECT_EQ(form->steps_done, 40);
}

TEST_F(Long_operation, ClosingOnlyHides) {
    form->at_step = [&](int step) {
        if (step != 25) return;
        Ref<C_Long_operation> window = long_operation_form();
        EXPECT_TRUE(window->on_closing());  // the close is refused
        EXPECT_FALSE(window->visible());
    };
    run_work();
    EXPECT_EQ(form->steps_done, 40);  // the work went on
}

// The dialog is application-modal: a window beside it would take no click, so the
// long-operation window stands over it; and it goes when the work in the dialog ends, not when
// the dialog closes.
TEST_F(Long_operation, OverAModalDialogItTakesClicksAndGoesWhenTheWorkInTheDialogEnds) {
    auto owner = test_support::Probe_form::create();
    auto dialog = C_Worker_dialog::create();
    owner->show();
    test_support::Modal_watchdog watchdog(owner);
    struct Seen {
        bool shown = false, blocked = true;
    } at_step_25, after_work;
    bool dialog_was_up = false;
    dialog->at_step = [&](int step) {
        if (step != 25) return;
        at_step_25.shown = shown();
        at_step_25.blocked = native::window_blocked(long_operation_form()->native_id);
    };
    native::call_later(0, [&] {
        dialog->native_event(event::CLICK, 0);  // the work, inside the dialog's loop
        dialog_was_up = owner->active_dialog == dialog;
        after_work.shown = shown();
        dialog->close_with("OK");
    });
    // The owner's click opens the dialog, and its handling waits for the answer.
    owner->actions["click:B1"] = [&] { dialog->show_modal(owner); };
    owner->deliver(event::CLICK, owner->b1);
    EXPECT_EQ(dialog->steps_done, 40);
    EXPECT_TRUE(at_step_25.shown);
    EXPECT_FALSE(at_step_25.blocked);
    EXPECT_TRUE(dialog_was_up);
    EXPECT_FALSE(after_work.shown);
    // With the dialog gone, the window is a plain one again: the owner's next long work shows
    // it where it takes clicks.
    form->at_step = [&](int step) {
        if (step == 25)
            at_step_25 = {shown(), native::window_blocked(long_operation_form()->native_id)};
    };
    run_work();
    EXPECT_TRUE(at_step_25.shown);
    EXPECT_FALSE(at_step_25.blocked);
    dialog->destroy();
    owner->destroy();
}

}  // namespace
}  // namespace quovex
