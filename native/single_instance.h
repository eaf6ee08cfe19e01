#pragma once
// One window for the user's session: a second launch with files hands them to the running
// program over the session bus (the org.freedesktop.Application interface) and ends.

#include <cstdint>

#include "runtime/dyn_array.h"
#include "runtime/str.h"

namespace quovex::native {

// Asks the running program to open `paths` (file or folder paths, made absolute here). True when
// one took them; false without a session bus, without a running program, or when it did not
// answer.
bool hand_over_to_running_instance(const DynAStr& paths);

// Takes the program's name on the session bus so that later launches hand their files to
// `window`: they reach it as a drop of those files does, and the window comes to the front.
// False without a session bus or when another program holds the name already.
bool serve_as_running_instance(int64_t window);

}  // namespace quovex::native
