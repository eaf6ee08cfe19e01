// The collage editor in the real program: F7 on a picture opens "Edit / Collage / Print" with
// the picture as a card; stepping to another picture and pressing F7 again adds it beside the
// first, and both show in the editor's window. P in the editor opens "Print collage" with its
// preview of the sheets. Saving the page asks before it replaces a file, and a page nobody
// saved outlives the program for the next F7.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/x_session.h"
#include "formats/image_fixtures.h"

namespace quovex::e2e {
namespace {

using namespace std::chrono_literals;

using test_support::file_bytes;

class Editor_e2e : public X_suite {
protected:
    // After a name of an existing photo was typed: the question comes before anything is
    // written, "No" (the default) takes it away and brings the file dialog back as `dialog`.
    void refuse_replacing(const std::string& photo_path, const std::string& photo, Window& dialog) {
        Window question = 0;
        ASSERT_TRUE(wait_until([&] { return (question = x().find_window_titled("Quovex")) != 0; }))
            << "no question before replacing the photo";
        EXPECT_TRUE(file_bytes(photo_path) == photo) << "the photo was replaced";
        x().focus(question);
        x().press_key(x().key_code("Return"));  // No, the default
        ASSERT_TRUE(wait_until([&] {
            return x().find_window_titled("Quovex") == 0 &&
                   (dialog = x().find_window("Save As")) != 0;
        })) << "the file dialog did not come back";
    }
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

size_t count_of(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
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

// Ctrl+S with the name of a photo: the question comes, its default No brings the dialog back,
// and a bare name there is saved as a page file.
TEST_F(Editor_e2e, SavingThePageAsksBeforeReplacingAPhotoAndABareNameGetsThePageExtension) {
    ASSERT_TRUE(x().set_layout("us"));
    std::filesystem::create_directories(file("save"));
    ASSERT_TRUE(write_picture(file("save/a.png"), 320, 240, 0x20C040));
    ASSERT_TRUE(write_picture(file("save/Dune.jpg"), 200, 150, 0xC0A040));
    const std::string photo = file_bytes(file("save/Dune.jpg"));
    ASSERT_FALSE(photo.empty());
    Program program(x(), {file("save/a.png")});
    Window main = 0, editor = 0;
    ASSERT_NO_FATAL_FAILURE(open_editor(program, "a.png", main, editor));

    const unsigned ctrl = x().key_code("Control_L");
    Window dialog = 0;
    bool opened = wait_until([&] {
        x().focus(editor);
        x().press_key_holding(ctrl, x().key_code("s"));
        return wait_until([&] { return (dialog = x().find_window("Save As")) != 0; }, 500ms);
    });
    ASSERT_TRUE(opened) << program.errors();
    type_name(dialog, file("save/Dune.jpg"));
    ASSERT_NO_FATAL_FAILURE(refuse_replacing(file("save/Dune.jpg"), photo, dialog));

    type_name(dialog, file("save/page"));
    EXPECT_TRUE(wait_until([&] { return std::filesystem::exists(file("save/page.json")); }));
    EXPECT_TRUE(wait_until([&] { return x().find_window("Save As") == 0; }));
    EXPECT_FALSE(std::filesystem::exists(file("save/page")));
    EXPECT_TRUE(
        file_bytes(file("save/page.json")).starts_with("{\"format\": \"quovex-collage-page\""));
    EXPECT_TRUE(file_bytes(file("save/Dune.jpg")) == photo) << "the photo was replaced";
    EXPECT_EQ(program.quit_by_escape(main), 0);
    EXPECT_EQ(program.errors(), "");
}

// "Print to PDF file" with the name of a photo: the question comes, No brings the file dialog
// back, and a bare name there becomes a PDF file with its extension.
TEST_F(Editor_e2e, PrintingToAPdfFileAsksBeforeReplacingAPhotoAndABareNameGetsPdf) {
    ASSERT_TRUE(x().set_layout("us"));
    std::filesystem::create_directories(file("pdf"));
    ASSERT_TRUE(write_picture(file("pdf/a.png"), 320, 240, 0x20C040));
    ASSERT_TRUE(write_picture(file("pdf/Garden.jpg"), 200, 150, 0x40A040));
    const std::string photo = file_bytes(file("pdf/Garden.jpg"));
    ASSERT_FALSE(photo.empty());
    // The printer last chosen, as the dialog remembers it.
    Program program(
        x(), {file("pdf/a.png")}, {},
        {{"config/quovex/Quovex6.conf", "[Print]\nPrinter_name=s:Print to PDF file\n"}});
    Window main = 0, editor = 0;
    ASSERT_NO_FATAL_FAILURE(open_editor(program, "a.png", main, editor));
    Window dialog = 0;
    bool opened = wait_until([&] {
        x().focus(editor);
        x().press_key(x().key_code("p"));
        return wait_until([&] { return (dialog = x().find_window("Print collage")) != 0; }, 500ms);
    });
    ASSERT_TRUE(opened) << program.errors();
    // "Print" is two steps back from the preview, which has the keyboard.
    Window save = 0;
    bool asked = wait_until([&] {
        x().focus(dialog);
        x().press_key(x().key_code("Tab"), /*shift=*/true);
        x().press_key(x().key_code("Tab"), /*shift=*/true);
        x().press_key(x().key_code("space"));
        return wait_until([&] { return (save = x().find_window("Save As")) != 0; }, 500ms);
    });
    if (!asked) x().screenshot(dialog).write_ppm(file("pdf-failure.ppm"));
    ASSERT_TRUE(asked);
    type_name(save, file("pdf/Garden.jpg"));
    ASSERT_NO_FATAL_FAILURE(refuse_replacing(file("pdf/Garden.jpg"), photo, save));

    type_name(save, file("pdf/poster"));
    EXPECT_TRUE(
        wait_until([&] { return file_bytes(file("pdf/poster.pdf")).starts_with("%PDF-"); }));
    EXPECT_FALSE(std::filesystem::exists(file("pdf/poster")));
    EXPECT_TRUE(file_bytes(file("pdf/Garden.jpg")) == photo) << "the photo was replaced";
    x().focus(dialog);
    x().press_key(x().key_code("Escape"));  // closes the dialog only
    EXPECT_TRUE(wait_until([&] { return x().find_window("Print collage") == 0; }));
    EXPECT_EQ(program.quit_by_escape(main), 0);
    EXPECT_EQ(program.errors(), "");
}

// Two cards nobody saved survive closing the main window; the next run's F7 brings them back
// beside the picture it adds, and a run ended by a termination signal keeps its page too.
TEST_F(Editor_e2e, APageNobodySavedComesBackAtTheNextRunsF7) {
    constexpr uint32_t kBlue = 0x2040E0;
    const std::string kept_name = "state/quovex/unsaved-page.json";
    ASSERT_TRUE(x().set_layout("us"));
    std::filesystem::create_directories(file("kept"));
    ASSERT_TRUE(write_picture(file("kept/a.png"), 320, 240, 0x20C040));
    ASSERT_TRUE(write_picture(file("kept/b.png"), 200, 300, kBlue));
    std::string kept;
    {
        Program program(x(), {file("kept/a.png")});
        Window main = 0, editor = 0;
        ASSERT_NO_FATAL_FAILURE(open_editor(program, "a.png", main, editor));
        x().focus(main);
        bool stepped = wait_until([&] {
            x().press_key(x().key_code("Down"));
            return wait_until([&] { return shows(main, "b.png"); }, 300ms);
        });
        ASSERT_TRUE(stepped) << x().title(main);
        x().press_key(x().key_code("F7"));
        ASSERT_TRUE(wait_until([&] { return shows(editor, "[2]"); })) << x().title(editor);
        x().request_close(main);
        EXPECT_EQ(program.wait_exit(), 0);
        EXPECT_EQ(program.errors(), "");
        kept = program.file(kept_name);
    }
    EXPECT_EQ(count_of(kept, "\"file\": "), 2u) << kept;
    EXPECT_NE(kept.find(file("kept/b.png")), std::string::npos) << kept;

    Program program(x(), {file("kept/a.png")}, {}, {{kept_name, kept}});
    Window main = program.wait_window("a.png");
    ASSERT_NE(main, 0u);
    x().focus(main);
    x().press_key(x().key_code("F7"));
    Window editor = program.wait_window("Edit / Collage / Print");
    ASSERT_NE(editor, 0u);
    EXPECT_TRUE(wait_until([&] { return shows(editor, "[3]"); })) << x().title(editor);
    EXPECT_EQ(program.file(kept_name), "");  // back on the page, no longer kept
    // The blue card came back from the kept page: b.png was never opened in this run.
    Shot shot;
    bool drawn = wait_until([&] {
        shot = x().screenshot(editor);
        return count_colour(shot, kBlue) > 180 * 280;
    });
    if (!drawn) shot.write_ppm(file("kept-failure.ppm"));
    EXPECT_TRUE(drawn) << "blue " << count_colour(shot, kBlue);

    ::kill(program.pid(), SIGTERM);
    EXPECT_EQ(program.wait_exit(), 0);
    EXPECT_EQ(count_of(program.file(kept_name), "\"file\": "), 3u);
    EXPECT_EQ(program.errors(), "");
}

}  // namespace
}  // namespace quovex::e2e
