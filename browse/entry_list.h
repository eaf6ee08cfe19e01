#pragma once
// The directory list: image entries in display order, finding an entry by its file name, and
// merging a fresh listing into it. Nothing here lets the window's events run: a list is never
// changed under a search or a merge.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "browse/image.h"
#include "browse/rescan_dir.h"
#include "runtime/dyn_array.h"

namespace quovex {

using Entry_list = DynAObj<Ref<C_Image>>;

// Index of the entry with exactly this file name, or -1: a walk through the list.
int64_t find_entry(const Entry_list& entries, const Str& file_name);

// Finds entries by file name in constant time. Entries are added at the end, so the list's
// length and its last entry tell whether its names are still the ones indexed; a name whose
// position no longer holds it (the list was sorted) sends the index through the list again.
class Entry_index {
public:
    int64_t find(const Entry_list& entries, const Str& file_name);
    // The entry at `index` was just appended.
    void appended(const Entry_list& entries, int64_t index);
    void rebuild(const Entry_list& entries);

private:
    struct Stamp {
        int64_t count = -1;
        const C_Image* last = nullptr;
        std::string last_name;  // an address may be taken again by a new entry
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stamp_of(const Entry_list& entries);
    std::unordered_map<std::string, int64_t> at_;
    Stamp stamp_;
};

// Sorts paths ascending byte by byte (a common prefix puts the shorter first).
void sort_paths(DynAStr& paths);

// Merges a directory listing: subdirectories and non-images dropped, the rest in name order
// appended when new (with their size and dates read), and entries of that directory whose files are
// gone removed. True when anything was added or removed.
bool merge_listing(Entry_list& entries, DynAStr paths);

// A batch of the listing thread's files: each new one appended as an entry with its details
// and header size (no disk is touched), each known one given what it did not know yet. Every
// entry the batch names gets `mark`, so that the end of the listing can tell the gone ones.
// An entry that no listing named before (a picture opened before its folder was listed)
// moves to its place in the listing's order, the end; `first_moved` gets the lowest position
// one left (-1: none). True when anything was added or moved.
bool merge_listed(Entry_list& entries, Entry_index& index, std::vector<Listed_file>& batch,
                  int64_t mark, int64_t* first_moved = nullptr);
// After a complete listing of `directory` (ending in "/"): its entries not marked by it are
// removed (the entry after each gets an empty place). True when any was.
bool drop_unlisted(Entry_list& entries, const std::string& directory, int64_t mark);

}  // namespace quovex
