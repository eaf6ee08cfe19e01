/*
 * Runs the sorter over plain vectors and compares the outcome with std::sort, std::is_sorted or a
 * written-out order. The sorter sees its data only as indices: it asks compare for an order and
 * calls swap to exchange two places, so the vector itself shows the result. One sorter object is
 * reused for several inputs, so a sort must not depend on the one before.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "browse/sorting.h"

namespace quovex {
namespace {

// Sorts a plain vector through the sorter's compare and swap.
class C_Int_sorter : public Zant_class<C_Int_sorter, C_Sorting> {
public:
    std::vector<int> values;
    // Stays empty in the tests that call sort, so same_group may be asked only once a test has
    // filled it.
    std::vector<int> groups;
    int64_t compare(int64_t i, int64_t j) override {
        return (values[i] > values[j]) - (values[i] < values[j]);
    }
    void swap(int64_t i, int64_t j) override { std::swap(values[i], values[j]); }
    bool same_group(int64_t i, int64_t j) override { return groups[i] == groups[j]; }
};

TEST(Sorting, SortsEveryShapeOfInput) {
    std::mt19937 random(7);
    auto sorter = C_Int_sorter::create();
    for (int n : {0, 1, 2, 3, 4, 5, 8, 17, 100, 1000}) {
        // A spread of 1 makes all values 0, and 3 gives long runs of duplicates.
        for (int spread : {1, 3, 1000000}) {
            sorter->values.clear();
            for (int i = 0; i < n; ++i)
                sorter->values.push_back(static_cast<int>(random() % spread));
            auto expected = sorter->values;
            std::sort(expected.begin(), expected.end());
            sorter->sort(n);
            EXPECT_EQ(sorter->values, expected) << n << " " << spread;
            EXPECT_LE(sorter->steps_taken(), 2 * n + 1);
        }
    }
}

TEST(Sorting, SortedAndReversedInputs) {
    auto sorter = C_Int_sorter::create();
    for (bool reversed : {false, true}) {
        sorter->values.resize(500);
        for (int i = 0; i < 500; ++i) sorter->values[i] = reversed ? 500 - i : i;
        sorter->sort(500);
        EXPECT_TRUE(std::is_sorted(sorter->values.begin(), sorter->values.end()));
    }
}

TEST(Sorting, SortFromSortsOneGroupOnly) {
    auto sorter = C_Int_sorter::create();
    sorter->values = {9, 3, 7, 1, 8, 2, 6};
    sorter->groups = {0, 1, 1, 1, 2, 2, 2};
    // Index 1 is in group 1, which covers 1 to 3: 3, 7, 1 become 1, 3, 7.
    sorter->sort_from(1, 7);
    EXPECT_EQ(sorter->values, (std::vector<int>{9, 1, 3, 7, 8, 2, 6}));
    sorter->sort_from(4, 7);  // the last group runs to the end
    EXPECT_EQ(sorter->values, (std::vector<int>{9, 1, 3, 7, 2, 6, 8}));
    sorter->sort_from(0, 7);  // a group of one: nothing to do
    EXPECT_EQ(sorter->values[0], 9);
}

TEST(Sorting, TheBaseSorterComparesEqualAndSwapsNothing) {
    auto plain = C_Sorting::create();
    plain->sort(10);
    EXPECT_LE(plain->steps_taken(), 21);
}

}  // namespace
}  // namespace quovex
