// The event queue of a form: what runs at once, what waits for the running handler and how it
// is coalesced, the busy thresholds, exceptions at the boundary and the state refresh.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "probe_form.h"
#include "runtime/exceptions.h"

namespace quovex {
namespace {

using test_support::Probe_form;
using Log = std::vector<std::string>;

// Runs `body` inside `depth` nested immediate events; MENU runs at once at any busy level.
void nest(Probe_form& form, int depth, const std::function<void()>& body) {
    // For depth 2 the first MENU hook calls nest with 1, whose MENU hook calls nest with 0, so
    // body runs with two handlers on the stack and busy at 4.
    if (depth == 0) {
        body();
        return;
    }
    form.actions["menu:"] = [&form, depth, &body] { nest(form, depth - 1, body); };
    // Without a control the entry is logged as "menu:" with no name after the colon, which is the
    // text without_menus filters out.
    form.deliver(event::MENU, Ref<C_Control>());
}

// Removes the entries that nest itself causes and keeps the others in order.
Log without_menus(const Log& log) {
    Log out;
    for (const auto& entry : log)
        if (entry != "menu:") out.push_back(entry);
    return out;
}

// Whatever an event pushes or counts must be undone when it ends, even after an exception. Call
// this only outside handlers, since inside one busy and the stacks are in use.
void expect_idle(const Probe_form& form) {
    EXPECT_EQ(form.busy, 0);
    EXPECT_TRUE(form.sender.is_none());
    EXPECT_TRUE(form.sender_stack.empty());
    EXPECT_TRUE(form.event_stack.empty());
    EXPECT_TRUE(form.pending.empty());
    EXPECT_TRUE(form.dispatching.empty());
}

// ---- Deferral and coalescing ---------------------------------------------------------------

TEST(FormQueue, ValueChangeRaisedThriceDuringClickIsDeliveredOnceAfterIt) {
    // The three raises share kind and control, so they become one queue entry. The "click returns"
    // entry proves that the delivery waits for the handler to end.
    auto form = Probe_form::create();
    form->actions["click:B1"] = [&] {
        for (int i = 0; i < 3; ++i) form->native_event(event::VALUE_CHANGE, form->e1->native_id);
        form->log.push_back("click returns");
    };
    form->native_event(event::CLICK, form->b1->native_id);
    EXPECT_EQ(form->log, (Log{"click:B1", "click returns", "value_change:E1"}));
    expect_idle(*form);
}

// Events carry no payload, so "the first of them" shows in the queue position: an s event
// keeps the place of the oldest, a q event moves to the place of the newest.
struct Coalesce_case {
    // Replaces the policy letter of MOUSE_MOVE for one form: 's' keeps the oldest place, 'q' takes
    // the newest.
    char mouse_move_letter;
    Log expected;
};

class FormQueueCoalesce : public testing::TestWithParam<Coalesce_case> {};

TEST_P(FormQueueCoalesce, MouseMovesOfOneControlAreDeliveredOnce) {
    auto form = Probe_form::create();
    std::string policy = form->event_policy.text();
    // The policy string holds one letter per event kind, found at the kind's numeric value.
    policy[static_cast<size_t>(event::MOUSE_MOVE)] = GetParam().mouse_move_letter;
    form->event_policy = policy;
    form->actions["click:B1"] = [&] {
        form->native_event(event::MOUSE_MOVE, form->b2->native_id);
        form->native_event(event::VALUE_CHANGE, form->e1->native_id);
        form->native_event(event::MOUSE_MOVE, form->b2->native_id);
        form->native_event(event::MOUSE_MOVE, form->b2->native_id);
    };
    form->native_event(event::CLICK, form->b1->native_id);
    EXPECT_EQ(form->log, GetParam().expected);
    expect_idle(*form);
}

// The hook raises move, value, move, move. Under 's' the later moves are dropped and the queue
// stays move, value. Under 'q' the second move removes the first and goes to the end, giving
// value, move, and the third leaves that order as it is.
INSTANTIATE_TEST_SUITE_P(
    FormPolicy, FormQueueCoalesce,
    testing::Values(Coalesce_case{'s', {"click:B1", "mouse_move:B2", "value_change:E1"}},
                    Coalesce_case{'q', {"click:B1", "value_change:E1", "mouse_move:B2"}}));

TEST(FormQueue, DefaultPolicyKeepsTheFirstMouseMove) {
    EXPECT_EQ(Probe_form::create()->event_policy.text()[static_cast<size_t>(event::MOUSE_MOVE)],
              's');
}

// No two of these events agree in both kind and control, so nothing is merged. The two mouse moves
// belong to B3 and B2 and each keeps its own place.
TEST(FormQueue, DeferredEventsKeepArrivalOrderAcrossKindsAndControls) {
    auto form = Probe_form::create();
    form->actions["click:B1"] = [&] {
        form->native_event(event::SELECTION_CHANGE, form->l1->native_id);
        form->native_event(event::MOUSE_MOVE, form->b3->native_id);
        form->native_event(event::VALUE_CHANGE, form->e1->native_id);
        form->native_timer(form->t1->native_id);
        form->native_event(event::MOUSE_MOVE, form->b2->native_id);
        // Id 0 addresses the form itself, so the log entry has no control name.
        form->native_event(event::MOVED, 0);
    };
    form->native_event(event::CLICK, form->b1->native_id);
    EXPECT_EQ(form->log, (Log{"click:B1", "selection_change:L1", "mouse_move:B3", "value_change:E1",
                              "timer:T1", "mouse_move:B2", "moved:"}));
    expect_idle(*form);
}

// The queue holds value, selection when the second value change arrives. The older value change is
// taken out and the new one appended, leaving selection, value.
TEST(FormQueue, RepeatedQueuedEventTakesThePlaceOfTheNewest) {
    auto form = Probe_form::create();
    form->actions["click:B1"] = [&] {
        form->native_event(event::VALUE_CHANGE, form->e1->native_id);
        form->native_event(event::SELECTION_CHANGE, form->l1->native_id);
        form->native_event(event::VALUE_CHANGE, form->e1->native_id);
    };
    form->native_event(event::CLICK, form->b1->native_id);
    EXPECT_EQ(form->log, (Log{"click:B1", "selection_change:L1", "value_change:E1"}));
}

// A hook that changes its own control raises the same event again. If that were queued, each
// delivery would cause the next and the click would never finish.
TEST(FormQueue, EventRaisedAgainWhileItsDeferredDeliveryRunsIsDropped) {
    auto form = Probe_form::create();
    form->actions["click:B1"] = [&] {
        form->native_event(event::VALUE_CHANGE, form->e1->native_id);
    };
    form->actions["value_change:E1"] = [&] {
        form->native_event(event::VALUE_CHANGE, form->e1->native_id);
    };
    form->native_event(event::CLICK, form->b1->native_id);
    EXPECT_EQ(form->log, (Log{"click:B1", "value_change:E1"}));
    expect_idle(*form);
}

// The MENU event starts and ends inside the value_change hook, while the queue is still being
// worked through. Its end must not start the queue over, or value_change:E1 would run a second
// time; each entry appears once.
TEST(FormQueue, ImmediateEventInsideADeferredHookDoesNotRedeliverTheQueue) {
    auto form = Probe_form::create();
    form->actions["click:B1"] = [&] {
        form->native_event(event::VALUE_CHANGE, form->e1->native_id);
        form->native_event(event::SELECTION_CHANGE, form->l1->native_id);
    };
    form->actions["value_change:E1"] = [&] { form->deliver(event::MENU, Ref<C_Control>()); };
    form->native_event(event::CLICK, form->b1->native_id);
    EXPECT_EQ(form->log, (Log{"click:B1", "value_change:E1", "menu:", "selection_change:L1"}));
    expect_idle(*form);
}

// The form is idle, so the value change runs at once, and the click raised in its hook runs on top
// of it. The outer values are read after that click to show that they were put back.
TEST(FormQueue, SenderAndCurrentEventAreRestoredAfterANestedEvent) {
    auto form = Probe_form::create();
    std::string inner_sender, outer_sender;
    event inner_event = event::CLICK, outer_event = event::CLICK;
    int64_t inner_busy = 0;
    form->actions["value_change:E1"] = [&] {
        form->native_event(event::CLICK, form->b2->native_id);
        outer_sender = form->sender_name().text();
        outer_event = form->current_event;
    };
    form->actions["click:B2"] = [&] {
        inner_sender = form->sender_name().text();
        inner_event = form->current_event;
        inner_busy = form->busy;
    };
    form->native_event(event::VALUE_CHANGE, form->e1->native_id);
    EXPECT_EQ(inner_sender, "B2");
    EXPECT_EQ(inner_event, event::CLICK);
    // Each running handler adds 2 to busy, and here the click runs within the value change.
    EXPECT_EQ(inner_busy, 4);
    EXPECT_EQ(outer_sender, "E1");
    EXPECT_EQ(outer_event, event::VALUE_CHANGE);
    EXPECT_EQ(form->current_event, event::CLICK);  // the value before any event
    expect_idle(*form);
}

// ---- Busy thresholds -------------------------------------------------------------------------

struct Threshold_case {
    event kind;
    int depth;  // immediate handlers running when it arrives
    const char* entry;
    // False means never delivered, not merely late: the log is read after all handlers have
    // returned.
    bool delivered;
};

class FormThresholds : public testing::TestWithParam<Threshold_case> {};

// The event is raised from the innermost hook, so the depth alone decides the busy level it meets:
// 0, 2 or 4.
TEST_P(FormThresholds, EventArrivingWhileHandlersRun) {
    const auto& c = GetParam();
    auto form = Probe_form::create();
    nest(*form, c.depth, [&] { form->native_event(c.kind, form->b2->native_id); });
    Log expected;
    if (c.delivered) expected.push_back(c.entry);
    EXPECT_EQ(without_menus(form->log), expected);
    expect_idle(*form);
}

// Clicks and double clicks get through under one handler but not under two. Mouse buttons, keys,
// the wheel and focus changes need an idle form and are lost under a single handler.
INSTANTIATE_TEST_SUITE_P(
    FormKinds, FormThresholds,
    testing::Values(Threshold_case{event::CLICK, 1, "click:B2", true},
                    Threshold_case{event::CLICK, 2, "click:B2", false},
                    Threshold_case{event::MOUSE_DOUBLE_CLICK, 1, "mouse_double_click:B2", true},
                    Threshold_case{event::MOUSE_DOUBLE_CLICK, 2, "mouse_double_click:B2", false},
                    Threshold_case{event::MOUSE_DOWN, 0, "mouse_down:B2", true},
                    Threshold_case{event::MOUSE_DOWN, 1, "mouse_down:B2", false},
                    Threshold_case{event::MOUSE_UP, 0, "mouse_up:B2", true},
                    Threshold_case{event::MOUSE_UP, 1, "mouse_up:B2", false},
                    Threshold_case{event::KEY_UP, 0, "key_up:B2", true},
                    Threshold_case{event::KEY_UP, 1, "key_up:B2", false},
                    Threshold_case{event::KEY_DOWN, 0, "key_down:B2", true},
                    Threshold_case{event::KEY_DOWN, 1, "key_down:B2", false},
                    // Deferred wheel and focus events are discarded, not delivered late.
                    Threshold_case{event::MOUSE_WHEEL, 0, "mouse_wheel:B2", true},
                    Threshold_case{event::MOUSE_WHEEL, 1, "mouse_wheel:B2", false},
                    // No control of the window gained the focus, so the event reports a loss.
                    Threshold_case{event::KEYBOARD_FOCUS, 0, "focus_leave:B2", true},
                    Threshold_case{event::KEYBOARD_FOCUS, 1, "focus_leave:B2", false}));

// A click is not queued the way a value change is: "click:B2" stands before "B1 returns", so it
// ran inside the first handler.
TEST(FormThreshold, ClickDuringOneHandlerRunsAtOnceWithBusyFour) {
    auto form = Probe_form::create();
    int64_t busy_inside = -1;
    form->actions["click:B1"] = [&] {
        form->native_event(event::CLICK, form->b2->native_id);
        form->log.push_back("B1 returns");
    };
    form->actions["click:B2"] = [&] { busy_inside = form->busy; };
    form->native_event(event::CLICK, form->b1->native_id);
    EXPECT_EQ(form->log, (Log{"click:B1", "click:B2", "B1 returns"}));
    EXPECT_EQ(busy_inside, 4);
    expect_idle(*form);
}

// native_event returns true although no hook ran for the key, so the caller is told that the event
// was taken.
TEST(FormThreshold, KeyDownWhileBusyIsSwallowed) {
    auto form = Probe_form::create();
    bool swallowed = false;
    form->actions["click:B1"] = [&] { swallowed = form->native_event(event::KEY_DOWN, 0); };
    form->native_event(event::CLICK, form->b1->native_id);
    EXPECT_TRUE(swallowed);
    EXPECT_EQ(form->log, (Log{"click:B1"}));
}

// ---- Exceptions at the boundary ----------------------------------------------------------------

struct Probe_failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Exception_case {
    const char* what;
    bool deferred;  // thrown by a hook delivered from the queue
    // True raises the exception through stop(), false throws a class derived from
    // std::runtime_error. Both must end up in the same log.
    bool runtime_class;
    // The expected text is the class name without its namespace, a colon and the message.
    const char* logged;
};

class FormExceptions : public testing::TestWithParam<Exception_case> {};

TEST_P(FormExceptions, HookExceptionIsLoggedAndTheFormGoesOn) {
    const auto& c = GetParam();
    auto form = Probe_form::create();
    // stop() throws too, so the second throw is reached only when runtime_class is false.
    auto fail = [&c] {
        if (c.runtime_class) stop("stopped here");
        throw Probe_failure("boom");
    };
    // Two events are queued and the hook of the first one fails. The second must still be
    // delivered, so one failure does not empty the queue.
    if (c.deferred) {
        form->actions["click:B1"] = [&] {
            form->native_event(event::VALUE_CHANGE, form->e1->native_id);
            form->native_event(event::SELECTION_CHANGE, form->l1->native_id);
        };
        form->actions["value_change:E1"] = fail;
    } else {
        form->actions["click:B1"] = fail;
    }
    // The exception log is not part of the form, so it is cleared before and after. The size of 1
    // then counts this test's failure alone.
    clear_exception_log();
    // The exception has to stop inside native_event and must not reach its caller.
    EXPECT_NO_THROW(form->native_event(event::CLICK, form->b1->native_id));
    ASSERT_EQ(recent_exceptions().size(), 1u) << c.what;
    EXPECT_EQ(recent_exceptions().back(), c.logged);
    expect_idle(*form);
    form->native_event(event::CLICK, form->b2->native_id);
    Log expected = c.deferred
                       ? Log{"click:B1", "value_change:E1", "selection_change:L1", "click:B2"}
                       : Log{"click:B1", "click:B2"};
    EXPECT_EQ(form->log, expected) << c.what;
    expect_idle(*form);
    clear_exception_log();
}

INSTANTIATE_TEST_SUITE_P(
    FormWhere, FormExceptions,
    testing::Values(Exception_case{"immediate, std", false, false, "Probe_failure: boom"},
                    Exception_case{"immediate, runtime", false, true,
                                   "Stop_exception: stopped here"},
                    Exception_case{"deferred, std", true, false, "Probe_failure: boom"}));

// ---- State refresh ---------------------------------------------------------------------------

Log polls(const Log& log) {
    Log out;
    for (const auto& entry : log)
        if (entry.starts_with("is_disabled:")) out.push_back(entry);
    return out;
}

TEST(FormRefresh, PollsEachControlWithItAsSender) {
    auto form = Probe_form::create();
    // Only controls in disable_polled are asked. L1 and B3 are not in it and leave no entry in the
    // log.
    form->disable_polled.add(form->b1);
    form->disable_polled.add(form->b2);
    form->disable_polled.add(form->e1);
    // These are the names for which the form's hook answers that the control is disabled. B1 is
    // polled as well but stays enabled.
    form->disabled_names = {"B2", "E1"};
    form->refresh_state();
    EXPECT_EQ(form->log, (Log{"is_disabled:B1", "is_disabled:B2", "is_disabled:E1"}));
    EXPECT_FALSE(form->b1->disabled);
    EXPECT_TRUE(form->b2->disabled);
    EXPECT_TRUE(form->e1->disabled);
    // The native control is checked besides the field, since a refresh has to keep both in step.
    EXPECT_TRUE(native::control_enabled(form->b1->native_id));
    EXPECT_FALSE(native::control_enabled(form->b2->native_id));
    EXPECT_FALSE(native::control_enabled(form->e1->native_id));
    EXPECT_TRUE(form->sender.is_none());

    // With no names left, the next refresh must enable the controls again, not only disable them.
    form->disabled_names.clear();
    form->refresh_state();
    EXPECT_FALSE(form->b2->disabled);
    EXPECT_TRUE(native::control_enabled(form->b2->native_id));
}

// A refresh asked for inside a handler just sets refresh_deferred. The poll comes after "click
// returns", when the handler has ended, and the flag is then cleared.
TEST(FormRefresh, RunsAfterEveryEventAndWaitsWhileBusy) {
    auto form = Probe_form::create();
    form->disable_polled.add(form->b3);
    bool deferred_inside = false;
    form->actions["click:B1"] = [&] {
        form->refresh_state();
        deferred_inside = form->refresh_deferred;
        form->log.push_back("click returns");
    };
    form->native_event(event::CLICK, form->b1->native_id);
    // Later polls may add entries, so only the first three are fixed. ASSERT stops the test before
    // the indexing if there are fewer.
    ASSERT_GE(form->log.size(), 3u);
    EXPECT_EQ(form->log[0], "click:B1");
    EXPECT_EQ(form->log[1], "click returns");
    EXPECT_EQ(form->log[2], "is_disabled:B3");
    EXPECT_TRUE(deferred_inside);
    EXPECT_FALSE(form->refresh_deferred);
}

// The lock counts its calls. With two begin_update calls the refresh is only noted in
// refresh_pending; the first end_update leaves the lock at 1 and polls nothing, the second brings
// it to 0 and runs the refresh once.
TEST(FormRefresh, UpdateLockDefersUntilTheLastEndUpdate) {
    auto form = Probe_form::create();
    form->disable_polled.add(form->b1);
    form->begin_update();
    form->begin_update();
    form->refresh_state();
    EXPECT_TRUE(form->refresh_pending);
    form->end_update();
    EXPECT_TRUE(polls(form->log).empty());
    form->end_update();
    EXPECT_EQ(polls(form->log), (Log{"is_disabled:B1"}));
    EXPECT_FALSE(form->refresh_pending);
    EXPECT_EQ(form->update_lock, 0);
}

// ---- Timers ------------------------------------------------------------------------------------

struct Timer_case {
    const char* what;
    int disable;  // 0 none, 1 the ticking timer, 2 another timer
    // A tick runs with busy at 2. Disabling the ticking timer itself lowers that to 1, while
    // disabling another one changes nothing.
    int64_t busy_after;
    Log expected;
};

class FormTimer : public testing::TestWithParam<Timer_case> {};

TEST_P(FormTimer, DisablingInsideTheTickDecidesWhetherPressesCount) {
    const auto& c = GetParam();
    auto form = Probe_form::create();
    auto other = new_timer(form, "T2", 3600 * 1000);
    int64_t busy_after = -1;
    form->actions["timer:T1"] = [&] {
        if (c.disable == 1) form->t1->set_enabled(false);
        if (c.disable == 2) other->set_enabled(false);
        busy_after = form->busy;
        // A mouse press is a good probe because it is lost at busy 2. It gets through at 1, so it
        // is logged only when the tick has disabled its own timer.
        form->native_event(event::MOUSE_DOWN, form->b1->native_id);
    };
    form->native_timer(form->t1->native_id);
    EXPECT_EQ(busy_after, c.busy_after) << c.what;
    EXPECT_EQ(form->log, c.expected) << c.what;
    EXPECT_EQ(form->t1->enabled(), c.disable != 1);
    expect_idle(*form);
}

INSTANTIATE_TEST_SUITE_P(
    FormTimerCases, FormTimer,
    testing::Values(Timer_case{"own timer disabled", 1, 1, {"timer:T1", "mouse_down:B1"}},
                    Timer_case{"another timer disabled", 2, 2, {"timer:T1"}},
                    Timer_case{"nothing disabled", 0, 2, {"timer:T1"}}));

// ---- Enter and Escape --------------------------------------------------------------------------

struct Key_case {
    const char* what;
    int64_t key;
    bool default_disabled;
    bool cancel_disabled;
    // False leaves the form with neither a default nor a cancel button.
    bool buttons_set;
    const char* entry;
};

class FormKeys : public testing::TestWithParam<Key_case> {};

// A key that presses a button is logged as that button's click and not as key_press. If the button
// is disabled or not set, the form receives the key itself. The log has exactly one entry in each
// case.
TEST_P(FormKeys, EnterAndEscapePressTheirButtons) {
    const auto& c = GetParam();
    auto form = Probe_form::create();
    if (c.buttons_set) {
        form->set_default_button(form->b1);
        form->set_cancel_button(form->b2);
    }
    form->b1->set_disabled(c.default_disabled);
    form->b2->set_disabled(c.cancel_disabled);
    // native_event takes only a kind and an id, so the key has to be stored in the form
    // beforehand. Resetting the whole struct first clears anything left from an earlier key.
    St_key_info& key = form->mutable_key_info();
    key = St_key_info();
    key.key = c.key;
    key.text = Str(std::string(1, static_cast<char>(c.key)));
    form->native_event(event::KEY_PRESS, 0);
    EXPECT_EQ(form->log, (Log{c.entry})) << c.what;
    expect_idle(*form);
}

// Each disabled flag is tried with the key of its own button, so the other button stays enabled
// and must not step in.
INSTANTIATE_TEST_SUITE_P(
    FormKeysCases, FormKeys,
    testing::Values(Key_case{"Enter", 13, false, false, true, "click:B1"},
                    Key_case{"Escape", 27, false, false, true, "click:B2"},
                    Key_case{"Enter, default disabled", 13, true, false, true, "key_press:"},
                    Key_case{"Escape, cancel disabled", 27, false, true, true, "key_press:"},
                    Key_case{"Enter, no default button", 13, false, false, false, "key_press:"},
                    Key_case{"a letter", 'a', false, false, true, "key_press:"}));

}  // namespace
}  // namespace quovex
