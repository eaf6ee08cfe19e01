#include "formats/format_names.h"

#include <array>
#include <string_view>
#include <utility>

#include "formats/tiff.h"
#include "runtime/file_path.h"

namespace quovex {

namespace {

constexpr std::array<std::string_view, 9> kPartialSuffixes = {
    ".part", ".!qb", ".!bt", ".bt!", ".!bc", ".bc!", ".!ut", ".xlx", ".crdownload"};
constexpr std::array<std::string_view, 23> kLoadable = {
    "BMP",  "JPG",  "ICO", "CUR", "GIF", "PNG", "PCX", "PSD", "TGA", "TIF", "WEBP", "XPM",
    "HEIC", "AVIF", "JXL", "CR2", "CR3", "NEF", "ARW", "DNG", "ORF", "RW2", "RAF"};
// Other names of the same formats, each with its main name.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kAliases = {
    {{"JPEG", "JPG"},
     {"JPE", "JPG"},
     {"JFIF", "JPG"},
     {"TIFF", "TIF"},
     {"HEIF", "HEIC"},
     {"HIF", "HEIC"}}};
constexpr std::array<std::string_view, 4> kSavable = {"BMP", "JPG", "PNG", "WEBP"};

std::string_view main_name(std::string_view format) {
    for (auto [alias, name] : kAliases)
        if (alias == format) return name;
    return format;
}

bool listed(const auto& list, const Str& name) {
    std::string_view format = main_name(name.view());
    for (auto entry : list)
        if (entry == format) return true;
    return false;
}

// The extension of the file name part only, so that a dot in a directory name never counts.
Str last_extension(const Str& name) {
    return File_path::extension_of(File_path::file_name_of(name)).lower();
}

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

Str main_extension(const Str& extension) {
    // Extensions here are lower-case with their dot; anything else names no format.
    if (extension.empty() || extension != extension.lower()) return extension;
    return "." + Str(main_name(extension.upper().view().substr(1))).lower();
}

Str format_extension(const Str& file_name) {
    return main_extension(effective_extension(file_name));
}

bool can_load_format(const Str& format) {
    return listed(kLoadable, format);
}
bool can_save_format(const Str& format) {
    // TIFF is written where the build has libtiff.
    if (C_Tiff::available() && main_name(format.view()) == "TIF") return true;
    return listed(kSavable, format);
}

}  // namespace quovex
