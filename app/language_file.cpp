// Writes the English language file, which the program otherwise writes on its first start,
// into the folder given, so an installation can carry it beside the program.

#include <cstdio>

#include "runtime/file_path.h"
#include "runtime/localize_str.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Usage: quovex_language_file FOLDER\n", stderr);
        return 2;
    }
    quovex::Str folder = quovex::File_path::with_trailing_separator(quovex::Str(argv[1]));
    quovex::Localize_str texts(folder, folder);
    texts.set_language_directory(folder);
    texts.ensure_default_language_file("EN", "English");
    if (quovex::File_path::file_exists(folder + "English_EN.lng")) return 0;
    std::fprintf(stderr, "quovex_language_file: cannot write %sEnglish_EN.lng\n", argv[1]);
    return 1;
}
