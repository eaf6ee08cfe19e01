#include "browse/image_loading.h"

#include <algorithm>
#include <optional>

#include "browse/decode_work.h"
#include "formats/animation.h"
#include "formats/camera_raw.h"
#include "formats/colour_profile.h"
#include "formats/exif_block.h"
#include "formats/format_names.h"
#include "formats/gif.h"
#include "formats/image_files.h"
#include "formats/image_metadata.h"
#include "formats/probe.h"
#include "framework/form.h"
#include "runtime/file_path.h"
#include "runtime/localize_str.h"

namespace quovex {

void probe_image(C_Image& entry, int64_t box_width, int64_t box_height) {
    if (entry.is_none()) return;
    if (!entry.details_read) read_file_details(entry);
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
    // The header was read already and told no size: it is not read again.
    if (entry.header_read) {
        if (entry.shown_width <= 0 || entry.shown_height <= 0)
            entry.shown_width = entry.shown_height = 100;
        return;
    }
    take_probed_size(entry, probe_entry_size(entry.file_name), box_width, box_height);
}

std::optional<Image_size> probe_entry_size(const Str& file_name) {
    Str ext = effective_extension(file_name);
    if (ext == ".wmf" || ext == ".emf" || ext == ".flic") return std::nullopt;
    return probe_image_file(file_name);
}

void take_probed_size(C_Image& entry, std::optional<Image_size> probed, int64_t box_width,
                      int64_t box_height) {
    entry.header_read = true;
    if (!probed) return;
    Image_size size = *probed;
    Probe_fit fit = fit_probed_size(size.width, size.height, box_width, box_height);
    if (!fit.needs_full_load) {
        entry.width = size.width;
        entry.height = size.height;
    }
    entry.needs_full_load = entry.needs_full_load || fit.needs_full_load;
    entry.shown_width = fit.shown_width;
    entry.shown_height = fit.shown_height;
}

namespace {

// The whole image as the file holds it, in sRGB.
void decode_whole(C_Image& entry) {
    Str ext = format_extension(entry.file_name);
    // An animated WebP, JPEG XL or AVIF plays like a GIF; a still one loads as a bitmap.
    if (ext == ".gif") entry.gif = C_Gif::load(entry.file_name);
    if (may_be_animated(ext)) entry.gif = load_animation(entry.file_name);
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
        entry.why_unreadable = unreadable_file(entry.file_name.text());
    }
}

// What the decode under `display` left in sRGB goes to the monitor's colours. A GIF has no
// profile of its own: its colour tables are converted.
void show_in_display_colours(C_Image& entry, Display_decode& display) {
    if (!display_profile_active()) return;
    if (!entry.gif.is_none()) {
        if (display.converted_directly()) {
            entry.gif->display_colours = true;
        } else {
            entry.gif->convert_to_display();
        }
    }
    if (!entry.bitmap.is_none() && !entry.bitmap->empty()) {
        Ref<C_Bitmap> b = entry.bitmap;
        b->display_colours = display.finish(b->data(), b->width() * b->height());
        b->changed();
    }
}

}  // namespace

void take_unfiled_picture(C_Image& entry, const Ref<C_Bitmap>& own) {
    entry.bitmap = own;
    entry.file_colours = Ref<C_Bitmap>();
    if (!display_profile_active() || own.is_none() || own->empty()) return;
    Ref<C_Bitmap> shown = own->copy();
    if (shown.is_none()) return;  // no memory for a second picture: shown as it is
    convert_srgb_to_display(shown->data(), shown->width() * shown->height());
    shown->display_colours = true;
    shown->changed();
    entry.bitmap = shown;
    entry.file_colours = own;
}

void load_image(C_Image& entry) {
    if (entry.is_none() || !entry.bitmap.is_none() || !entry.gif.is_none() || entry.load_failed)
        return;
    Display_decode display;
    decode_whole(entry);
    show_in_display_colours(entry, display);
}

void load_image_as_file(C_Image& entry) {
    if (entry.is_none() || !entry.bitmap.is_none() || !entry.gif.is_none() || entry.load_failed)
        return;
    decode_whole(entry);
}

