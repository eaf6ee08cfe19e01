/*
 * Carries the image entry's own bookkeeping: its tile rectangle, the memory its decoded pictures
 * take, and its renewal as a copy without pixels. The free functions fill in file details and sort
 * paths by type and directory.
 */
#include "browse/image.h"

#include "formats/format_names.h"
#include "runtime/file_path.h"

namespace quovex {

C_Image::C_Image() {
    created = now_date_time();
    modified = created;
}

void C_Image::set_place(const rect& r) {
    rect p = r;
    // Examples: 100 × 5 becomes 100 × 16, while 0 × 5 stays as it is.
    if (p.width > 0 && p.width < 16) p.width = 16;
    if (p.width > 0 && p.height < 16) p.height = 16;
    place = p;
}

void C_Image::release_images() {
    bitmap = Ref<C_Bitmap>();
    file_colours = Ref<C_Bitmap>();
    gif = Ref<C_Gif>();
    thumb = Ref<C_Bitmap>();
    thumb_preliminary = false;
}

// Four bytes a pixel: a 100 × 50 bitmap counts 20000. A GIF counts as one canvas, however many
// frames it has.
int64_t C_Image::decoded_bytes() const {
    auto bytes = [](const Ref<C_Bitmap>& b) {
        return b.is_none() ? 0 : b->width() * b->height() * 4;
    };
    int64_t total = bytes(bitmap) + bytes(file_colours) + bytes(thumb);
    if (!gif.is_none()) total += gif->width() * gif->height() * 4;
    return total;
}

Ref<C_Image> C_Image::copy_entry() {
    if (is_none()) return Ref<C_Image>();
    auto copy = C_Image::create();
    copy->file_name = file_name;
    copy->width = width;
    copy->height = height;
    copy->shown_width = shown_width;
    copy->shown_height = shown_height;
    copy->file_size = file_size;
    copy->place = place;
    copy->created = created;
    // With the read flags copied as well, probe_image() neither stats the file nor reads its
    // header again for the copy. load_failed and the applied_* fields keep their defaults, as the
    // copy has no bitmap yet.
    copy->modified = modified;
    copy->details_read = details_read;
    copy->listing_mark = listing_mark;
    copy->header_read = header_read;
    copy->rotation = rotation;
    copy->flip_x = flip_x;
    copy->flip_y = flip_y;
    copy->start();
    release_images();
    return copy;
}

void read_file_details(C_Image& entry) {
    if (entry.is_none()) return;
    file_detail details = File_path::details(entry.file_name);
    entry.file_size = details.size;
    entry.created = details.created;
    entry.modified = details.modified;
    entry.details_read = true;
}

bool is_image_file(const Str& file_name) {
    // The effective extension already looks through a download suffix, and only when a real
    // extension stands in front of it ("c.png.crdownload", not "c.crdownload").
    Str ext = effective_extension(file_name);
    // The empty test must come first, since substr(1) of an empty view throws. The dot is dropped
    // and the rest upper-cased: ".png" is looked up as "PNG".
    return !ext.empty() && can_load_format(Str(ext.view().substr(1)).upper());
}

Str directory_part(const Str& file_name) {
    return File_path::directory_of(file_name);
}

// The slash is kept: "/a/b.png" gives "/a/", and a bare "b.png" an empty view.
std::string_view directory_view(std::string_view path) {
    size_t at = path.rfind('/');
    return at == std::string_view::npos ? std::string_view() : path.substr(0, at + 1);
}

bool same_directory(const C_Image& a, const C_Image& b) {
    return directory_view(a.file_name) == directory_view(b.file_name);
}

}  // namespace quovex
