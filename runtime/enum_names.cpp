/*
 * Cuts the list at its commas into trimmed views of the caller's text, which must outlive the
 * object; a name's position equals its enumerator's value.
 */
#include "runtime/enum_names.h"

namespace quovex {

Enum_names::Enum_names(std::string_view type, std::string_view list) : type_name(type) {
    auto trim = [](std::string_view s) {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\n')) s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\n')) s.remove_suffix(1);
        return s;
    };
    while (!list.empty()) {
        auto comma = list.find(',');
        names.push_back(trim(list.substr(0, comma)));
        // No comma left: that was the last name.
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
}

}  // namespace quovex
