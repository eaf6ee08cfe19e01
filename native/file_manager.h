#pragma once
// Showing a directory, or a file selected in it, in the desktop's file manager.

#include "runtime/str.h"

namespace quovex::native {

// What "explore" shows: the file of the current image, selected in its directory, or with no
// file (nothing shown, or a picture that has none) the directory alone.
struct File_manager_target {
    Str directory;  // without a trailing "/"
    Str file;       // "" for the directory alone
};
File_manager_target file_manager_target(const Str& current_file, const Str& directory);

// The file selected through the file manager's D-Bus ShowItems when one offers it, otherwise
// the directory opened with xdg-open (never through a shell). True when something started.
bool show_in_file_manager(const Str& directory, const Str& file);

}  // namespace quovex::native
