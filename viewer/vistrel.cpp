#include "viewer/vistrel.h"

#include "browse/image_loading.h"
#include "formats/format_names.h"
#include "formats/gif.h"
#include "framework/screen.h"
#include "native/system.h"
#include "runtime/config.h"
#include "runtime/file_path.h"
#include "runtime/localize_str.h"
#include "viewer/captions.h"
#include "framework/colors.h"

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
    return screen->run(window);
}

void C_Vistrel::init() {
    C_Form::init();
    Ref<C_Form> self(this);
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
    after_init();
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
    if (native::argument_count() > 1) open_from_arguments();
    additional->load_settings();
    if (caption.empty()) additional->set_caption(base_caption + kNotice);
    set_colors(0xFF000000, 0xFFFFFF);
    restore_placement();
    placement_loading = false;
    end_init();
}

void C_Vistrel::open_from_arguments() {
    DynAStr args;
    for (int64_t i = 1; i < native::argument_count(); ++i) args.add(unquoted(native::argument(i)));
    if (args.empty()) return;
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

void C_Vistrel::open_file(const Str& path) {
    Str d = File_path::without_trailing_separator(File_path::directory_of(path));
    if (d != dir || dir.empty()) {
        dir = d;
        scan_dir = d;
        images.clear();
        built = 0;
        content_height = 0;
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
    built = index;
    content_height = 0;
    Ref<C_Image> entry = images.get(index);
    if (entry->file_size == 0) {  // the caption shows the file's size
        file_detail details = File_path::details(path);
        entry->file_size = details.size;
        entry->created = details.created;
        entry->modified = details.modified;
    }
    load_image(*entry);
    if (entry->needs_full_load) return;
    if (entry->shown_width == 0 && effective_extension(path) == ".webp") load_image_fitting(*entry, 0, 0);
    show_image(entry);
    single = true;
    scale = 1.0;
    pb->invalidate();
    if (!entry->gif.is_none() && entry->gif->frame_count() > 1) {
        timer_gif->set_interval(std::max<int64_t>(20, entry->gif->frame_delay()));
        timer_gif->set_enabled(true);
    }
    if (images.count() <= 1) tick_start();
}

void C_Vistrel::show_image(const Ref<C_Image>& entry) {
    if (entry.is_none()) return;
    cur_file = entry->file_name;
    additional->set_caption(image_caption(base_caption, entry->file_name, entry->width, entry->height, entry->file_size));
}

void C_Vistrel::open_directory(const Str& path) {
    dir = File_path::without_trailing_separator(path);
    scan_dir = dir;
    cur_file = Str();
    single = false;
    timer_gif->set_enabled(false);
    slideshow = false;
    scroll_y = 0;
    content_height = 0;
    built = 0;
    images.clear();
    tick_stop();
    scanning = true;
    scan_directory(true);
    tick_start();
    pb->invalidate();
}

int64_t C_Vistrel::find_entry(const Str& file_name) {
    return quovex::find_entry(images, file_name, [this] { process_messages(); });
}

void C_Vistrel::scan_directory(bool force) {
    if (scan_dir.empty()) return;
    DynAStr paths;
    if (scanning) {
        bool same = !scanner.is_none() && scanner->directory == scan_dir;
        if (force || !same) {
            scanner = C_Rescan_dir::create();
            scanner->directory = scan_dir;
            scanner->start();
        }
        if (!scanner->is_finished()) {
            if (images.empty()) additional->set_caption(scanning_caption(base_caption, scan_dir));
            return;
        }
        paths = scanner->take_files();
        scanner = Ref<C_Rescan_dir>();
    } else {
        paths = list_directory_paths(scan_dir);
    }
    bool changed = merge_listing(images, paths, [this] { process_messages(); });
    if (changed) built = 0;  // the collage lays the list out afresh
    refresh_caption_directory();
}

void C_Vistrel::refresh_caption_directory() {
    if (single) return;  // the single image shows its own caption
    additional->set_caption(directory_caption(base_caption, dir, tr(Txt::Vistrel_files), images.count()));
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
    scroll_y = 0;
    content_height = 0;
    built = 0;
    pb->invalidate();
    C_Form::on_resize();
}

void C_Vistrel::on_moved() { save_placement(); }

void C_Vistrel::on_shown() {
    if (!placement_loading) {
        restore_placement();
    }
    C_Form::on_shown();
}

void C_Vistrel::on_timer() {
    if (sender_name() == "TIMER_GIF") return;  // animation frames arrive with the image views
    if (tick_busy) return;
    tick_busy = true;
    if (sender_name() == "TIMER_1") tick_stop();
    if (cur_file.empty() && dir.empty() && advance_hint(additional->hint, now_date_time())) pb->invalidate();
    if (!scanner.is_none()) scan_directory(false);  // take the listing once it is done
    if (sender_name() == "TIMER_2") {
        timer_2->set_enabled(false);
    }
    tick_start();
    tick_busy = false;
}

void C_Vistrel::on_paint() {
    Ref<C_Canvas> canvas = pb->canvas;
    if (canvas.is_none()) return;
    canvas->units = units::PIXELS;
    canvas->brush_style = brush_style::SOLID_BRUSH;
    canvas->brush_color = C_Colors::BLACK;
    canvas->clear();
    if (exit_flash) return;
    if (cur_file.empty() && dir.empty())
        paint_empty(canvas, pb->size('H'), pb->size('V'),
                    empty_window_lines(additional->version_label, native::system_name(), additional->hint,
                                       foreground));
}

void C_Vistrel::on_click() {
    if (!cur_file.empty() || !dir.empty()) return;
    if (dialog_open->execute()) {
        native::set_arguments(DynAStr{native::argument(0), dialog_open->file_name});
        open_from_arguments();
    }
}

}  // namespace quovex
