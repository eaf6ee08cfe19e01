#pragma once
// The main window: one paint box that every view draws into, three timers, the command line
// and dropped files, opening a file or a directory, the caption and the persisted settings.
// Each view keeps its own state in an object of its own (Single_view: zoom, placement; and
// Directory_view: layout, scroll offset, buttons, glide, hover); the window draws, handles the keys
// and the mouse and drives them. That code lives in single_view.cpp, directory_view.cpp,
// commands.cpp and menus.cpp.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "browse/entry_decoding.h"
#include "browse/entry_list.h"
#include "browse/rescan_dir.h"
#include "dialogs/move_host.h"
#include "dialogs/move_to_dirs.h"
#include "editor/edit_collage_print.h"
#include "editor/editor_host.h"
#include "framework/canvas.h"
#include "framework/control.h"
#include "framework/form.h"
#include "framework/geometry.h"
#include "framework/paintbox.h"
#include "framework/tile_drawing.h"
#include "runtime/date_time.h"
#include "runtime/dyn_array.h"
#include "viewer/additional_collage.h"
#include "viewer/directory_view.h"
#include "viewer/empty_window.h"
#include "viewer/single_view.h"

namespace quovex {

class C_Vistrel : public Zant_class<C_Vistrel, C_Form>, public Move_host, public Editor_host {
public:
    static constexpr const char* kOpenFilter =
        "All "
        "images|*.bmp;*.cur;*.gif;*.ico;*.jfif;*.jpe;*.jpeg;*.jpg;*.png;*.psd;*.tga;*.tif;*.tiff;*."
        "webp";
    // Entries not drawn for more paints than this give their decoded images back.
    static constexpr int64_t kReleaseAfterPaints = 50;
    // Decoded pixels the window holds at most, whatever the folder's size; the least recently
    // drawn entries give theirs back first.
    static constexpr int64_t kMemoryBudget = int64_t{256} << 20;

    Str base_caption = "Quovex";  // with the version once the language is loaded
    Ref<C_Additional_collage> additional;
    Ref<C_Paintbox> pb;
    // timer_1: the 200 ms housekeeping tick (layout, re-listing, slideshow, hover); timer_2: the
    // 16 ms tick of a smooth scroll; timer_gif: the next frame of an animation.
    Ref<C_Timer> timer_1, timer_2, timer_gif;
    Ref<C_Move_to_dirs> move_window;   // created on first use, then kept
    Ref<C_Edit_collage_print> editor;  // created on first use, then kept
    Str language;
    Ref<C_Dialog_file> dialog_open;
    Ref<C_Image> current_image;  // cache of the entry of cur_file
    Str scan_dir;
    Str dir;
    Str cur_file;
    Entry_list images;  // the directory list, in display order
    date_time rescan_time = 0;
    Ref<C_Rescan_dir> scanner;
    Str names_dir;  // the directory whose listing was last merged
    // Several files or folders given at once (command line, a drop, another launch): they are
    // the list to step through instead of the listing of given_list_dir, the first one's folder,
    // for as long as that stays the folder shown.
    DynAStr given_paths;
    Str given_list_dir;
    bool single = false;
    // The zoom and where the single image was last drawn.
    Single_view single_view;
    int64_t last_paint = 0;
    bool scanning = false;
    Str caption_dir;
    point press_point, last_mouse;  // points, relative to the paint box
    bool placement_loading = true;
    bool closing = false;
    bool tick_busy = false;
    bool lmb_drag = false, lmb_down = false, rmb_down = false, rmb_wheel = false;
    bool exit_flash = false;  // the closing flash: nothing but black is drawn
    bool exit_armed = false;
    bool slideshow = false;
    double slideshow_interval = 1000.0;
    date_time slideshow_started = 0;
    double transparency = 0.0;
    // The directory views' layout, scroll offset, buttons, glide and hover.
    Directory_view dir_view;
    // Decoding runs on worker threads; views ask it for pixels and it installs them.
    std::unique_ptr<Entry_decoder> decoder;

    // --- start-up and opening (vistrel.cpp) ---------------------------------------------------
    // Creates the screen and the window and runs the event loop until the window closes.
    static int start();

