#pragma once
// The directory list: image entries in display order, and merging a fresh listing into it.

#include <cstdint>
#include <functional>

#include "browse/image.h"
#include "runtime/dyn_array.h"

namespace quovex {

using Entry_list = DynAObj<Ref<C_Image>>;

// Index of the entry with exactly this file name, or -1. `yield` runs every 1024 entries so
// that a long search leaves the window responsive.
int64_t find_entry(const Entry_list& entries, const Str& file_name, const std::function<void()>& yield = {});

// Sorts paths ascending byte by byte (a common prefix puts the shorter first).
void sort_paths(DynAStr& paths);

// Merges a directory listing: subdirectories and non-images dropped, the rest in name order
// appended when new (with their size and dates read), and entries of that directory whose files are
// gone removed. `yield` runs once per path. True when anything was added or removed.
bool merge_listing(Entry_list& entries, DynAStr paths, const std::function<void()>& yield = {});

}  // namespace quovex
