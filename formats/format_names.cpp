#include "formats/format_names.h"

#include <array>
#include <string_view>

#include "runtime/file_path.h"

namespace quovex {

namespace {

constexpr std::array<std::string_view, 9> kPartialSuffixes = {
    ".part", ".!qb", ".!bt", ".bt!", ".!bc", ".bc!", ".!ut", ".xlx", ".crdownload"};
constexpr std::array<std::string_view, 13> kLoadable = {"BMP", "JPG", "ICO", "CUR", "GIF", "PNG", "PCX",
                                                        "PSD", "TGA", "TIF", "TIFF", "WEBP", "XPM"};
constexpr std::array<std::string_view, 4> kSavable = {"BMP", "JPG", "PNG", "WEBP"};

bool listed(const auto& list, const Str& name) {
    for (auto entry : list)
        if (entry == name.view()) return true;
    return false;
}

// The extension of the file name part only, so that a dot in a directory name never counts.
Str last_extension(const Str& name) { return File_path::extension_of(File_path::file_name_of(name)).lower(); }

}  // namespace

Str effective_extension(const Str& file_name) {
    Str ext = last_extension(file_name);
    for (auto suffix : kPartialSuffixes) {
        if (ext.view() == suffix) {
            Str rest(file_name.view().substr(0, file_name.view().size() - ext.view().size()));
            return last_extension(rest);
        }
    }
    return ext;
}

bool can_load_format(const Str& format) { return listed(kLoadable, format); }
bool can_save_format(const Str& format) { return listed(kSavable, format); }

}  // namespace quovex
