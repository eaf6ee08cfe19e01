/*
 * Gives the move window's tests a host that keeps its pictures in a plain list and notes the calls
 * it gets, along with helpers that write a PNG and press a key. The window reads the current entry
 * from the host, drops it after a move and reports an undo through bring_back.
 */
#pragma once
// A stand-in for the main window: a list of pictures, the current one, and a record of what
// the move window asked of it.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "browse/entry_list.h"
#include "dialogs/move_host.h"
#include "dialogs/move_to_dirs.h"
#include "formats/png.h"
#include "framework/bitmap.h"
#include "framework/form.h"
#include "framework/screen.h"
#include "native/window.h"
#include "support/temp_dir.h"

namespace quovex::test_support {

class C_Host_form : public Zant_class<C_Host_form, C_Form>, public Move_host {
public:
    Entry_list list;
    int64_t current = 0;
    Str dir;
    int refreshed = 0;
    Str brought_back;
    std::vector<int64_t> keys_taken;  // the keys the move window passed on

    Ref<C_Image> current_entry() override { return list.get(current); }
    Str current_directory() override { return dir; }
    void drop_entry(const Ref<C_Image>& entry) override {
        int64_t i = list.index_of(entry);
        if (i >= 0) list.remove(i, 1);
        // The next picture slides into the dropped one's place. Dropping index 2 of three leaves
        // two, so current becomes 1; an emptied list gives -1.
        current = std::min(i, list.count() - 1);
    }
    void bring_back(const Str& file) override {
        // Only noted: the entry is not put back into the list.
        ++refreshed;
        brought_back = file;
    }
    void take_key(const St_key_info& key) override { keys_taken.push_back(key.key); }
};

// A PNG of one colour.
inline std::string write_png(const Temp_dir& dir, const std::string& relative, int64_t w, int64_t h,
                             uint32_t argb = 0xFF3080C0) {
    auto b = C_Bitmap::new_bitmap(32, w, h);
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x) b->set_pixel(x, y, static_cast<int64_t>(argb));
    std::string path = dir.path(relative);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // A failed save is reported as a test failure, but the path is still returned.
    EXPECT_TRUE(C_Png::save(b, Str(path)));
    return path;
}

inline void press_key(const Ref<C_Form>& form, int64_t code, bool ctrl = false) {
    native::Simulated_input in;
    set_key_from_virtual(in.key, code);
    in.key.ctrl = ctrl;
    native::simulate_event(form->native_id, event::KEY_DOWN, 0, in);
    // The key-up arrives without Ctrl, as if Ctrl had been let go first.
    in.key.ctrl = false;
    native::simulate_event(form->native_id, event::KEY_UP, 0, in);
}

}  // namespace quovex::test_support
