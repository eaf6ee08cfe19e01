#include "runtime/text_file.h"

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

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
    // Written beside the file, then renamed over it: a reader (another instance starting up)
    // sees the old file or the new one, never half of one.
    Str temp = name + ".tmp" + std::to_string(::getpid());
    auto file = open_write(temp, false);
    file->set_encoding(encoding::UTF8);
    // A file that merely exists may have been cut short by a full disk: every write counts.
    bool written = file->has_file() && file->write_bom();
    for (const Str& line : lines) {
        if (!written) break;
        written = file->write_line(line);
    }
    file->close();
    struct stat st;
    written = written && ::stat(temp.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
              ::rename(temp.c_str(), name.c_str()) == 0;
    if (!written) ::unlink(temp.c_str());
    return written;
}

}  // namespace quovex
