#pragma once
// The freedesktop.org trash, written by our own code: the home trash for files on the home
// trash's file system, the top directory's .Trash/$uid or .Trash-$uid for other mounts.
// Things are only ever renamed into a trash, never copied across file systems.

#include "runtime/str.h"

namespace quovex {

// Moves a file or directory (a symbolic link itself, not its target) into the trash, with the
// .trashinfo that lets file managers restore it. False, with nothing changed, when it cannot.
bool move_to_trash(const Str& path);

}  // namespace quovex
