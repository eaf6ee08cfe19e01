#include <gtest/gtest.h>

#include <cmath>

#include "formats/jpeg.h"
#include "formats/jxl.h"
#include "framework/colors.h"
#include "framework/screen.h"
#include "runtime/config.h"
#include "support/seed_files.h"
#include "viewer/window_driver.h"

namespace quovex {
namespace {

using test_support::Window_driver;

class SingleView : public Window_driver {
protected:
    double u() const { return window->view_width_px(); }
    double h() const { return window->view_height_px(); }
    double px(double points) const { return static_cast<double>(window->px(points)); }
};

TEST_F(SingleView, TheBoxHasTheSizeTheTestsAssume) {
    open_with({});
    EXPECT_NEAR(u(), 1000, 1);
    EXPECT_NEAR(h(), 700, 1);
}

TEST_F(SingleView, ALargeImageIsPannedByTheMouseAndFittedNearTheBorder) {
    open_with({});
    move_to(u() / 2, h() / 2);
    rect r = window->single_placement(4000, 3000);
    EXPECT_FALSE(window->single_view.fitted());
    EXPECT_EQ(r.width, 4000);
    EXPECT_EQ(r.height, 3000);
    // The mouse in the middle shows the middle of the image.
    EXPECT_NEAR(r.x + r.width / 2, u() / 2, 1);
    EXPECT_NEAR(r.y + r.height / 2, h() / 2, 1);

    // e = 5 × px(25) from the left edge shows the image's left edge; further out it stays put.
    double e = 5 * px(25);
    move_to(e, h() / 2);
    EXPECT_EQ(window->single_placement(4000, 3000).x, 0);
    move_to(px(25), h() / 2);
    EXPECT_EQ(window->single_placement(4000, 3000).x, 0);
    move_to(u() - e, h() / 2);
    EXPECT_NEAR(window->single_placement(4000, 3000).right(), u(), 1e-9);

    // Within px(25) of the border the whole image is fitted and centred.
    move_to(px(25) - 2, h() / 2);
    r = window->single_placement(4000, 3000);
    EXPECT_TRUE(window->single_view.fitted());
    double f = std::min(u() / 4000, h() / 3000);
    EXPECT_EQ(r.width, std::trunc(4000 * f));
    EXPECT_EQ(r.height, std::trunc(3000 * f));
    EXPECT_EQ(r.x, (u() - r.width) / 2);
    EXPECT_EQ(r.y, (h() - r.height) / 2);
}

// A flick of the mouse out of the window crosses the border band between two motion events:
// the last move the window saw lies inside, in the middle of the panned picture. Leaving the
// window by any path shows it fitted, as leaving through the band does.
TEST_F(SingleView, APointerThatLeavesTheWindowWithoutCrossingTheBandShowsThePictureFitted) {
    auto b = C_Bitmap::new_bitmap(32, 1200, 900);
    b->fill(C_Colors::RED);
    std::string photo = dir.path("big.jpg");
    ASSERT_TRUE(C_Jpeg::save(b, Str(photo), 80));
    open_with({photo}, 300, 200);
    move_to(u() / 2, h() / 2);
    window->pb->paint_now();
    ASSERT_FALSE(window->single_view.fitted());
    ASSERT_EQ(window->single_view.image_rect().width, 1200);  // the 1:1 crop
    struct Exit {
        const char* where;
        double x, y;  // client points
    };
    double cw = native::client_width(window->native_id);
    double ch = native::client_height(window->native_id);
    for (const Exit& e : {Exit{"right", cw + 30, ch / 2}, Exit{"left", -30, ch / 2},
                          Exit{"top", cw / 2, -30}, Exit{"bottom", cw / 2, ch + 30}}) {
        move_to(u() / 2, h() / 2);
        window->pb->paint_now();
        ASSERT_FALSE(window->single_view.fitted()) << e.where;
        native::simulate_leave(window->native_id, {e.x, e.y});
        window->pb->paint_now();
        EXPECT_TRUE(window->single_view.fitted()) << e.where;
        EXPECT_EQ(window->single_view.image_rect().width, std::trunc(1200 * h() / 900)) << e.where;
    }
}

TEST_F(SingleView, ASmallImageIsCentredAtItsSizeAndControlFitsItWithAThinEdge) {
    open_with({});
    move_to(u() / 2, h() / 2);
    EXPECT_EQ(window->single_placement(200, 100),
              (rect{(u() - 200) / 2, (h() - 100) / 2, 200, 100}));
    move_to(u() / 2, h() / 2, /*ctrl=*/true);
    rect r = window->single_placement(200, 100);
    double f = std::min(u() / 200, h() / 100);
    double w = std::trunc(200 * f), hh = std::trunc(100 * f);
    double edge = px(8);
    EXPECT_EQ(r, (rect{(u() - w) / 2 + edge, (h() - hh) / 2 + edge, w - 2 * edge, hh - 2 * edge}));
    // Zoomed in with the mouse inside, the zoom wins over the fit.
    move_to(u() / 2, h() / 2);
    for (int i = 0; i < 8; ++i) choose("SCALE_I");  // about twice the size
    EXPECT_EQ(window->single_placement(200, 100).width, std::trunc(200 * std::pow(1.1, 8)));
}

TEST_F(SingleView, ALargeJpegIsDecodedAtItsFittedSizeAndWholeOnlyFor1To1) {
    auto b = C_Bitmap::new_bitmap(32, 1200, 900);
    b->fill(C_Colors::RED);
    std::filesystem::create_directories(dir.path("j"));
    std::string photo = dir.path("j/big.jpg");
    ASSERT_TRUE(C_Jpeg::save(b, Str(photo), 80));
    open_with({});
    resize_box(300, 200);
    move_to(2, 2);  // near the border the whole image is fitted
    window->open_file(Str(photo));
    Ref<C_Image> entry = window->get_current_image();
    // Opening decodes nothing itself: the workers do, and the caption knows the size at once.
    EXPECT_TRUE(entry->bitmap.is_none());
    EXPECT_NE(window->caption.text().find(" 1200x900 "), std::string::npos);
    settle();
    ASSERT_FALSE(entry->thumb.is_none());
    // Fitted at 266 × 200: scaled in the DCT by 2/8, the smallest scale that still covers it.
    EXPECT_EQ(entry->thumb->width(), 300);
    EXPECT_EQ(entry->thumb->height(), 225);
    double f = std::min(u() / 1200, h() / 900);
    EXPECT_EQ(window->single_view.image_rect().width,
              std::trunc(1200 * f));       // placed as the whole image
    EXPECT_TRUE(entry->bitmap.is_none());  // the fitted view needs no whole decode
    // With the mouse inside, the image is panned at its own size: now the whole is decoded.
    move_to(150, 100);
    window->pb->paint_now();
    EXPECT_EQ(window->single_view.image_rect().width, 1200);
    settle();
    ASSERT_FALSE(entry->bitmap.is_none());
    EXPECT_EQ(entry->bitmap->width(), 1200);
}

TEST_F(SingleView, ZoomKeysAndWheelStepByTenPercent) {
    std::string a = png("p/a.png", 40, 30);
    open_with({a});
    move_to(u() / 2, h() / 2);
    key(vk::OEM_PLUS);
    key(vk::OEM_PLUS);
    EXPECT_NEAR(window->single_view.scale(), 1.21, 1e-12);
    mouse(event::MOUSE_WHEEL, u() / 2, h() / 2, button::NO_B, 0.25);  // wheel up zooms out
    EXPECT_NEAR(window->single_view.scale(), 1.1, 1e-12);
    key('1');
    EXPECT_EQ(window->single_view.scale(), 1.0);
}

TEST_F(SingleView, RotationIsAppliedOncePerChangeAndFourTurnsRestoreThePixels) {
    std::string a = png("p/a.png", 3, 2);
    open_with({a});
    move_to(u() / 2, h() / 2);
    Ref<C_Image> entry = window->get_current_image();
    window->pb->paint_now();
    Ref<C_Bitmap> original = entry->bitmap->copy();
    key(vk::RIGHT);
    window->pb->paint_now();
    ASSERT_EQ(entry->bitmap->width(), 2);
    ASSERT_EQ(entry->bitmap->height(), 3);
    // Turned clockwise: the old bottom-left corner (0, 1) is now the top-left.
    EXPECT_EQ(entry->bitmap->pixel(0, 0), original->pixel(0, 1));
    Ref<C_Bitmap> turned = entry->bitmap;
    window->pb->paint_now();
    EXPECT_EQ(entry->bitmap, turned);  // a repaint does not transform again
    for (int i = 0; i < 3; ++i) key(vk::RIGHT);
    window->pb->paint_now();
    EXPECT_EQ(entry->rotation, 0);
    for (int64_t y = 0; y < 2; ++y)
        for (int64_t x = 0; x < 3; ++x)
            EXPECT_EQ(entry->bitmap->pixel(x, y), original->pixel(x, y));

    // SHIFT+RIGHT mirrors instead of turning; a turn and a mirror compose correctly.
    key(vk::RIGHT, /*shift=*/true);
    EXPECT_TRUE(entry->flip_x);
    EXPECT_EQ(entry->rotation, 0);
    key(vk::RIGHT);
    window->pb->paint_now();
    Ref<C_Bitmap> expected = original->rotated(true, false, 90);
    key(vk::LEFT, /*shift=*/true);
    window->pb->paint_now();
    // Mirrored, turned and mirrored again as seen: a quarter turn the other way.
    expected = original->rotated(false, false, 270);
    ASSERT_EQ(entry->bitmap->width(), expected->width());
    for (int64_t y = 0; y < expected->height(); ++y)
        for (int64_t x = 0; x < expected->width(); ++x)
            EXPECT_EQ(entry->bitmap->pixel(x, y), expected->pixel(x, y)) << x << "," << y;
}

TEST_F(SingleView, MirrorsAfterATurnActOnThePictureAsSeen) {
    std::string a = png("p/a.png", 6, 4);
    struct Case {
        const char* what;
        int64_t mirror_key;  // with SHIFT
        bool horizontal;
    } cases[] = {{"SHIFT+RIGHT mirrors left to right", vk::RIGHT, true},
                 {"SHIFT+UP mirrors top to bottom", vk::UP, false}};
    for (const auto& c : cases) {
        if (!window.is_none()) window->destroy();
        open_with({a});
        move_to(u() / 2, h() / 2);
        Ref<C_Bitmap> original = window->get_current_image()->bitmap->copy();
        key(vk::RIGHT);
        Ref<C_Bitmap> seen = original->rotated(false, false, 90);
        Ref<C_Bitmap> expected = seen->rotated(c.horizontal, !c.horizontal, 0);
        key(c.mirror_key, /*shift=*/true);
        window->pb->paint_now();
        // What the window shows, pixel by pixel.
        const rect& r = window->single_view.image_rect();
        ASSERT_EQ(r.width, expected->width()) << c.what;
        ASSERT_EQ(r.height, expected->height()) << c.what;
        for (int64_t y = 0; y < expected->height(); ++y)
            for (int64_t x = 0; x < expected->width(); ++x)
                EXPECT_EQ(window->pb->buffer->pixel(static_cast<int64_t>(r.x) + x,
                                                    static_cast<int64_t>(r.y) + y) &
                              0xFFFFFF,
                          expected->pixel(x, y) & 0xFFFFFF)
                    << c.what << " at " << x << "," << y;
    }
}

TEST_F(SingleView, InversionChangesThePaintedPixels) {
    std::string a = png("p/a.png", 4, 4);
    open_with({a});
    move_to(u() / 2, h() / 2);
    window->pb->paint_now();
    int64_t before =
        window->pb->buffer->pixel(static_cast<int64_t>(u() / 2), static_cast<int64_t>(h() / 2));
    key('I');
    window->pb->paint_now();
    int64_t after =
        window->pb->buffer->pixel(static_cast<int64_t>(u() / 2), static_cast<int64_t>(h() / 2));
    EXPECT_EQ(after & 0xFFFFFF, (~before) & 0xFFFFFF);
}

TEST_F(SingleView, SteppingWrapsOnlyWithSpace) {
    std::string a = png("p/a.png", 4, 4), b = png("p/b.png", 4, 4), c = png("p/c.png", 4, 4);
    open_with({a});
    ASSERT_TRUE(tick_until([&] { return window->images.count() == 3; }));
    move_to(u() / 2, h() / 2);
    key(vk::UP);
    EXPECT_EQ(window->cur_file, a);  // nothing before the first
    key('Z');
    EXPECT_EQ(window->cur_file, a);
    key(vk::DOWN);
    key('X');
    EXPECT_EQ(window->cur_file, c);
    key(vk::DOWN);
    EXPECT_EQ(window->cur_file, c);  // DOWN stops at the end
    for (int i = 0; i < 4; ++i) key(vk::OEM_PLUS);
    const double zoom = window->single_view.scale();
    EXPECT_GT(zoom, 1.4);
    key(vk::SPACE);
    EXPECT_EQ(window->cur_file, a);  // SPACE wraps and starts the slideshow
    EXPECT_TRUE(window->slideshow);
    EXPECT_EQ(window->single_view.scale(), zoom);  // the zoom carries over
    EXPECT_NE(window->caption.text().find(a), std::string::npos);
}

TEST_F(SingleView, RightButtonAndWheelStepImagesWithoutAMenu) {
    std::string a = png("p/a.png", 4, 4), b = png("p/b.png", 4, 4);
    open_with({a});
    ASSERT_TRUE(tick_until([&] { return window->images.count() == 2; }));
    // A menu would deliver this item and change the scale.
    C_Screen::current()->preset_menu_item = "SCALE_I";
    mouse(event::MOUSE_DOWN, u() / 2, h() / 2, button::RMB);
    mouse(event::MOUSE_WHEEL, u() / 2, h() / 2, button::NO_B, -0.25);
    EXPECT_EQ(window->cur_file, b);
    mouse(event::MOUSE_UP, u() / 2, h() / 2, button::RMB);
    EXPECT_EQ(window->single_view.scale(), 1.0);
    // Without the wheel the release shows the menu.
    mouse(event::MOUSE_DOWN, u() / 2, h() / 2, button::RMB);
    mouse(event::MOUSE_UP, u() / 2, h() / 2, button::RMB);
    EXPECT_NEAR(window->single_view.scale(), 1.1, 1e-12);
    C_Screen::current()->preset_menu_item = Str();
}

// No view of the main window scrolls sideways: a tilt of the wheel turns nothing, and it is no
// wheel step either (one of 0 would step to the next picture with the mouse near the border).
TEST_F(SingleView, ATiltOfTheWheelStepsNoPictureAndZoomsNothing) {
    std::string a = png("p/a.png", 4, 4), b = png("p/b.png", 4, 4);
    open_with({a});
    ASSERT_TRUE(tick_until([&] { return window->images.count() == 2; }));
    for (native::Point at : {native::Point{2, 2}, native::Point{150, 150}}) {  // border, inside
        for (int tilt : {-120, 120}) {
            EXPECT_TRUE(native::simulate_wheel(window->pb->native_id, at, 0, {}, tilt));
            EXPECT_EQ(window->cur_file, a) << at.x << " " << tilt;
            EXPECT_EQ(window->single_view.scale(), 1.0) << at.x << " " << tilt;
        }
    }
    // The wheel itself still steps near the border.
    EXPECT_TRUE(native::simulate_wheel(window->pb->native_id, {2, 2}, -120, {}));
    EXPECT_EQ(window->cur_file, b);
}

TEST_F(SingleView, BothButtonsCloseTheWindow) {
    open_with({});
    mouse(event::MOUSE_DOWN, 10, 10, button::LMB);
    mouse(event::MOUSE_DOWN, 10, 10, button::RMB);
    EXPECT_FALSE(window->closing);
    mouse(event::MOUSE_UP, 10, 10, button::LMB);
    EXPECT_TRUE(window->closing);
}

TEST_F(SingleView, TransparencyStaysWithinZeroAndOne) {
    open_with({});
    for (int i = 0; i < 12; ++i) key(vk::UP, false, false, /*alt=*/true);
    EXPECT_DOUBLE_EQ(window->transparency, 1.0);
    EXPECT_EQ(native::transparency_alpha(window->native_id), 255);  // fully opaque again
    for (int i = 0; i < 3; ++i) key(vk::DOWN, false, false, true);
    EXPECT_NEAR(window->transparency, 0.7, 1e-9);
    for (int i = 0; i < 12; ++i) key(vk::DOWN, false, false, true);
    EXPECT_DOUBLE_EQ(window->transparency, 0.0);
}

TEST_F(SingleView, TheSlideshowAdvancesOnTheTickOnceItsIntervalPassed) {
    std::string a = png("p/a.png", 4, 4), b = png("p/b.png", 4, 4);
    open_with({a});
    ASSERT_TRUE(tick_until([&] { return window->images.count() == 2; }));
    key(vk::SPACE);  // starts the show and steps at once
    ASSERT_TRUE(window->slideshow);
    EXPECT_EQ(window->cur_file, b);
    tick(window->timer_1);
    EXPECT_EQ(window->cur_file, b);  // the interval has not passed
    key(vk::UP);
    EXPECT_DOUBLE_EQ(window->slideshow_interval, 1500);
    for (int i = 0; i < 11; ++i) key(vk::DOWN);  // about ten milliseconds
    ASSERT_LT(window->slideshow_interval, 20);
    rest(25);
    tick(window->timer_1);
    EXPECT_EQ(window->cur_file, a);  // wrapped
    EXPECT_TRUE(window->slideshow);
}

TEST_F(SingleView, JpegsUnderEachOfTheirExtensionsAreListedSteppedAndShown) {
    std::string first = png("j/a.png", 30, 20);
    ASSERT_TRUE(
        C_Jpeg::save(C_Png::load(Str(first), reduce_size::FULL), Str(dir.path("j/b.jpg")), 90));
    const std::vector<std::string> names = {"a.png", "b.jpg", "m.jpeg", "n.jpe", "o.JFIF"};
    for (size_t i = 2; i < names.size(); ++i)
        std::filesystem::copy_file(dir.path("j/b.jpg"), dir.path("j/" + names[i]));
    C_Config::open_for_write("Vistrel", area::USER, "Main")
        ->write_int("Order", static_cast<int64_t>(sort_by::BY_NAME));
    open_with({dir.path("j/m.jpeg")});
    ASSERT_TRUE(tick_until([&] { return window->images.count() == 5; }));
    EXPECT_EQ(window->cur_file, Str(dir.path("j/m.jpeg")));
    // The listing keeps the opened file and takes the others; stepping reaches each of them.
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(window->images.get(static_cast<int64_t>(i))->file_name.text(),
                  dir.path("j/" + names[i]));
    for (size_t i = 3; i < names.size(); ++i) {
        key(vk::DOWN);
        EXPECT_EQ(window->cur_file.text(), dir.path("j/" + names[i]));
        window->pb->paint_now();
        EXPECT_EQ(window->single_view.image_rect().width, 30) << names[i];
    }
}

TEST_F(SingleView, AnimatedGifsStepFramesOnTheirTimerAndTurnEveryFrame) {
    std::filesystem::path seed = test_support::seed_folder("gif") / "anim_disposals.gif";
    std::string gif = dir.path("g/anim.gif");
    std::filesystem::create_directories(dir.path("g"));
    std::filesystem::copy_file(seed, gif);
    open_with({gif});
    Ref<C_Image> entry = window->get_current_image();
    ASSERT_GT(entry->gif->frame_count(), 1);
    EXPECT_TRUE(window->timer_gif->enabled());
    int64_t frames = entry->gif->frame_count();
    for (int64_t i = 0; i < frames; ++i) tick(window->timer_gif);
    EXPECT_EQ(entry->gif->current_index, 0);  // round the loop
    tick(window->timer_gif);
    EXPECT_EQ(entry->gif->current_index, 1);
    EXPECT_EQ(window->timer_gif->interval_ms, std::max<int64_t>(20, entry->gif->frame_delay()));
    key(vk::RIGHT);
    move_to(u() / 2, h() / 2);
    window->pb->paint_now();
    // The frame is drawn turned: a 6 × 5 picture now stands 5 wide and 6 high.
    EXPECT_EQ(window->single_view.image_rect().width, 5);
    EXPECT_EQ(window->single_view.image_rect().height, 6);
    key(vk::RETURN);  // back to a directory view stops the animation
    EXPECT_FALSE(window->timer_gif->enabled());
}

TEST_F(SingleView, AnimatedJpegXlPlaysAsOftenAsItSaysThenStaysOnItsLastFrame) {
    if (!C_Jxl::available()) GTEST_SKIP() << "built without libjxl";
    // Three frames of 100 and 110 and 120 ms, played twice.
    std::filesystem::path seed =
        test_support::seed_folder("jxl") / "animation_16x12_3_frames_lossless.jxl";
    std::filesystem::create_directories(dir.path("x"));
    std::string file = dir.path("x/anim.jxl");
    std::filesystem::copy_file(seed, file);
    open_with({file});
    Ref<C_Image> entry = window->get_current_image();
    ASSERT_TRUE(tick_until([&] { return !entry->gif.is_none(); }));
    ASSERT_EQ(entry->gif->frame_count(), 3);
    EXPECT_EQ(entry->gif->loop_count, 2);
    EXPECT_TRUE(window->timer_gif->enabled());
    EXPECT_EQ(window->timer_gif->interval_ms, 100);
    for (int i = 0; i < 3; ++i) tick(window->timer_gif);
    EXPECT_EQ(entry->gif->current_index, 0);  // the second time round
    EXPECT_EQ(window->timer_gif->interval_ms, 100);
    for (int i = 0; i < 2; ++i) tick(window->timer_gif);
    EXPECT_EQ(window->timer_gif->interval_ms, 120);
    tick(window->timer_gif);
    EXPECT_FALSE(window->timer_gif->enabled());
    EXPECT_EQ(entry->gif->current_index, 2);
}

TEST_F(SingleView, FullScreenIsStoredAndKeepsTheCaptionForTheOverlay) {
    std::string a = png("p/a.png", 4, 4);
    open_with({a});
    Str shown = window->caption;
    key(vk::F1 + 10);  // F11
    EXPECT_TRUE(window->additional->full_screen);
    EXPECT_TRUE(window->borderless);
    EXPECT_TRUE(C_Config::open_for_read("Vistrel", area::USER, "Main")->read_bool("Full_screen"));
    // Captions are kept, not shown, while the screen is full.
    window->open_file(Str(png("p/b.png", 4, 4)));
    EXPECT_NE(window->additional->caption, shown);
    EXPECT_EQ(window->caption, shown);
    key(vk::F1 + 10);
    EXPECT_FALSE(window->additional->full_screen);
    EXPECT_FALSE(window->borderless);
    EXPECT_EQ(window->caption, window->additional->caption);
}

TEST_F(SingleView, ImagesSteppedAwayFromGiveTheirPixelsBack) {
    std::string first = png("p/a00.png", 8, 8);
    for (int i = 1; i < 60; ++i)
        png("p/a" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".png", 8, 8);
    open_with({first});
    ASSERT_TRUE(tick_until([&] { return window->images.count() == 60; }));
    move_to(u() / 2, h() / 2);
    for (int i = 0; i < 59; ++i) {
        key(vk::DOWN);
        window->pb->paint_now();
        window->process_messages();  // what the workers finished meanwhile comes in
    }
    settle();
    int64_t decoded = 0;
    for (const auto& e : window->images) decoded += e->bitmap.is_none() ? 0 : 1;
    EXPECT_LE(decoded, C_Vistrel::kReleaseAfterPaints + 2);
    EXPECT_FALSE(window->get_current_image()->bitmap.is_none());
}

}  // namespace
}  // namespace quovex
