// Filing pictures in the real program: F6 opens the move-to window with the nine folders from
// the settings, digits move the shown picture and the window goes on to the next one, Backspace
// brings the files back newest first; folders chosen in the directory chooser are there again
// when the program starts the next time.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

#include <filesystem>
#include <map>
#include <string>

#include "e2e/x_session.h"
#include "formats/png.h"
#include "framework/bitmap.h"
#include "support/temp_dir.h"

namespace quovex::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSettings = "config/quovex/Vistrel.conf";

// A folder of four single-coloured pictures and two empty target folders.
class Filing_e2e : public ::testing::Test {
protected:
    struct Picture {
        const char* name;
        int64_t color;  // the bitmap's colour: red in the low byte
    };
    static constexpr Picture kPictures[] = {
        {"a.png", 0xFF2040E0}, {"b.png", 0xFF20C040}, {"c.png", 0xFFE04020}, {"d.png", 0xFF808080}};

    void SetUp() override {
        if (!x.ok()) GTEST_SKIP() << "no Xvfb with XTest on this machine";
        ASSERT_TRUE(x.set_layout("us"));
        base = fs::canonical(folder.path()).string();
        fs::create_directories(base + "/one");
        fs::create_directories(base + "/two");
        for (const auto& p : kPictures) {
            auto b = C_Bitmap::new_bitmap(32, 320, 240);
            b->fill(p.color);
            ASSERT_TRUE(C_Png::save(b, Str(base + "/" + p.name)));
        }
    }

    bool exists(const std::string& relative) const { return fs::exists(base + "/" + relative); }

    // The main window shows the picture of that colour (the screen's 0xRRGGBB): a good part of
    // it, as the move-to window may stand over the rest.
    bool shows_colour(Window w, int64_t color) {
        Shot shot = x.screenshot(w);
        auto rgb = static_cast<uint32_t>(((color & 0xFF) << 16) | (color & 0xFF00) |
                                         ((color >> 16) & 0xFF));
        return std::count(shot.pixels.begin(), shot.pixels.end(), rgb) > 10000;
    }

    // Opens the move-to window from the main window with F6.
    Window open_move_window(Program& program, Window main) {
        x.focus(main);
        x.press_key(x.key_code("F6"));
        return program.wait_window("Select where to move to");
    }

    X_server x;
    test_support::Temp_dir folder;
    std::string base;
};

TEST_F(Filing_e2e, DigitsFileIntoTheFoldersAndBackspaceBringsThemBack) {
    // The move-to window's placement keeps it off the middle of the screen, where the picture is.
    std::string settings = "[Move_to_dirs]\n1=s:" + base + "/one\n2=s:" + base +
                           "/two\n[Move to dir]\nLeft=s:700\nTop=s:0\nWidth=s:250\nHeight=s:400\n";
    Program program(x, {base + "/a.png"}, {}, {{kSettings, settings}});
    Window w = program.wait_window("a.png");
    ASSERT_NE(w, 0u);
    EXPECT_TRUE(wait_until([&] { return shows_colour(w, kPictures[0].color); }));
    ASSERT_NE(open_move_window(program, w), 0u);

    // The first digit may come before the folder's listing: the next picture is known all the
    // same.
    struct Step {
        const char* key;
        const char* lands;
        int next;  // the picture shown afterwards
    } steps[] = {{"1", "one/a.png", 1}, {"2", "two/b.png", 2}, {"1", "one/c.png", 3}};
    for (const auto& s : steps) {
        x.focus(w);
        x.press_key(x.key_code(s.key));
        EXPECT_TRUE(wait_until([&] { return exists(s.lands); })) << s.lands;
        const Picture& next = kPictures[s.next];
        EXPECT_TRUE(wait_until([&] { return x.title(w).find(next.name) != std::string::npos; }))
            << x.title(w);
        EXPECT_TRUE(wait_until([&] { return shows_colour(w, next.color); })) << next.name;
    }
    // Newest first: each Backspace brings back exactly one more file, under its old name, and
    // the window shows it.
    const int back[] = {2, 1, 0};
    for (int undone = 0; undone < 3; ++undone) {
        const Picture& p = kPictures[back[undone]];
        x.focus(w);
        x.press_key(x.key_code("BackSpace"));
        EXPECT_TRUE(wait_until([&] { return exists(p.name); })) << p.name;
        for (int later = undone + 1; later < 3; ++later)
            EXPECT_FALSE(exists(kPictures[back[later]].name));
        EXPECT_TRUE(wait_until([&] { return x.title(w).find(p.name) != std::string::npos; }))
            << x.title(w);
        EXPECT_TRUE(wait_until([&] { return shows_colour(w, p.color); })) << p.name;
    }
    EXPECT_TRUE(fs::is_empty(base + "/one"));
    EXPECT_TRUE(fs::is_empty(base + "/two"));
    EXPECT_EQ(program.quit_by_escape(w), 0);
    EXPECT_EQ(program.errors(), "");
}

