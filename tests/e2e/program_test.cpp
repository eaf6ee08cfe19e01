// The built program as a user meets it: started as a process on a real X server, driven by
// synthetic keys and mouse buttons, seen through its window title and screenshots, and ended
// every way a user or a session ends it.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <iterator>
#include <memory>
#include <thread>

#include "e2e/x_session.h"
#include "formats/exif_fixture.h"
#include "formats/png.h"
#include "framework/bitmap.h"
#include "support/temp_dir.h"

namespace quovex::e2e {
namespace {

using namespace std::chrono_literals;

class Program_test : public X_suite {
protected:
    static void SetUpTestSuite() {
        X_suite::SetUpTestSuite();
        // Larger than the window (fitted), smaller than it (shown 1:1), and one more.
        ASSERT_TRUE(write_picture(file("a.jpg"), 1600, 1200, 0xE05020));
        ASSERT_TRUE(write_picture(file("b.png"), 400, 300, 0x30C040));
        ASSERT_TRUE(write_picture(file("c.jpg"), 1200, 800, 0x3060E0));
    }
    void SetUp() override {
        X_suite::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(x().set_layout("us"));
    }

    // Ends the program with Escape and expects a clean exit.
    void quit(Program& program, Window w) {
        EXPECT_EQ(program.quit_by_escape(w), 0);
        EXPECT_EQ(program.errors(), "");
    }

