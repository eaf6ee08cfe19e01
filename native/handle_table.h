#pragma once
// Platform objects are known to the layers above only by integer handles into tables like
// this one. Handle 0 is never used, so 0 means "none"; an operation on 0 or on a freed slot
// finds nothing and does nothing.
//
// Qt objects are held through QPointer: Qt frees a window's children with the window, and a
// slot must then read as empty rather than keep a dangling pointer for a later call to act on.

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace quovex::native {

template <class T>
class Handle_table {
public:
    // Takes the highest free slot (scanning down from the end to 1), or appends one.
    int64_t add(T* object) {
        for (auto i = static_cast<int64_t>(slots_.size()) - 1; i >= 1; --i) {
            if (!slots_[i]) {
                slots_[i] = object;
                return i;
            }
        }
        if (slots_.empty()) slots_.push_back(nullptr);  // slot 0 stays empty
        slots_.push_back(object);
        return static_cast<int64_t>(slots_.size()) - 1;
    }

    T* get(int64_t handle) const {
        if (handle <= 0 || handle >= static_cast<int64_t>(slots_.size())) return nullptr;
        return slots_[handle];
    }

    void remove(int64_t handle) {
        if (get(handle)) slots_[handle] = nullptr;
    }

    // Lowest free slot from 1 upward, for tables that fill from the bottom.
    int64_t add_low(T* object) {
        for (size_t i = 1; i < slots_.size(); ++i) {
            if (!slots_[i]) {
                slots_[i] = object;
                return static_cast<int64_t>(i);
            }
        }
        return add(object);
    }

private:
    using Slot = std::conditional_t<std::is_base_of_v<QObject, T>, QPointer<T>, T*>;
    std::vector<Slot> slots_;
};

}  // namespace quovex::native
