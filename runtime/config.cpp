/*
 * Stores an application's named settings as text in one file per user and application, or in one
 * file for the whole machine. Nothing is cached between calls: a read loads the file, splits it
 * into lines and looks for one line, while a write loads it, changes that line and replaces the
 * file. Reads and writes by type all pass through read_raw and write_raw, which get the path from
 * file_name; an empty path means there is no store, so reads find nothing and writes do nothing.
 */
#include "runtime/config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "runtime/atomic_file.h"
#include "runtime/file_path.h"
#include "runtime/numbers.h"

namespace quovex {

// The file is a list of lines: "[section]" group headers and "name=kind:text" values, where
// kind is "s" (text) or "i" (32-bit integer; booleans are 0 or 1). Names, sections and texts
// escape "\", line ends, "=" and "]" with a backslash. Lines that do not parse are kept as
// they are when the file is rewritten, so a damaged file loses nothing more.
namespace {

// The special characters become a backslash and a letter, so a raw "=" never stands inside a
// stored name and a written value line never ends in "]". The name "a=b]" is stored as "a\eb\b".
std::string escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '=': out += "\\e"; break;
            case ']': out += "\\b"; break;
            default: out += c;
        }
    }
    return out;
}

std::string unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to combine with and stays as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        switch (text[++i]) {
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 'e': out += '='; break;
            case 'b': out += ']'; break;
            // This also turns a doubled backslash back into one; an unknown escape yields its
            // second character.
            default: out += text[i];
        }
    }
    return out;
}

bool is_header(std::string_view line) {
    return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

// An unset, empty or relative value counts as missing, so that the store never depends on the
// current directory.
Str env_or(const char* name, const Str& fallback) {
    const char* value = std::getenv(name);
    return value && *value == '/' ? Str(value) : fallback;
}

Str store_directory(area where) {
    if (where == area::MACHINE) {
        Str dirs = env_or("XDG_CONFIG_DIRS", "/etc/xdg");
        // Only the first folder of the list is used: "/etc/a:/etc/b" gives "/etc/a/quovex/".
        // Without a colon, substr takes the whole text.
        auto colon = dirs.view().find(':');
        return Str(dirs.view().substr(0, colon)) + "/quovex/";
    }
    const char* home = std::getenv("HOME");
    // With neither variable usable the base stays empty, and the user has no store.
    Str base = env_or("XDG_CONFIG_HOME", home && *home == '/' ? Str(home) + "/.config" : Str());
    return base.empty() ? Str() : base + "/quovex/";
}

struct Settings_file {
    std::vector<std::string> lines;

    // Keeps "no file yet" (an empty list) apart from "cannot be read" (nullopt), because write_raw
    // may create the first but must not overwrite the second.
    static std::optional<Settings_file> load(const std::string& path) {
        Settings_file file;
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT) return file;  // a store that was never written is empty
            return std::nullopt;
        }
        std::string data;
        char buf[16384];
        for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                ::close(fd);
                return std::nullopt;
            }
            if (n == 0) break;
            data.append(buf, static_cast<size_t>(n));
        }
        ::close(fd);
        size_t start = 0;
        // The line end closing the file adds no empty line: "a\nb\n" gives two lines, which save()
        // writes back as the same bytes.
        while (start < data.size()) {
            size_t end = data.find('\n', start);
            if (end == std::string::npos) end = data.size();
            file.lines.push_back(data.substr(start, end - start));
            start = end + 1;
        }
        return file;
    }

    struct Place {
        long value = -1;   // the line holding the value, or -1
        long append = -1;  // where a new value of the group goes, or -1 when there is no group
    };

    // The first matching line wins, and the search goes on through later groups with the same
    // header. Names are compared in escaped form.
    Place find(const std::string& section, const std::string& name) const {
        const std::string header = "[" + escape(section) + "]";
        const std::string key = escape(name) + "=";
        Place place;
        bool inside = false;
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            if (is_header(line)) {
                inside = line == header;
                // A group without values takes its first one directly below the header.
                if (inside && place.append < 0) place.append = static_cast<long>(i) + 1;
                continue;
            }
            if (!inside) continue;
            if (line.starts_with(key)) {
                place.value = static_cast<long>(i);
                return place;
            }
            // Blank lines do not move the place, so a new value goes above the gap before the next
            // group: with "[a]", "x=i:1", "", "[b]" it is inserted at index 2.
            if (!line.empty()) place.append = static_cast<long>(i) + 1;
        }
        return place;
    }

    bool get(const std::string& section, const std::string& name, char& kind,
             std::string& text) const {
        long at = find(section, name).value;
        if (at < 0) return false;
        std::string_view value(lines[at]);
        value.remove_prefix(escape(name).size() + 1);
        // A value without a kind and colon counts as missing; set() still finds its line by name
        // and replaces it.
        if (value.size() < 2 || value[1] != ':') return false;
        kind = value[0];
        text = unescape(value.substr(2));
        return true;
    }

    void set(const std::string& section, const std::string& name, char kind,
             const std::string& text) {
        std::string line = escape(name) + "=" + kind + ":" + escape(text);
        Place place = find(section, name);
        if (place.value >= 0) {
            lines[place.value] = line;
        } else if (place.append >= 0) {
            lines.insert(lines.begin() + place.append, line);
        } else {
            // A blank line sets the new group apart, unless the file is empty or already ends in
            // one.
            if (!lines.empty() && !lines.back().empty()) lines.emplace_back();
            lines.push_back("[" + escape(section) + "]");
            lines.push_back(line);
        }
    }

    // Written whole or not at all (atomic_file.h), readable by the user alone.
    bool save(const std::string& path) const {
        std::string data;
        for (const auto& line : lines) data += line + "\n";
        // The folder has to exist first, since the temporary file is created inside it.
        File_path::make_directories(File_path::directory_of(Str(path)), 0700);
        // The mode 0600 is for a new file; a regular file being replaced passes its own
        // permissions on.
        return Atomic_file::write(Str(path), data, 0600);
    }
};

