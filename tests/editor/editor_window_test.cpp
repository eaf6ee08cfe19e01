#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "editor/editor_driver.h"

namespace quovex {
namespace {

using test_support::Editor_driver;

class Editor_window : public Editor_driver {
protected:
    // Cards A to E (100 × 80) side by side from the origin; B and D selected by clicks.
    void five_cards() {
        for (const char* n : {"a", "b", "c", "d", "e"}) add(png(std::string(n) + ".png", 100, 80));
        click(150, 40);
        click(350, 40, true);
    }
    std::string state() const { return order() + " [" + selection() + "] " + layout(); }
    // A card of the picture's own size though the view is smaller: added while the view was
    // large enough.
    void add_larger_than_the_view(const std::string& path) {
        resize_box(4000, 4000);
        add(path);
        resize_box(800, 600);
    }
};

TEST_F(Editor_window, F7PlacesCardsBesideEachOtherThenBelowAndCountsThemInTheCaption) {
    EXPECT_EQ(editor->caption, "Edit / Collage / Print");
    std::string photo = png("a.png", 400, 300);
    add(photo);
    add(photo);
    host->current = entry_of(png("b.png", 400, 300));
    key(vk::F1 + 6);  // F7 in the editor: the main window adds its picture
    EXPECT_EQ(host->f7, 1);
    add(png("c.png", 100, 100));
    EXPECT_EQ(layout(), "1:0,0,400x300 2:400,0,400x300 3:0,300,400x300 4:400,300,100x100");
    EXPECT_EQ(selection(), "3");
    EXPECT_EQ(editor->caption, "Edit / Collage / Print [4]");
    // Cards of one file share one entry: the file is decoded once.
    EXPECT_EQ(editor->page.cards[0].entry.get(), editor->page.cards[1].entry.get());
    editor->run_command("SEL_ALL");
    editor->run_command("DEL");
    EXPECT_EQ(editor->caption, "Edit / Collage / Print");
    EXPECT_TRUE(editor->page.cards.empty());
}

TEST_F(Editor_window, ANewCardFitsThePageInViewAndASmallerOneKeepsItsSize) {
    // The view is 800 × 600 pixels.
    struct Case {
        const char* what;
        int64_t w, h;
        double zoom;
        const char* expected;
    } cases[] = {
        {"a wide photo fills the width", 2560, 1600, 1, "1:0,0,800x500"},
        {"a tall one the height", 1000, 3000, 1, "1:0,0,200x600"},
        {"the view's own size", 800, 600, 1, "1:0,0,800x600"},
        {"a small picture its own size", 300, 200, 1, "1:0,0,300x200"},
        {"zoomed in, less of the page is in view", 2560, 1600, 2, "1:0,0,400x250"},
        {"zoomed out, more", 2560, 1600, 0.5, "1:0,0,1600x1000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_editor();
        editor->scale = c.zoom;
        add(png("big.png", c.w, c.h));
        EXPECT_EQ(layout(), c.expected);
    }
    // The next one goes beside it or below it as ever.
    add(png("big.png", 2560, 1600));
    EXPECT_EQ(layout(), "1:0,0,1600x1000 2:0,1000,1600x1000");
}

TEST_F(Editor_window, TurningACardKeepsItsCornerAndLeavesTheMainWindowsPictureAlone) {
    Ref<C_Image> shown = entry_of(png("a.png", 400, 300));
    editor->add_image(shown);
    key(vk::RIGHT);
    editor->run_command("ROT_LEFT");
    EXPECT_EQ(layout(), "1:1,0,300x400r3");
    EXPECT_NE(editor->page.cards[0].entry.get(), shown.get());
    EXPECT_EQ(shown->rotation, 0);
    EXPECT_FALSE(shown->flip_x || shown->flip_y);
}

TEST_F(Editor_window, CommandsChangeBoundsOrderAndSelectionAndUndoAndRedoTakeThemBackAndForth) {
    struct Case {
        const char* command;
        const char* expected;  // order [selection] layout, after the command
    } cases[] = {
        {"SEL_ALL",
         "ABCDE [01234] 1:0,0,100x80 2:100,0,100x80 3:200,0,100x80 4:300,0,100x80 5:400,0,100x80"},
        {"SEL_INV",
         "ABCDE [024] 1:0,0,100x80 2:100,0,100x80 3:200,0,100x80 4:300,0,100x80 5:400,0,100x80"},
        {"SEL_RESET",
         "ABCDE [] 1:0,0,100x80 2:100,0,100x80 3:200,0,100x80 4:300,0,100x80 5:400,0,100x80"},
        {"GO_NEXT",
         "ABCDE [4] 1:0,0,100x80 2:100,0,100x80 3:200,0,100x80 4:300,0,100x80 5:400,0,100x80"},
        {"GO_PREV",
         "ABCDE [0] 1:0,0,100x80 2:100,0,100x80 3:200,0,100x80 4:300,0,100x80 5:400,0,100x80"},
        {"DEL", "ACE [] 1:0,0,100x80 3:200,0,100x80 5:400,0,100x80"},
        {"DUP",
         "ABCDEFG [56] 1:0,0,100x80 2:100,0,100x80 3:200,0,100x80 4:300,0,100x80 5:400,0,100x80 "
         "6:120,20,100x80 7:320,20,100x80"},
        {"ROT_LEFT",
         "ABCDE [13] 1:0,0,100x80 2:100,0,80x100r3 3:200,0,100x80 4:300,0,80x100r3 5:400,0,100x80"},
        {"ROT_RIGHT",
         "ABCDE [13] 1:0,0,100x80 2:100,0,80x100r1 3:200,0,100x80 4:300,0,80x100r1 5:400,0,100x80"},
        {"FLIP_HOR",
         "ABCDE [13] 1:0,0,100x80 2:100,0,100x80h 3:200,0,100x80 4:300,0,100x80h 5:400,0,100x80"},
        {"FLIP_VERT",
         "ABCDE [13] 1:0,0,100x80 2:100,0,100x80v 3:200,0,100x80 4:300,0,100x80v 5:400,0,100x80"},
        {"Z_UP",
         "ACBED [24] 1:0,0,100x80 3:200,0,100x80 2:100,0,100x80 5:400,0,100x80 4:300,0,100x80"},
        {"Z_TOP",
         "ADCEB [14] 1:0,0,100x80 4:300,0,100x80 3:200,0,100x80 5:400,0,100x80 2:100,0,100x80"},
        {"Z_DOWN",
         "BADCE [02] 2:100,0,100x80 1:0,0,100x80 4:300,0,100x80 3:200,0,100x80 5:400,0,100x80"},
        {"Z_BOTTOM",
         "DACBE [03] 4:300,0,100x80 1:0,0,100x80 3:200,0,100x80 2:100,0,100x80 5:400,0,100x80"},
        {"ALIGN_LEFT",
         "ABCDE [13] 1:0,0,100x80 2:0,0,100x80 3:200,0,100x80 4:200,0,100x80 5:400,0,100x80"},
        {"ALIGN_RIGHT",
         "ABCDE [13] 1:0,0,100x80 2:200,0,100x80 3:200,0,100x80 4:400,0,100x80 5:400,0,100x80"},
        {"SCALE_UP",
         "ABCDE [13] 1:0,0,100x80 2:100,0,100x80 3:200,0,100x80 4:300,0,100x80 5:400,0,100x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        five_cards();
        std::string before = state();
        ASSERT_EQ(
            before,
            "ABCDE [13] 1:0,0,100x80 2:100,0,100x80 3:200,0,100x80 4:300,0,100x80 5:400,0,100x80");
        editor->run_command(Str(c.command));
        EXPECT_EQ(state(), c.expected);
        bool changed = state() != before;
        EXPECT_EQ(editor->can_undo(), true);  // at least the cards' arrival
        key('Z', false, true);
        if (changed) {
            EXPECT_EQ(state(), before);
        }
        key('Y', false, true);
        EXPECT_EQ(state(), c.expected);
        fresh_editor();
    }
}

TEST_F(Editor_window, KeysRunTheirCommands) {
    struct Case {
        const char* what;
        std::function<void()> press;
        const char* command;
    } cases[] = {
        {"Ctrl+Left", [this] { key(vk::LEFT, false, true); }, "ROT_LEFT"},
        {"Ctrl+Right", [this] { key(vk::RIGHT, false, true); }, "ROT_RIGHT"},
        {"Ctrl+Up", [this] { key(vk::UP, false, true); }, "Z_UP"},
        {"Ctrl+Down", [this] { key(vk::DOWN, false, true); }, "Z_DOWN"},
        {"Delete", [this] { key(vk::DELETE_KEY); }, "DEL"},
        {"H", [this] { key('H'); }, "FLIP_HOR"},
        {"V", [this] { key('V'); }, "FLIP_VERT"},
        {"Ctrl+A", [this] { key('A', false, true); }, "SEL_ALL"},
        {"Ctrl+I", [this] { key('I', false, true); }, "SEL_INV"},
        {"{", [this] { type("{", true); }, "ALIGN_LEFT"},
        {"}", [this] { type("}", true); }, "ALIGN_RIGHT"},
        {"^", [this] { type("^", true); }, "ALIGN_TOP"},
        {"_", [this] { type("_", true); }, "ALIGN_BOTTOM"},
        {"Shift+6 by code", [this] { key('6', true); }, "ALIGN_TOP"},
        {"]", [this] { type("]"); }, "GO_NEXT"},
        {".", [this] { type("."); }, "GO_NEXT"},
        {"[", [this] { type("["); }, "GO_PREV"},
        {"<", [this] { type("<"); }, "GO_PREV"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        five_cards();
        editor->page.cards[1].bounds.y = 200;  // so that the vertical alignments move B
        editor->run_command(Str(c.command));
        std::string by_command = state();
        key('Z', false, true);
        c.press();
        EXPECT_EQ(state(), by_command);
        fresh_editor();
    }
    // Keys that only zoom.
    key('1');
    type("+");
    EXPECT_DOUBLE_EQ(editor->scale, 1.1);
    type("-");
    type("-");
    EXPECT_NEAR(editor->scale, 1 / 1.1, 1e-12);
    key('1');
    EXPECT_EQ(editor->scale, 1.0);
    // Steps by key on an empty selection start at card 0.
    five_cards();
    editor->run_command("SEL_RESET");
    type("[");
    EXPECT_EQ(selection(), "0");
}

TEST_F(Editor_window, ArrowsNudgeByOneUnitOrTenWithShiftAndUndoGoesBackMoreThanAHundredSteps) {
    add(png("a.png", 100, 80));
    key(vk::RIGHT);
    key(vk::DOWN, true);
    EXPECT_EQ(layout(), "1:1,10,100x80");
    key(vk::LEFT);
    key(vk::UP, true);
    EXPECT_EQ(layout(), "1:0,0,100x80");
    for (int i = 0; i < 150; ++i) key(vk::RIGHT);
    EXPECT_EQ(layout(), "1:150,0,100x80");
    for (int i = 0; i < 150; ++i) key('Z', false, true);
    EXPECT_EQ(layout(), "1:0,0,100x80");
    for (int i = 0; i < 150; ++i) key('Y', false, true);
    EXPECT_EQ(layout(), "1:150,0,100x80");
}

TEST_F(Editor_window, ClicksSelectCtrlTogglesAndShiftTakesEveryCardTouchingTheBand) {
    five_cards();
    EXPECT_EQ(selection(), "13");
    click(350, 40, true);  // Ctrl on a selected card takes it out
    EXPECT_EQ(selection(), "1");
    click(250, 40);
    EXPECT_EQ(selection(), "2");
    click(600, 300);  // empty page
    EXPECT_EQ(selection(), "");
    click(50, 10);
    click(250, 10, false, true);  // from the last plain press to here
    EXPECT_EQ(selection(), "012");
}

// Shift + click adds the cards touching the area from the last plain press to the mouse: with
// Shift held the band shows that area before anything is pressed.
TEST_F(Editor_window, ShiftShowsTheBandFromTheLastPlainPressToTheMouse) {
    five_cards();
    click(600, 300);  // a plain press on the empty page
    const point corner{600, 300}, mouse_at{700, 420};
    // The band's pixels, counted over the view; each must lie on the band's edges.
    auto band_pixels = [&](bool shift) {
        mouse(event::MOUSE_MOVE, mouse_at.x, mouse_at.y, button::NO_B, false, shift);
        pixel(0, 0);  // paints
        const Ref<C_Bitmap>& b = editor->pbox->buffer;
        int64_t blue = 0, off_edge = 0;
        for (int64_t y = 0; y < b->height(); ++y)
            for (int64_t x = 0; x < b->width(); ++x) {
                if ((b->pixel(x, y) & 0xFFFFFF) != 0xFF0000) continue;  // blue, as B, G, R
                ++blue;
                bool on_edge =
                    ((x == corner.x || x == mouse_at.x) && y >= corner.y && y <= mouse_at.y) ||
                    ((y == corner.y || y == mouse_at.y) && x >= corner.x && x <= mouse_at.x);
                off_edge += on_edge ? 0 : 1;
            }
        EXPECT_EQ(off_edge, 0);
        return blue;
    };
    // A quarter of each edge's steps is blue.
    const int64_t perimeter =
        static_cast<int64_t>(2 * (mouse_at.x - corner.x + mouse_at.y - corner.y));
    EXPECT_GE(band_pixels(true), perimeter / 4 - 4);
    EXPECT_EQ(band_pixels(false), 0);
    // The click then takes what the band showed.
    click(mouse_at.x, mouse_at.y, false, true);
    EXPECT_EQ(selection(), "");   // no card touches it
    click(450, 40, false, true);  // from (600, 300): card E
    EXPECT_EQ(selection(), "4");
}

TEST_F(Editor_window, DraggingMovesTheSelectionOnlyPastTheThresholdAndCtrlSnaps) {
    five_cards();
    drag({150, 40}, {152, 41});  // less than 3 pixels
    EXPECT_EQ(layout(), "1:0,0,100x80 2:100,0,100x80 3:200,0,100x80 4:300,0,100x80 5:400,0,100x80");
    drag({150, 40}, {170, 240});
    EXPECT_EQ(layout(),
              "1:0,0,100x80 2:120,200,100x80 3:200,0,100x80 4:320,200,100x80 5:400,0,100x80");
    key('Z', false, true);
    EXPECT_EQ(layout(), "1:0,0,100x80 2:100,0,100x80 3:200,0,100x80 4:300,0,100x80 5:400,0,100x80");
    editor->run_command("SCALE_UP");  // 1.1: a pixel is no whole page unit
    drag({150 * 1.1, 40 * 1.1}, {150 * 1.1 + 7, 40 * 1.1 + 5}, true);
    const rect& b = editor->page.cards[1].bounds;
    EXPECT_EQ(b.x, std::round(b.x));
    EXPECT_EQ(b.y, std::round(b.y));
    EXPECT_EQ(b.x, 106);
    EXPECT_EQ(b.y, 5);
    EXPECT_EQ(selection(), "13");  // Ctrl on a selected card dragged it instead of dropping it
}

TEST_F(Editor_window, HandlesResizeKeepingProportionsOnTheDiagonalOrWithCtrl) {
    // The press is `nudge` screen pixels right of and below a card corner (page units), the drag
    // moves it by `delta` page units, after `zoom_in` presses of Ctrl+plus.
    struct Case {
        const char* what;
        int64_t w, h, zoom_in;
        point corner;
        double nudge;
        point delta;
        const char* expected;
    } cases[] = {
        {"bottom-right keeps the aspect", 400, 300, 0, {400, 300}, 0, {40, 10}, "1:0,0,440x330"},
        {"top-right is free", 400, 300, 0, {400, 0}, 0, {40, 10}, "1:0,10,440x290"},
        {"top-left keeps the aspect", 400, 300, 0, {0, 0}, 0, {-40, 0}, "1:-40,-30,440x330"},
        {"bottom-left is free", 400, 300, 0, {0, 300}, 0, {20, 40}, "1:20,0,380x340"},
        {"zoomed in, the deltas shrink by the zoom",
         200,
         150,
         7,
         {200, 150},
         0,
         {40, 20},
         "1:0,0,240x180"},
        {"the hit radius is three screen pixels",
         200,
         150,
         7,
         {200, 150},
         2,
         {40, 20},
         "1:0,0,240x180"},
        {"outside the radius nothing is held",
         200,
         150,
         7,
         {200, 150},
         6,
         {40, 20},
         "1:0,0,200x150"},
        {"never inside out", 400, 300, 0, {400, 0}, 0, {-400, 10}, "1:0,10,1x290"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_editor();
        add(png("a.png", c.w, c.h));
        for (int64_t i = 0; i < c.zoom_in; ++i) key(vk::ADD, false, /*ctrl=*/true);
        const double s = editor->scale;
        ASSERT_EQ(s > 1, c.zoom_in > 0);
        drag({c.corner.x * s + c.nudge, c.corner.y * s + c.nudge},
             {(c.corner.x + c.delta.x) * s + c.nudge, (c.corner.y + c.delta.y) * s + c.nudge});
        EXPECT_EQ(layout(), c.expected);
    }
}

TEST_F(Editor_window, CtrlOnTheBottomRightHandleRestoresThePicturesProportions) {
    add(png("a.png", 400, 300));
    drag({400, 0}, {440, 100});  // top-right: stretched to 440 × 200
    EXPECT_EQ(layout(), "1:0,100,440x200");
    drag({440, 300}, {450, 301}, true);
    EXPECT_EQ(layout(), "1:0,100,450x338");
}

TEST_F(Editor_window, AHandleResizesEverySelectedCardByTheSameDeltas) {
    add(png("a.png", 100, 80));
    add(png("b.png", 200, 100));
    click(50, 40);
    click(200, 50, true);
    drag({300, 100}, {340, 100});  // the second card's bottom-right handle, dx 40
    EXPECT_EQ(layout(), "1:0,0,140x112 2:100,0,240x120");
}

TEST_F(Editor_window, DoubleClicksChangeTheStackingOrder) {
    five_cards();
    click(600, 300);
    click(150, 40);
    mouse(event::MOUSE_DOUBLE_CLICK, 150, 40, button::LMB);
    EXPECT_EQ(order(), "AECDB");
    EXPECT_EQ(selection(), "4");
    mouse(event::MOUSE_DOUBLE_CLICK, 150, 40, button::RMB);
    EXPECT_EQ(order(), "BECDA");
    EXPECT_EQ(selection(), "0");
}

TEST_F(Editor_window, CtrlWheelZoomsWithinItsLimitsAndTheWheelScrollsWithinTheContent) {
    add_larger_than_the_view(png("a.png", 1000, 1000));
    mouse(event::MOUSE_WHEEL, 400, 300, button::NO_B, true, false, -0.25);
    EXPECT_DOUBLE_EQ(editor->scale, 1.1);
    mouse(event::MOUSE_WHEEL, 400, 300, button::NO_B, true, false, 0.25);
    EXPECT_DOUBLE_EQ(editor->scale, 1.0);
    for (int i = 0; i < 100; ++i) editor->run_command("SCALE_UP");
    EXPECT_GE(editor->scale, 100);
    EXPECT_LT(editor->scale, 110);
    for (int i = 0; i < 200; ++i) editor->run_command("SCALE_DN");
    EXPECT_LE(editor->scale, 0.01);
    EXPECT_GT(editor->scale, 0.009);
    editor->run_command("SCALE_RESET");
    editor->pbox->paint_now();  // the content size comes with a paint
    mouse(event::MOUSE_WHEEL, 400, 300, button::NO_B, false, false, 0.25);
    EXPECT_EQ(editor->scroll_px().y, 0);  // never before the start
    for (int i = 0; i < 40; ++i)
        mouse(event::MOUSE_WHEEL, 400, 500, button::NO_B, false, false, -0.25);
    EXPECT_NEAR(editor->scroll_px().y, 1000 - editor->box_height(), 1);  // never past the end
    EXPECT_EQ(editor->scroll_px().x, 0);
    for (int i = 0; i < 40; ++i)
        mouse(event::MOUSE_WHEEL, 700, 590, button::NO_B, false, false, -0.25);
    EXPECT_NEAR(editor->scroll_px().x, 1000 - editor->box_width(), 1);  // the bottom band: sideways
}

// The wheel as the platform delivers it to the page: one notch with Ctrl is one zoom step, the
// page fitting or not, and scrolls nothing; one without is one scroll step, not a scroll bar's
// page on top of it.
TEST_F(Editor_window, OneWheelNotchThroughThePlatformIsOneStep) {
    add_larger_than_the_view(png("a.png", 1000, 1000));
    editor->pbox->paint_now();
    native::Point middle{editor->pbox->size('H') / 2, editor->pbox->size('V') / 2};
    for (double start : {1.0, 0.1}) {  // the page scrolls, the page fits
        editor->run_command("SCALE_RESET");
        while (editor->scale > start + 1e-9) editor->run_command("SCALE_DN");
        editor->pbox->paint_now();
        point scrolled = editor->scroll_px();
        double before = editor->scale;
        EXPECT_TRUE(
            native::simulate_wheel(editor->pbox->native_id, middle, -120, {false, true, false}));
        EXPECT_NEAR(editor->scale, before * 1.1, 1e-9) << start;
        EXPECT_EQ(editor->scroll_px().y, scrolled.y) << start;
        EXPECT_TRUE(
            native::simulate_wheel(editor->pbox->native_id, middle, 120, {false, true, false}));
        EXPECT_NEAR(editor->scale, before, 1e-9) << start;
    }
    editor->run_command("SCALE_RESET");
    editor->pbox->paint_now();
    ASSERT_GT(1000, editor->box_height());  // the page scrolls
    EXPECT_TRUE(native::simulate_wheel(editor->pbox->native_id, middle, -120, {}));
    // A tenth of the view with the mouse in the middle.
    EXPECT_NEAR(editor->scroll_px().y, editor->box_height() / 10, 1);
}

// A tilt of the wheel (or a touchpad's sideways swipe) scrolls the page sideways, with Ctrl
// too, where the page is wider than the view; it never zooms.
TEST_F(Editor_window, TheTiltOfTheWheelScrollsThePageSidewaysWithinTheContent) {
    add_larger_than_the_view(png("a.png", 3000, 300));
    editor->pbox->paint_now();
    ASSERT_GT(3000, editor->box_width());  // the page scrolls sideways
    native::Point middle{editor->pbox->size('H') / 2, editor->pbox->size('V') / 2};
    struct Tilt {
        int angle;  // positive: to the left
        bool ctrl;
        double x;  // where the view's left edge is then, in tenths of the view's width
    };
    for (const Tilt& t : {Tilt{-120, false, 1}, Tilt{-120, true, 2}, Tilt{-240, false, 4},
                          Tilt{120, false, 3}, Tilt{480, true, 0}}) {
        EXPECT_TRUE(native::simulate_wheel(editor->pbox->native_id, middle, 0,
                                           {false, t.ctrl, false}, t.angle));
        // A tenth of the view a notch with the mouse in the middle, never before the start.
        EXPECT_NEAR(editor->scroll_px().x, editor->box_width() / 10 * t.x, 1) << t.angle;
        EXPECT_EQ(editor->scroll_px().y, 0) << t.angle;
        EXPECT_EQ(editor->scale, 1.0) << t.angle;
    }
    for (int i = 0; i < 40; ++i)
        native::simulate_wheel(editor->pbox->native_id, middle, 0, {}, -120);
    EXPECT_NEAR(editor->scroll_px().x, 3000 - editor->box_width(), 1);  // never past the end
}

TEST_F(Editor_window, CardsDrawTheirPictureTurnedAndFramedAndAVanishedFileShowsAPlaceholder) {
    add(png("a.png", 200, 100, 0xFF0000FF, 0xFF00FF00));  // green left half, blue right half
    settle();
    EXPECT_EQ(pixel(50, 50), 0x00FF00u);
    EXPECT_EQ(pixel(150, 50), 0x0000FFu);
    EXPECT_EQ(pixel(0, 50), 0xFF0000u);    // the selection's frame
    EXPECT_EQ(pixel(300, 50), 0xFFFFFFu);  // the page
    editor->run_command("ROT_RIGHT");      // clockwise: the left half goes to the top
    settle();
    EXPECT_EQ(layout(), "1:0,0,100x200r1");
    EXPECT_EQ(pixel(50, 50), 0x00FF00u);
    EXPECT_EQ(pixel(50, 150), 0x0000FFu);
    editor->run_command("FLIP_VERT");
    settle();
    EXPECT_EQ(pixel(50, 50), 0x0000FFu);
    EXPECT_EQ(pixel(50, 150), 0x00FF00u);

    std::string gone = png("gone.png", 100, 100);
    add(gone);
    std::filesystem::remove(gone);
    settle();
    EXPECT_EQ(layout(), "1:0,0,100x200r3v 2:100,0,100x100");
    EXPECT_TRUE(editor->page.cards[1].entry->load_failed);
    EXPECT_EQ(pixel(125, 50), 0xD8D8D8u);
    EXPECT_NE(pixel(150, 50), 0xD8D8D8u);  // on the cross
}

TEST_F(Editor_window, WhileACardIsDraggedTheCardsBelowAndAboveItStayInTheirOrder) {
    add(png("a.png", 100, 100, 0xFF00FF00));  // green
    add(png("b.png", 100, 100, 0xFF0000FF));  // blue, beside it
    add(png("c.png", 100, 100, 0xFFFF0000));  // red, beside that
    settle();
    // B goes halfway over A (below it in the stacking order, A is below B) and C stays on top.
    click(150, 50);
    mouse(event::MOUSE_DOWN, 150, 50, button::LMB);
    mouse(event::MOUSE_MOVE, 110, 60, button::LMB);
    mouse(event::MOUSE_MOVE, 100, 60, button::LMB);
    EXPECT_EQ(pixel(20, 50), 0x00FF00u);   // A, uncovered
    EXPECT_EQ(pixel(80, 50), 0x0000FFu);   // B over A
    EXPECT_EQ(pixel(250, 50), 0xFF0000u);  // C
    mouse(event::MOUSE_MOVE, 200, 60, button::LMB);
    EXPECT_EQ(pixel(220, 50), 0xFF0000u);  // C over B
    EXPECT_EQ(pixel(80, 50), 0x00FF00u);   // A again, as B left it
    mouse(event::MOUSE_UP, 200, 60, button::LMB);
    EXPECT_EQ(layout(), "1:0,0,100x100 2:150,10,100x100 3:200,0,100x100");
}

TEST_F(Editor_window, ThePageIsSavedAndReopenedAndCanBeUndone) {
    add(png("a.png", 100, 80));
    add(png("b b.png", 60, 40));
    editor->run_command("ROT_LEFT");
    editor->run_command("FLIP_HOR");
    key(vk::RIGHT);
    std::string saved = layout(false);
    EXPECT_EQ(saved, "0,0,100x80 101,0,40x60r1h");
    std::string page = dir.path("page.json");
    ASSERT_TRUE(editor->save_page(Str(page)));
    editor->run_command("SEL_ALL");
    editor->run_command("DEL");
    ASSERT_TRUE(editor->open_page(Str(page)));
    EXPECT_EQ(layout(false), saved);
    EXPECT_EQ(editor->page.cards[1].file(), Str(dir.path("b b.png")));
    EXPECT_EQ(editor->caption, "Edit / Collage / Print [2]");
    key('Z', false, true);
    EXPECT_TRUE(editor->page.cards.empty());
    key('Y', false, true);
    // Through the button's menu, with the file dialog answered: the same page, the same text.
    editor->dialog_save_page->preset_answer = Str(dir.path("second.json"));
    C_Screen::current()->preset_menu_item = "SAVE_PAGE";
    editor->deliver(event::CLICK, editor->b_save);
    C_Screen::current()->preset_menu_item = Str();
    EXPECT_EQ(dir.read("second.json"), dir.read("page.json"));
    // A page that cannot be written says so.
    EXPECT_FALSE(editor->save_page(Str(dir.path("no such folder/page.json"))));
    EXPECT_TRUE(editor->last_message.starts_with("The page could not be saved"));
}

TEST_F(Editor_window, ADamagedOrHostilePageFileGivesAMessageAndChangesNothing) {
    add(png("a.png", 100, 80));
    std::string before = state();
    std::string deep(100, '[');
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"not JSON", "hello"},
        {"truncated",
         R"({"format": "quovex-collage-page", "version": 1, "cards": [{"file": "/a.png", "x": 0)"},
        {"another format", R"({"format": "something", "version": 1, "cards": []})"},
        {"a later version", R"({"format": "quovex-collage-page", "version": 2, "cards": []})"},
        {"a card without bounds",
         R"({"format": "quovex-collage-page", "version": 1, "cards": [{"file": "/a.png"}]})"},
        {"a negative size",
         R"({"format": "quovex-collage-page", "version": 1, "cards": [{"file": "/a.png", "x": 0, "y": 0, "width": -5, "height": 1}]})"},
        {"a huge coordinate",
         R"({"format": "quovex-collage-page", "version": 1, "cards": [{"file": "/a.png", "x": 1e300, "y": 0, "width": 5, "height": 1}]})"},
        {"a bad rotation",
         R"({"format": "quovex-collage-page", "version": 1, "cards": [{"file": "/a.png", "x": 0, "y": 0, "width": 5, "height": 1, "rotation": 1.5}]})"},
        {"an empty file name",
         R"({"format": "quovex-collage-page", "version": 1, "cards": [{"file": "", "x": 0, "y": 0, "width": 5, "height": 1}]})"},
        {"deep nesting", deep},
        {"a lone surrogate",
         R"({"format": "quovex-collage-page\ud800", "version": 1, "cards": []})"},
        {"text after the end", R"({"format": "quovex-collage-page", "version": 1, "cards": []} x)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int64_t shown = C_Screen::current()->silenced;
        std::string file = dir.write("bad.json", c.text);
        EXPECT_FALSE(editor->open_page(Str(file)));
        EXPECT_EQ(C_Screen::current()->silenced, shown + 1);
        EXPECT_TRUE(editor->last_message.starts_with("The page could not be opened"))
            << editor->last_message.text();
        EXPECT_EQ(state(), before);
    }
    EXPECT_FALSE(editor->open_page(Str(dir.path("no such page.json"))));
    EXPECT_FALSE(editor->open_page(Str(dir.path(""))));  // a directory
    std::string big = dir.write("big.json", std::string(5 << 20, ' '));
    EXPECT_FALSE(editor->open_page(Str(big)));
    EXPECT_EQ(state(), before);
}

TEST_F(Editor_window, ClosingHidesTheWindowAndKeepsThePage) {
    add(png("a.png", 100, 80));
    editor->close();
    EXPECT_FALSE(editor->visible());
    EXPECT_EQ(editor->page.count(), 1);
    editor->show();
    EXPECT_TRUE(editor->visible());
    EXPECT_EQ(layout(), "1:0,0,100x80");
}

// However far the mouse was last seen over the page, a button's menu drops from the button.
TEST_F(Editor_window, EachButtonsMenuHangsFromItsButton) {
    five_cards();
    mouse(event::MOUSE_MOVE, 400, 300);
    Ref<C_Screen> screen = C_Screen::current();
    struct Case {
        Ref<C_Button> button;
        const char* item;
    } cases[] = {{editor->b_zoom, "SCALE_RESET"},
                 {editor->b_select, "SEL_ALL"},
                 {editor->b_selection, "Z_UP"},
                 {editor->b_save, "UNDO"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        screen->last_popup_anchor = Weak<C_Control>();
        screen->preset_menu_item = c.item;
        editor->deliver(event::CLICK, c.button);
        EXPECT_EQ(screen->last_popup_anchor.lock().get(), c.button.get());
    }
    // A menu opened otherwise opens at the mouse.
    editor->popup_menu(editor->zoom_menu());
    EXPECT_TRUE(screen->last_popup_anchor.is_none());
    screen->preset_menu_item = Str();
}

TEST_F(Editor_window, ButtonsAreDisabledWithoutCardsOrSelectionAndOpenTheirMenus) {
    editor->refresh_state();
    EXPECT_TRUE(editor->b_print->disabled);
    EXPECT_TRUE(editor->b_select->disabled);
    EXPECT_TRUE(editor->b_selection->disabled);
    EXPECT_FALSE(editor->b_zoom->disabled);
    five_cards();
    editor->refresh_state();
    EXPECT_FALSE(editor->b_select->disabled);
    EXPECT_FALSE(editor->b_selection->disabled);
    C_Screen::current()->preset_menu_item = "Z_TOP";
    editor->deliver(event::CLICK, editor->b_selection);
    EXPECT_EQ(order(), "ADCEB");
    C_Screen::current()->preset_menu_item = "SCALE_UP";
    editor->deliver(event::CLICK, editor->b_zoom);
    C_Screen::current()->preset_menu_item = Str();
    EXPECT_DOUBLE_EQ(editor->scale, 1.1);
    editor->deliver(event::CLICK, editor->b_add_text);
    EXPECT_EQ(editor->last_message, "Not implemented yet !");
}

}  // namespace
}  // namespace quovex