    // Presses a key until `done` holds: the folder is listed in the background, so a step may
    // find nothing to step to at first. One key at a time, each given time to take effect.
    bool press_until(Window w, const std::string& key, const std::function<bool()>& done) {
        x().focus(w);
        return wait_until([&] {
            x().press_key(x().key_code(key));
            return wait_until(done, 300ms);
        });
    }
};

// 400 × 300 in quadrants: red top left, green top right, blue bottom left, white bottom right.
Ref<C_Bitmap> quadrants_picture() {
    const uint32_t colours[2][2] = {{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFFFF}};
    auto bitmap = C_Bitmap::new_bitmap(32, 400, 300);
    for (int64_t y = 0; y < 300; ++y) {
        uint8_t* p = bitmap->row(y);
        for (int64_t x = 0; x < 400; ++x, p += 4) {
            uint32_t c = colours[y >= 150][x >= 200];
            p[0] = c & 0xFF;
            p[1] = (c >> 8) & 0xFF;
            p[2] = (c >> 16) & 0xFF;
            p[3] = 255;
        }
    }
    bitmap->changed();
    return bitmap;
}

TEST_F(Program_test, StartsWithAFileAndShowsItFitted) {
    Program program(x(), {file("a.jpg")});
    Window w = program.wait_window("a.jpg");
    ASSERT_NE(w, 0u) << program.errors();
    EXPECT_NE(x().title(w).find("1600x1200"), std::string::npos) << x().title(w);
    Shot shot = settled_shot(w);
    Shot::Box box = shot.bright_box();
    // Fitted: touches two opposite sides of the window and keeps the picture's proportions.
    bool fills_width = box.width >= shot.width - 2, fills_height = box.height >= shot.height - 2;
    EXPECT_TRUE(fills_width || fills_height) << box.width << "x" << box.height;
    EXPECT_NEAR(static_cast<double>(box.width) / box.height, 4.0 / 3.0, 0.02);
    uint32_t centre = shot.at(shot.width / 2, shot.height / 2);
    EXPECT_NEAR(static_cast<int>(centre >> 16), 0xE0, 8);
    EXPECT_NEAR(static_cast<int>((centre >> 8) & 0xFF), 0x50, 8);
    quit(program, w);
}

TEST_F(Program_test, WindowsCarryTheProgramIcon) {
    Program program(x(), {file("b.png")});
    Window w = program.wait_window("b.png");
    ASSERT_NE(w, 0u);
    Shot icon = x().icon(w);
    ASSERT_GE(icon.width, 32);
    // The drawing, not an empty square: its middle holds the picture's light frame.
    Shot::Box box = icon.bright_box(100);
    EXPECT_GT(box.width, icon.width / 2);
    quit(program, w);
}

TEST_F(Program_test, StartsWithAFolderAsACollage) {
    Program program(x(), {file("")});
    Window w = program.wait_window("Quovex");
    ASSERT_NE(w, 0u) << program.errors();
    // All three pictures appear as tiles: each one's colour is somewhere on screen.
    for (uint32_t colour : {0xE05020u, 0x30C040u, 0x3060E0u}) {
        bool seen = wait_until([&] {
            Shot shot = x().screenshot(w);
            for (uint32_t p : shot.pixels) {
                auto near = [&](int shift) {
                    return std::abs(int((p >> shift) & 0xFF) - int((colour >> shift) & 0xFF)) < 12;
                };
                if (near(16) && near(8) && near(0)) return true;
            }
            return false;
        });
        EXPECT_TRUE(seen) << std::hex << colour;
    }
    quit(program, w);
}

TEST_F(Program_test, StartsEmptyAndInvitesAnImage) {
    Program program(x(), {});
    Window w = program.wait_window("Quovex");
    ASSERT_NE(w, 0u) << program.errors();
    EXPECT_NE(x().title(w).find("drop an image here"), std::string::npos) << x().title(w);
    quit(program, w);
}

// A click into the empty window offers a file dialog; the picture chosen there is shown, also
// once its folder has been listed.
TEST_F(Program_test, PictureChosenFromTheEmptyWindowIsShown) {
    Program program(x(), {});
    Window w = program.wait_window("drop an image here");
    ASSERT_NE(w, 0u);
    x().move_pointer(w, 200, 150);
    x().button(1, true);
    x().button(1, false);
    Window dialog = program.wait_window("Open");
    ASSERT_NE(dialog, 0u);
    x().focus(dialog);
    x().type_text(file("c.jpg"));
    x().press_key(x().key_code("Return"));
    ASSERT_TRUE(wait_until([&] { return shows(w, "c.jpg"); })) << x().title(w);
    // Listed by now, and still the one picture: no tile of a.jpg (red) or b.png (green) in view.
    std::this_thread::sleep_for(500ms);
    Shot shot = settled_shot(w);
    EXPECT_TRUE(shows(w, "c.jpg")) << x().title(w);
    uint32_t centre = shot.at(shot.width / 2, shot.height / 2);
    EXPECT_NEAR(static_cast<int>(centre & 0xFF), 0xE0, 10) << std::hex << centre;
    int others = 0;
    for (uint32_t p : shot.pixels) {
        int r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
        if ((r > 0xC0 && g < 0x70 && b < 0x40) || (g > 0xA0 && r < 0x50 && b < 0x60)) ++others;
    }
    EXPECT_EQ(others, 0);
    quit(program, w);
}

TEST_F(Program_test, StepsThroughTheFolderAndBack) {
    Program program(x(), {file("a.jpg")});
    Window w = program.wait_window("a.jpg");
    ASSERT_NE(w, 0u);
    x().focus(w);
    // The folder is listed in the background; DOWN moves on once the list holds more than one.
    ASSERT_TRUE(press_until(w, "Down", [&] { return !shows(w, "a.jpg"); })) << x().title(w);
    std::string next = x().title(w);
    EXPECT_TRUE(next.find("b.png") != std::string::npos || next.find("c.jpg") != std::string::npos)
        << next;
    x().press_key(x().key_code("Up"));
    EXPECT_TRUE(wait_until([&] { return x().title(w).find("a.jpg") != std::string::npos; }))
        << x().title(w);
    quit(program, w);
}

// Every way a user or a session ends the program: status 0 and nothing on stderr.
enum class Quit { ESCAPE, BOTH_BUTTONS, CLOSE_BUTTON, SIGTERM_SIGNAL };

class Quit_test : public Program_test, public ::testing::WithParamInterface<Quit> {};

TEST_P(Quit_test, EndsWithStatusZero) {
    Program program(x(), {file("b.png")});
    Window w = program.wait_window("b.png");
    ASSERT_NE(w, 0u) << program.errors();
    settled_shot(w);
    switch (GetParam()) {
        case Quit::ESCAPE:
            x().focus(w);
            x().press_key(x().key_code("Escape"));
            break;
        case Quit::BOTH_BUTTONS:
            x().move_pointer(w, 200, 150);
            x().button(1, true);
            x().button(3, true);
            x().button(3, false);
            x().button(1, false);
            break;
        case Quit::CLOSE_BUTTON: x().request_close(w); break;
        case Quit::SIGTERM_SIGNAL: ::kill(program.pid(), SIGTERM); break;
    }
    EXPECT_EQ(program.wait_exit(), 0);
    EXPECT_EQ(program.errors(), "");
}

INSTANTIATE_TEST_SUITE_P(EveryWay, Quit_test,
                         ::testing::Values(Quit::ESCAPE, Quit::BOTH_BUTTONS, Quit::CLOSE_BUTTON,
                                           Quit::SIGTERM_SIGNAL));

// At 125 %, 150 % and 200 % a fitted picture covers the same share of the window as at 100 %,
// and a picture smaller than the window shows one image pixel per device pixel.
TEST_F(Program_test, PicturesKeepTheirShareAndPixelsAtEveryScale) {
    struct Seen {
        double width_share = 0, height_share = 0;
        Shot::Box small;
    };
    const char* factors[] = {"1", "1.25", "1.5", "2"};
    Seen seen[std::size(factors)];
    for (size_t i = 0; i < std::size(factors); ++i) {
        Program program(x(), {file("a.jpg")}, {{"QT_SCALE_FACTOR", factors[i]}});
        Window w = program.wait_window("a.jpg");
        ASSERT_NE(w, 0u) << program.errors();
        Shot shot = settled_shot(w);
        Shot::Box box = shot.bright_box();
        seen[i].width_share = static_cast<double>(box.width) / shot.width;
        seen[i].height_share = static_cast<double>(box.height) / shot.height;
        x().focus(w);
        ASSERT_TRUE(press_until(w, "Down", [&] { return shows(w, "b.png"); })) << x().title(w);
        wait_until([&] { return settled_shot(w).bright_box().width < shot.width / 2; });
        seen[i].small = settled_shot(w).bright_box();
        quit(program, w);
    }
    for (size_t i = 1; i < std::size(factors); ++i) {
        EXPECT_NEAR(seen[i].width_share, seen[0].width_share, 0.01) << factors[i];
        EXPECT_NEAR(seen[i].height_share, seen[0].height_share, 0.01) << factors[i];
    }
    EXPECT_GT(std::max(seen[0].width_share, seen[0].height_share), 0.98);
    for (size_t i = 0; i < std::size(factors); ++i) {
        EXPECT_NEAR(seen[i].small.width, 400, 1) << factors[i];
        EXPECT_NEAR(seen[i].small.height, 300, 1) << factors[i];
    }
}

// A picture pasted over a folder is left with Enter, a click or F5, and each shows the folder
// again.
TEST_F(Program_test, LeavingAPastedPictureShowsTheFolderAgain) {
    Program program(x(), {file("b.png")});
    Window w = program.wait_window("b.png");
    ASSERT_NE(w, 0u) << program.errors();
    settled_shot(w);
    // The folder's caption: its path and the number of its files.
    auto shows_folder = [&] {
        return wait_until([&] {
            std::string t = x().title(w);
            return t.find("[files:3]") != std::string::npos;
        });
    };
    x().focus(w);
    x().press_key_holding(x().key_code("Control_L"), x().key_code("c"));  // the program's own
    const std::function<void()> leave[] = {
        [&] { x().press_key(x().key_code("Return")); },
        [&] {
            x().move_pointer(w, 200, 150);
            x().button(1, true);
            x().button(1, false);
        },
        [&] { x().press_key(x().key_code("F5")); },
    };
    for (const auto& way : leave) {
        x().focus(w);
        x().press_key_holding(x().key_code("Control_L"), x().key_code("v"));
        ASSERT_TRUE(wait_until([&] { return shows(w, "<clipboard>"); })) << x().title(w);
        way();
        EXPECT_TRUE(shows_folder()) << x().title(w);
    }
    quit(program, w);
}

// A size stored at scale 1 that would not fit the screen at scale 2 is fitted into it, and the
// window stays whole on the screen.
TEST_F(Program_test, AStoredSizeTooLargeForTheScreenIsFittedIntoIt) {
    std::string settings;
    {
        Program first(x(), {file("b.png")});
        Window w = first.wait_window("b.png");
        ASSERT_NE(w, 0u) << first.errors();
        x().move_resize(w, 40, 30, 1200, 750);
        ASSERT_TRUE(wait_until([&] {
            X_server::Geometry g = x().geometry(w);
            return g.width == 1200 && g.height == 750;
        }));
        quit(first, w);
        settings = first.file("config/quovex/Vistrel.conf");
    }
    ASSERT_NE(settings.find("CWidth"), std::string::npos) << settings;
    Program second(x(), {file("b.png")}, {{"QT_SCALE_FACTOR", "2"}},
                   {{"config/quovex/Vistrel.conf", settings}});
    Window w = second.wait_window("b.png");
    ASSERT_NE(w, 0u) << second.errors();
    settled_shot(w);
    X_server::Geometry g = x().geometry(w), screen = x().screen();
    EXPECT_GE(g.x, 0);
    EXPECT_GE(g.y, 0);
    EXPECT_LE(g.x + g.width, screen.width) << g.width << "x" << g.height << "+" << g.x;
    EXPECT_LE(g.y + g.height, screen.height) << g.width << "x" << g.height << "+" << g.y;
    quit(second, w);
}

// A stored order is the order DOWN steps in from the first listing on: by size, smallest first,
// whatever the names say.
TEST_F(Program_test, StoredOrderIsTheSteppingOrder) {
    test_support::Temp_dir folder;
    // Names against sizes: z is the smallest file, a the largest.
    const char* by_size[] = {"z.png", "m.png", "a.png"};
    int64_t sizes[] = {40, 300, 900};
    for (int i = 0; i < 3; ++i) {
        auto bitmap = C_Bitmap::new_bitmap(32, sizes[i], sizes[i]);
        for (int64_t y = 0; y < sizes[i]; ++y) {
            uint8_t* p = bitmap->row(y);
            for (int64_t x = 0; x < sizes[i] * 4; ++x)
                p[x] = static_cast<uint8_t>(x * 131 + y * 71);
        }
        bitmap->changed();
        ASSERT_TRUE(C_Png::save(bitmap, folder.path(by_size[i])));
    }
    Program program(x(), {folder.path("z.png")}, {},
                    {{"config/quovex/Vistrel.conf", "[Main]\nOrder=i:2\nDescendant=i:0\n"}});
    Window w = program.wait_window("z.png");
    ASSERT_NE(w, 0u);
    ASSERT_TRUE(press_until(w, "Down", [&] { return !shows(w, "z.png"); })) << x().title(w);
    EXPECT_TRUE(shows(w, "m.png")) << x().title(w);
    ASSERT_TRUE(press_until(w, "Down", [&] { return !shows(w, "m.png"); })) << x().title(w);
    EXPECT_TRUE(shows(w, "a.png")) << x().title(w);
    quit(program, w);
}

// After a quarter turn, SHIFT+RIGHT mirrors the picture left to right as the user sees it.
TEST_F(Program_test, MirrorAfterATurnActsOnThePictureAsSeen) {
    test_support::Temp_dir folder;
    ASSERT_TRUE(C_Png::save(quadrants_picture(), folder.path("q.png")));
    Program program(x(), {folder.path("q.png")});
    Window w = program.wait_window("q.png");
    ASSERT_NE(w, 0u);
    settled_shot(w);
    // The colour in the middle of each quadrant of what is shown, row by row.
    auto quadrants = [&] {
        Shot shot = x().screenshot(w);
        Shot::Box b = shot.bright_box();
        std::vector<uint32_t> seen;
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 2; ++col)
                seen.push_back(
                    shot.at(b.x + b.width * (1 + 2 * col) / 4, b.y + b.height * (1 + 2 * row) / 4));
        return seen;
    };
    x().focus(w);
    x().press_key(x().key_code("Right"));  // a quarter turn clockwise: blue red / white green
    std::vector<uint32_t> turned = {0x0000FF, 0xFF0000, 0xFFFFFF, 0x00FF00};
    EXPECT_TRUE(wait_until([&] { return quadrants() == turned; }));
    x().press_key(x().key_code("Right"), true);  // mirrored left to right: red blue / green white
    std::vector<uint32_t> mirrored = {0xFF0000, 0x0000FF, 0x00FF00, 0xFFFFFF};
    EXPECT_TRUE(wait_until([&] { return quadrants() == mirrored; })) << std::hex << quadrants()[0];
    quit(program, w);
}

// A phone held upright stores a landscape picture and EXIF orientation 6. The viewer shows it
// upright, in the single view and as a tile, and the user's own turn applies on top.
TEST_F(Program_test, APortraitPhonePhotoStandsUpright) {
    test_support::Temp_dir folder;
    Ref<C_Bitmap> stored = quadrants_picture();
    test_support::Exif_options o;
    o.orientation = 6;
    o.with_thumbnail = false;
    folder.write("phone.jpg", test_support::jpeg_with_exif(stored, o, folder));
    std::filesystem::remove(folder.path("plain-for-exif.jpg"));

    // The colour in the middle of each quadrant of the picture shown, row by row, each
    // channel rounded to full or none (JPEG strays a little).
    auto quadrants = [&](Window w, Shot::Box* box) {
        Shot shot = x().screenshot(w);
        Shot::Box b = shot.bright_box();
        if (box) *box = b;
        std::vector<uint32_t> seen;
        for (int row = 0; row < 2; ++row) {
            for (int col = 0; col < 2; ++col) {
                uint32_t p =
                    shot.at(b.x + b.width * (1 + 2 * col) / 4, b.y + b.height * (1 + 2 * row) / 4);
                uint32_t rounded = 0;
                for (int shift : {0, 8, 16})
                    if (((p >> shift) & 0xFF) > 0x80) rounded |= 0xFFu << shift;
                seen.push_back(rounded);
            }
        }
        return seen;
    };
    // Turned a quarter clockwise: blue red / white green, 300 wide and 400 high.
    const std::vector<uint32_t> upright = {0x0000FF, 0xFF0000, 0xFFFFFF, 0x00FF00};
    {
        Program program(x(), {folder.path("phone.jpg")});
        Window w = program.wait_window("phone.jpg");
        ASSERT_NE(w, 0u) << program.errors();
        EXPECT_NE(x().title(w).find("300x400"), std::string::npos) << x().title(w);
        settled_shot(w);
        Shot::Box box;
        EXPECT_TRUE(wait_until([&] { return quadrants(w, &box) == upright; }))
            << std::hex << quadrants(w, nullptr)[0];
        EXPECT_NEAR(static_cast<double>(box.width) / box.height, 3.0 / 4.0, 0.02);
        x().focus(w);
        x().press_key(x().key_code("Right"));  // the user's turn: white blue / green red
        const std::vector<uint32_t> turned = {0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000};
        EXPECT_TRUE(wait_until([&] { return quadrants(w, nullptr) == turned; }));
        quit(program, w);
    }
    {
        // The folder as a collage: the one tile keeps the upright proportions and pixels.
        Program program(x(), {folder.path("")});
        Window w = program.wait_window("Quovex");
        ASSERT_NE(w, 0u) << program.errors();
        Shot::Box box;
        EXPECT_TRUE(wait_until([&] { return quadrants(w, &box) == upright; }))
            << std::hex << quadrants(w, nullptr)[0];
        EXPECT_NEAR(static_cast<double>(box.width) / box.height, 3.0 / 4.0, 0.03);
        quit(program, w);
    }
}

// Shortcuts follow the key, not the letter it types: X (next image) under a Russian layout,
// where the key types "ч", and "1" (one image pixel per screen pixel) under a French one,
// where the key types "&".
TEST_F(Program_test, ShortcutsWorkUnderRussianAndFrenchLayouts) {
    ASSERT_TRUE(x().set_layout("ru"));
    {
        Program program(x(), {file("a.jpg")});
        Window w = program.wait_window("a.jpg");
        ASSERT_NE(w, 0u);
        x().focus(w);
        EXPECT_TRUE(press_until(w, "x", [&] { return !shows(w, "a.jpg"); })) << x().title(w);
        quit(program, w);
    }
    ASSERT_TRUE(x().set_layout("fr"));
    {
        Program program(x(), {file("b.png")});
        Window w = program.wait_window("b.png");
        ASSERT_NE(w, 0u);
        Shot shown = settled_shot(w);
        ASSERT_NEAR(shown.bright_box().width, 400, 1);
        auto width_shown = [&] { return x().screenshot(w).bright_box().width; };
        // Zoomed in by the wheel over the middle, the picture grows ...
        x().move_pointer(w, shown.width / 2, shown.height / 2);
        for (int notch = 0; notch < 3; ++notch) {
            x().button(5, true);
            x().button(5, false);
        }
        ASSERT_TRUE(wait_until([&] { return width_shown() > 500; }));
        // ... and "1" returns it to one image pixel per screen pixel.
        x().focus(w);
        x().press_key(x().key_code("1"));
        EXPECT_TRUE(wait_until([&] { return std::abs(width_shown() - 400) <= 1; }))
            << width_shown();
        quit(program, w);
    }
}

}  // namespace
}  // namespace quovex::e2e

