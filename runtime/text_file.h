#pragma once
// Text files read and written as lists of lines.

#include "runtime/dyn_array.h"
#include "runtime/str.h"

namespace quovex {

// The lines of a file in the encoding its byte-order mark names; a file without a mark whose
// first byte is printable is read as UTF-8. Empty when the file cannot be read.
DynAStr read_text_lines(const Str& name);

// Writes UTF-8 with a byte-order mark, each line ended by CR LF. True when every byte was
// written and the file exists afterwards.
bool write_text_lines(const Str& name, const DynAStr& lines);

}  // namespace quovex
