#include "browse/entry_list.h"

#include <string>
#include <unordered_set>

#include "browse/sorting.h"

namespace quovex {

namespace {

class C_Path_sorter : public Zant_class<C_Path_sorter, C_Sorting> {
public:
    DynAStr* paths = nullptr;
    int64_t compare(int64_t i, int64_t j) override {
        int c = paths->get(i).text().compare(paths->get(j).text());
        return (c > 0) - (c < 0);
    }
    void swap(int64_t i, int64_t j) override { paths->swap(i, j); }
};

}  // namespace

int64_t find_entry(const Entry_list& entries, const Str& file_name,
                   const std::function<void()>& yield) {
    for (int64_t i = 0; i < entries.count(); ++i) {
        if (yield && i > 0 && i % 1024 == 0) yield();
        if (i >= entries.count()) break;  // the list may have shrunk meanwhile
        if (entries.get(i)->file_name == file_name) return i;
    }
    return -1;
}

void sort_paths(DynAStr& paths) {
    auto sorter = C_Path_sorter::create();
    sorter->paths = &paths;
    sorter->sort(paths.count());
}

bool merge_listing(Entry_list& entries, DynAStr paths, const std::function<void()>& yield) {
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
        if (yield) {
            int64_t before = entries.count();
            yield();
            // What ran meanwhile may have merged a listing into the same list (a timer's
            // rescan): names known now are not added twice.
            if (entries.count() != before) {
                known.clear();
                for (const auto& e : entries) known.insert(e->file_name.text());
            }
        }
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
    Str dir = directory_part(paths.get(0));
    for (int64_t i = entries.count() - 1; i >= 0; --i) {
        const Ref<C_Image>& e = entries.get(i);
        if (directory_part(e->file_name) != dir || present.count(e->file_name.text())) continue;
        entries.remove(i, 1);
        if (i < entries.count()) entries.get(i)->place = rect();
        changed = true;
    }
    return changed;
}

}  // namespace quovex
