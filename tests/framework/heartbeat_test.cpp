#include <gtest/gtest.h>

#include <functional>

#include "framework/form.h"
#include "framework/heartbeat.h"
#include "native/window.h"
#include "runtime/exceptions.h"

namespace quovex {
namespace {

int64_t fake_now = 0;
int64_t fake_clock() {
    return fake_now;
}

struct Fake_window final : Long_operation_window {
    int shown = 0;
    bool visible = false;
    bool cancel = false;
    int ended = 0;
    void show_progress() override {
        ++shown;
        visible = true;
    }
    bool progress_visible() const override { return visible; }
    bool take_cancel_request() override { return std::exchange(cancel, false); }
    void end_long_operation(bool) override {
        ++ended;
        visible = false;
    }
};

// A form whose click handler runs a "long" loop of heartbeats on the fake clock.
class C_Busy_form : public Zant_class<C_Busy_form, C_Form> {
public:
    std::function<void()> work;
    void on_click() override { work(); }
};

class Heartbeat : public ::testing::Test {
protected:
    Fake_window window;
    Ref<C_Busy_form> form = C_Busy_form::create();
    void SetUp() override {
        fake_now = 1000000;
        set_heartbeat_clock(fake_clock);
        set_long_operation_window(&window);
    }
    void TearDown() override {
        set_long_operation_window(nullptr);
        set_heartbeat_clock(nullptr);
        form->destroy();
    }
};

TEST_F(Heartbeat, WindowAppearsAfterTwoSecondsOfOneEvent) {
    std::vector<int> shown_at;
    form->work = [&] {
        for (int step = 0; step <= 50; ++step) {
            fake_now += 100;  // 5.1 s of work in 100 ms steps
            check_long_operation();
            shown_at.push_back(window.shown);
        }
    };
    form->deliver(event::CLICK, Ref<C_Control>());
    EXPECT_EQ(shown_at[18], 0);  // 1.9 s
    EXPECT_EQ(shown_at[20], 1);  // 2.1 s
    EXPECT_EQ(window.shown, 1);  // already visible: not shown again
    EXPECT_EQ(window.ended, 1);  // and hidden when the event ended
    EXPECT_FALSE(window.visible);
}

TEST_F(Heartbeat, AnotherFormsEventInTheMiddleNeitherRestartsTheClockNorHidesTheWindow) {
    // What the pump delivers while a handler runs: a timer or repaint of another window.
    Ref<C_Busy_form> other = C_Busy_form::create();
    other->work = [] { fake_now += 50; };
    bool shown_after_other = false;
    form->work = [&] {
        fake_now += 1500;
        check_long_operation();
        other->deliver(event::CLICK, Ref<C_Control>());
        EXPECT_EQ(window.ended, 0);
        fake_now += 600;  // 2.15 s since this handler began, 0.6 s since the other's ended
        check_long_operation();
        shown_after_other = window.visible;
        other->deliver(event::CLICK, Ref<C_Control>());
        EXPECT_TRUE(window.visible);  // still running: the window stays
    };
    form->deliver(event::CLICK, Ref<C_Control>());
    EXPECT_TRUE(shown_after_other);
    EXPECT_FALSE(window.visible);  // hidden when the long handler itself ended
    other->destroy();
}

TEST_F(Heartbeat, CancelStopsTheRunningHandler) {
    int steps = 0;
    form->work = [&] {
        for (;;) {
            fake_now += 500;
            ++steps;
            if (steps == 6) window.cancel = true;
            check_long_operation();
        }
    };
    clear_exception_log();
    form->deliver(event::CLICK, Ref<C_Control>());
    EXPECT_EQ(steps, 6);
    ASSERT_FALSE(recent_exceptions().empty());
    EXPECT_EQ(recent_exceptions().back(), "Stop_exception: Long operation is cancelled");
    EXPECT_EQ(form->busy, 0);
}

TEST_F(Heartbeat, FormsWithoutWaitCursorNeverShowIt) {
    form->wait_cursor = false;
    form->work = [&] {
        fake_now += 5000;
        check_long_operation();
    };
    form->deliver(event::CLICK, Ref<C_Control>());
    EXPECT_EQ(window.shown, 0);
}

TEST_F(Heartbeat, PumpsEventsOneLevelDeep) {
    int depth = 0, deepest = 0;
    std::function<void()> nested = [&] {
        ++depth;
        deepest = std::max(deepest, depth);
        fake_now += 200;
        check_long_operation();  // inside the pump: must not pump again
        --depth;
    };
    form->work = [&] {
        fake_now += 200;
        native::call_later(0, nested);
        native::call_later(0, nested);
        check_long_operation();
    };
    form->deliver(event::CLICK, Ref<C_Control>());
    EXPECT_EQ(deepest, 1);
}

}  // namespace
}  // namespace quovex
