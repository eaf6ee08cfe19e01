#include "browse/image_loading.h"

#include <algorithm>

#include "browse/decode_work.h"
#include "formats/camera_raw.h"
#include "formats/format_names.h"
#include "formats/gif.h"
#include "formats/image_files.h"
#include "formats/probe.h"
#include "formats/webp.h"
#include "framework/form.h"
#include "runtime/file_path.h"
#include "runtime/localize_str.h"

namespace quovex {

void probe_image(C_Image& entry, int64_t box_width, int64_t box_height) {
    if (entry.is_none()) return;
    if (entry.file_size == 0) read_file_details(entry);
    if (box_width <= 0 || box_height <= 0) return;
    if (entry.width > 0 && entry.height > 0) {
        // Known already (a decode, or a view that asked with another box): only the fit is
        // this box's, so a tile never keeps the size another view asked for.
        Probe_fit fit = fit_probed_size(entry.width, entry.height, box_width, box_height);
        if (!fit.needs_full_load && !entry.needs_full_load) {
            entry.shown_width = fit.shown_width;
            entry.shown_height = fit.shown_height;
        }
        return;
    }
    Image_size size = probe_image_file(entry.file_name);
    Str ext = effective_extension(entry.file_name);
    if (ext == ".wmf" || ext == ".emf" || ext == ".flic" || ext == ".webp") return;
    Probe_fit fit = fit_probed_size(size.width, size.height, box_width, box_height);
    if (!fit.needs_full_load) {
        entry.width = size.width;
        entry.height = size.height;
    }
    entry.needs_full_load = entry.needs_full_load || fit.needs_full_load;
    entry.shown_width = fit.shown_width;
    entry.shown_height = fit.shown_height;
}

void load_image(C_Image& entry) {
    if (entry.is_none() || !entry.bitmap.is_none() || !entry.gif.is_none() || entry.load_failed)
        return;
    Str ext = format_extension(entry.file_name);
    // An animated WebP plays like a GIF; a still one loads as a bitmap.
    if (ext == ".gif") entry.gif = C_Gif::load(entry.file_name);
    if (ext == ".webp") entry.gif = C_WebP::load_animation(entry.file_name);
    if (entry.gif.is_none()) entry.bitmap = load_bitmap_file(entry.file_name, reduce_size::FULL);
    if (!entry.bitmap.is_none()) flatten_on_black(*entry.bitmap);  // in place: no second copy
    if (!entry.gif.is_none()) {
        entry.width = entry.gif->width();
        entry.height = entry.gif->height();
    } else if (!entry.bitmap.is_none() && !entry.bitmap->empty()) {
        entry.width = entry.bitmap->width();
        entry.height = entry.bitmap->height();
    } else {
        entry.bitmap = Ref<C_Bitmap>();
        entry.load_failed = true;
    }
}

void load_image_fitting(C_Image& entry, int64_t box_width, int64_t box_height) {
    if (entry.is_none() || entry.load_failed) return;
    if (entry.bitmap.is_none() || entry.needs_full_load) {
        Str ext = format_extension(entry.file_name);
        bool reducible = ext == ".jpg" || ext == ".png";
        if (!reducible ||
            tile_takes_whole_image(entry.width, entry.height, box_width, box_height)) {
            load_image(entry);
        } else {
            reduce_size reduce = tile_reduction(entry.width, entry.height, box_width, box_height);
            int64_t d = reduce_divisor(reduce);
            bool good_enough = !entry.thumb.is_none() && entry.thumb->width() >= entry.width / d &&
                               entry.thumb->height() >= entry.height / d;
            if (!good_enough) {
                entry.thumb = load_bitmap_file(entry.file_name, reduce);
                if (!entry.thumb.is_none() && !entry.thumb->empty()) {
                    flatten_on_black(*entry.thumb);
                } else {
                    entry.thumb = Ref<C_Bitmap>();
                    entry.load_failed = true;
                }
            }
        }
    }
    if (entry.shown_width == 0) {
        entry.shown_width = entry.width;
        entry.shown_height = entry.height;
    }
}

bool save_image(C_Image& entry, const Ref<C_Form>& form, const Str& target, int64_t frame) {
    Ref<C_Bitmap> image;
    if (entry.gif.is_none()) {
        load_image(entry);
        image = entry.bitmap;
    }
    if (!entry.gif.is_none()) {
        entry.gif->set_frame(frame);
        image = entry.gif->frame_bitmap();
    }
    if (image.is_none() || image->empty()) {
        form->show_message(tr(Txt::Image_load_CanNotLoadToSave));
        return false;
    }
    if (effective_extension(target) == ".gif") return C_Gif::save(image, target);
    return save_bitmap_file(image, target);
}

bool load_next_image(const Entry_list& entries, int64_t load_position) {
    int64_t first = std::max<int64_t>(0, load_position + 1);
    int64_t last = std::min(load_position + 10, entries.count() - 1);
    for (int64_t i = first; i <= last; ++i) {
        if (i >= entries.count()) return false;  // the list shrank meanwhile
        Ref<C_Image> entry = entries.get(i);
        if (entry->place.width <= 0.1) return false;  // not laid out yet
        if (entry->decoded() || entry->load_failed) continue;
        // A list laid out without reading the files: the header tells how much to decode.
        if (entry->width == 0 && entry->height == 0) probe_image(*entry, 1, 1);
        auto box_w = static_cast<int64_t>(entry->place.width - 2);
        auto box_h = static_cast<int64_t>(entry->place.height - 2);
        if (entry->width / 2 < box_w && entry->height / 2 < box_h) {
            load_image(*entry);
        } else {
            load_image_fitting(*entry, box_w, box_h);
        }
        return true;
    }
    return false;
}

}  // namespace quovex