namespace quovex::e2e {
namespace {

// A folder of 60,000 pictures (hard links to one, so it costs no disk): its first tiles are
// on screen while the listing still goes on, and the listing then completes.
TEST_F(Program_test, ALargeFolderShowsTilesBeforeItsListingCompletes) {
    const int kCount = 60000;
    std::string folder = file("large/");
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(write_picture(folder + "source.png", 320, 240, 0xE05020));
    for (int i = 0; i < kCount - 1; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "p%06d.png", i);
        std::filesystem::create_hard_link(folder + "source.png", folder + name);
    }
    Program program(x(), {folder});
    Window w = program.wait_window("large");
    ASSERT_NE(w, 0u) << program.errors();
    std::string title_at_first_tile;
    ASSERT_TRUE(wait_until(
        [&] {
            Shot shot = x().screenshot(w);
            for (uint32_t p : shot.pixels) {
                if (std::abs(int(p >> 16) - 0xE0) < 12 &&
                    std::abs(int((p >> 8) & 0xFF) - 0x50) < 12) {
                    title_at_first_tile = x().title(w);
                    return true;
                }
            }
            return false;
        },
        10s));
    EXPECT_EQ(title_at_first_tile.find("[files:" + std::to_string(kCount) + "]"), std::string::npos)
        << title_at_first_tile;
    EXPECT_TRUE(wait_until(
        [&] {
            return x().title(w).find("[files:" + std::to_string(kCount) + "]") != std::string::npos;
        },
        30s))
        << x().title(w);
    EXPECT_EQ(program.quit_by_escape(w), 0);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quovex::e2e
