#include "viewer/vistrel.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "browse/header_cache.h"
#include "browse/image_loading.h"
#include "dialogs/long_operation.h"
#include "dialogs/select_dir.h"
#include "formats/colour_profile.h"
#include "formats/format_names.h"
#include "formats/gif.h"
#include "formats/thumbnail_cache.h"
#include "framework/colors.h"
#include "framework/screen.h"
#include "native/monitor_profile.h"
#include "native/single_instance.h"
#include "native/system.h"
#include "native/window.h"
#include "runtime/config.h"
#include "runtime/file_path.h"
#include "runtime/localize_str.h"
#include "viewer/captions.h"

namespace quovex {

namespace {

constexpr const char* kNotice = " - drop an image here, or click to open one";

Str unquoted(const Str& s) {
    auto v = s.view();
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return Str(v);
}

}  // namespace

int C_Vistrel::start() {
    Ref<C_Screen> screen = C_Screen::current();
    screen->default_font_name = "Arial";
    screen->default_font_size = 10;
    Ref<C_Vistrel> window = create();
    int status = screen->run(window);
    // A termination signal ends the loop without closing the window.
    if (!window->editor.is_none()) window->editor->keep_unsaved_page();
    return status;
}

void C_Vistrel::init() {
    C_Form::init();
    Ref<C_Form> self(this);
    // The program's own windows for long work and for choosing directories.
    install_long_operation_window();
    install_directory_chooser();
    load_language();
    create_column("COL_1", layout::CENTER, St_sizes_col{});
    pb = new_paintbox(self, "PB", "");
    timer_gif = new_timer(self, "TIMER_GIF", 100);
    timer_gif->set_enabled(false);
    timer_1 = new_timer(self, "TIMER_1", 200);
    timer_2 = new_timer(self, "TIMER_2", 16);
    timer_2->set_enabled(false);
    pb->set_fill(true);
    dialog_open = new_open_dialog(self, "DIALOG_OPEN");
    Weak<C_Vistrel> weak(Ref<C_Vistrel>(this));
    decoder = std::make_unique<Entry_decoder>([weak] { weak.lock()->deliver_decodes(); },
                                              thumbnail_cache_root());
    listing_waker_ =
        std::make_shared<std::function<void()>>([weak] { weak.lock()->take_listing(); });
    after_init();
}

void C_Vistrel::finalize() {
    listing_waker_.reset();
    scanner = Ref<C_Rescan_dir>();  // asks the listing thread to end
    decoder.reset();                // stops the workers before the list goes
    C_Form::finalize();
}

void C_Vistrel::load_language() {
    Localize_str& texts = Localize_str::program();
    texts.start_up();  // language directory, the English file, the stored language
    language = C_Config::open_for_read("Quovex6", area::USER, "")->read_string("Language");
    additional = C_Additional_collage::create();
    additional->window = Ref<C_Vistrel>(this);
    additional->init_history();
    set_gif_code(gif_code::GIF_ZANT);  // animated GIFs go through our own decoder
}

void C_Vistrel::after_init() {
    set_plain_columns(true);
    dialog_open->filter = kOpenFilter;
    // The window takes its size before the first image opens: a large photo is then decoded
    // for the view it will fill (the placement is read again in its usual place below).
    size_for_start();
    take_monitor_profile();  // before the first decode
    if (native::argument_count() > 1) open_from_arguments();
    additional->load_settings();
    if (caption.empty()) show_empty_caption();
    set_colors(0xFF000000, 0xFFFFFF);
    restore_placement();
    placement_loading = false;
    // Later launches with files hand them to this window as a drop, when it is the session's first.
    native::serve_as_running_instance(native_id);
    end_init();
}

void C_Vistrel::size_for_start() {
    if (!C_Config::open_for_read("Vistrel", area::USER, "Main")->exists("Width")) {
        // First start: three quarters of the screen, centred, rather than a tiny window.
        native::Screen_rect area = native::work_area(0);
        if (area.width > 0 && area.height > 0) {
            resize_to(sizing::SIZE_AS_IS, area.width * 3 / 4, area.height * 3 / 4);
            move_to(positioning::CENTER_ON_SCREEN, area.x + area.width / 8,
                    area.y + area.height / 8);
        }
    }
    restore_placement();
    layout_form();
}

void C_Vistrel::take_monitor_profile() {
    int64_t monitor = C_Additional_collage::monitor_at(left() + width() / 2, top() + height() / 2);
    std::vector<uint8_t> icc = native::monitor_icc_profile(std::max<int64_t>(monitor, 0));
    // Nothing read leaves what is set (nothing, in the program; a test's profile in tests).
    if (!icc.empty()) set_display_profile(icc);
}

void C_Vistrel::open_from_arguments() {
    DynAStr args;
    for (int64_t i = 1; i < native::argument_count(); ++i) args.add(unquoted(native::argument(i)));
    given_paths.clear();
    given_list_dir = Str();
    if (args.empty()) return;
    bool all_exist = std::all_of(args.begin(), args.end(), [](const Str& a) {
        return File_path::file_exists(a) || File_path::dir_exists(a);
    });
    if (args.count() > 1 && all_exist) {
        open_list(args);
        return;
    }
    if (args.count() == 1) {
        const Str& only = args.get(0);
        if (File_path::file_exists(only)) {
            open_file(only);
            return;
        }
        if (!additional->single_always && File_path::dir_exists(only)) {
            open_directory(only);
            return;
        }
    }
    // A path with blanks may arrive split into several arguments.
    std::string joined;
    for (const auto& a : args) joined += (joined.empty() ? "" : " ") + a.text();
    Str path = Str(joined).trimmed();
    if (File_path::file_exists(path)) {
        open_file(path);
    } else if (!additional->single_always) {
        if (File_path::dir_exists(path)) {
            open_directory(path);
        } else {
            Str parent = File_path::without_trailing_separator(File_path::directory_of(path));
            if (!parent.empty() && File_path::dir_exists(parent)) open_directory(parent);
        }
    }
}

void C_Vistrel::open_list(const DynAStr& paths) {
    // A folder among them stands for its pictures: the listing thread reads it.
    for (const Str& p : paths)
        given_paths.add(File_path::dir_exists(p) ? File_path::with_trailing_separator(p) : p);
    const Str& first = paths.get(0);
    if (File_path::file_exists(first)) {
        given_list_dir = File_path::without_trailing_separator(File_path::directory_of(first));
        open_file(first);
    } else {
        given_list_dir = File_path::without_trailing_separator(first);
        open_directory(first);
    }
}

void C_Vistrel::open_file(const Str& path) {
    Str d = File_path::without_trailing_separator(File_path::directory_of(path));
    bool pasted = additional->clip_image->in_memory && !additional->clip_from_cut;
    if (d != dir || dir.empty() || (images.count() == 1 && pasted)) {
        dir = d;
        scan_dir = d;
        forget_list();  // the new directory is listed afresh on the tick
        additional->clip_image = Ref<C_Image>();
        additional->auto_save = false;
    }
    if (!File_path::file_exists(path) && !additional->single_always) {
        open_directory(dir);
        return;
    }
    cur_file = path;
    int64_t index = find_entry(path);
    if (index < 0) {
        auto entry = C_Image::create();
        entry->file_name = path;
        entry->start();
        images.add(entry);
        index = images.count() - 1;
    }
    dir_view.layout_from(index, index > 0 ? images.get(index - 1)->place : rect{});
    dir_view.forget_content_height();
    Ref<C_Image> entry = images.get(index);
    if (entry->file_size == 0) probe_image(*entry, 0, 0);  // the caption shows the file's size
    prepare_for_view(*entry);
    if (entry->needs_full_load) return;
    additional->clip_image = Ref<C_Image>();
    show_image(entry);
    single = true;
    stop_auto_scroll();
    single_view.reset_zoom();
    pb->invalidate();
    start_gif_timer(entry);
    if (images.count() <= 1) tick_start();
}

void C_Vistrel::show_image(const Ref<C_Image>& entry) {
    if (entry.is_none()) return;
    cur_file = entry->file_name;
    additional->set_caption(entry->broken()
                                ? unreadable_caption(base_caption, entry->file_name,
                                                     entry->why_unreadable, entry->file_size)
                                : image_caption(base_caption, entry->file_name, entry->width,
                                                entry->height, entry->file_size));
}

void C_Vistrel::open_directory(const Str& path) {
    dir = File_path::without_trailing_separator(path);
    scan_dir = dir;
    cur_file = Str();
    single = false;
    timer_gif->set_enabled(false);
    stop_auto_scroll();
    slideshow = false;
    forget_list();
    tick_stop();
    scanning = true;
    scan_directory(true);
    additional->clip_image = Ref<C_Image>();
    tick_start();
    pb->invalidate();
}

void C_Vistrel::forget_list() {
    if (decoder) decoder->cancel_all();
    scanner = Ref<C_Rescan_dir>();  // what it lists belongs to the list that goes
    resort_after_listing_ = false;
    names_dir = Str();
    caption_dir = Str();
    dir_view.show_at(0);
    dir_view.reset_layout();
    images.clear();
    current_image = Ref<C_Image>();
}

void C_Vistrel::adopt_list(const Entry_list& entries, const Str& directory) {
    forget_list();
    dir = directory;
    scan_dir = directory;
    names_dir = directory;  // listed already: the tick does not list it again
    double bottom = 0;
    int64_t built = 0;
    for (const Ref<C_Image>& entry : entries) {
        bool placed = entry->place.width > 0 || entry->place.height > 0;
        if (placed && built == images.count()) {
            built = images.count() + 1;
            bottom = std::max(bottom, entry->place.bottom());
        }
        images.add(entry);
    }
    dir_view.adopt_layout(built, bottom);
    pb->invalidate();
}

Ref<C_Image> C_Vistrel::get_current_image() {
    if (!additional->clip_image.is_none()) return additional->clip_image;
    if (current_image->file_name != cur_file || current_image.is_none()) {
        int64_t i = find_entry(cur_file);
        current_image = i >= 0 ? images.get(i) : Ref<C_Image>();
    }
    return current_image;
}

int64_t C_Vistrel::find_entry(const Str& file_name) {
    return index_.find(images, file_name);
}

void C_Vistrel::scan_directory(bool force) {
    if (scan_dir.empty()) return;
    bool same = !scanner.is_none() && scanner->directory == scan_dir;
    if (force || !same) start_listing();
    take_listing();
}

void C_Vistrel::start_listing() {
    scanner = C_Rescan_dir::create();
    scanner->directory = scan_dir;
    scanner->read_headers = true;
    if (!given_paths.empty() && scan_dir == given_list_dir) scanner->given = given_paths;
    scanner->order = additional->order;
    scanner->descending = additional->descendant;
    scanner->header_cache_file = Header_cache::default_file();
    scanner->wake = listing_step_poster();
    ++listing_mark_;
    scanner->start();
}

std::function<void()> C_Vistrel::listing_step_poster() const {
    // Any thread may call it; what reaches the main thread holds only a weak pointer.
    return [weak = std::weak_ptr<std::function<void()>>(listing_waker_)] {
        native::post_to_main([weak] {
            if (auto take = weak.lock()) (*take)();
        });
    };
}

void C_Vistrel::take_listing() {
    if (scanner.is_none()) return;
    if (scanner->directory != scan_dir) {
        scanner = Ref<C_Rescan_dir>();
        return;
    }
    // A step the window takes in a few milliseconds; the rest comes with the next message.
    constexpr size_t kMergeStep = 384;
    std::vector<Listed_file> batch = scanner->take_listed(kMergeStep);
    bool more = batch.size() == kMergeStep;
    int64_t before = images.count();
    // The folder's first listing grows the views; a later one (a file that appeared) sorts the
    // new entries into their places.
    bool first_listing = names_dir != scan_dir;
    int64_t moved = -1;
    bool added = merge_listed(images, index_, batch, listing_mark_, &moved);
    bool ended = !more && scanner->all_taken();
    bool dropped = false, resort = false;
    if (ended) {
        int64_t found = scanner->found_count();
        scanner = Ref<C_Rescan_dir>();
        names_dir = scan_dir;
        // An empty or unreadable listing removes nothing.
        if (found > 0) {
            dropped = drop_unlisted(images, listed_folder(), listing_mark_);
        }
        resort = resort_after_listing_;
        resort_after_listing_ = false;
    }
    if (resort) additional->sort_entries();
    // An entry that was there before its folder was listed (the picture opened) took its place in
    // the listing's order, which moved the entries after where it was.
    if (moved >= 0 && moved < before - 1) before = moved;
    if (dropped || resort || (moved >= 0 && moved < dir_view.layout().built) ||
        (added && !first_listing)) {
        restart_layout(kFrameSlice);
        layout_in_background();
    } else if (added && additional->mode != mode_view::COLLAGE) {
        dir_view.lay_out_list(images, layout_inputs(), additional->mode == mode_view::CAPTIONS,
                              additional->thumb_w, additional->thumb_h, before);
        pb->invalidate();
    } else if (added || ended) {
        layout_in_background();  // the collage goes on where it waited
    }
    if (images.empty() && !ended) {
        additional->set_caption(scanning_caption(base_caption, scan_dir));
    } else if (added || dropped || ended) {
        refresh_caption_directory();
    }
    if (more) listing_step_poster()();
}

std::string C_Vistrel::listed_folder() const {
    return File_path::with_trailing_separator(scan_dir).text();
}

void C_Vistrel::listing_order_changed() {
    if (scanner.is_none()) return;
    resort_after_listing_ = true;
    start_listing();
}

bool C_Vistrel::settle_listing(int64_t ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // A folder not listed yet (a picture opened alone) is listed now rather than on the tick.
    if (scanner.is_none() && !scan_dir.empty() && names_dir != scan_dir) scan_directory(false);
    for (;;) {
        take_listing();
        if (scanner.is_none()) return true;
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void C_Vistrel::refresh_caption_directory() {
    if (single) return;  // the single image shows its own caption
    // The directory of the first tile in view names the caption; `dir` before anything is drawn.
    const Str& shown = caption_dir.empty() ? dir : caption_dir;
    additional->set_caption(
        directory_caption(base_caption, shown, tr(Txt::Vistrel_files), images.count()));
}

void C_Vistrel::show_empty_caption() {
    additional->set_caption(base_caption + kNotice);
}

void C_Vistrel::save_placement() {
    if (placement_loading || borderless) return;
    save_position("Vistrel", "Main", "");
}

void C_Vistrel::restore_placement() {
    bool was_loading = placement_loading;
    placement_loading = true;
    restore_position("Vistrel", "Main", "");
    placement_loading = was_loading;
}

void C_Vistrel::on_resize() {
    save_placement();
    for (const auto& entry : images) entry->place = rect{};
    dir_view.show_at(0);
    dir_view.reset_layout();
    restart_layout(kShortSlice);  // a window being resized sends many of these
    pb->invalidate();
    C_Form::on_resize();
}

void C_Vistrel::on_moved() {
    save_placement();
}

void C_Vistrel::on_shown() {
    if (!placement_loading) {
        restore_placement();
    }
    C_Form::on_shown();
}

void C_Vistrel::on_timer() {
    if (sender_name() == "TIMER_GIF") {
        gif_tick();
        return;
    }
    if (dir_view.pending() != 0) scroll_by(dir_view.take_pending());
    if (tick_busy) return;
    tick_busy = true;
    struct Clear_busy {
        bool& flag;
        ~Clear_busy() { flag = false; }
    } clear_busy{tick_busy};

    bool housekeeping = sender_name() == "TIMER_1";
    if (housekeeping) tick_stop();
    if (additional->auto_step()) {
        tick_start();
        return;
    }
    if (sender_name() == "TIMER_2") {
        if (!smooth_scroll_step()) {
            stop_auto_scroll();
            tick_start();
        }
        return;
    }
    if (cur_file.empty() && dir.empty() && advance_hint(additional->hint, now_date_time()))
        pb->invalidate();
    if (slideshow_step()) return;
    recheck_step();
    start_button_scroll();
    tick_start();
    point m = mouse_in_box();
    bool outside = m.x < 0 || m.y < 0 || m.x > pb->size('H') || m.y > pb->size('V');
    if (single && !single_view.fitted() && outside) pb->invalidate();
    double idle_ms = now_date_time() - dir_view.last_hover();
    if (idle_ms > 200 && dir_view.moved_since_hover(m) && !lmb_down && !rmb_down && !lmb_drag &&
        !dir_view.gliding() && !single)
        hover_select();
}

void C_Vistrel::on_paint() {
    Ref<C_Canvas> canvas = pb->canvas;
    if (canvas.is_none()) return;
    canvas->units = units::PIXELS;
    if (!dir_view.blitting()) {
        canvas->brush_style = brush_style::SOLID_BRUSH;
        canvas->brush_color = C_Colors::BLACK;
        canvas->clear();
    }
    if (exit_flash) return;
    // A paint is a round of requests: what it no longer asks for leaves the queue.
    decoder->begin_round();
    if (single && !cur_file.empty()) {
        paint_single(canvas);
    } else {
        paint_directory(canvas);
    }
    decoder->end_round();
    // Both walk the whole list: on a large folder, not at every frame.
    date_time now = now_date_time();
    if (images.count() <= kReleaseEveryPaint || now - last_release_ >= kReleaseInterval ||
        now < last_release_) {
        last_release_ = now;
        release_unused();
        keep_within_budget();
    }
    if (images.empty() && cur_file.empty())
        paint_empty(canvas, pb->size('H'), pb->size('V'),
                    empty_window_lines(additional->version_label, native::system_name(),
                                       additional->hint, foreground));
    additional->paint_overlay(canvas);
}

int64_t C_Vistrel::px(double points) const {
    return pb->density().whole_part(points);
}

rect C_Vistrel::with_frame_margin(const rect& place) const {
    double margin = pb->density().exact_pixels(2);
    return inflate(place, margin, margin);
}
double C_Vistrel::view_width_px() const {
    return static_cast<double>(px(pb->size('H')));
}
double C_Vistrel::view_height_px() const {
    return static_cast<double>(px(pb->size('V')));
}

point C_Vistrel::mouse_in_box() const {
    native::Point m = native::mouse_position(native_id);
    native::Point o = native::control_origin(pb->native_id);
    return {m.x - o.x, m.y - o.y};
}

bool C_Vistrel::mouse_in_inner_area(point* at) const {
    point mp = mouse_in_box();
    point m{static_cast<double>(px(mp.x)), static_cast<double>(px(mp.y))};
    if (at) *at = m;
    double edge = static_cast<double>(px(25)), u = view_width_px(), h = view_height_px();
    return m.x >= edge && m.y >= edge && m.x <= u - edge && m.y <= h - edge;
}

bool C_Vistrel::control_held() const {
    return native::held_keys().ctrl;
}
bool C_Vistrel::shift_held() const {
    return native::held_keys().shift;
}

}  // namespace quovex
