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

// A form whose click runs "long" work: heartbeats on the fake clock, 100 ms apart.
class C_Worker : public Zant_class<C_Worker, C_Form> {
public:
    std::function<void(int step)> at_step;
    int steps_done = 0;
    void on_click() override {
        for (int step = 1; step <= 40; ++step) {
            fake_now += 100;
            check_long_operation();
            steps_done = step;
            if (at_step) at_step(step);
        }
    }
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

}  // namespace
}  // namespace quovex
