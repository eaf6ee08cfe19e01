#include "browse/sorting.h"

#include "browse/image.h"

namespace quovex {

void C_Sorting::sort(int64_t count) {
    stack_.clear();
    stack_.emplace_back(0, count);
    run_steps();
}

void C_Sorting::sort_from(int64_t start, int64_t count) {
    stack_.clear();
    if (start < 0 || start >= count) return;
    int64_t p = start + 1;
    while (p < count && same_group(start, p)) ++p;
    if (p < count) {
        stack_.emplace_back(start, p - start);
    } else if (count - start > 1) {
        stack_.emplace_back(start, count - start);
    }
    run_steps();
}

void C_Sorting::run_steps() {
    // Every step either fixes at least one element or ends a run of at most one, so the
    // stack empties after at most 2 × n + 1 steps.
    steps_ = 0;
    while (!stack_.empty()) {
        partition_step();
        ++steps_;
    }
}

void C_Sorting::partition_step() {
    auto [s, l] = stack_.back();
    stack_.pop_back();
    if (l <= 1) return;
    if (l == 2) {
        if (greater(s, s + 1)) swap(s, s + 1);
        return;
    }
    const int64_t e_end = s + l - 1;
    const int64_t m = s + l / 2;
    // Median of three: the pivot goes to s, the smallest to m, the largest to the end.
    if (greater(m, e_end)) swap(m, e_end);
    if (greater(m, s)) {
        swap(m, s);
    } else if (greater(s, e_end)) {
        swap(s, e_end);
    }
    if (l == 3) {
        swap(s, m);
        return;
    }
    int64_t k = s + 1;  // left scan
    int64_t i = s + 1;  // end of the block equal to the pivot
    int64_t e = e_end;  // right scan
    for (int64_t rounds = 0; k < e && rounds < 2147483646; ++rounds) {
        while (!greater(k, s)) {
            if (compare(k, s) == 0) {
                swap(k, i);
                ++i;
            }
            if (k >= e) break;
            ++k;
        }
        while (k < e) {
            if (greater(e, s)) {
                --e;
            } else {
                swap(k, e);
                if (compare(k, s) != 0) {
                    ++k;
                    --e;
                }
                break;
            }
        }
    }
    if (!greater(k, s)) ++k;
    // The block equal to the pivot (s … i − 1) moves next to the larger elements.
    for (int64_t left = s, right = k - 1; left < i && left <= right; ++left, --right)
        swap(left, right);
    stack_.emplace_back(k, s + l - k);
    stack_.emplace_back(s, k - i);
}

namespace {
template <typename T>
int64_t sign(T d) {
    return static_cast<int64_t>((d > 0) - (d < 0));
}
}  // namespace

int64_t compare_in_order(sort_by order, bool descending, const File_facts& x, const File_facts& y) {
    int64_t by_name = sign(x.file_name.compare(y.file_name));
    int64_t result = 0;
    if (order == sort_by::BY_NAME) {
        result = by_name;
    } else {
        result = sign(directory_view(x.file_name).compare(directory_view(y.file_name)));
        if (result == 0) {
            switch (order) {
                case sort_by::BY_SIZE: result = sign(x.file_size - y.file_size); break;
                case sort_by::BY_CREATE: result = sign(x.created - y.created); break;
                case sort_by::BY_MODIFY: result = sign(x.modified - y.modified); break;
                default: break;
            }
        }
    }
    if (descending) result = -result;
    // Equal keys fall back to the names, never reversed: the quicksort is not stable, and without
    // this each sort (every re-layout sorts) would shuffle them anew.
    return result != 0 ? result : by_name;
}

}  // namespace quovex
