#pragma once
// One window for the user's session: a second launch with files hands them to the running
// program over the session bus (the org.freedesktop.Application interface) and ends.

#include "runtime/dyn_array.h"
#include "runtime/str.h"

namespace quovex::native {

// Asks the running program to open `paths` (absolute file or folder paths). True when one took
// them; false without a session bus, without a running program, or when it did not answer.
bool hand_over_to_running_instance(const DynAStr& paths);

// Takes the program's name on the session bus so later launches hand their files over. False
// without a session bus or when another program holds the name already.
bool serve_as_running_instance();
bool serving_as_running_instance();

struct Handed_over {
    DynAStr paths;          // in the order they arrived; local files and folders only
    bool activate = false;  // someone asked for the window to come to the front
};
// What arrived since the last call.
Handed_over take_handed_over();

}  // namespace quovex::native
