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
        pb->canvas->units = units::PIXELS;
        pb->canvas->brush_color = C_Colors::RED;
        pb->canvas->pen_style = pen_style::CLEAR_PEN;
        pb->canvas->rectangle({10, 10, 5, 5});
    }
};

class Paintbox : public ::testing::Test {
protected:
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
    form->pb->invalidate({10, 10, 20, 20});
    form->pb->invalidate({100, 50, 10, 10});
    EXPECT_EQ(form->pb->pending, (rect{10, 10, 100, 50}));
    EXPECT_TRUE(form->pb->needs_paint);
    form->pb->skip_invalidate = true;
    form->pb->invalidate({500, 500, 1, 1});
    EXPECT_EQ(form->pb->pending, (rect{10, 10, 100, 50}));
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
    EXPECT_EQ(form->pb->buffer->width(), client * 120 / 100);
    Ref<C_Bitmap> first = form->pb->buffer;
    // Growing within the margin keeps the buffer; beyond it a new one is made.
    form->resize_to(sizing::SIZE_AS_IS, native::pixels_to_points(static_cast<double>(client) * 1.1),
                    200);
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
    form->pb->scroll_buffer(5);
    EXPECT_EQ(form->pb->buffer->pixel(12, 7), C_Colors::RED);
    EXPECT_NE(form->pb->buffer->pixel(12, 14), C_Colors::RED);
    double band = native::pixels_to_points(5);
    EXPECT_NEAR(form->pb->pending.height, band, 1e-9);
    EXPECT_NEAR(form->pb->pending.bottom(), form->pb->size('V'), 1e-6);
}

TEST_F(Paintbox, BackgroundComesFromTheBoxThenTheForm) {
    form->set_colors(0xFF112233, 0xFFFFFFFF);
    EXPECT_EQ(form->pb->background_color(), 0xFF112233);
    form->pb->background_set = true;
    form->pb->background = 0xFF445566;
    EXPECT_EQ(form->pb->background_color(), 0xFF445566);
}

}  // namespace
}  // namespace quovex
