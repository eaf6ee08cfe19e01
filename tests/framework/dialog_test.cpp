// Modal dialogs, message boxes and popup menus, answered from the event loop the way a user
// would, or by the screen's automation switches.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "native/application.h"
#include "native/system.h"
#include "probe_form.h"

namespace quovex {
namespace {

using test_support::Modal_watchdog;
using test_support::Probe_dialog;
using test_support::Probe_form;
using test_support::Screen_switches;
using Log = std::vector<std::string>;

// One device pixel in points, which is as far as a form may land from the place asked for once it
// sits on whole pixels. The added 1e-9 keeps a difference of exactly one pixel within EXPECT_NEAR
// despite floating-point error.
double one_pixel() {
    return native::pixels_to_points(1.0) + 1e-9;
}

// ---- Message boxes while silent, popup menus
// -----------------------------------------------------

class ScreenSilent : public testing::TestWithParam<bool> {};

// Runs once with false and once with true: ask hands back whatever silent_answer holds, while
// show_message returns true either way.
TEST_P(ScreenSilent, AskReturnsTheSilentAnswerWithoutShowingAnything) {
    Screen_switches screen;
    auto form = Probe_form::create();
    // With this on, a box is a form of its own that would appear in screen->forms and as
    // active_dialog, which are the two places checked below.
    form->own_message_boxes = true;
    Modal_watchdog watchdog(form, 2000);
    screen->silent = true;
    screen->silent_answer = GetParam();
    const auto forms_before = screen->forms.count();
    // A box would run a modal loop over the form, and this would find it there.
    auto box_seen = std::make_shared<bool>(false);
    // The callback shares ownership of the flag and holds the form only weakly, so it uses nothing
    // from this stack frame.
    Weak<C_Form> watched(form);
    native::call_later(0, [box_seen, watched] {
        if (!watched.is_none() && !watched.lock()->active_dialog.is_none()) *box_seen = true;
    });
    EXPECT_EQ(form->ask("Really?"), GetParam());
    EXPECT_TRUE(form->show_message("Done."));
    EXPECT_EQ(screen->forms.count(), forms_before);
    // Lets the queued callback run. Without this the flag could be false merely because nothing
    // had looked yet.
    native::process_pending_events();
    EXPECT_FALSE(*box_seen);
}

INSTANTIATE_TEST_SUITE_P(ScreenSilentAnswers, ScreenSilent, testing::Bool());

// A preset item travels the same path as a picked one: a MENU event without a sender, with the
// chosen name in item_name. The hook copies the values because sender and current_event are put
// back when the event ends.
TEST(ScreenPopup, PresetItemIsChosenWithoutShowingTheMenu) {
    Screen_switches screen;
    screen->preset_menu_item = "PASTE";
    auto form = Probe_form::create();
    Str item_at_delivery;
    event kind_at_delivery = event::CLICK;
    bool sender_none = false;
    form->actions["menu:PASTE"] = [&] {
        item_at_delivery = form->item_name;
        kind_at_delivery = form->current_event;
        sender_none = form->sender.is_none();
    };
    // Each line holds an item's name, a colon and its caption; the preset is matched against the
    // name.
    form->popup_menu("COPY:Copy\r\nPASTE:Paste\r\n");
    EXPECT_EQ(form->log, (Log{"menu:PASTE"}));  // recorded with sender_name()
    EXPECT_EQ(item_at_delivery, "PASTE");
    EXPECT_EQ(kind_at_delivery, event::MENU);
    EXPECT_TRUE(sender_none);
    EXPECT_EQ(form->busy, 0);
}

// The same call is made twice and only active_dialog differs. The first call must be ignored, not
// queued, so the log ends with one entry and not two.
TEST(ScreenPopup, NothingHappensWhileADialogIsUp) {
    Screen_switches screen;
    screen->preset_menu_item = "COPY";
    auto form = Probe_form::create();
    auto dialog = Probe_dialog::create();
    form->active_dialog = dialog;
    form->popup_menu("COPY:Copy\r\n");
    EXPECT_TRUE(form->log.empty());
    form->active_dialog = Ref<C_Form>();
    form->popup_menu("COPY:Copy\r\n");
    EXPECT_EQ(form->log, (Log{"menu:COPY"}));
}

// ---- Modal dialogs ---------------------------------------------------------------------------

TEST(DialogModal, AnswerFromTheEventLoopIsReturned) {
    // The click on B1 enters its hook, show_modal runs a nested loop there, and the callback
    // clicks B2 and closes the dialog. Only then does show_modal return into the B1 hook.
    auto owner = Probe_form::create();
    auto dialog = Probe_dialog::create();
    Modal_watchdog watchdog(owner);
    bool active_during = false, shown_during = false;
    // Starting at -1 makes the test fail if the callback or the hook never stores a count.
    int64_t owner_busy_during = -1, owner_busy_after = -1;
    Str answer;
    owner->actions["click:B1"] = [&] {
        // Has to be queued before show_modal, which does not return until the dialog is closed.
        native::call_later(0, [&] {
            active_during = owner->active_dialog == dialog;
            shown_during = dialog->visible();
            // The B1 hook is still on the stack, yet busy reads 0 here and 2 again once show_modal
            // is back. The modal call sets the count aside so that the owner's events are not held
            // up.
            owner_busy_during = owner->busy;
            // The owner goes on handling its own events under the dialog.
            owner->native_event(event::CLICK, owner->b2->native_id);
            dialog->close_with("OK");
        });
        answer = dialog->show_modal(owner);
        owner_busy_after = owner->busy;
    };
    owner->native_event(event::CLICK, owner->b1->native_id);
    EXPECT_EQ(answer, "OK");
    EXPECT_TRUE(active_during);
    EXPECT_TRUE(shown_during);
    EXPECT_EQ(owner_busy_during, 0);
    EXPECT_EQ(owner_busy_after, 2);
    EXPECT_EQ(owner->log, (Log{"click:B1", "click:B2"}));
    EXPECT_TRUE(owner->active_dialog.is_none());
    EXPECT_FALSE(dialog->visible());
    EXPECT_EQ(owner->busy, 0);
    native::process_pending_events();  // no callback may outlive this test's locals
}

// Both calls sit in one callback, so the second comes before show_modal has had a chance to return
// the first answer.
TEST(DialogModal, SecondCloseWithKeepsTheFirstAnswer) {
    auto owner = Probe_form::create();
    auto dialog = Probe_dialog::create();
    Modal_watchdog watchdog(owner);
    native::call_later(0, [&] {
        dialog->close_with("first");
        dialog->close_with("second");
    });
    EXPECT_EQ(dialog->show_modal(owner), "first");
    native::process_pending_events();  // no callback may outlive this test's locals
}

// With a 400 × 300 owner the limits are 300 points of width and 225 of height, so 310 × 230 counts
// as both wide and tall.
struct Placement_case {
    double width, height;  // of the dialog, over an owner of 400 × 300 points
    bool wide, tall;       // more than three quarters of the owner's width / height
};

// GoogleTest finds this overload by argument-dependent lookup and prints the sizes in place of the
// raw bytes.
void PrintTo(const Placement_case& c, std::ostream* out) {
    *out << c.width << " x " << c.height;
}

class DialogPlacement : public testing::TestWithParam<Placement_case> {};

TEST_P(DialogPlacement, PlacedOverItsOwner) {
    const auto& c = GetParam();
    native::Screen_rect work = native::work_area(0);
    ASSERT_GT(work.width, 500) << "no usable screen";
    auto owner = Probe_form::create();
    owner->set_bounds({work.x + 30, work.y + 20, 400, 300});
    auto dialog = Probe_dialog::create();
    dialog->resize_to(sizing::SIZE_AS_IS, c.width, c.height);
    // Read back from the dialog instead of taken from the case, since rounding to pixels may have
    // changed the size a little.
    const double w = dialog->width(), h = dialog->height();
    // Each axis is decided separately. A width of 200 is centred, at left + (400 - 200) / 2 = left
    // + 100; a width of 350 starts at left + 60 instead.
    const double x = c.wide ? owner->left() + 60 : owner->left() + (owner->width() - w) / 2;
    const double y = c.tall ? owner->top() + 60 : owner->top() + (owner->height() - h) / 2;
    Modal_watchdog watchdog(owner);
    double left_shown = -1, top_shown = -1;
    native::call_later(0, [&] {
        // Taken while the dialog is up. The same place is checked again after closing, so closing
        // must not move it.
        left_shown = dialog->left();
        top_shown = dialog->top();
        dialog->close_with("OK");
    });
    dialog->show_modal(owner);
    EXPECT_NEAR(left_shown, x, one_pixel());
    EXPECT_NEAR(top_shown, y, one_pixel());
    EXPECT_NEAR(dialog->left(), x, one_pixel());
    EXPECT_NEAR(dialog->top(), y, one_pixel());
    EXPECT_NEAR(dialog->width(), w, one_pixel());
    native::process_pending_events();  // no callback may outlive this test's locals
}

INSTANTIATE_TEST_SUITE_P(DialogSizes, DialogPlacement,
                         testing::Values(Placement_case{350, 100, true, false},
                                         Placement_case{200, 100, false, false},
                                         Placement_case{200, 280, false, true},
                                         Placement_case{310, 230, true, true}));

// ---- The framework's own message box
// ---------------------------------------------------------------

struct Box_case {
    const char* what;
    bool question;
    const char* button;  // clicked; or "" to type `key` instead
    int64_t key;
    bool expected;
    // Passed to ask only. Rows that leave it out get Yes as the default button.
    bool default_yes = true;
};

class DialogMessageBox : public testing::TestWithParam<Box_case> {};

TEST_P(DialogMessageBox, AnsweredLikeAUserWould) {
    const auto& c = GetParam();
    Screen_switches screen;
    screen->silent = false;
    auto form = Probe_form::create();
    form->own_message_boxes = true;
    Modal_watchdog watchdog(form);
    const auto forms_before = screen->forms.count();
    Str default_name, cancel_name, memo_text;
    bool caption_fits = false;
    // Queued before the box blocks the test. What it reads goes into locals, because the box is
    // gone by the time the checks run.
    native::call_later(0, [&] {
        Ref<C_Form> box = form->active_dialog;
        ASSERT_FALSE(box.is_none());
        default_name = box->default_button->name;
        const auto& b = box->default_button;
        // Both sides are in pixels: the width given to the default button against the width the
        // native control wants for its caption.
        caption_fits = native::points_to_pixels(b->bounds.width) >=
                       native::control_preferred_width_px(b->native_id);
        cancel_name = box->cancel_button->name;
        memo_text = box->control_by_name("M1")->text;
        if (*c.button) {
            native::click_control(box->control_by_name(c.button)->native_id);
        } else {
            // The key info is cleared first so that nothing of an earlier key remains. The event
            // then goes to the form itself, with id 0, and the form picks the default or cancel
            // button.
            box->mutable_key_info() = St_key_info();
            box->mutable_key_info().key = c.key;
            box->native_event(event::KEY_PRESS, 0);
        }
    });
    bool answer = c.question ? form->ask("Delete it?", c.default_yes) : form->show_message("Done.");
    EXPECT_EQ(answer, c.expected) << c.what;
    EXPECT_EQ(default_name, c.question ? (c.default_yes ? "Y" : "N") : "OK") << c.what;
    EXPECT_EQ(cancel_name, c.question ? "N" : "OK") << c.what;
    EXPECT_EQ(memo_text, c.question ? "\r\nDelete it?" : "\r\nDone.") << c.what;
    EXPECT_TRUE(caption_fits) << c.what;  // "Ok" as wide as its caption needs
    EXPECT_TRUE(form->active_dialog.is_none());
    EXPECT_EQ(screen->forms.count(), forms_before);
    native::process_pending_events();  // no callback may outlive this test's locals
}

// Enter follows the default button, so it gives true with Y as default and false with N. Escape
// presses the cancel button, N, and gives false.
INSTANTIATE_TEST_SUITE_P(DialogMessageBoxAnswers, DialogMessageBox,
                         testing::Values(Box_case{"Yes clicked", true, "Y", 0, true},
                                         Box_case{"No clicked", true, "N", 0, false},
                                         Box_case{"Enter", true, "", 13, true},
                                         Box_case{"Enter where No is the default", true, "", 13,
                                                  false, false},
                                         Box_case{"Escape", true, "", 27, false},
                                         Box_case{"Ok clicked", false, "OK", 0, true}));

}  // namespace
}  // namespace quovex
