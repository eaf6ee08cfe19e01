/*
 * Keeps a list of image entries in step with the files of a folder. A complete listing goes
 * through merge_listing, which adds and removes in one call; a listing that comes in batches goes
 * through merge_listed, which puts a mark on each entry it meets, and drop_unlisted then removes
 * the directory's entries without that mark. Entry_index gives the position of a name without a
 * scan and checks its answer against the list, which can change behind its back.
 */
#include "browse/entry_list.h"

#include <string>
#include <unordered_set>

#include "browse/image_loading.h"
#include "browse/sorting.h"

namespace quovex {

namespace {

// Lets the index-based sort work on a string array in place. The array is borrowed, and paths must
// be set before sort is called.
class C_Path_sorter : public Zant_class<C_Path_sorter, C_Sorting> {
public:
    DynAStr* paths = nullptr;
    int64_t compare(int64_t i, int64_t j) override {
        // Compares by bytes, so "B.jpg" comes before "a.jpg"; the result is reduced to -1, 0 or 1.
        int c = paths->get(i).text().compare(paths->get(j).text());
        return (c > 0) - (c < 0);
    }
    void swap(int64_t i, int64_t j) override { paths->swap(i, j); }
};

}  // namespace

int64_t find_entry(const Entry_list& entries, const Str& file_name) {
    for (int64_t i = 0; i < entries.count(); ++i)
        if (entries.get(i)->file_name == file_name) return i;
    return -1;
}

// A cheap sign of change: count, last entry and its name. A reordering that leaves the last entry
// in place goes unnoticed here, which is why find also checks the name at the position it got.
Entry_index::Stamp Entry_index::stamp_of(const Entry_list& entries) {
    int64_t n = entries.count();
    if (n == 0) return {0, nullptr, {}};
    const C_Image& last = *entries.get(n - 1);
    return {n, &last, last.file_name.text()};
}

int64_t Entry_index::find(const Entry_list& entries, const Str& file_name) {
    if (file_name.empty()) return -1;
    if (stamp_of(entries) != stamp_) rebuild(entries);
    auto it = at_.find(file_name.text());
    if (it == at_.end()) return -1;
    if (it->second < entries.count() && entries.get(it->second)->file_name == file_name)
        return it->second;
    rebuild(entries);  // sorted, or changed within: the positions moved
    it = at_.find(file_name.text());
    return it == at_.end() ? -1 : it->second;
}

// Call after the entry has been added. The stamp moves on only if the index matched the list
// before: with index 5, it must have counted 5 entries ending with entry 4. Otherwise the old
// stamp stays and the next find rebuilds.
void Entry_index::appended(const Entry_list& entries, int64_t index) {
    bool current = index > 0 ? stamp_.count == index && stamp_.last == &*entries.get(index - 1)
                             : stamp_.count == 0;
    at_[entries.get(index)->file_name.text()] = index;
    if (current) stamp_ = stamp_of(entries);
}

void Entry_index::rebuild(const Entry_list& entries) {
    at_.clear();
    at_.reserve(static_cast<size_t>(entries.count()));
    // If a name occurs twice, the later position wins, whereas find_entry returns the first.
    for (int64_t i = 0; i < entries.count(); ++i) at_[entries.get(i)->file_name.text()] = i;
    stamp_ = stamp_of(entries);
}

namespace {

// Removes the entries `gone` says so of, from the last to the first; the entry that takes a
// removed one's position loses its place (the layout goes on from there). True when any went.
template <typename Gone>
bool remove_entries(Entry_list& entries, Gone gone) {
    bool removed = false;
    // Going backwards, a removal shifts only entries that were already looked at, so none is
    // skipped.
    for (int64_t i = entries.count() - 1; i >= 0; --i) {
        if (!gone(*entries.get(i))) continue;
        entries.remove(i, 1);
        if (i < entries.count()) entries.get(i)->place = rect();
        removed = true;
    }
    return removed;
}

}  // namespace

void sort_paths(DynAStr& paths) {
    auto sorter = C_Path_sorter::create();
    sorter->paths = &paths;
    sorter->sort(paths.count());
}

bool merge_listing(Entry_list& entries, DynAStr paths) {
    for (int64_t i = paths.count() - 1; i >= 0; --i) {
        const Str& p = paths.get(i);
        if (p.ends_with("/") || !is_image_file(p)) paths.remove(i, 1);
    }
    sort_paths(paths);
    // Known names in a set: the merge stays linear on folders of thousands of files.
    std::unordered_set<std::string> known;
    for (const auto& e : entries) known.insert(e->file_name.text());
    bool changed = false;
    for (const auto& p : paths) {
        // The insert both tests and records the name, so a path listed twice gives one entry.
        if (!known.insert(p.text()).second) continue;
        auto entry = C_Image::create();
        entry->file_name = p;
        // The orders by size and by date need these before the list is first sorted.
        read_file_details(*entry);
        entry->start();
        entries.add(entry);
        changed = true;
    }
    if (paths.empty()) return changed;  // an empty listing removes nothing
    std::unordered_set<std::string> present;
    for (const auto& p : paths) present.insert(p.text());
    // The first path's directory stands for the whole listing; entries from other directories are
    // kept.
    std::string_view dir = directory_view(paths.get(0));
    // The removal must stay to the left of ||: after an addition, the other order would skip it.
    return remove_entries(entries,
                          [&](const C_Image& e) {
                              return directory_view(e.file_name) == dir &&
                                     !present.count(e.file_name.text());
                          }) ||
           changed;
}

namespace {

// What the listing read, for an entry that does not know it yet.
void take_listed(C_Image& entry, const Listed_file& f) {
    // Fills in only what the entry lacks; details or a size it already has are kept.
    if (!entry.details_read) {
        entry.file_size = f.file_size;
        entry.created = f.created;
        entry.modified = f.modified;
        entry.details_read = true;
    }
    if (!entry.header_read && entry.width <= 0) {
        std::optional<Image_size> size;
        if (f.width > 0 && f.height > 0) size = Image_size{f.width, f.height};
        // The native size is kept (a box of 1 × 1); each view fits it to its own box.
        take_probed_size(entry, size, 1, 1);
    }
}

}  // namespace

// The mark must not be 0, which stands for an entry no listing has met yet. Such an entry moves to
// the end, so that it follows the order of the listing; one already marked stays where it is.
bool merge_listed(Entry_list& entries, Entry_index& index, std::vector<Listed_file>& batch,
                  int64_t mark, int64_t* first_moved) {
    bool added = false;
    if (first_moved) *first_moved = -1;
    for (Listed_file& f : batch) {
        Str name(std::move(f.path));
        int64_t at = index.find(entries, name);
        if (at >= 0) {
            Ref<C_Image> entry = entries.get(at);
            take_listed(*entry, f);
            // Read before the new mark overwrites it.
            bool unlisted = entry->listing_mark == 0;
            entry->listing_mark = mark;
            if (!unlisted || at == entries.count() - 1) continue;
            // With b unlisted in a, b, c, the list becomes a, c, b: c and b lose their places, and
            // first_moved becomes 1, or stays lower if an earlier move was. The positions after b
            // have shifted, so the index is rebuilt.
            entries.remove(at, 1);
            if (at < entries.count()) entries.get(at)->place = rect();
            entries.add(entry);
            entry->place = rect();
            index.rebuild(entries);
            if (first_moved && (*first_moved < 0 || at < *first_moved)) *first_moved = at;
            added = true;
            continue;
        }
        auto entry = C_Image::create();
        entry->file_name = std::move(name);
        take_listed(*entry, f);
        entry->listing_mark = mark;
        entry->start();
        entries.add(entry);
        index.appended(entries, entries.count() - 1);
        added = true;
    }
    return added;
}

// Call only after the last batch, with the same mark; any earlier, entries whose files are still
// to be listed would be removed.
bool drop_unlisted(Entry_list& entries, const std::string& directory, int64_t mark) {
    return remove_entries(entries, [&](const C_Image& e) {
        return e.listing_mark != mark && directory_view(e.file_name) == directory;
    });
}

}  // namespace quovex
