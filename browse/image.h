#pragma once
// The image entry: one per listed file, shared by the views, the collage layout, the loader and
// the editor. It holds what is known of the file (sizes, dates), what has been decoded, the
// display requests, and where the current view draws it.

#include <cstdint>
#include <string_view>

#include "browse/thread.h"
#include "formats/gif.h"
#include "formats/unreadable.h"
#include "framework/bitmap.h"
#include "framework/geometry.h"
#include "runtime/date_time.h"
#include "runtime/str.h"

namespace quovex {

class C_Image : public Zant_class<C_Image, C_Thread> {
public:
    C_Image();

    int64_t list_index = 0;
    // The listing that last named this entry's file (the window counts its listings).
    int64_t listing_mark = 0;
    Str file_name;
    // The picture has no file (pasted, or cut out of another): its pixels are all there is, and
    // `file_name` only labels it. Any other entry names a file, whatever characters its name
    // holds.
    bool in_memory = false;
    bool needs_full_load = false;
    // A decode of the file gave nothing: it is not read again for this entry (a broken file
    // would otherwise be read at every paint). A fresh entry (copy, re-listing) tries again.
    bool load_failed = false;
    // Why, as far as the file tells (NOT_KNOWN until a decode failed).
    unreadable why_unreadable = unreadable::NOT_KNOWN;
    double file_size = 0;
    date_time modified = 0;
    date_time created = 0;
    Ref<C_Bitmap> bitmap;
    // A picture with no file to decode again (pasted, cut) keeps its own pixels here while
    // `bitmap` shows them in the monitor's colours; what is written out is taken from these.
    Ref<C_Bitmap> file_colours;
    Ref<C_Gif> gif;
    Ref<C_Bitmap> thumb;
    // The thumb only stands in (the embedded EXIF thumbnail, or a cached thumbnail smaller
    // than the tile) until the real decode replaces it.
    bool thumb_preliminary = false;
    // The quick look (thumbnail cache, embedded thumbnail) has been taken for this entry.
    bool quick_done = false;
    // The header has been read for the size (which it may not have told).
    bool header_read = false;
    // The file's size and dates have been read (a size of 0 is then the file's own).
    bool details_read = false;
    // The EXIF orientation as read, 1 to 8 (0: not given). The decoders have applied it
    // already: sizes and pixels are upright.
    int64_t orientation = 0;
    int64_t width = 0, height = 0;
    int64_t shown_width = 0, shown_height = 0;
    // Display state: requested, and already applied to `bitmap`.
    int64_t paint_mark = 0;
    int64_t rotation = 0;  // quarter turns clockwise, 0 to 3
    bool flip_x = false, flip_y = false, inverted = false;
    int64_t applied_rotation = 0;
    bool applied_flip_x = false, applied_flip_y = false, applied_inverted = false;
    rect place;

    // A drawn tile is never smaller than 16 × 16 pixels; a zero-width row keeps its height.
    void set_place(const rect& r);

    // A new, started entry with the same file, sizes, dates, place and display requests;
    // this entry's decoded images are released, and the copy decodes again on demand.
    Ref<C_Image> copy_entry();
    void release_images();
    // A decode failed and nothing came before it that could be shown: the views show the
    // broken mark and why_unreadable instead of a picture.
    bool broken() const {
        return load_failed && bitmap.is_none() && gif.is_none() && thumb.is_none();
    }
    // Whether any decode is held: the bitmap, the GIF or the reduced thumb.
    bool decoded() const { return !bitmap.is_none() || !gif.is_none() || !thumb.is_none(); }
    // Bytes of decoded pixels held: the bitmap, the thumb and the GIF's canvas.
    int64_t decoded_bytes() const;
};

// The file's size and dates, read afresh: one stat of the file.
void read_file_details(C_Image& entry);

// Whether a file is listed as an image: a loadable extension, also behind a download suffix
// when the name holds at least two dots ("c.png.crdownload").
bool is_image_file(const Str& file_name);

// The directory part of a path, for comparing entries' directories.
Str directory_part(const Str& file_name);
// The same without a copy, for comparisons in loops over whole lists (valid while the name is).
std::string_view directory_view(std::string_view path);
inline std::string_view directory_view(const Str& file_name) {
    return directory_view(file_name.view());
}
bool same_directory(const C_Image& a, const C_Image& b);

}  // namespace quovex
