#pragma once
// An in-place quicksort over positions 0 … n−1 of an outside array, through the virtual
// compare and swap a subclass supplies. Iterative (a stack of (start, length) runs), median of
// three, with the elements equal to the pivot gathered into one block that is never touched
// again. Not stable.

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/date_time.h"
#include "runtime/enum_names.h"
#include "runtime/object.h"

namespace quovex {

QUOVEX_ENUM(sort_by, BY_DIM, BY_NAME, BY_SIZE, BY_CREATE, BY_MODIFY)

// What an order looks at of a file.
struct File_facts {
    std::string_view file_name;
    double file_size = 0;
    date_time created = 0, modified = 0;
};

// The order of the entry list: by name, or within each directory by size, creation or
// modification time; equal keys (and the order by dimensions, which the collage makes itself)
// go by name, never reversed, so every sort of the same files gives the same order. Negative
// when x goes first.
int64_t compare_in_order(sort_by order, bool descending, const File_facts& x, const File_facts& y);

class C_Sorting : public Zant_class<C_Sorting> {
public:
    // Negative when the element at i goes before the one at j, positive after, 0 equal.
    virtual int64_t compare(int64_t, int64_t) { return 0; }
    virtual void swap(int64_t, int64_t) {}
    // Whether two positions hold entries of the same directory (for sort_from).
    virtual bool same_group(int64_t, int64_t) { return true; }

    void sort(int64_t count);
    // Sorts the run from `start` up to the last position of the same group; `count` is the
    // number of positions in all.
    void sort_from(int64_t start, int64_t count);

    // Partition steps the last sort took (for tests and benchmarks).
    int64_t steps_taken() const { return steps_; }

private:
    void run_steps();
    void partition_step();
    bool greater(int64_t a, int64_t b) { return compare(a, b) > 0; }

    std::vector<std::pair<int64_t, int64_t>> stack_;  // (start, length)
    int64_t steps_ = 0;
};

}  // namespace quovex
