#include "runtime/text_file.h"

#include <sys/stat.h>

#include "runtime/file_stream.h"
#include "runtime/memory_stream.h"

namespace quovex {

DynAStr read_text_lines(const Str& name) {
    auto text = memory_from_file(name);
    text->set_encoding(encoding::DEFAULT);
    text->detect_encoding();
    // The guess calls any text starting with a printable byte ASCII; read it as UTF-8, which
    // ASCII is part of.
    if (text->encoding() == encoding::ASCII) text->set_encoding(encoding::UTF8);
    DynAStr lines;
    while (!text->eof()) lines.add(text->read_line());
    return lines;
}

bool write_text_lines(const Str& name, const DynAStr& lines) {
    auto file = open_write(name, false);
    file->set_encoding(encoding::UTF8);
    // A file that merely exists may have been cut short by a full disk: every write counts.
    bool written = file->has_file() && file->write_bom();
    for (const Str& line : lines) {
        if (!written) break;
        written = file->write_line(line);
    }
    file->close();
    struct stat st;
    return written && stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace quovex
