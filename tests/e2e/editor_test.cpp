// The collage editor in the real program: F7 on a picture opens "Edit / Collage / Print" with
// the picture as a card; stepping to another picture and pressing F7 again adds it beside the
// first, and both show in the editor's window.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "e2e/x_session.h"

namespace quovex::e2e {
namespace {

using namespace std::chrono_literals;

class Editor_e2e : public X_suite {};

int64_t count_colour(const Shot& shot, uint32_t rgb) {
    return std::count(shot.pixels.begin(), shot.pixels.end(), rgb);
}

TEST_F(Editor_e2e, F7OnTwoPicturesPutsBothOnThePage) {
    constexpr uint32_t kGreen = 0x20C040, kBlue = 0x2040E0;
    ASSERT_TRUE(x().set_layout("us"));
    std::filesystem::create_directories(file("pair"));
    ASSERT_TRUE(write_picture(file("pair/a.png"), 320, 240, kGreen));
    ASSERT_TRUE(write_picture(file("pair/b.png"), 200, 300, kBlue));
    Program program(x(), {file("pair/a.png")});
    Window main = program.wait_window("a.png");
    ASSERT_NE(main, 0u);
    x().focus(main);
    x().press_key(x().key_code("F7"));
    Window editor = program.wait_window("Edit / Collage / Print");
    ASSERT_NE(editor, 0u);
    EXPECT_TRUE(wait_until([&] { return shows(editor, "[1]"); })) << x().title(editor);

    x().focus(main);
    bool stepped = wait_until([&] {
        x().press_key(x().key_code("Down"));
        return wait_until([&] { return shows(main, "b.png"); }, 300ms);
    });
    ASSERT_TRUE(stepped) << x().title(main);
    x().press_key(x().key_code("F7"));
    EXPECT_TRUE(wait_until([&] { return shows(editor, "[2]"); })) << x().title(editor);

    // Both cards drawn whole: 320 × 240 and 200 × 300 pixels of their colours (less the frame
    // of the selected one).
    Shot shot;
    bool both = wait_until([&] {
        shot = x().screenshot(editor);
        return count_colour(shot, kGreen) > 300 * 220 && count_colour(shot, kBlue) > 180 * 280;
    });
    if (!both) shot.write_ppm(file("editor-failure.ppm"));
    EXPECT_TRUE(both) << "green " << count_colour(shot, kGreen) << ", blue "
                      << count_colour(shot, kBlue);
    EXPECT_EQ(program.quit_by_escape(main), 0);
    EXPECT_EQ(program.errors(), "");
}

}  // namespace
}  // namespace quovex::e2e