Ref<C_Bitmap> file_colours_picture(C_Image& entry, const Ref<C_Bitmap>& held) {
    if (held.is_none() || !held->display_colours) return held;
    Ref<C_Bitmap> b = entry.file_colours;
    if (b.is_none()) {
        Ref<C_Image> fresh = C_Image::create();
        fresh->file_name = entry.file_name;
        decode_whole(*fresh);
        if (!entry.gif.is_none() && !fresh->gif.is_none()) {
            fresh->gif->set_frame(entry.gif->current_index);
            return fresh->gif->frame_bitmap();
        }
        b = fresh->bitmap;
    }
    if (b.is_none() || b->empty()) return {};
    // The entry's bitmap holds the view's turns, mirrors and inversion; its copy does too.
    if (held == entry.bitmap) {
        if (entry.applied_rotation != 0 || entry.applied_flip_x || entry.applied_flip_y)
            b = b->rotated(entry.applied_flip_x, entry.applied_flip_y, 90 * entry.applied_rotation);
        if (!b.is_none() && entry.applied_inverted) b = b->inverted();
    }
    return b;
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
                    entry.why_unreadable = unreadable_file(entry.file_name.text());
                }
            }
        }
    }
    if (entry.shown_width == 0) {
        entry.shown_width = entry.width;
        entry.shown_height = entry.height;
    }
}

namespace {

// The user turned, mirrored or inverted the picture (asked for, or done to the bitmap already).
bool changed_by_user(const C_Image& e) {
    return e.rotation != 0 || e.flip_x || e.flip_y || e.inverted || e.applied_rotation != 0 ||
           e.applied_flip_x || e.applied_flip_y || e.applied_inverted;
}

// What the entry's file carries, fit for `pixels`: they are upright, so the EXIF block's
// orientation is 1 and its size theirs; its thumbnail stays only while they are the file's
// pixels as stored (not turned by an orientation or by the user, no frame of an animation).
St_image_metadata metadata_for(const C_Image& entry, const C_Bitmap& pixels) {
    if (entry.in_memory) return {};
    St_image_metadata m = read_image_metadata(entry.file_name);
    if (m.exif.empty()) return m;
    Byte_span exif(m.exif.data(), m.exif.size());
    bool as_stored = exif_orientation(exif) <= 1 && !changed_by_user(entry) && entry.gif.is_none();
    m.exif = exif_for_upright_pixels(exif, pixels.width(), pixels.height(), as_stored);
    return m;
}

// The picture as the view shows it. The view turns, mirrors and inverts the entry's bitmap when
// it paints it (what it has done is in applied_*); a bitmap decoded since (the whole picture,
// loaded for the save while a reduced one was shown) or a frame of an animation (`own` false)
// has none of it done yet.
Ref<C_Bitmap> as_shown(const C_Image& e, const Ref<C_Bitmap>& picture, bool own) {
    int64_t done_rotation = own ? e.applied_rotation : 0;
    bool done_x = own && e.applied_flip_x, done_y = own && e.applied_flip_y;
    bool done_inverted = own && e.applied_inverted;
    Ref<C_Bitmap> b = picture;
    if (e.rotation != done_rotation || e.flip_x != done_x || e.flip_y != done_y) {
        // Back to the picture as decoded (the bitmap is mirrored, then turned), then on to what
        // is asked for.
        if (done_rotation != 0) b = b->rotated(false, false, -90 * done_rotation);
        if (done_x || done_y) b = b->rotated(done_x, done_y, 0);
        b = b->rotated(e.flip_x, e.flip_y, 90 * e.rotation);
    }
    if (e.inverted != done_inverted) b = b->inverted();
    return b;
}

}  // namespace

bool save_image(C_Image& entry, const Ref<C_Form>& form, const Str& target, int64_t frame) {
    // A JPEG saved as a JPEG as it is loses nothing to a second encode: its bytes are copied.
    // (A picture named after a file it is not yet, an automatic save's, finds no file to copy.)
    if (!entry.in_memory && entry.gif.is_none() && !changed_by_user(entry) &&
        format_extension(entry.file_name) == ".jpg" && format_extension(target) == ".jpg" &&
        copy_jpeg_file(entry.file_name, target))
        return true;
    Ref<C_Bitmap> image;
    if (entry.gif.is_none()) {
        load_image(entry);
        image = entry.bitmap;
    }
    if (!entry.gif.is_none()) {
        entry.gif->set_frame(frame);
        image = entry.gif->frame_bitmap();
    }
    image = as_shown(entry, file_colours_picture(entry, image), entry.gif.is_none());
    if (image.is_none() || image->empty()) {
        form->show_message(tr(Txt::Image_load_CanNotLoadToSave));
        return false;
    }
    if (effective_extension(target) == ".gif") return C_Gif::save(image, target);
    return save_bitmap_file(image, target, metadata_for(entry, *image.get()));
}

}  // namespace quovex
