#pragma once
// The colour profile the desktop gives for a monitor, by the X convention "ICC Profiles in X":
// the root window's property _ICC_PROFILE (CARDINAL, 8-bit) for the first monitor and
// _ICC_PROFILE_n for monitor n > 0, set by the desktop's colour manager.

#include <cstdint>
#include <string>
#include <vector>

namespace quovex::native {

// No real monitor profile comes near this; a larger property is not taken.
constexpr int64_t kMaxMonitorProfileBytes = int64_t{4} << 20;

// The profile of monitor `monitor` (monitor_rect's numbering) on the X server the program
// shows on; empty on Wayland, without X, when the desktop sets none or it is too large.
std::vector<uint8_t> monitor_icc_profile(int64_t monitor);
// The same read over a connection of its own to the X server `display` (":0"; "" for
// $DISPLAY), whatever the program shows on.
std::vector<uint8_t> monitor_icc_profile_on(const std::string& display, int64_t monitor);

}  // namespace quovex::native