    void init() override;
    void finalize() override;
    void load_language();
    void after_init();
    // The stored placement, or three quarters of the screen on the first start.
    void size_for_start();
    // Pictures are shown in the colours of the monitor the window opens on, when the desktop
    // gives its profile.
    void take_monitor_profile();
    // Interprets the argument list (command line or dropped files); item 0 is the program.
    void open_from_arguments();
    // Opens the first of several files or folders and keeps them all as the list.
    void open_list(const DynAStr& paths);
    void open_file(const Str& path);
    void open_directory(const Str& path);
    // Makes the entry the current image and describes it in the caption.
    void show_image(const Ref<C_Image>& entry);
    // The pasted or cut image while there is one, else the entry of cur_file (or none).
    Ref<C_Image> get_current_image();
    void refresh_caption_directory();
    // The caption of the window with nothing to show.
    void show_empty_caption();
    // Lists the directory on the listing thread (`force`: afresh, else unless one runs or has
    // ended for it) and merges what it has handed over so far.
    void scan_directory(bool force);
    // Merges the listing thread's next batch into the list and lays the new entries out; the
    // listing's end removes the entries whose files are gone. Runs when the thread announces
    // a batch, and on the tick.
    void take_listing();
    // The order changed while a listing runs: it goes on in the new order, and the whole list
    // is sorted once it has ended.
    void listing_order_changed();
    // Whether a listing is still handing over files.
    bool listing() const { return !scanner.is_none(); }
    // Waits (at most `ms`) until the shown folder is listed (started now when it was not) and
    // merges everything; for tests and benchmarks. True when no listing is left.
    bool settle_listing(int64_t ms);
    int64_t find_entry(const Str& file_name);
    void tick_start() { timer_1->set_enabled(true); }
    void tick_stop() { timer_1->set_enabled(false); }
    // Empties the list and every state that belongs to it.
    void forget_list();
    // Shows `entries` as the listing of `directory`, for a list made elsewhere than by reading
    // a directory (a tool, a test): entries that come with their places count as laid out, and
    // the layout goes on from the first one without.
    void adopt_list(const Entry_list& entries, const Str& directory);
    // Lowers the decoded pixels the window holds at most (bytes).
    void limit_memory(int64_t bytes) { memory_budget_ = bytes; }
    int64_t memory_budget() const { return memory_budget_; }
    // Lists the directory afresh (F5).
    void refresh();
    // Leaving a pasted picture (Enter, a click, F5) shows the directory the window showed before
    // the paste; false when there is none to go back to.
    bool return_from_paste();

    void save_placement();
    void restore_placement();

    // --- filing into the move-to window's directories ------------------------------------------
    // Creates the move-to window on first use and shows it.
    void open_move_window();
    // Creates the collage editor on first use, puts the current picture on its page and shows it.
    void open_editor();
    void add_current_to_editor() override { open_editor(); }
    // The move window is there to take digits and Backspace.
    bool move_window_visible() const;
    Ref<C_Image> current_entry() override;
    Str current_directory() override { return dir; }
    // Removes the entry from the list (the layout continues from the gap) and shows the next
    // one, or the new last one.
    void drop_entry(const Ref<C_Image>& entry) override;
    void bring_back(const Str& file) override;
    // Lists the shown directory now instead of on the tick; `keep` stays in the list even when
    // its file has gone.
    void list_now(const Str& keep);
    // Makes `next` the current entry after the current one went away (none: nothing shown).
    void show_instead(const Ref<C_Image>& next);

    bool accepts_command() override { return true; }
    void on_command() override { open_from_arguments(); }
    void on_resize() override;
    void on_moved() override;
    void on_shown() override;
    void on_closed() override;
    void on_timer() override;
    void on_paint() override;

    // --- geometry shared by the views -----------------------------------------------------------
    // Points to whole device pixels as the screen's density counts lengths
    // (St_pixel_density::whole_part).
    int64_t px(double points) const;
    double view_width_px() const;
    double view_height_px() const;
    // A tile's place (device pixels) widened by 2 points on every side, which holds its frames:
    // the area to repaint when the tile changes.
    rect with_frame_margin(const rect& place) const;
    // The mouse relative to the paint box, in points.
    point mouse_in_box() const;
    // Whether the mouse is inside the paint box less a 25-point border, where the single image
    // zooms and pans; `at` gets the mouse in pixels.
    bool mouse_in_inner_area(point* at = nullptr) const;
    bool control_held() const;
    bool shift_held() const;

