#pragma once
// System services: what platform we run on, pixel density, monitors, starting programs, the
// environment, the program's arguments and the kind of drive a path lives on.

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/dyn_array.h"
#include "runtime/enum_names.h"
#include "runtime/pixel_density.h"
#include "runtime/str.h"

namespace quovex::native {

// The distribution's name and version from os-release, e.g. "Debian GNU/Linux 12 (bookworm)";
// the kernel's name and release when there is no os-release.
Str os_version();
// PRETTY_NAME, else NAME + " " + VERSION_ID, of os-release text; "" when it has neither.
Str os_release_name(std::string_view os_release);
// Kernel, distribution and machine, e.g. "Linux 6.1.0 (Debian GNU/Linux 12 (bookworm)) x86_64".
Str system_name();
// The same read afresh from the files.
Str read_system_name();

// Pixels are device pixels everywhere above this layer. The primary screen's density: its
// horizontal logical pixels per inch times its device-pixel ratio (192 on a 200 % screen), and
// that ratio; 96 and 1 without a screen. native/ turns device pixels into the platform's
// logical coordinates where it hands them on.
St_pixel_density screen_density();
// Positions and sizes of forms and controls on the screen: points to whole device pixels by
// St_pixel_density::whole_part, and device pixels back to points.
int64_t points_to_pixels(double v);
double pixels_to_points(double v);

// In points.
struct Screen_rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// Monitors are enumerated afresh by each call, so plugging one in is seen at once.
int64_t monitor_count();
// The monitor's full rectangle; a zero rectangle when `i` is out of range.
Screen_rect monitor_rect(int64_t i);
// The part of the monitor not taken by panels and docks.
Screen_rect work_area(int64_t i);

// Starts `file` detached and gives its process id, or 0 when nothing could be started. With no
// parameters, a `file` that names no file but holds a blank is taken as program and parameters.
// A program gets the parameters as arguments (split_arguments); never through a shell. Any
// other existing file or directory, or a URL, is opened with the desktop's default application.
int64_t start_program(const Str& file, const Str& parameters);
// Blanks separate arguments; double quotes group blanks into one and are dropped.
DynAStr split_arguments(const Str& parameters);
// The full path of `name` found along PATH, or "".
Str find_executable(const Str& name);

// Capture bits for run_and_capture.
constexpr int kCaptureOutput = 1;
constexpr int kCaptureError = 2;
// Runs `program` in the current directory and waits for it. The captured streams are merged in
// the order they were written; without capture the result is "". A program that has not ended
// after 30 seconds is killed; a failure to start gives "".
Str run_and_capture(const Str& program, const DynAStr& arguments, int capture);

// At most 1023 characters of the variable's value.
Str environment(const Str& name);
// "Temp", "Tmp", "TmpDir" or TMPDIR, the first that is not empty, else "/tmp"; ends with "/".
Str temp_directory();

// main() hands over the command line once; item 0 is the program.
void set_program_arguments(int argc, char** argv);
// Replaces the argument list for the rest of the run; item 0 is the program.
void set_arguments(const DynAStr& list);
int64_t argument_count();
// "" out of range; item 0 loses surrounding double quotes.
Str argument(int64_t i);

QUOVEX_ENUM(drive_type, UNKNOWN, NOT_EXIST, REMOVABLE, FIXED, REMOTE, CD_DVD, RAM_DISK)

drive_type drive_type_of(const Str& path);

// One line of /proc/self/mountinfo, as much as drive types need.
struct Mount_entry {
    std::string device;       // "major:minor"
    std::string mount_point;  // "" when no mount was found
    std::string fs_type;
    std::string source;
};
// The mount holding `absolute_path` (resolved, no "." or ".." parts): the longest mount point
// that contains it; on a tie the later line wins, as it hides the earlier mount.
Mount_entry mount_holding(std::string_view mountinfo, std::string_view absolute_path);
drive_type drive_type_of_mount(const Mount_entry& mount, bool removable_device);

}  // namespace quovex::native