TEST_F(Filing_e2e, TheMoveToWindowStepsThroughThePicturesItFiles) {
    std::string settings = "[Move_to_dirs]\n1=s:" + base +
                           "/one\n[Move to dir]\nLeft=s:700\nTop=s:0\nWidth=s:250\nHeight=s:400\n";
    Program program(x, {base + "/a.png"}, {}, {{kSettings, settings}});
    Window w = program.wait_window("a.png");
    ASSERT_NE(w, 0u);
    Window moves = open_move_window(program, w);
    ASSERT_NE(moves, 0u);
    auto press_in_moves = [&](const char* key) {
        x.focus(moves);
        x.press_key(x.key_code(key));
    };
    auto shows = [&](const char* name) {
        return wait_until([&] { return x.title(w).find(name) != std::string::npos; });
    };
    // The folder is listed in the background: Down steps once the list holds the next picture.
    ASSERT_TRUE(wait_until([&] {
        press_in_moves("Down");
        return wait_until([&] { return x.title(w).find("b.png") != std::string::npos; },
                          std::chrono::milliseconds(500));
    })) << x.title(w);
    EXPECT_TRUE(wait_until([&] { return shows_colour(w, kPictures[1].color); }));
    // The digit files the picture stepped to, not the one shown first.
    press_in_moves("1");
    EXPECT_TRUE(wait_until([&] { return exists("one/b.png"); }));
    EXPECT_TRUE(exists("a.png"));
    EXPECT_TRUE(shows("c.png")) << x.title(w);
    press_in_moves("z");
    EXPECT_TRUE(shows("a.png")) << x.title(w);
    press_in_moves("x");
    EXPECT_TRUE(shows("c.png")) << x.title(w);
    EXPECT_EQ(program.quit_by_escape(w), 0);
    EXPECT_EQ(program.errors(), "");
}

TEST_F(Filing_e2e, AFolderChosenInTheChooserIsThereAfterARestart) {
    std::string settings;
    {
        Program first(x, {base + "/a.png"});
        Window w = first.wait_window("a.png");
        ASSERT_NE(w, 0u);
        Window moves = open_move_window(first, w);
        ASSERT_NE(moves, 0u);
        // Ctrl+3 in the move-to window: the chooser opens at the pictures' folder, selected;
        // Right opens it, Down goes to its first folder "one", Enter takes it.
        x.focus(moves);
        x.press_key_holding(x.key_code("Control_L"), x.key_code("3"));
        Window chooser = first.wait_window("Select taret directory");
        ASSERT_NE(chooser, 0u);
        x.focus(chooser);
        for (const char* key : {"Right", "Down", "Return"}) x.press_key(x.key_code(key));
        ASSERT_TRUE(wait_until([&] { return x.find_window("Select taret directory") == 0; }));
        EXPECT_TRUE(wait_until([&] {
            return first.file(kSettings).find("3=s:" + base + "/one\n") != std::string::npos;
        })) << first.file(kSettings);
        // The session ends this run: the move-to window, which only hides when closed, must
        // not keep the program from ending.
        ::kill(first.pid(), SIGTERM);
        EXPECT_EQ(first.wait_exit(), 0);
        EXPECT_EQ(first.errors(), "");
        settings = first.file(kSettings);
    }
    // The second run starts from the first run's settings only.
    Program second(x, {base + "/a.png"}, {}, {{kSettings, settings}});
    Window w = second.wait_window("a.png");
    ASSERT_NE(w, 0u);
    ASSERT_NE(open_move_window(second, w), 0u);
    x.focus(w);
    x.press_key(x.key_code("3"));
    EXPECT_TRUE(wait_until([&] { return exists("one/a.png"); }));
    EXPECT_FALSE(exists("a.png"));
    EXPECT_TRUE(wait_until([&] { return x.title(w).find("b.png") != std::string::npos; }))
        << x.title(w);
    EXPECT_EQ(second.quit_by_escape(w), 0);
    EXPECT_EQ(second.errors(), "");
}

}  // namespace
}  // namespace quovex::e2e
