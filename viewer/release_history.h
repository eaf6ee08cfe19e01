#pragma once
// The program's release history. It is never shown; the window caption and the empty-window
// text take their version label from its newest entry, so the label lives in one place only.

#include "runtime/dyn_array.h"
#include "runtime/str.h"

namespace quovex {

// The built-in history, oldest release first. Headers look like
//   UPDATED (2025-2-23), VER "1.2 Solvane":
// and are followed by tab-indented ADDED:/FIXED:/CHANGED: lines, each with an English and a
// Russian quoted sentence.
const DynAStr& release_history();

// The text between the first pair of double quotes of the last line starting with "UPDATED"
// (leading blanks ignored); empty when there is no such line or its quotes do not close.
Str version_label(const DynAStr& lines);

}  // namespace quovex
