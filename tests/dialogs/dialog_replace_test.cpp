#include <gtest/gtest.h>

#include <string>

#include "dialogs/dialog_replace.h"
#include "dialogs/host_form.h"

namespace quovex {
namespace {

TEST(Comparison_place, LargePicturesFitSmallOnesStayCentred) {
    struct Case {
        double left, half_w, box_h;
        int64_t w, h;
        rect expected;
    } cases[] = {
        {0, 300, 350, 4000, 3000, {2, 64.5, 296, 221}},  // fitted to the half's width
        {300, 300, 350, 100, 80, {402, 137, 96, 76}},    // never enlarged, centred
        {0, 300, 350, 1000, 3500, {102, 2, 96, 346}},    // fitted to the height
        {0, 300, 350, 0, 0, {}},                         // unknown size: nothing drawn
    };
    for (const auto& c : cases) {
        rect r = comparison_place(c.left, c.half_w, c.box_h, c.w, c.h);
        EXPECT_NEAR(r.x, c.expected.x, 0.01) << c.w;
        EXPECT_NEAR(r.y, c.expected.y, 0.01) << c.w;
        EXPECT_NEAR(r.width, c.expected.width, 0.01) << c.w;
        EXPECT_NEAR(r.height, c.expected.height, 0.01) << c.w;
    }
}

TEST(Dialog_replace, ShowsBothPicturesWithTheirSizes) {
    test_support::Temp_dir dir;
    std::string source = test_support::write_png(dir, "src/a.png", 120, 90, 0xFF0000FF);
    std::string target = test_support::write_png(dir, "one/a.png", 60, 60, 0xFFFF0000);
    auto dialog = C_Dialog_replace::create();
    auto entry = C_Image::create();
    entry->file_name = Str(source);
    dialog->set_clash(entry, Str(source), Str(target));
    dialog->set_client_size(sizing::SIZE_AS_IS, 600, 400);
    dialog->layout_form();
    dialog->pbox->invalidate();
    dialog->pbox->paint_now();
    EXPECT_EQ(dialog->source_entry->width, 120);
    EXPECT_EQ(dialog->target_entry->width, 60);
    Ref<C_Bitmap> shot = dialog->pbox->buffer;
    ASSERT_FALSE(shot.is_none());
    int64_t w = shot->width(), h = shot->height();
    // Red in the middle of the left half, blue in the right, dark grey around them.
    EXPECT_EQ(shot->pixel(w / 4, h / 2) & 0xFFFFFF, 0x0000FF);  // colours are 0xBBGGRR
    EXPECT_EQ(shot->pixel(3 * w / 4, h / 2) & 0xFFFFFF, 0xFF0000);
    EXPECT_EQ(shot->pixel(w / 2, h - 3) & 0xFFFFFF, 0x404040);
    // A second clash shows its own target.
    std::string other = test_support::write_png(dir, "two/a.png", 30, 20);
    dialog->set_clash(entry, Str(source), Str(other));
    EXPECT_EQ(dialog->target_entry->width, 30);
    dialog->destroy();
}

}  // namespace
}  // namespace quovex
