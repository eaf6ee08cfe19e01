#include <gtest/gtest.h>

#include <filesystem>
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
    // Under each picture: which one it is, its name, folder, bytes and date; the text is drawn
    // (white) at the foot of each half.
    DynAStr left = clash_lines(*dialog->source_entry, Str(source), true);
    DynAStr right = clash_lines(*dialog->target_entry, Str(target), false);
    EXPECT_EQ(left.get(0), "Being moved");
    EXPECT_EQ(right.get(0), "Already there");
    EXPECT_EQ(left.get(1), "a.png");
    EXPECT_EQ(left.get(2), Str(dir.path("src")));
    EXPECT_EQ(right.get(2), Str(dir.path("one")));
    EXPECT_EQ(left.get(3), Str(std::to_string(std::filesystem::file_size(source)) + " bytes"));
    EXPECT_EQ(right.get(3), Str(std::to_string(std::filesystem::file_size(target)) + " bytes"));
    EXPECT_EQ(left.get(4), date_time_text(dialog->source_entry->modified));
    EXPECT_GT(dialog->target_entry->modified, 0);
    for (int64_t half : {int64_t{0}, w / 2}) {
        bool white = false;
        for (int64_t y = h - 80; y < h && !white; ++y)
            for (int64_t x = half; x < half + 80 && !white; ++x)
                white = (shot->pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
        EXPECT_TRUE(white) << "text at the foot of the half at " << half;
    }
    // A second clash shows its own target.
    std::string other = test_support::write_png(dir, "two/a.png", 30, 20);
    dialog->set_clash(entry, Str(source), Str(other));
    EXPECT_EQ(dialog->target_entry->width, 30);
    dialog->destroy();
}

}  // namespace
}  // namespace quovex
