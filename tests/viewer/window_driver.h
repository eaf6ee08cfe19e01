#pragma once
// A main window in a settings store of its own, with the paint box at a known pixel size and
// input delivered the way the native window delivers it.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "formats/png.h"
#include "framework/bitmap.h"
#include "framework/screen.h"
#include "native/system.h"
#include "native/window.h"
#include "support/temp_dir.h"
#include "viewer/vistrel.h"

namespace quovex::test_support {

class Window_driver : public ::testing::Test {
protected:
    Temp_dir dir;
    Scoped_env config{"XDG_CONFIG_HOME", dir.path("config")};
    Scoped_env data{"XDG_DATA_HOME", dir.path("data")};
    // Thumbnails go to a cache of the test's own, never the user's.
    Scoped_env cache{"XDG_CACHE_HOME", dir.path("cache")};
    // A page the editor keeps for the next run goes here, never to the user's.
    Scoped_env state{"XDG_STATE_HOME", dir.path("state")};
    DynAStr saved_arguments;
    Ref<C_Vistrel> window;
    Ref<C_Additional_collage> ac;  // the window's companion

    // Messages are recorded by the companion, never shown: nothing waits for a click.
    void SetUp() override {
        for (int64_t i = 0; i < native::argument_count(); ++i)
            saved_arguments.add(native::argument(i));
        C_Screen::current()->silent = true;
    }
    void TearDown() override {
        window->destroy();
        native::set_arguments(saved_arguments);
        C_Screen::current()->silent = false;
    }

    // Opens the window on `args` with the paint box `width` × `height` pixels.
    void open_with(std::initializer_list<std::string> args, int64_t width = 1000,
                   int64_t height = 700) {
        DynAStr list{Str("/usr/bin/quovex")};
        for (const auto& a : args) list.add(Str(a));
        native::set_arguments(list);
        window = C_Vistrel::create();
        ac = window->additional;
        resize_box(width, height);
        // Decoding runs on the workers; a test looks at the window once they have delivered.
        settle();
    }

    void resize_box(int64_t width, int64_t height) {
        // The box fills the client area less its column's border; grow until it fits.
        double w = native::pixels_to_points(static_cast<double>(width));
        double h = native::pixels_to_points(static_cast<double>(height));
        window->set_client_size(sizing::SIZE_AS_IS, w, h);
        window->layout_form();
        double dw = w - window->pb->size('H'), dh = h - window->pb->size('V');
        window->set_client_size(sizing::SIZE_AS_IS, w + dw, h + dh);
        window->layout_form();
    }

    // A PNG of the given size; the pixel at (x, y) is x + 10 y in blue, so orientation shows.
    std::string png(const std::string& relative, int64_t w, int64_t h) {
        auto b = C_Bitmap::new_bitmap(32, w, h);
        for (int64_t y = 0; y < h; ++y)
            for (int64_t x = 0; x < w; ++x)
                b->set_pixel(x, y, static_cast<int64_t>(0xFF000000u) | ((x + 10 * y) << 16));
        std::string path = dir.path(relative);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        EXPECT_TRUE(C_Png::save(b, Str(path)));
        return path;
    }

    native::Simulated_input input_at(double x_px, double y_px) {
        native::Point origin = native::control_origin(window->pb->native_id);
        native::Simulated_input in;
        in.mouse = {origin.x + native::pixels_to_points(x_px),
                    origin.y + native::pixels_to_points(y_px)};
        return in;
    }
    void mouse(event kind, double x_px, double y_px, button b = button::NO_B, double wheel = 0,
               bool ctrl = false, bool shift = false) {
        native::Simulated_input in = input_at(x_px, y_px);
        in.pressed = b;
        in.wheel = wheel;
        in.key.ctrl = ctrl;
        in.key.shift = shift;
        native::simulate_event(window->native_id, kind, window->pb->native_id, in);
    }
    void move_to(double x_px, double y_px, bool ctrl = false) {
        mouse(event::MOUSE_MOVE, x_px, y_px, button::NO_B, 0, ctrl);
    }
    void key(int64_t code, bool shift = false, bool ctrl = false, bool alt = false) {
        native::Simulated_input in;
        in.mouse = native::mouse_position(window->native_id);
        set_key_from_virtual(in.key, code);
        in.key.shift = shift;
        in.key.ctrl = ctrl;
        in.key.alt = alt;
        native::simulate_event(window->native_id, event::KEY_DOWN, 0, in);
        in.key.shift = in.key.ctrl = in.key.alt = false;  // released with the key
        native::simulate_event(window->native_id, event::KEY_UP, 0, in);
    }
    void tick(const Ref<C_Timer>& timer) { window->deliver(event::TIMER, timer); }

    // Chooses a menu item as the popup menu would (the item need not be in the menu shown).
    void choose(const char* item) {
        C_Screen::current()->preset_menu_item = item;
        window->popup_menu(window->menu_text());
        C_Screen::current()->preset_menu_item = Str();
    }

    // Opens a file as the command line of another launch would.
    void open(const std::string& path) { window->open_file(Str(path)); }

    // Entries made by the test, shown as the listing of `folder`; those with places are laid out.
    void show_entries(const Entry_list& entries, const std::string& folder) {
        window->adopt_list(entries, Str(folder));
    }

    // Scrolls a directory view so that its top is `y` pixels down the content, as far as the
    // content goes.
    void scroll_to(double y) { window->scroll_by(window->dir_view.scroll_y() - y); }

    // Makes the entry of `path` the current one as the user does: in a directory view by
    // resting the mouse on its tile, in the single view by stepping to it with the keys.
    void select(const Str& path) {
        int64_t i = window->find_entry(path);
        ASSERT_GE(i, 0) << path.text();
        if (window->single) {
            for (int64_t n = 0; n < window->images.count() && window->cur_file != path; ++n)
                key(window->find_entry(window->cur_file) < i ? vk::DOWN : vk::UP);
            ASSERT_EQ(window->cur_file, path);
            return;
        }
        const rect& p = window->images.get(i)->place;
        move_to(p.x + p.width / 2, p.y + p.height / 2 - window->dir_view.scroll_y());
        ASSERT_TRUE(window->hover_select());
        ASSERT_EQ(window->cur_file, path);
    }

    // Lets the mouse rest for `ms` milliseconds of the clock the window reads.
    static void rest(int64_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    // Paints until the decoding workers have delivered everything the views asked for, and
    // leaves the view to be painted again, as a window is after anything arrived.
    void settle() {
        EXPECT_TRUE(window->settle_decodes(10000));
        window->pb->invalidate();
    }

    // Ticks until `done` or about five seconds.
    template <typename F>
    bool tick_until(F done) {
        for (int i = 0; i < 2500 && !done(); ++i) {
            tick(window->timer_1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
};

}  // namespace quovex::test_support
