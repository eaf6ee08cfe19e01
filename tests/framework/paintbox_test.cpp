/*
 * Checks how a paint box keeps its off-screen buffer up to date. Invalidated areas gather in
 * pending, in device pixels, and paint_now runs the form's on_paint when something is to be
 * repainted, then leaves pending empty. The fixture sizes, shows and lays out the form first, so
 * the box has a real size. Many tests then call paint_now once to start from a painted buffer with
 * nothing pending. The remaining tests cover buffer growth, scrolling and the choice of
 * background.
 */
#include <gtest/gtest.h>

#include "framework/colors.h"
#include "framework/form.h"
#include "framework/paintbox.h"
#include "native/system.h"

namespace quovex {
namespace {

// A form with one paint box filling it, which paints a red square where it is told.
class C_Painting_form : public Zant_class<C_Painting_form, C_Form> {
public:
    Ref<C_Paintbox> pb;
    // Counts runs of on_paint, which lets a test tell a real repaint from a buffer that was merely
    // shown again.
    int paints = 0;
    void init() override {
        C_Form::init();
        create_column("COL_1", layout::CENTER, St_sizes_col{});
        pb = new_paintbox(Ref<C_Form>(this), "PB", "");
        pb->set_fill(true);
        end_init();
    }
    void on_paint() override {
        ++paints;
        // In device pixels the square covers columns and rows 10 to 14 at any screen density, so
        // tests can sample fixed positions such as (12, 12).
        pb->canvas->units = units::PIXELS;
        pb->canvas->brush_color = C_Colors::RED;
        pb->canvas->pen_style = pen_style::CLEAR_PEN;
        pb->canvas->rectangle({10, 10, 5, 5});
    }
};

// The same with a vertical scroll bar and nothing painted.
class C_Scrolled_form : public Zant_class<C_Scrolled_form, C_Form> {
public:
    Ref<C_Paintbox> pb;
    void init() override {
        C_Form::init();
        create_column("COL_1", layout::CENTER, St_sizes_col{});
        pb = new_paintbox(Ref<C_Form>(this), "PB", "v");
        pb->set_fill(true);
        end_init();
    }
};

class Paintbox : public ::testing::Test {
protected:
    // Creating the form also runs init, so pb already exists when SetUp begins.
    Ref<C_Painting_form> form = C_Painting_form::create();
    void SetUp() override {
        form->resize_to(sizing::SIZE_AS_IS, 300, 200);
        form->show();
        form->layout_form();
    }
    void TearDown() override { form->destroy(); }
};

TEST_F(Paintbox, InvalidatedAreasCoalesceIntoOne) {
    form->pb->paint_now();
    form->pb->invalidate_pixels({10, 10, 20, 20});
    form->pb->invalidate_pixels({100, 50, 10, 10});
    // The result is the bounding box of both areas: x runs from 10 to 110 and y from 10 to 60,
    // including the gap between them.
    EXPECT_EQ(form->pb->pending, (rect{10, 10, 100, 50}));
    EXPECT_TRUE(form->pb->needs_paint);
    // While this is set, both ways of invalidating are ignored, so the far-off area at 500 does
    // not stretch the box.
    form->pb->skip_invalidate = true;
    form->pb->invalidate_pixels({500, 500, 1, 1});
    form->pb->invalidate({500, 500, 1, 1});
    EXPECT_EQ(form->pb->pending, (rect{10, 10, 100, 50}));
}

// What is asked for in device pixels stays in device pixels, fractions and all; an area in
// points is asked for as the pixels the canvas paints it on.
TEST_F(Paintbox, AreasToRepaintAreKeptInDevicePixels) {
    St_pixel_density d = form->pb->density();
    struct Case {
        rect asked;
        bool in_points;
    };
    const Case cases[] = {
        {{10.5, 20.25, 33.3, 7}, false},
        {{0, 0, 1, 1}, false},
        {{7.5, 3, 15, 30}, true},
        {{0.375, 1.125, 10.2, 0.9}, true},
    };
    for (const Case& c : cases) {
        // Clears what the previous case left pending; otherwise the areas would be joined and the
        // comparison would fail.
        form->pb->paint_now();
        ASSERT_TRUE(form->pb->pending.empty());
        if (c.in_points) {
            form->pb->invalidate(c.asked);
        } else {
            form->pb->invalidate_pixels(c.asked);
        }
        // Each component is converted by itself and left unrounded, so a fraction of a pixel must
        // survive in pending.
        rect want = c.in_points
                        ? rect{d.exact_pixels(c.asked.x), d.exact_pixels(c.asked.y),
                               d.exact_pixels(c.asked.width), d.exact_pixels(c.asked.height)}
                        : c.asked;
        EXPECT_EQ(form->pb->pending, want) << c.asked.x << ", " << c.asked.y;
    }
}

TEST_F(Paintbox, PaintingRunsTheFormOnlyWhenAsked) {
    form->pb->paint_now();
    ASSERT_FALSE(form->pb->buffer.is_none());
    EXPECT_EQ(form->paints, 1);
    EXPECT_EQ(form->pb->buffer->pixel(12, 12), C_Colors::RED);
    EXPECT_FALSE(form->pb->needs_paint);
    EXPECT_TRUE(form->pb->pending.empty());
    form->pb->paint_now();  // nothing invalidated: the buffer is shown as it is
    EXPECT_EQ(form->paints, 1);
    form->pb->invalidate();
    form->pb->paint_now();
    EXPECT_EQ(form->paints, 2);
}

TEST_F(Paintbox, BufferFollowsTheMarginRule) {
    form->pb->margin_x = 20;
    form->pb->paint_now();
    int64_t client = native::panel_width_px(form->pb->native_id);
    ASSERT_GT(client, 0);
    // The margin is a percentage added to the client width: 300 pixels with a margin of 20 give a
    // buffer 360 wide.
    EXPECT_EQ(form->pb->buffer->width(), client * 120 / 100);
    // Holding this reference keeps the first bitmap alive, so a new one cannot reuse its address
    // and the pointer comparisons below stay meaningful.
    Ref<C_Bitmap> first = form->pb->buffer;
    // Growing within the margin keeps the buffer; beyond it a new one is made.
    form->resize_to(sizing::SIZE_AS_IS, native::pixels_to_points(static_cast<double>(client) * 1.1),
                    200);
    // The box takes its new width from the layout, so this has to come before paint_now. At 1.1
    // times the client width it still fits the 1.2 times wide buffer; at 1.5 times it does not.
    form->layout_form();
    form->pb->paint_now();
    EXPECT_EQ(form->pb->buffer.get(), first.get());
    form->resize_to(sizing::SIZE_AS_IS, native::pixels_to_points(static_cast<double>(client) * 1.5),
                    200);
    form->layout_form();
    form->pb->paint_now();
    EXPECT_NE(form->pb->buffer.get(), first.get());
}

TEST_F(Paintbox, VisibleAreaStartsAtTheOrigin) {
    form->pb->origin = {7, 9};
    rect area = form->pb->visible_area();
    EXPECT_EQ(area.x, 7);
    EXPECT_EQ(area.y, 9);
    EXPECT_NEAR(area.width, form->pb->size('H'), 1e-9);
    EXPECT_GT(area.width, 0);
}

TEST_F(Paintbox, ScrollingMovesPaintedPixelsAndAsksOnlyForTheBand) {
    form->pb->paint_now();
    ASSERT_EQ(form->pb->buffer->pixel(12, 12), C_Colors::RED);
    // Moves the content up by 5, taking the square from rows 10 to 14 to rows 5 to 9. Row 14 was
    // red before, so checking it shows that the old pixels did not stay behind.
    form->pb->scroll_buffer(5);
    EXPECT_EQ(form->pb->buffer->pixel(12, 7), C_Colors::RED);
    EXPECT_NE(form->pb->buffer->pixel(12, 14), C_Colors::RED);
    // Only the strip uncovered at the bottom is pending: 5 rows high, as wide as the panel and
    // ending at its lower edge.
    EXPECT_EQ(form->pb->pending.height, 5);
    EXPECT_EQ(form->pb->pending.bottom(),
              static_cast<double>(native::panel_height_px(form->pb->native_id)));
    EXPECT_EQ(form->pb->pending.width,
              static_cast<double>(native::panel_width_px(form->pb->native_id)));
}

// The scroll range ends on the last pixel the canvas draws the content on, also where the
// content's end falls on half a pixel.
TEST(PaintboxScrolling, TheRangeEndsWhereTheCanvasEndsTheContent) {
    Ref<C_Scrolled_form> form = C_Scrolled_form::create();
    form->resize_to(sizing::SIZE_AS_IS, 300, 200);
    form->show();
    form->layout_form();
    Ref<C_Paintbox> pb = form->pb;
    pb->paint_now();
    Ref<C_Canvas> canvas = pb->buffer->canvas();
    // The content size is in points, so the canvas must use points as well for its to_pixels
    // result to be comparable.
    canvas->units = units::POINTS;
    St_pixel_density d = pb->density();
    int64_t view = native::panel_height_px(pb->native_id);
    ASSERT_GT(view, 0);
    for (double beyond : {0.5, 1.5, 2.5, 3.5, 10.0, 10.25, 57.75}) {
        double content = d.points(static_cast<double>(view) + beyond);
        // Makes sure that converting to points and back loses nothing. Otherwise a case meant to
        // end on half a pixel could land just beside it and test nothing special.
        ASSERT_EQ(d.exact_pixels(content), static_cast<double>(view) + beyond) << beyond;
        pb->set_content_size(pb->size('H'), content);
        pb->set_scroll_position(true, 1e6);  // held at the end of the range
        // Scroll position plus view height is the end of what can be seen. With a view of 200 and
        // 10 pixels beyond it, the position stops at 10 and the end is 210.
        int64_t last = native::panel_scroll_position(pb->native_id, true) + view;
        EXPECT_EQ(last, canvas->to_pixels(content)) << beyond << " pixels beyond the view";
    }
    form->destroy();
}

TEST_F(Paintbox, BackgroundComesFromTheBoxThenTheForm) {
    form->set_colors(0xFF112233, 0xFFFFFFFF);
    EXPECT_EQ(form->pb->background_color(), 0xFF112233);
    // This flag makes the box's own colour take precedence; until it is set, the form's background
    // is used.
    form->pb->background_set = true;
    form->pb->background = 0xFF445566;
    EXPECT_EQ(form->pb->background_color(), 0xFF445566);
}

}  // namespace
}  // namespace quovex
