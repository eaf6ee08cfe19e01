#pragma once
// Message digests from the platform library, for names that other programs must agree on.

#include <string>
#include <string_view>

namespace quovex::native {

// The MD5 digest of the bytes as 32 lower-case hex digits. Safe on any thread.
std::string md5_hex(std::string_view bytes);

}  // namespace quovex::native
