#pragma once
// The kernel's mount tables (/proc/self/mounts, mountinfo) write blanks, tabs, newlines and "\"
// in their fields as \ooo.

#include <string>
#include <string_view>

namespace quovex {

std::string unescape_mount_field(std::string_view field);

}  // namespace quovex
