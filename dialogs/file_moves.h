#pragma once
// The file side of filing pictures away, without any window: the name a clashing file is moved
// under, and the undo stack of completed moves.

#include <cstdint>
#include <functional>

#include "runtime/dyn_array.h"
#include "runtime/enum_names.h"
#include "runtime/file_move.h"
#include "runtime/str.h"

namespace quovex {

// The first free name after `target` by counting on the number at the end of its name:
// photo.jpg → photo1.jpg, photo7.jpg → photo8.jpg, "photo (12).jpg" → "photo (13).jpg".
// Empty when the count runs out.
Str next_free_name(const Str& target);

// Whether anything (file, directory, dangling link) has this name.
bool name_taken(const Str& path);

QUOVEX_ENUM(restore_outcome, NOTHING, RESTORED, NOT_FOUND, NAME_TAKEN, FAILED)

struct Restore_result {
    restore_outcome outcome = restore_outcome::NOTHING;
    Str from, to;  // the undone move: the file went from `from` to `to`
    int error = 0;
};

// Completed moves, oldest first; undone newest first, never over a file that now has the old
// name. Lives in memory only.
class Move_history {
public:
    DynAStr moved_from, moved_to;

    void record(const Str& from, const Str& to);
    bool empty() const { return moved_to.empty(); }
    int64_t count() const { return moved_to.count(); }
    // Takes the newest move off the stack and moves its file back. A cancel raised by the
    // heartbeat during a copy puts the move back on the stack and passes on.
    Restore_result restore_last(const std::function<void()>& heartbeat = {});
};

}  // namespace quovex
