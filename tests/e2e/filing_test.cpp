// Filing pictures in the real program: F6 opens the move-to window with the nine folders from
// the settings, digits move the shown picture and the window goes on to the next one, Backspace
// brings the files back newest first.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <thread>

#include "e2e/x_session.h"
#include "formats/png.h"
#include "framework/bitmap.h"
#include "support/temp_dir.h"

namespace quovex::e2e {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

void write_png(const std::string& path, uint32_t argb) {
    auto b = C_Bitmap::new_bitmap(32, 320, 240);
    b->fill(static_cast<int64_t>(argb));
    ASSERT_TRUE(C_Png::save(b, Str(path)));
}

TEST(Filing_e2e, DigitsFileIntoTheFoldersAndBackspaceBringsThemBack) {
    X_server x;
    if (!x.ok()) GTEST_SKIP() << "no Xvfb with XTest on this machine";
    ASSERT_TRUE(x.set_layout("us"));
    test_support::Temp_dir folder;
    std::string base = fs::canonical(folder.path()).string();
    fs::create_directories(base + "/one");
    fs::create_directories(base + "/two");
    const char* names[] = {"a.png", "b.png", "c.png", "d.png"};
    uint32_t colours[] = {0xFF2040E0, 0xFF20C040, 0xFFE04020, 0xFF808080};
    for (int i = 0; i < 4; ++i) write_png(base + "/" + names[i], colours[i]);
    std::string settings = "[Move_to_dirs]\n1=s:" + base + "/one\n2=s:" + base + "/two\n";
    Program program(x, {base + "/a.png"}, {}, {{"config/quovex/Vistrel.conf", settings}});
    Window w = program.wait_window("a.png");
    ASSERT_NE(w, 0u);

    x.focus(w);
    x.press_key(x.key_code("F6"));
    Window moves = program.wait_window("Select where to move to");
    ASSERT_NE(moves, 0u);
    EXPECT_GT(x.screenshot(moves).width, 0);

    // The folder is listed in the background: the first digit may come before the list.
    auto file = [&](const std::string& relative) { return fs::exists(base + "/" + relative); };
    struct Step {
        const char* key;
        const char* lands;
        const char* next_title;
    } steps[] = {
        {"1", "one/a.png", "b.png"}, {"2", "two/b.png", "c.png"}, {"1", "one/c.png", "d.png"}};
    for (const auto& s : steps) {
        x.focus(w);
        x.press_key(x.key_code(s.key));
        EXPECT_TRUE(wait_until([&] { return file(s.lands); })) << s.lands;
        EXPECT_TRUE(wait_until([&] { return x.title(w).find(s.next_title) != std::string::npos; }))
            << x.title(w);
    }
    const char* back[] = {"c.png", "b.png", "a.png"};
    for (const char* name : back) {
        x.focus(w);
        x.press_key(x.key_code("BackSpace"));
        EXPECT_TRUE(wait_until([&] { return file(name); })) << name;
    }
    EXPECT_TRUE(fs::is_empty(base + "/one"));
    EXPECT_TRUE(fs::is_empty(base + "/two"));
    EXPECT_EQ(program.quit_by_escape(w), 0);
    EXPECT_EQ(program.errors(), "");
}

}  // namespace
}  // namespace quovex::e2e
