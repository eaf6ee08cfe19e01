#pragma once
// Moving one file to a new name without ever replacing anything. Within a file system the file
// is renamed; across file systems it is copied under a temporary name in the target directory,
// flushed, checked and only then given its name, and the source is removed last, so a failure
// at any step leaves the source as it was and no partial copy behind.

#include <cstdint>
#include <functional>

#include "runtime/str.h"

namespace quovex {

enum class move_outcome {
    MOVED,
    TARGET_EXISTS,   // something already has the target name; nothing changed
    SOURCE_MISSING,  // no file to move
    FAILED,          // the system refused (see `error`); nothing changed
};

struct Move_result {
    move_outcome outcome = move_outcome::FAILED;
    int error = 0;        // errno of the step that failed
    bool copied = false;  // went across file systems
    bool ok() const { return outcome == move_outcome::MOVED; }
};

// Moves the regular file `from` to `to`. `heartbeat` runs between the pieces of a copy; an
// exception it raises (a cancelled long operation) removes the partial copy and passes on.
Move_result move_file(const Str& from, const Str& to, const std::function<void()>& heartbeat = {});

// Lets tests take the copy path on one file system, and break a copy after a number of bytes.
struct Move_test_seam {
    bool force_cross_device = false;
    int64_t fail_copy_after = -1;  // bytes; negative: never
};
Move_test_seam& move_test_seam();

}  // namespace quovex
