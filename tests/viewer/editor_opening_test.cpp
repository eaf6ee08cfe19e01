// F7 in the main window brings the collage editor up in front, with the keys, the first time
// and every time after, though the key was pressed in the main window.

#include <gtest/gtest.h>

#include "native/application.h"
#include "viewer/window_driver.h"

namespace quovex {
namespace {

class Editor_opening : public test_support::Window_driver {
protected:
    void TearDown() override {
        if (!window->editor.is_none()) window->editor->destroy();
        Window_driver::TearDown();
    }
    // Activation reaches the windows through the platform's queue.
    static void settle_windows() {
        for (int i = 0; i < 5; ++i) native::process_pending_events();
    }
};

// The editor is laid out before its first picture comes: a photo larger than the page in view
// fills the view, not the size the page had before the window was first shown.
TEST_F(Editor_opening, TheFirstPhotoFillsThePageInView) {
    open_with({png("p/large.png", 2000, 1500)});
    key(vk::F1 + 6);
    ASSERT_FALSE(window->editor.is_none());
    const Ref<C_Edit_collage_print>& editor = window->editor;
    ASSERT_EQ(editor->page.count(), 1);
    rect fitted = new_card_size(2000, 1500, editor->box_width(), editor->box_height());
    ASSERT_LT(fitted.width, 2000);  // the view is smaller than the photo
    EXPECT_EQ(editor->page.cards[0].bounds, (rect{0, 0, fitted.width, fitted.height}));
}

TEST_F(Editor_opening, F7BringsTheEditorToTheFrontEveryTime) {
    open_with({png("p/a.png", 40, 30)});
    window->show();
    for (int press = 1; press <= 3; ++press) {
        SCOPED_TRACE(press);
        native::focus_window(window->native_id);  // the user is back in the main window
        settle_windows();
        ASSERT_TRUE(window->is_active());
        key(vk::F1 + 6);
        settle_windows();
        ASSERT_FALSE(window->editor.is_none());
        EXPECT_TRUE(window->editor->visible());
        EXPECT_TRUE(window->editor->is_active());
        EXPECT_FALSE(window->is_active());
        EXPECT_EQ(window->editor->page.count(), press);
    }
}

}  // namespace
}  // namespace quovex
