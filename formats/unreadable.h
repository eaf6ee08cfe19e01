#pragma once
// Why a picture file shows nothing, told from the file once its reader gave nothing. Only what
// the bytes can prove is told apart: a file with no bytes; one that does not begin as its
// format begins (a text file named ".jpg"); one whose structure runs past its end, cut short by
// a copy or a download (the format's own lengths say so); one whose size is beyond what any
// decoder here may allocate; one of a format this build has no decoder for; one that cannot be
// opened; and the rest, whose structure is whole but whose data the decoder refused.

#include <cstdint>
#include <span>
#include <string>

#include "runtime/enum_names.h"
#include "runtime/str.h"

namespace quovex {

QUOVEX_ENUM(unreadable, NOT_KNOWN, EMPTY, NOT_PICTURE, TRUNCATED, DAMAGED, TOO_LARGE, UNSUPPORTED,
            NOT_OPENED)

// The reason for the bytes of a file of the format `extension` (lower-case with its dot, in its
// main spelling: ".jpg", ".tif") that its reader could not decode. Never NOT_KNOWN or
// NOT_OPENED.
unreadable unreadable_bytes(const Str& extension, std::span<const uint8_t> bytes);

// The same for a file, read whole (plain data, for any thread); NOT_OPENED when it cannot be
// read, and TOO_LARGE when it is larger than any picture file is read.
unreadable unreadable_file(const std::string& path);

}  // namespace quovex