    // --- the single image (single_view.cpp) ----------------------------------------------------
    void paint_single(const Ref<C_Canvas>& canvas);
    // Where the image goes for the current mouse, keys and zoom.
    rect single_placement(int64_t image_w, int64_t image_h);
    // Applies the entry's pending rotation, mirrors and inversion to its own bitmap (once per
    // change); a GIF frame is transformed as it is drawn.
    static Ref<C_Bitmap> transformed(C_Image& entry, const Ref<C_Bitmap>& source);
    // Asks the workers for the entry as the view will show it: at once its quick picture (the
    // cache's or the embedded thumbnail), then a decode at the fitted size (a large JPEG is
    // scaled in the DCT); the whole image only when zoom or 1:1 needs it.
    void prepare_for_view(C_Image& entry);
    // The fitted size of a width × height image in the view, never enlarged, in the image's
    // own orientation (the view may show it turned).
    void fitted_box(const C_Image& entry, int64_t& box_width, int64_t& box_height);
    // The images before and after the shown one in stepping order, decoded ahead for the view.
    void want_neighbours(const Ref<C_Image>& entry);
    void zoom_step(double x);
    void next_image(int64_t key);
    void previous_image();
    void gif_tick();
    void start_gif_timer(const Ref<C_Image>& entry);
    // True when it showed the next image (the tick then ends).
    bool slideshow_step();
    void rotate(int64_t quarter_turns);
    // The mirrors act on the picture as it is seen, turned or not.
    void toggle_flip_x();
    void toggle_flip_y();
    void toggle_invert();
    void set_transparency(double delta);
    // RETURN in a directory view: the current entry alone.
    void enter_single();
    // RETURN in single mode: back to the directory with the current entry in view.
    void enter_directory_view();

    // --- the directory views (directory_view.cpp) ----------------------------------------------
    void paint_directory(const Ref<C_Canvas>& canvas);
    // After a scroll blit: black under the band that scrolled into view, which alone is painted.
    void clear_scrolled_band(const Ref<C_Canvas>& canvas);
    // One entry of the view at `r` (its place, scrolled): its picture or a request for it, the
    // frame, overlays and caption. The tile as drawn, on whole pixels.
    rect paint_entry(const Ref<C_Canvas>& canvas, C_Image& entry, int64_t i, const rect& r,
                     bool ctrl, bool shift);
    // The name of a directory run above its first tile, with the run's length.
    void paint_group_header(const Ref<C_Canvas>& canvas, const Str& entry_dir, int64_t i,
                            double tile_top);
    // What a tile of `t` shows: the turned whole image, a thumbnail that covers the tile, the
    // GIF's frame, the whole image, else any thumbnail (`from_thumb` then true); NONE for none.
    Ref<C_Bitmap> tile_picture(C_Image& entry, const rect& t, bool& from_thumb);
    // Ctrl: the picture's sizes (and the thumbnail's, when one is drawn); Shift: the file name.
    void paint_tile_overlays(const Ref<C_Canvas>& canvas, const C_Image& entry, const rect& t,
                             bool show_sizes, bool show_name, const Ref<C_Bitmap>& thumb);
    // The scroll indicator and the scroll buttons, in points.
    void paint_scroll_controls(const Ref<C_Canvas>& canvas);
    // Entries not drawn for a while are replaced by copies without decoded images.
    void release_unused();
    // Then, over the memory budget, the least recently drawn give theirs back too (never the
    // shown image, its neighbours or a visible tile).
    void keep_within_budget();
    // Asks for the tiles after the last one drawn (before the first, scrolling up).
    void want_lookahead(int64_t first_drawn, int64_t last_drawn);
    // Installs what the workers finished and repaints what changed.
    void deliver_decodes();
    // Waits for the workers to finish what the views asked for and installs it, painting in
    // between, at most `ms` milliseconds; true when nothing is left to do.
    bool settle_decodes(int64_t ms);
    bool hover_select();
    // Moves the view by `pixels` (positive: towards the top), clamped to the content.
    void scroll_by(double pixels);
    // One scroll key's step, a fixed tenth of the view; and one wheel turn of `wheel` (0.25 a
    // notch, positive up): the same tenth a notch with the mouse in the middle, up to three
    // times that towards the edges.
    double key_scroll_px(double steps) const;
    double wheel_scroll_px(double wheel) const;
    bool smooth_scroll_step();
    // On the tick: the mouse resting on a scroll button with content that way starts gliding.
    void start_button_scroll();
    int64_t button_under_mouse() const;
    void jump_scroll();
    void page_group(bool down);
    int64_t dir_run_length(const Str& directory, int64_t index) const;
    bool same_directory(int64_t i, int64_t j) const;
    // Slices of the collage: the full half second on the tick of a directory view, short ones
    // where the user is doing something else (a single image, a drag, resizing the window).
    static constexpr int64_t kLayoutSlice = 500, kShortSlice = 30;
    // What the layout does in the background (the tick, a listing's batch): slices shorter than
    // a frame, one after another through the event loop, so input is taken between them.
    static constexpr int64_t kFrameSlice = 8;
    // What the layout reads from the window: the view, the density, the order.
    Directory_view::Layout_inputs layout_inputs() const;
    // Lays the list out afresh in the current mode (the collage continues on the tick).
    void restart_layout(int64_t budget_ms = kLayoutSlice);
    // One layout slice; true when rows were added.
    bool layout_step(int64_t budget_ms = kLayoutSlice);
    // Frame slices of the collage until it is complete or waits for the listing.
    void layout_in_background();
    // Housekeeping: continue the layout, re-check the directory.
    void recheck_step();
    void clamp_scroll();
    // Scrolls so that the current entry's tile is in view.
    void scroll_to_current();

