// The collage editor in the real program: F7 on a picture opens "Edit / Collage / Print" with
// the picture as a card; stepping to another picture and pressing F7 again adds it beside the
// first, and both show in the editor's window. P in the editor opens "Print collage" with its
// preview of the sheets.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e/x_session.h"

namespace quovex::e2e {
namespace {

using namespace std::chrono_literals;

class Editor_e2e : public X_suite {
protected:
    // The program's window on `picture`, and F7 there: the editor with the picture as a card.
    void open_editor(Program& program, const std::string& picture, Window& main, Window& editor) {
        main = program.wait_window(picture);
        ASSERT_NE(main, 0u);
        x().focus(main);
        x().press_key(x().key_code("F7"));
        editor = program.wait_window("Edit / Collage / Print");
        ASSERT_NE(editor, 0u);
        ASSERT_TRUE(wait_until([&] { return shows(editor, "[1]"); })) << x().title(editor);
    }
};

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
    Window main = 0, editor = 0;
    ASSERT_NO_FATAL_FAILURE(open_editor(program, "a.png", main, editor));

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

TEST_F(Editor_e2e, PInTheEditorOpensThePrintDialogWithItsPreview) {
    constexpr uint32_t kWhite = 0xFFFFFF, kShadow = 0x404040, kPreviewBack = 0xC0C0C0;
    ASSERT_TRUE(x().set_layout("us"));
    std::filesystem::create_directories(file("print"));
    ASSERT_TRUE(write_picture(file("print/a.png"), 320, 240, 0x20C040));
    Program program(x(), {file("print/a.png")});
    Window main = 0, editor = 0;
    ASSERT_NO_FATAL_FAILURE(open_editor(program, "a.png", main, editor));

    // P asks for the print dialog; pressed again until the editor has the keyboard.
    Window dialog = 0;
    bool opened = wait_until([&] {
        x().focus(editor);
        x().press_key(x().key_code("p"));
        return wait_until([&] { return (dialog = x().find_window("Print collage")) != 0; }, 500ms);
    });
    if (!opened) x().screenshot(editor).write_ppm(file("print-key-failure.ppm"));
    ASSERT_TRUE(opened) << program.errors();
    // The preview: light grey around one white A4 sheet with its dark shadow, and the card a
    // light grey box on the sheet.
    Shot shot;
    auto count = [&](uint32_t rgb) {
        return std::count(shot.pixels.begin(), shot.pixels.end(), rgb);
    };
    bool shown = wait_until([&] {
        shot = x().screenshot(dialog);
        return count(kWhite) > 20000 && count(kShadow) > 500 && count(kPreviewBack) > 20000;
    });
    if (!shown) shot.write_ppm(file("print-dialog-failure.ppm"));
    EXPECT_TRUE(shown) << "white " << count(kWhite) << ", shadow " << count(kShadow) << ", grey "
                       << count(kPreviewBack);
    // The sheet, white right of the settings and above the buttons, is an A4 upright.
    int left = shot.width, top = shot.height, right = -1, bottom = -1;
    for (int y = 0; y < shot.height - 40; ++y)
        for (int x0 = shot.width * 7 / 20; x0 < shot.width; ++x0)
            if (shot.at(x0, y) == kWhite) {
                left = std::min(left, x0), right = std::max(right, x0);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    double aspect = right > left ? static_cast<double>(bottom - top + 1) / (right - left + 1) : 0;
    EXPECT_NEAR(aspect, 29.7 / 21, 0.03) << left << "," << top << " to " << right << "," << bottom;
    if (const char* keep = std::getenv("QUOVEX_E2E_SHOTS"))
        shot.write_ppm(std::string(keep) + "/print-dialog.ppm");

    x().press_key(x().key_code("Escape"));  // closes the dialog only
    EXPECT_TRUE(wait_until([&] { return x().find_window("Print collage") == 0; }));
    EXPECT_EQ(program.quit_by_escape(main), 0);
    EXPECT_EQ(program.errors(), "");
}

}  // namespace
}  // namespace quovex::e2e
