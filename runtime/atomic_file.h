#pragma once
// Replacing a file whole or not at all. The new content goes into a temporary file in the same
// folder, is synced to the disk and then renamed over the name in one step, so that a reader,
// a crash or a full disk finds the old file or the new one, never half of one.
//
// A writer that knows its bytes calls write(); one whose bytes come from elsewhere (a PDF the
// platform writes by name) asks for a temporary, has it filled and then commits or discards it.
// A failure leaves errno telling why, and the old file as it was.

#include <string_view>

#include "runtime/str.h"

namespace quovex::Atomic_file {

// A new, empty file beside `target` for what will replace it; "" when the folder takes no new
// file or `target` exists but may not be written. It gets the permissions of the file it will
// replace, else `mode` less the umask. A symbolic link is followed: its file is replaced and
// the link stays.
Str create_temporary(const Str& target, int mode = 0666);
// Puts the filled `temporary` in place of `target`; false when that failed, the temporary then
// removed and `target` unchanged.
bool commit(const Str& temporary, const Str& target);
// Removes a temporary that will not be used.
void discard(const Str& temporary);

// `data` as the whole new content of `target`.
bool write(const Str& target, std::string_view data, int mode = 0666);

}  // namespace quovex::Atomic_file
