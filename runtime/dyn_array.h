#pragma once
// Growable arrays that never fail on a bad index: reads out of range give the array's default
// element, writes out of range do nothing.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "runtime/object.h"
#include "runtime/str.h"

namespace quovex {

template <class T>
class DynA {
public:
    DynA() = default;
    DynA(std::initializer_list<T> items) : items_(items) {}
    explicit DynA(std::vector<T> items, T default_element = T())
        : items_(std::move(items)), default_(std::move(default_element)) {}

    int64_t count() const { return static_cast<int64_t>(items_.size()); }
    bool empty() const { return items_.empty(); }

    const T& get(int64_t i) const { return in_range(i) ? items_[i] : default_; }
    void set(int64_t i, T v) {
        if (in_range(i)) items_[i] = std::move(v);
    }
    // A position beyond the end appends; kAppend says so explicitly.
    void insert(int64_t i, T v) {
        auto at = std::clamp<int64_t>(i, 0, count());
        items_.insert(items_.begin() + at, std::move(v));
    }
    void add(T v) { items_.push_back(std::move(v)); }
    // Removes up to `n` elements from `start`; nothing when `start` is out of range.
    void remove(int64_t start, int64_t n) {
        if (!in_range(start) || n <= 0) return;
        n = std::min(n, count() - start);
        items_.erase(items_.begin() + start, items_.begin() + start + n);
    }
    // First position holding `v` (object arrays compare identity), or -1.
    int64_t index_of(const T& v) const {
        auto it = std::find(items_.begin(), items_.end(), v);
        return it == items_.end() ? -1 : it - items_.begin();
    }
    void swap(int64_t i, int64_t j) {
        if (in_range(i) && in_range(j)) std::swap(items_[i], items_[j]);
    }
    void clear() { items_.clear(); }

    const T& default_element() const { return default_; }
    std::vector<T>& items() { return items_; }
    const std::vector<T>& items() const { return items_; }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    static constexpr int64_t kAppend = 0x7FFFFFFF;

private:
    // Compared unsigned, so a negative index is out of range too.
    bool in_range(int64_t i) const { return static_cast<uint64_t>(i) < items_.size(); }

    std::vector<T> items_;
    T default_{};
};

using DynAInt = DynA<int64_t>;
using DynAReal = DynA<double>;
using DynAByte = DynA<uint8_t>;
using DynAStr = DynA<Str>;
// Elements are counted references (default: NONE) or structures copied whole.
template <class T>
using DynAObj = DynA<T>;

}  // namespace quovex