    // --- keys, mouse and menus (commands.cpp, menus.cpp) ---------------------------------------
    bool on_key_down() override;
    // A key pressed in this window, or in the move-to window that passes on what it does not use:
    // the companion's handler, the window's, then the character handlers; then a repaint.
    void take_key(const St_key_info& key) override;
    bool on_key_up() override;
    void on_mouse_down() override;
    void on_mouse_move() override;
    void on_mouse_up() override;
    void on_mouse_double_click() override;
    bool on_mouse_wheel() override;
    void on_menu() override;
    // The window's part of the key map; true when the key was consumed.
    bool window_key(const St_key_info& key);
    bool window_char(const St_key_info& key);
    // The window's menu commands; false for keys the additional object handles.
    bool window_command(const Str& key);
    // The menu text of the current view.
    Str menu_text();
    void close_now();
    void flash_and_close();
    // Scroll keys (steps, positive up) and wheel turns in the directory views: taken by the next
    // timer event.
    void request_scroll(double steps);
    void request_wheel_scroll(double wheel);
    // Ends button scrolling and forgets scrolls not taken yet (leaving the directory views).
    void stop_auto_scroll();
    // The entry whose tile (or caption) is under the mouse, nearest corner first; -1 for none.
    int64_t entry_at_mouse() const;
    // The open dialog of the empty window; the chosen file opens as if given on the command line.
    void open_chosen_file();

private:
    void start_listing();
    // Posts the next step of take_listing to the main thread; callable from any thread.
    std::function<void()> listing_step_poster() const;
    // The shown folder as the listing names its files' folder (ending in "/").
    std::string listed_folder() const;
    // The first laid-out entry whose row starts at `y` (pixels down the content) or below.
    int64_t first_near(double y) const;
    int64_t view_zone() const;
    void mirror_as_seen(bool horizontal);
    void queue_scroll(double pixels);
    int64_t memory_budget_ = kMemoryBudget;
    Entry_index index_;
    // Each listing marks the entries it names; the entries of its folder left unmarked at its
    // end are gone.
    int64_t listing_mark_ = 0;
    bool resort_after_listing_ = false;
    bool layout_posted_ = false;
    // Decoded pixels are given back at every paint in lists up to this length, else at most
    // this often (milliseconds).
    static constexpr int64_t kReleaseEveryPaint = 4096;
    static constexpr double kReleaseInterval = 100;
    date_time last_release_ = 0;  // a background slice of the layout is on its way
    // What the listing thread's announcement reaches on the main thread; the thread holds only
    // a weak pointer to it.
    std::shared_ptr<std::function<void()>> listing_waker_;
};

}  // namespace quovex
