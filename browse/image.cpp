#include "browse/image.h"

#include <algorithm>
#include <array>

#include "formats/format_names.h"
#include "runtime/file_path.h"

namespace quovex {

C_Image::C_Image() {
    created = now_date_time();
    modified = created;
}

void C_Image::set_place(const rect& r) {
    rect p = r;
    if (p.width > 0 && p.width < 16) p.width = 16;
    if (p.width > 0 && p.height < 16) p.height = 16;
    place = p;
}

void C_Image::release_images() {
    bitmap = Ref<C_Bitmap>();
    gif = Ref<C_Gif>();
    thumb = Ref<C_Bitmap>();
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
    copy->modified = modified;
    copy->rotation = rotation;
    copy->flip_x = flip_x;
    copy->flip_y = flip_y;
    copy->start();
    release_images();
    return copy;
}

bool is_image_file(const Str& file_name) {
    static constexpr std::array<std::string_view, 9> kPartial = {
        ".part", ".!qb", ".!bt", ".bt!", ".!bc", ".bc!", ".!ut", ".xlx", ".crdownload"};
    Str name = File_path::file_name_of(file_name);
    auto format_of = [](const Str& ext) { return ext.empty() ? Str() : Str(ext.view().substr(1)).upper(); };
    Str ext = File_path::extension_of(name);
    if (can_load_format(format_of(ext))) return true;
    if (std::count(name.view().begin(), name.view().end(), '.') < 2) return false;
    Str lower = ext.lower();
    if (std::find(kPartial.begin(), kPartial.end(), lower.view()) == kPartial.end()) return false;
    Str inner = File_path::extension_of(Str(name.view().substr(0, name.view().size() - ext.view().size())));
    return can_load_format(format_of(inner));
}

Str directory_part(const Str& file_name) { return File_path::directory_of(file_name); }

}  // namespace quovex
