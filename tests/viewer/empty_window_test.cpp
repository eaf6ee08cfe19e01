/*
 * Checks the blinking hint of the empty window at three stages: its timing, the text lines built
 * from it, and the pixels those lines leave on a bitmap. One Hint_state links the stages:
 * advance_hint updates it from a time, empty_window_lines reads it to choose the lines, and
 * paint_empty draws them.
 */
#include <gtest/gtest.h>

#include "framework/bitmap.h"
#include "framework/canvas.h"
#include "framework/colors.h"
#include "runtime/localize_str.h"
#include "viewer/empty_window.h"

namespace quovex {
namespace {

TEST(EmptyWindow, HintBlinksEveryThreeSecondsAndAlternatesEverySecond) {
    // One state runs through the whole table, so the order of the steps matters: changed is
    // relative to the step before. The hint shows from 3000 with index 0, 1, 0 by the second,
    // hides at 6000 and starts again at index 0 at 9000.
    Hint_state hint;
    struct Step {
        date_time at;
        bool changed, visible;
        int64_t index;
    } steps[] = {{3000, true, true, 0},   {3500, false, true, 0}, {4000, true, true, 1},
                 {5000, true, true, 0},   {5800, false, true, 0}, {6000, true, false, 0},
                 {8000, false, false, 0}, {9000, true, true, 0},  {10000, true, true, 1}};
    for (const auto& s : steps) {
        EXPECT_EQ(advance_hint(hint, s.at), s.changed) << s.at;
        EXPECT_EQ(hint.visible, s.visible) << s.at;
        EXPECT_EQ(hint.index, s.index) << s.at;
    }
}

TEST(EmptyWindow, LinesCarryTheVersionPlatformAndLocalisedHint) {
    Hint_state hint;
    auto hidden = empty_window_lines("1.2 Solvane", "Linux 6.1", hint, C_Colors::WHITE);
    ASSERT_EQ(hidden.size(), 5u);
    EXPECT_EQ(hidden[0].text, "Quovex v1.2 Solvane");
    EXPECT_EQ(hidden[0].points, 24);
    EXPECT_EQ(hidden[2].color & 0xFFFFFF, 0xFFFF00);  // cyan in blue-green-red order
    EXPECT_EQ(hidden[3].text, "");
    EXPECT_EQ(hidden[4].text, "Linux 6.1");
    hint.visible = true;
    auto shown = empty_window_lines("1.2 Solvane", "Linux 6.1", hint, C_Colors::WHITE);
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown[5].text, tr(Txt::Additional_collage_JustDrop));
    EXPECT_EQ(shown[5].points, 10);
    hint.index = 1;
    EXPECT_EQ(empty_window_lines("", "", hint, 0)[5].text, tr(Txt::Additional_collage_OrClick));
}

TEST(EmptyWindow, TextIsDrawnCentredOnBlack) {
    auto bitmap = C_Bitmap::new_bitmap(32, 400, 300);
    bitmap->fill(C_Colors::BLACK);
    Ref<C_Canvas> canvas = bitmap->canvas();
    canvas->density =
        St_pixel_density::of(72);  // one point per pixel keeps the arithmetic readable
    // A fresh state is hidden, so five lines are drawn.
    Hint_state hint;
    paint_empty(canvas, 400, 300,
                empty_window_lines("1.2 Solvane", "Linux", hint, C_Colors::WHITE));
    // Something was drawn, left and right of the centre alike, and nothing in the corners.
    int64_t left = 0, right = 0, top = 300, bottom = 0;
    for (int64_t y = 0; y < 300; ++y) {
        for (int64_t x = 0; x < 400; ++x) {
            if ((bitmap->pixel(x, y) & 0xFFFFFF) == 0) continue;
            (x < 200 ? left : right) += 1;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // These counts also catch a blank bitmap, where top stays 300 and bottom 0 and both height
    // checks would pass.
    EXPECT_GT(left, 100);
    EXPECT_GT(right, 100);
    EXPECT_NEAR(static_cast<double>(left) / static_cast<double>(right), 1.0, 0.35);
    // The block (14 × 5 + 6 = 76 points high) sits around the middle.
    EXPECT_GT(top, 100);
    // Centred in 300 rows, 76 points span about 112 to 188.
    EXPECT_LT(bottom, 220);
}

}  // namespace
}  // namespace quovex
