#pragma once
// The main window: one paint box that every view draws into, three timers, the command line
// and dropped files, opening a file or a directory, the caption and the persisted settings.

#include <cstdint>

#include "framework/control.h"
#include "framework/form.h"
#include "browse/entry_list.h"
#include "browse/rescan_dir.h"
#include "framework/paintbox.h"
#include "runtime/date_time.h"
#include "runtime/dyn_array.h"
#include "viewer/additional_collage.h"
#include "viewer/empty_window.h"

namespace quovex {

class C_Vistrel : public Zant_class<C_Vistrel, C_Form> {
public:
    static constexpr const char* kOpenFilter =
        "All images|*.bmp;*.cur;*.gif;*.ico;*.jpeg;*.jpg;*.png;*.psd;*.tga;*.tif;*.webp";

    Str base_caption = "ZantView";
    Ref<C_Additional_collage> additional;
    Ref<C_Paintbox> pb;
    Ref<C_Timer> timer_1, timer_2, timer_gif;
    Str language;
    Ref<C_Dialog_file> dialog_open;
    Str scan_dir;
    Str dir;
    Str cur_file;
    Entry_list images;  // the directory list, in display order
    Ref<C_Rescan_dir> scanner;
    double collage_scale = 1.0;
    bool single = false;
    double scale = 1.0;
    bool scanning = false;
    double scroll_y = 0;
    double content_height = 0;
    int64_t built = 0;
    bool placement_loading = true;
    bool closing = false;
    bool tick_busy = false;
    bool slideshow = false;
    double slideshow_interval = 1000.0;
    double transparency = 0.0;

    // Creates the screen and the window and runs the event loop until the window closes.
    static int start();

    void init() override;
    void load_language();
    void after_init();
    // Interprets the argument list (command line or dropped files); item 0 is the program.
    void open_from_arguments();
    void open_file(const Str& path);
    void open_directory(const Str& path);
    // Makes the entry the current image and describes it in the caption.
    void show_image(const Ref<C_Image>& entry);
    void refresh_caption_directory();
    // Merges the directory's image files into the list: listed by a background thread while a
    // directory view is shown (called again by the tick until the thread has finished),
    // directly otherwise. `force` starts a fresh listing.
    void scan_directory(bool force);
    int64_t find_entry(const Str& file_name);
    void tick_start() { timer_1->set_enabled(true); }
    void tick_stop() { timer_1->set_enabled(false); }

    void save_placement();
    void restore_placement();

    bool accepts_command() override { return true; }
    void on_command() override { open_from_arguments(); }
    void on_resize() override;
    void on_moved() override;
    void on_shown() override;
    void on_timer() override;
    void on_click() override;
    void on_paint() override;

    bool exit_flash = false;  // the closing flash: nothing but black is drawn
};

}  // namespace quovex
