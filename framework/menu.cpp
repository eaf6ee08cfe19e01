#include "framework/menu.h"

#include <string_view>

namespace quovex {

namespace {

using native::Menu_entry;

// Blanks are all control characters and the space; bytes of UTF-8 sequences are not.
bool is_blank(char c) {
    return static_cast<unsigned char>(c) < 33;
}

std::string_view trim_start(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    return s;
}

std::string_view trim_end(std::string_view s) {
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

std::string_view trim(std::string_view s) {
    return trim_end(trim_start(s));
}

// Lines end with "\r\n"; a bare "\n" is taken as a line end too, so texts that went through
// a file or a clipboard converting line ends still parse. Blank lines are dropped here.
std::vector<std::string_view> menu_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (!trim(line).empty()) lines.push_back(line);
    }
    return lines;
}

bool is_marker(std::string_view line, std::string_view marker) {
    return trim(line) == marker;
}

Menu_entry parse_item(std::string_view line) {
    std::string_view name_part, caption;
    if (auto colon = line.find(':'); colon != std::string_view::npos) {
        name_part = line.substr(0, colon);
        caption = trim_start(line.substr(colon + 1));
    } else {
        name_part = caption = trim(line);
    }
    Str flags = Str(name_part).lower();
    Menu_entry entry;
    entry.name = Str(trim(name_part.substr(0, name_part.find(','))));
    entry.caption = Str(caption);
    entry.disabled = flags.view().find(",d") != std::string_view::npos;
    entry.checked = flags.view().find(",c") != std::string_view::npos;
    return entry;
}

class Menu_parser {
public:
    explicit Menu_parser(std::string_view text) : lines_(menu_lines(text)) {}

    Parsed_menu parse() {
        Parsed_menu menu;
        // A ")" left over at the top level has nothing to close: the menu ends there.
        build(menu.entries, menu.names);
        return menu;
    }

private:
    // Appends the items up to the ")" that closes `into` (left unread) or the end of the text,
    // and returns how many it created.
    int64_t build(std::vector<Menu_entry>& into, DynAStr& names) {
        int64_t created = 0;
        while (index_ < lines_.size() && !is_marker(lines_[index_], ")")) {
            Menu_entry entry = parse_item(lines_[index_++]);
            entry.tag = names.count();
            names.add(entry.name);
            ++created;
            if (index_ < lines_.size() && is_marker(lines_[index_], "(")) {
                ++index_;
                // A submenu parent only opens its submenu; an empty one cannot be chosen.
                entry.opens_submenu = true;
                if (build(entry.children, names) == 0) entry.disabled = true;
                if (index_ < lines_.size()) ++index_;  // the ")" that closed the children
            }
            into.push_back(std::move(entry));
        }
        return created;
    }

    std::vector<std::string_view> lines_;
    size_t index_ = 0;
};

}  // namespace

Parsed_menu parse_menu(const Str& text) {
    return Menu_parser(text.view()).parse();
}

Str C_Menu::menu_item(const Str& name, const Str& caption) {
    std::string_view n = name.view();
    return Str(n.substr(0, n.find(':'))) + ":" + caption + "\r\n";
}

Str C_Menu::with_shortcut(const Str& line, const Str& shortcut) {
    Str result(trim_end(line.view()));
    // Touch systems show no shortcut column; a desktop build always has one.
    if (!shortcut.empty()) result += "\t" + shortcut.text();
    result += "\r\n";
    return result;
}

}  // namespace quovex
