#pragma once
// Testing, listing, renaming and deleting files, and taking paths apart. Paths use "/" and are
// split at "/" only. Nothing here throws or shows anything: an operation the system refuses
// leaves the files as they were and gives a neutral result (false, 0, "" or an empty list);
// callers that need to know test existence afterwards.

#include <cstdint>

#include "runtime/date_time.h"
#include "runtime/dyn_array.h"
#include "runtime/str.h"

namespace quovex {

struct file_detail {
    // The st_mode bits (file type and permissions): Linux has no attribute word of its own.
    int64_t attributes = 0;
    double size = 0;  // bytes
    // Birth time where the file system records it, otherwise the last status change.
    date_time created = 0;
    date_time modified = 0;
    date_time accessed = 0;
};

namespace File_path {

// True for an entry that is not a directory (a dangling symbolic link counts as one).
bool file_exists(const Str& name);
bool dir_exists(const Str& name);
// Deletes a file, or a directory when it is empty.
void remove(const Str& name);
// Makes the directory `dir` and every missing one above it, new ones with `mode` less the
// umask; true when it exists afterwards.
bool make_directories(const Str& dir, int mode);
// Renames a file or directory on the same file system; an existing file named `to` is
// replaced unless the names differ only in letter case. Nothing is ever copied.
void rename(const Str& from, const Str& to);
// Renames without ever replacing an existing entry; false when `to` exists or the move fails.
bool rename_no_replace(const Str& from, const Str& to);
// Moves every name of the ";"-separated list to the trash; an item that cannot go stays put.
void recycle(const Str& names);
// The entry names of `dir` in directory order, without "." and ".."; directories end in "/".
void list(const Str& dir, DynAStr& out);
// All zero when the name is empty or not found.
file_detail details(const Str& name);
// Applies to a file, or to a directory named with a trailing "/". "R" makes it read-only
// (all write permission removed), otherwise the owner may write again; "H" and "S" have no
// meaning here. The form "RWX|RX|RX" sets the permissions of owner, group and others.
void set_attributes(const Str& name, const Str& flags);

// `path` without trailing "/" (the root "/" stays itself).
Str without_trailing_separator(const Str& path);
Str with_trailing_separator(const Str& path);
Str directory_of(const Str& path);  // up to and including the last "/"
Str file_name_of(const Str& path);  // after the last "/"
// Replaces everything from the last "." of the whole path, even inside a directory name.
Str change_extension(const Str& path, const Str& ext);
Str extension_of(const Str& path);  // from the last "." on; "" without one
// "1023 Bytes", "1.5 KBytes", "1.99 MBytes" …: digits beyond the shown ones are cut.
Str size_text(double bytes);
using quovex::date_time_text;

}  // namespace File_path
}  // namespace quovex
