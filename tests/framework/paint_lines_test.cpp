/*
 * Checks the scrolling arithmetic of a list of lines and the pixels that the list and the
 * separator paint. Forms are built, sized, shown and laid out first, because the visible area and
 * the paint buffers depend on the layout. Scroll tests set a position in lines or points and read
 * it back in the other unit. Paint tests call paint_now and then sample the buffer, converting
 * points to pixels for the list's rows.
 */
#include <gtest/gtest.h>

#include "framework/form.h"
#include "framework/paint_lines.h"
#include "framework/probe_form.h"
#include "framework/separator.h"
#include "framework/system_colors.h"
#include "native/system.h"

namespace quovex {
namespace {

using test_support::Built_form;

// Two forms, each filled by one list of 100 lines 10 points high: "PLAIN" without bars,
// "BARRED" with a vertical bar.
class PaintLines : public ::testing::Test {
protected:
    Ref<Built_form> plain_form, barred_form;
    Ref<C_Paint_lines> plain, barred;

    // box is an output: the builder lambda assigns it through the reference, so make_form has to
    // run the builder before box is used below.
    static Ref<Built_form> make(const char* name, const char* options, Ref<C_Paint_lines>& box) {
        auto form = test_support::make_form([&](Built_form& f) {
            f.create_column("COL", layout::CENTER, St_sizes_col{});
            box = new_paint_lines(Ref<C_Form>(&f), name, options);
            box->set_fill(true);
        });
        form->resize_to(sizing::SIZE_AS_IS, 300, 200);
        form->show();
        form->layout_form();
        // 100 lines of 10 points make 1000 points of content in a form 200 high, so there is
        // plenty to scroll.
        box->set_line_height(10);
        box->set_line_count(100);
        return form;
    }

    void SetUp() override {
        plain_form = make("PLAIN", "", plain);
        barred_form = make("BARRED", "V", barred);
    }
    void TearDown() override {
        plain_form->destroy();
        barred_form->destroy();
    }
};

TEST_F(PaintLines, OptionsChooseTheBars) {
    EXPECT_FALSE(plain->vertical_bar);
    EXPECT_TRUE(barred->vertical_bar);
    EXPECT_FALSE(barred->horizontal_bar);
}

TEST_F(PaintLines, TopLineIsClampedToTheLastPage) {
    int64_t page = plain->visible_lines();
    ASSERT_GT(page, 0);
    plain->set_top_line(7);
    EXPECT_EQ(plain->top_line(), 7);
    plain->set_top_line(1000);
    // The last page stays full: with 18 visible lines the highest top line would be 82.
    EXPECT_EQ(plain->top_line(), 100 - page);
    plain->set_top_line(-5);
    EXPECT_EQ(plain->top_line(), 0);
    // Fewer lines than fit: the top stays at the first line.
    plain->set_line_count(2);
    // Here the line count minus the page would be negative, so the clamp at 0 has to win.
    plain->set_top_line(1);
    EXPECT_EQ(plain->top_line(), 0);
}

TEST_F(PaintLines, TopLineMovesTheScrollBar) {
    barred->set_top_line(7);
    EXPECT_EQ(barred->top_line(), 7);
    EXPECT_NEAR(barred->scroll_position(true), 70, 1);
    barred->set_top_line(0);
    EXPECT_NEAR(barred->scroll_position(true), 0, 1e-9);
}

TEST_F(PaintLines, TopLineRoundsAndVisibleLinesRoundDown) {
    // The top line is the nearest one: 14 / 10 = 1.4 gives 1, and 15 / 10 = 1.5 gives 2. row_at
    // rounds down instead, so at 15 points it reports row 1 while top_line reports 2.
    plain->set_scroll_position(true, 14);
    EXPECT_EQ(plain->top_line(), 1);
    plain->set_scroll_position(true, 15);
    EXPECT_EQ(plain->top_line(), 2);
    double height = plain->visible_area().height;
    EXPECT_EQ(plain->visible_lines(), static_cast<int64_t>(height / 10));
    EXPECT_EQ(plain->row_at(0), 1);  // scrolled by 15 points: row 1 is at the top
    // Set directly in the field, a zero height would make the divisions meaningless; both queries
    // are expected to answer 0.
    plain->line_height = 0;
    EXPECT_EQ(plain->top_line(), 0);
    EXPECT_EQ(plain->visible_lines(), 0);
}

TEST_F(PaintLines, SelectedRowIsMarked) {
    plain->selected_row = 2;
    plain->paint_now();
    ASSERT_FALSE(plain->buffer.is_none());
    int64_t highlight = system_color_value(system_color::HIGHLIGHT);
    // With nothing scrolled, row 2 covers 20 to 30 points, so 25 is its middle; 15 is the middle
    // of the unselected row 1.
    EXPECT_EQ(plain->buffer->pixel(5, native::points_to_pixels(25)), highlight);
    EXPECT_NE(plain->buffer->pixel(5, native::points_to_pixels(15)), highlight);
}

// The separator draws its line across the middle of its thin side.
class Separator : public ::testing::TestWithParam<style_sepator> {};

TEST_P(Separator, DrawsTheLineInTheMiddle) {
    Ref<C_Separator> line;
    auto form = test_support::make_form([&](Built_form& f) {
        f.create_column("COL", layout::CENTER, St_sizes_col{});
        f.set_controls_layout(controls_layout::CONTROLS_TOP_TO_BOTTOM);
        line = new_separator(Ref<C_Form>(&f), "SEP", direction::HORIZONTAL_LINE, GetParam());
    });
    form->resize_to(sizing::SIZE_AS_IS, 200, 100);
    form->show();
    form->layout_form();
    EXPECT_EQ(line->layout_height_px(), native::points_to_pixels(C_Separator::kThickness));
    line->paint_now();
    ASSERT_FALSE(line->buffer.is_none());
    // The upper of the two middle pixel rows: a buffer 6 high gives row 2, and the two-tone styles
    // use row 3 as well.
    int64_t middle = line->buffer->height() / 2 - 1;
    int64_t x = line->buffer->width() / 2;
    int64_t shadow = system_color_value(system_color::BUTTON_SHADOW);
    int64_t light = system_color_value(system_color::BUTTON_HIGHLIGHT);
    switch (GetParam()) {
        case style_sepator::FLAT: EXPECT_EQ(line->buffer->pixel(x, middle), shadow); break;
        // Raised puts the light row above the shadow; lowered swaps the two, and flat is checked
        // for its shadow row alone.
        case style_sepator::RAISED:
            EXPECT_EQ(line->buffer->pixel(x, middle), light);
            EXPECT_EQ(line->buffer->pixel(x, middle + 1), shadow);
            break;
        case style_sepator::LOWERED:
            EXPECT_EQ(line->buffer->pixel(x, middle), shadow);
            EXPECT_EQ(line->buffer->pixel(x, middle + 1), light);
            break;
    }
    // The top pixel row keeps the background, so the line must not fill the whole thickness.
    EXPECT_EQ(line->buffer->pixel(x, 0), line->background_color());
    form->destroy();
}

INSTANTIATE_TEST_SUITE_P(SeparatorStyles, Separator,
                         ::testing::Values(style_sepator::FLAT, style_sepator::RAISED,
                                           style_sepator::LOWERED),
                         [](const ::testing::TestParamInfo<style_sepator>& param_info) {
                             // The style's name becomes part of the test name, which GoogleTest
                             // requires to be unique within the suite.
                             return std::string(enum_name(param_info.param));
                         });

}  // namespace
}  // namespace quovex
