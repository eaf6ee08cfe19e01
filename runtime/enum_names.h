#pragma once
// Enumerations whose value names can be read at run time:
//   QUOVEX_ENUM(encoding, DEFAULT, ASCII, UTF8)
// declares `enum class encoding` and lets enum_name(encoding::UTF8) give "UTF8" and
// enum_from_name<encoding>("UTF8") give the value back. Values are numbered from 0 in
// declaration order; explicit values are not supported.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quovex {

struct Enum_names {
    std::string_view type_name;
    std::vector<std::string_view> names;  // by value

    // Splits the stringised list "A, B, C" of the macro.
    Enum_names(std::string_view type, std::string_view list);
};

// Found by argument-dependent lookup of the enum_names_of(E) that QUOVEX_ENUM declares.
template <class E>
const Enum_names& enum_names() {
    return enum_names_of(E{});
}

template <class E>
std::string_view enum_name(E value) {
    const auto& names = enum_names<E>().names;
    auto i = static_cast<size_t>(value);
    return i < names.size() ? names[i] : std::string_view();
}

template <class E>
int64_t enum_count() {
    return static_cast<int64_t>(enum_names<E>().names.size());
}

template <class E>
std::optional<E> enum_from_name(std::string_view name) {
    const auto& names = enum_names<E>().names;
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<E>(i);
    return std::nullopt;
}

}  // namespace quovex

#define QUOVEX_ENUM(Name, ...)                                        \
    enum class Name : int { __VA_ARGS__ };                            \
    inline const ::quovex::Enum_names& enum_names_of(Name) {          \
        static const ::quovex::Enum_names names(#Name, #__VA_ARGS__); \
        return names;                                                 \
    }
