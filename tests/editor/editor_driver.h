#pragma once
// The collage editor with a stand-in main window, its page view at a known pixel size, and
// input delivered the way the native window delivers it (positions in the view's pixels).

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "editor/edit_collage_print.h"
#include "editor/editor_host.h"
#include "formats/png.h"
#include "framework/bitmap.h"
#include "framework/form.h"
#include "framework/screen.h"
#include "native/system.h"
#include "native/window.h"
#include "support/temp_dir.h"

namespace quovex::test_support {

// The main window as the editor sees it: F7 in the editor adds its current picture.
class C_Editor_host_form : public Zant_class<C_Editor_host_form, C_Form>, public Editor_host {
public:
    Ref<C_Edit_collage_print> editor;
    Ref<C_Image> current;
    int f7 = 0;
    void add_current_to_editor() override {
        ++f7;
        editor->add_image(current);
    }
};

class Editor_driver : public ::testing::Test {
protected:
    Temp_dir dir;
    Scoped_env config{"XDG_CONFIG_HOME", dir.path("config")};
    Scoped_env cache{"XDG_CACHE_HOME", dir.path("cache")};
    // A page the editor keeps for the next run goes here, never to the user's.
    Scoped_env state{"XDG_STATE_HOME", dir.path("state")};
    Ref<C_Editor_host_form> host = C_Editor_host_form::create();
    Ref<C_Edit_collage_print> editor;

    void SetUp() override {
        C_Screen::current()->silent = true;
        fresh_editor();
    }
    // A new editor in place of the old one: card ids start at 1 again.
    void fresh_editor() {
        if (!editor.is_none()) editor->destroy();
        editor = C_Edit_collage_print::open_for(host);
        host->editor = editor;
        editor->show();
        resize_box(800, 600);
    }
    void TearDown() override {
        editor->destroy();
        host->destroy();
        C_Screen::current()->silent = false;
    }

    void resize_box(int64_t width, int64_t height) {
        double w = native::pixels_to_points(static_cast<double>(width));
        double h = native::pixels_to_points(static_cast<double>(height));
        editor->set_client_size(sizing::SIZE_AS_IS, w, h);
        editor->layout_form();
        double dw = w - editor->pbox->size('H'), dh = h - editor->pbox->size('V');
        editor->set_client_size(sizing::SIZE_AS_IS, w + dw, h + dh);
        editor->layout_form();
    }

    // A PNG of one colour (0xAARRGGBB), or with the left half in `left` when given, so that
    // mirrors and turns show.
    std::string png(const std::string& relative, int64_t w, int64_t h, uint32_t argb = 0xFF3080C0,
                    uint32_t left = 0) {
        auto b = C_Bitmap::new_bitmap(32, w, h);
        for (int64_t y = 0; y < h; ++y)
            for (int64_t x = 0; x < w; ++x) {
                uint32_t c = (left != 0 && x < w / 2) ? left : argb;
                // set_pixel takes 0xAABBGGRR.
                uint32_t bgr = (c & 0xFF00FF00u) | ((c >> 16) & 0xFF) | ((c & 0xFF) << 16);
                b->set_pixel(x, y, static_cast<int64_t>(bgr));
            }
        std::string path = dir.path(relative);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        EXPECT_TRUE(C_Png::save(b, Str(path)));
        return path;
    }

    Ref<C_Image> entry_of(const std::string& path) {
        Ref<C_Image> e = C_Image::create();
        e->file_name = Str(path);
        return e;
    }
    void add(const std::string& path) { editor->add_image(entry_of(path)); }

    native::Simulated_input input_at(double x_px, double y_px) {
        native::Point origin = native::control_origin(editor->pbox->native_id);
        native::Simulated_input in;
        in.mouse = {origin.x + native::pixels_to_points(x_px),
                    origin.y + native::pixels_to_points(y_px)};
        return in;
    }
    void mouse(event kind, double x_px, double y_px, button b = button::NO_B, bool ctrl = false,
               bool shift = false, double wheel = 0) {
        native::Simulated_input in = input_at(x_px, y_px);
        in.pressed = b;
        in.wheel = wheel;
        in.key.ctrl = ctrl;
        in.key.shift = shift;
        native::simulate_event(editor->native_id, kind, editor->pbox->native_id, in);
    }
    void click(double x, double y, bool ctrl = false, bool shift = false) {
        mouse(event::MOUSE_DOWN, x, y, button::LMB, ctrl, shift);
        mouse(event::MOUSE_UP, x, y, button::LMB, ctrl, shift);
    }
    // Press at `from`, move in a few steps to `to`, release.
    void drag(point from, point to, bool ctrl = false) {
        mouse(event::MOUSE_DOWN, from.x, from.y, button::LMB, ctrl);
        for (int i = 1; i <= 4; ++i)
            mouse(event::MOUSE_MOVE, from.x + (to.x - from.x) * i / 4,
                  from.y + (to.y - from.y) * i / 4, button::LMB, ctrl);
        mouse(event::MOUSE_UP, to.x, to.y, button::LMB, ctrl);
    }
    void key(int64_t code, bool shift = false, bool ctrl = false) {
        native::Simulated_input in;
        set_key_from_virtual(in.key, code);
        in.key.shift = shift;
        in.key.ctrl = ctrl;
        native::simulate_event(editor->native_id, event::KEY_DOWN, 0, in);
        in.key.shift = in.key.ctrl = false;
        native::simulate_event(editor->native_id, event::KEY_UP, 0, in);
    }
    // A character key as the platform reports it: its text, and key code 0.
    void type(const char* text, bool shift = false) {
        native::Simulated_input in;
        in.key.text = Str(text);
        in.key.shift = shift;
        native::simulate_event(editor->native_id, event::KEY_DOWN, 0, in);
        in.key.shift = false;
        native::simulate_event(editor->native_id, event::KEY_UP, 0, in);
    }

    // The page's cards, bottom to top, as "id:x,y,wxh" and "r<quarter turns>", "h", "v" for
    // the turned and mirrored ones.
    std::string layout(bool ids = true) const {
        std::string out;
        for (const St_card& c : editor->page.cards) {
            auto n = [](double v) { return std::to_string(static_cast<int64_t>(std::lround(v))); };
            if (!out.empty()) out += " ";
            if (ids) out += n(static_cast<double>(c.id)) + ":";
            out += n(c.bounds.x) + "," + n(c.bounds.y) + "," + n(c.bounds.width) + "x" +
                   n(c.bounds.height);
            if (c.rotation != 0) out += "r" + n(static_cast<double>(c.rotation));
            if (c.flip_x) out += "h";
            if (c.flip_y) out += "v";
        }
        return out;
    }
    std::string order() const {
        std::string out;
        for (const St_card& c : editor->page.cards) out += static_cast<char>('A' + c.id - 1);
        return out;
    }
    std::string selection() const {
        std::string out;
        for (int64_t i : editor->page.selection) out += std::to_string(i);
        return out;
    }

    // Paints until the workers have delivered what the view asked for; the painted pixel at
    // (x, y) of the view as 0xRRGGBB.
    void settle() { EXPECT_TRUE(editor->settle_decodes(10000)); }
    uint32_t pixel(int64_t x, int64_t y) {
        editor->pbox->invalidate();
        editor->pbox->paint_now();
        auto v = static_cast<uint32_t>(editor->pbox->buffer->pixel(x, y));
        return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
    }
};

}  // namespace quovex::test_support