// The whole text must be a number in range: "12x", "" and "2147483648" all give nullopt.
std::optional<int32_t> parse_int32(std::string_view text) {
    int32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

// Touches no file, so a missing or unreadable store shows only in later reads and writes.
Ref<C_Config> C_Config::open(const Str& app_name, area where, const Str& section, bool read_only) {
    auto config = create();
    config->app_name = app_name;
    config->where = where;
    config->section = section;
    config->read_only = read_only;
    config->create_keys = true;
    return config;
}

Ref<C_Config> C_Config::open_for_read(const Str& app_name, area where, const Str& section) {
    return open(app_name, where, section, true);
}

Ref<C_Config> C_Config::open_for_write(const Str& app_name, area where, const Str& section) {
    return open(app_name, where, section, false);
}

Str C_Config::file_name() const {
    if (is_none() || section.starts_with("HKEY_")) return Str();
    Str dir = store_directory(where);
    if (dir.empty()) return Str();
    // The application name is not part of this path: programs share the file and only their
    // sections keep them apart.
    if (where == area::MACHINE) return dir + "machine.conf";
    // The application name becomes a file name: keep it from naming another directory.
    std::string name = app_name.text();
    for (char& c : name)
        if (c == '/' || c == '\0') c = '_';
    // A leading dot would make a hidden file: "../x" has become ".._x" and ends as "_.._x.conf".
    // An empty name gives "_.conf".
    if (name.empty() || name[0] == '.') name.insert(0, "_");
    return dir + name + ".conf";
}

bool C_Config::read_raw(const Str& name, char& kind, std::string& text) const {
    Str path = file_name();
    if (path.empty()) return false;
    auto file = Settings_file::load(path.text());
    return file && file->get(section.text(), name.text(), kind, text);
}

void C_Config::write_raw(const Str& name, char kind, const std::string& text) {
    if (read_only) return;
    Str path = file_name();
    if (path.empty()) return;
    auto file = Settings_file::load(path.text());
    if (!file) return;  // unreadable: leave it alone rather than replace what we cannot see
    // Saving a whole group of settings rewrites only what changed: each write is a synced
    // file replacement, too slow to repeat for every unchanged value.
    char old_kind = 0;
    std::string old_text;
    // The kind counts too: the text "1" and the integer 1 are different values.
    if (file->get(section.text(), name.text(), old_kind, old_text) && old_kind == kind &&
        old_text == text)
        return;
    file->set(section.text(), name.text(), kind, text);
    file->save(path.text());
}

Str C_Config::read_string(const Str& name) const {
    char kind;
    std::string text;
    // The kind is set only when read_raw succeeds, so it must be tested second.
    return read_raw(name, kind, text) && kind == 's' ? Str(std::move(text)) : Str();
}

void C_Config::write_string(const Str& name, const Str& value) {
    write_raw(name, 's', value.text());
}

int64_t C_Config::read_int(const Str& name) const {
    char kind;
    std::string text;
    if (!read_raw(name, kind, text) || kind != 'i') return 0;
    // Text that is no 32-bit integer reads as 0, like a missing value.
    return parse_int32(text).value_or(0);
}

void C_Config::write_int(const Str& name, int64_t value) {
    // Larger values wrap: 4294967297 is stored as 1, and 2147483648 as -2147483648.
    auto low = static_cast<int32_t>(static_cast<uint32_t>(value));  // the low 32 bits
    write_raw(name, 'i', std::to_string(low));
}

bool C_Config::read_bool(const Str& name) const {
    // The default is for an absent value only; one stored as text exists, reads as 0 and gives
    // false.
    if (!exists(name)) return missing_bool;
    return read_int(name) != 0;
}

void C_Config::write_bool(const Str& name, bool value) {
    write_int(name, value ? 1 : 0);
}

double C_Config::read_real(const Str& name) const {
    return parse_real(read_string(name).view());
}

void C_Config::write_real(const Str& name, double value) {
    // Reals are kept as text of kind "s", so read_int on one returns 0.
    write_string(name, format_real(value));
}

bool C_Config::exists(const Str& name) const {
    char kind;
    std::string text;
    return read_raw(name, kind, text);
}

}  // namespace quovex
