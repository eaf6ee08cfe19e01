/*
 * Holds the interface texts in two parallel lists, keys_ and texts_, filled from a compiled-in
 * table, and exchanges them with .lng files on disk. A text is found by its row number alone, so
 * rows must keep their places: load_language edits a copy made by table_lines, and fill_from_lines
 * puts it back row for row. start_up picks the directory, writes the English file from the still
 * unchanged table and only then loads the stored language. When the written file differs from its
 * previous contents, the other translations beside it are brought up to date too.
 */
#include "runtime/localize_str.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "runtime/config.h"
#include "runtime/date_time.h"
#include "runtime/file_path.h"
#include "runtime/text_file.h"

namespace quovex {

namespace {

// For a section row, key is the whole "[{Name}]" header and text is empty.
struct Builtin_text {
    const char* key;
    const char* text;
};

// The list is expanded twice over by the two macros, so headers and strings land in one array in
// file order. More entries than kTextCount do not compile.
constexpr std::array<Builtin_text, kTextCount> kBuiltin = {{
#define QUOVEX_SECTION(section) {"[{" #section "}]", ""},
#define QUOVEX_TEXT(section, key, text) {#key, text},
#include "runtime/builtin_texts.def"
#undef QUOVEX_SECTION
#undef QUOVEX_TEXT
}};

// Only the first character decides, so a line with leading blanks must be trimmed before it is
// passed in.
bool is_header(const Str& line) {
    return line.starts_with("[");
}

// Sections are compared by their header up to the first "]", so a header that was marked
// obsolete still names its section.
Str section_id(const Str& header) {
    auto close = header.view().find(']');
    // Without a "]" the npos is passed on as the length, which takes the whole line.
    return Str(header.view().substr(0, close == std::string_view::npos ? close : close + 1));
}

// "key=" of a string line (the whole line when it has no "=").
std::string_view key_with_equals(const Str& line) {
    // The "=" stays in the result so that a prefix test with "Open=" cannot match "OpenAll=...".
    // Only the first "=" counts: "Sum=a=b" gives "Sum=". The view points into `line` and must not
    // outlive it.
    auto eq = line.view().find('=');
    return eq == std::string_view::npos ? line.view() : line.view().substr(0, eq + 1);
}

// Changes A to Z only, so the bytes of multi-byte UTF-8 characters pass through untouched and the
// locale plays no part.
Str lower_ascii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return Str(std::move(out));
}

// Lines grouped by section. Lines before the first header form a section with an empty id,
// which counts as the first section of the table.
struct Section {
    Str id;
    int64_t header = -1;        // line of the header, -1 for the lines before any header
    std::vector<int64_t> rows;  // lines of the section, in file order
};

std::vector<Section> split_sections(const DynAStr& lines) {
    // Starts with the section for lines before any header, so back() is valid from the first line
    // on. The rows are indexes into `lines` and go stale once lines are inserted or removed there.
    std::vector<Section> sections(1);
    for (int64_t i = 0; i < lines.count(); ++i) {
        if (is_header(lines.get(i))) {
            sections.push_back({section_id(lines.get(i)), i, {}});
        } else {
            sections.back().rows.push_back(i);
        }
    }
    return sections;
}

// Gives the first of several sections with the same id, and never the one without a header. The
// pointer is into `sections`, which must outlive it unchanged.
const Section* find_section(const std::vector<Section>& sections, const Str& id) {
    for (const auto& s : sections)
        if (s.header >= 0 && s.id == id) return &s;
    return nullptr;
}

// The section of `table` that the lines of `section` (from another file) belong to.
const Section* table_section_for(const std::vector<Section>& table, const Section& section) {
    // Lines without a header of their own are matched with the first headed section of the table.
    // Passing a default Section{} therefore asks for that first section.
    if (section.header >= 0) return find_section(table, section.id);
    for (const auto& s : table)
        if (s.header >= 0) return &s;
    return nullptr;
}

bool contains_line(const DynAStr& lines, const Section* section, const Str& line) {
    if (!section) return false;
    return std::any_of(section->rows.begin(), section->rows.end(),
                       [&](int64_t row) { return lines.get(row) == line; });
}

// The English file is current when it has as many lines as the table and every section of
// it holds the same non-empty lines as the table's section of that name.
bool same_as_table(const DynAStr& file, const DynAStr& table) {
    if (file.count() != table.count()) return false;
    auto file_sections = split_sections(file);
    auto table_sections = split_sections(table);
    for (const auto& section : file_sections) {
        // Lines before the first header are not compared here; they count only towards the number
        // of lines.
        if (section.header < 0) continue;
        const Section* other = find_section(table_sections, section.id);
        for (int64_t row : section.rows)
            if (!file.get(row).empty() && !contains_line(table, other, file.get(row))) return false;
        if (!other) continue;
        // The reverse check is needed because duplicates can hide a missing line: a file with A, A
        // against a table with A, B passes the first loop, and only this one notices that B is
        // absent.
        for (int64_t row : other->rows)
            if (!table.get(row).empty() && !contains_line(file, &section, table.get(row)))
                return false;
    }
    return true;
}

DynAStr trimmed_lines(const DynAStr& lines) {
    DynAStr out;
    for (const auto& line : lines) out.add(line.trimmed());
    return out;
}

bool ensure_directory(const Str& directory) {
    std::string path = directory.text();
    // Creates each prefix that ends before a "/", starting after the root: "/a/b/" makes "/a" and
    // then "/a/b". The last folder is made only if the path ends in "/". Errors of mkdir are
    // ignored, since existing folders fail too; the check at the end decides.
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        ::mkdir(path.substr(0, at).c_str(), 0700);
    return File_path::dir_exists(directory);
}

// Brings one translation up to date with the table; returns whether anything changed.
bool update_translation(DynAStr& lines, const DynAStr& table, const Str& obsolete_mark) {
    // Works in two passes: the first drops or marks what the table no longer has, the second adds
    // what the translation lacks. The table lines are expected to be trimmed, as they are compared
    // with trimmed ones.
    auto table_sections = split_sections(table);
    DynAStr kept;
    bool changed = false;
    const Section* current = table_section_for(table_sections, Section{});
    for (const auto& line : lines) {
        Str clean = line.trimmed();
        if (is_header(clean)) {
            current = find_section(table_sections, section_id(clean));
            if (!current) {
                // The id ends at "]", so a mark from an earlier run is replaced rather than added
                // to. With `current` null, the lines below this header are kept as they are.
                Str marked = section_id(clean) + obsolete_mark;
                changed = changed || marked != line;
                kept.add(marked);
                continue;
            }
        } else if (current) {
            // Only the key is compared, so a translation stays when just the English wording has
            // changed. A blank line has an empty key, which is a prefix of any row, so it stays if
            // the table's section has rows.
            auto key = key_with_equals(clean);
            bool known = std::any_of(current->rows.begin(), current->rows.end(),
                                     [&](int64_t row) { return table.get(row).starts_with(key); });
            if (!known) {
                changed = true;
                continue;
            }
        }
        // The untrimmed line is kept, so blanks at the ends of a translated text survive.
        kept.add(line);
    }
    lines = std::move(kept);

    for (const auto& section : table_sections) {
        if (section.header < 0) continue;
        // Split again for each section, because the lines added in the previous round have shifted
        // the row numbers.
        auto mine = split_sections(lines);
        const Section* have = find_section(mine, section.id);
        if (!have) {
            // A section the translation lacks goes to the end as a whole, with the table's own
            // texts.
            lines.add(table.get(section.header));
            for (int64_t row : section.rows) lines.add(table.get(row));
            changed = true;
            continue;
        }
        // Holds copies, because the key views point into trimmed temporaries that are gone after
        // the statement.
        std::vector<std::string> present;
        for (int64_t r : have->rows) present.emplace_back(key_with_equals(lines.get(r).trimmed()));
        int64_t insert_at = have->header + 1;
        for (int64_t row : section.rows) {
            const Str& wanted = table.get(row);
            if (std::find(present.begin(), present.end(), key_with_equals(wanted)) != present.end())
                continue;
            lines.insert(insert_at++, wanted);
            changed = true;
        }
    }
    return changed;
}

Str executable_directory() {
    std::string path(4096, '\0');
    ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (n <= 0) return Str("./");
    // readlink writes no terminating NUL, so the returned length must cut the buffer to size.
    path.resize(static_cast<size_t>(n));
    return File_path::directory_of(Str(path));
}

Str user_data_directory() {
    const char* data = std::getenv("XDG_DATA_HOME");
    // A relative value is ignored. "/data" gives "/data/quovex/".
    if (data && *data == '/') return Str(data) + "/quovex/";
    const char* home = std::getenv("HOME");
    return Str(home && *home == '/' ? home : "/tmp") + "/.local/share/quovex/";
}

}  // namespace

Localize_str::Localize_str(Str program_directory, Str user_directory)
    : program_directory_(File_path::with_trailing_separator(program_directory)),
      user_directory_(File_path::with_trailing_separator(user_directory)) {
    // Both lists get one entry per row, headers included, so the same index serves both.
    for (const auto& entry : kBuiltin) {
        keys_.add(entry.key);
        texts_.add(entry.text);
    }
}

Localize_str& Localize_str::program() {
    // Built on the first call, so the built-in texts can be read through tr even before start_up.
    static Localize_str service(executable_directory(), user_data_directory());
    return service;
}

void Localize_str::start_up() {
    // Beside the program, one folder up (the build tree), or in share/quovex/ beside bin/ when
    // installed; the program's own folder when none holds the English file yet.
    language_directory_ = program_directory_;
    for (const char* place : {"", "../", "../share/quovex/"}) {
        if (File_path::file_exists(program_directory_ + place + "English_EN.lng")) {
            language_directory_ = program_directory_ + place;
            break;
        }
    }
    // Must come before load_language: it writes whatever the table holds at that moment, which
    // would otherwise be the translated texts.
    ensure_default_language_file("EN", "English");
    Str language = C_Config::open_for_read("Quovex6", area::USER, "")->read_string("Language");
    if (!language.empty()) load_language(language, true);
}

void Localize_str::set_language_directory(const Str& directory) {
    language_directory_ = File_path::with_trailing_separator(directory);
}

Str Localize_str::directory_or_program() const {
    return language_directory_.empty() ? program_directory_ : language_directory_;
}

DynAStr Localize_str::table_lines() const {
    DynAStr lines;
    for (int64_t i = 0; i < keys_.count(); ++i) {
        const Str& key = keys_.get(i);
        // Row i of the result is entry i of the table. Key "Open" with text "Open file" becomes
        // "Open=Open file", and a header stays bare.
        lines.add(is_header(key) ? key : key + "=" + texts_.get(i));
    }
    return lines;
}

void Localize_str::fill_from_lines(const DynAStr& lines) {
    // Surplus lines are ignored, and with too few lines the remaining entries keep their texts.
    int64_t n = std::min(lines.count(), keys_.count());
    for (int64_t i = 0; i < n; ++i) {
        const Str& line = lines.get(i);
        auto eq = line.view().find('=');
        if (is_header(line) || eq == std::string_view::npos) {
            keys_.set(i, line);
            texts_.set(i, Str());
        } else {
            keys_.set(i, Str(line.view().substr(0, eq)));
            texts_.set(i, Str(line.view().substr(eq + 1)));
        }
    }
}

void Localize_str::ensure_default_language_file(const Str& code, const Str& name) {
    if (defaults_written_) return;
    // Set before the attempt, so a failed write is not tried again by this object.
    defaults_written_ = true;
    DynAStr table = table_lines();
    Str file_name = name + "_" + code + ".lng";
    Str file = directory_or_program() + file_name;
    // Read before the write below replaces the file, since the comparison at the end needs the old
    // contents.
    DynAStr previous = read_text_lines(file);
    if (!write_text_lines(file, table)) {
        // The program's directory is often not writable: keep the file per user instead.
        if (directory_or_program() == user_directory_ || !ensure_directory(user_directory_)) return;
        file = user_directory_ + file_name;
        // The per-user copy has its own history, so the comparison must use its old contents and
        // not those of the program's folder.
        previous = read_text_lines(file);
        if (!write_text_lines(file, table)) return;
    }
    if (!same_as_table(trimmed_lines(previous), trimmed_lines(table)))
        update_other_files(file, trimmed_lines(table));
}

void Localize_str::update_other_files(const Str& written, const DynAStr& table) const {
    Str directory = File_path::directory_of(written);
    Str written_lower = lower_ascii(File_path::file_name_of(written).view());
    Str obsolete_mark = " // did not used ? " + date_time_text(now_date_time());
    DynAStr entries;
    File_path::list(directory, entries);
    for (const auto& entry : entries) {
        Str lower = lower_ascii(entry.view());
        // The file just written is skipped. Folders drop out as well, because their listed names
        // end in "/" and not in ".lng".
        if (!lower.ends_with(".lng") || lower == written_lower) continue;
        DynAStr lines = read_text_lines(directory + entry);
        if (update_translation(lines, table, obsolete_mark))
            write_text_lines(directory + entry, lines);
    }
}

Str Localize_str::find_language_file(const Str& code, const Str& directory) const {
    Str dir = directory.empty() ? user_directory_ : File_path::with_trailing_separator(directory);
    if (!File_path::dir_exists(dir)) return Str();
    DynAStr entries;
    File_path::list(dir, entries);
    // The underscore belongs to the suffix, so code "de" finds "Deutsch_DE.lng" but not
    // "Abcde.lng". If several files match, the first in directory order is taken.
    std::string suffix = "_" + lower_ascii(code.view()).text();
    for (const auto& entry : entries) {
        Str lower = lower_ascii(entry.view());
        if (!lower.ends_with(".lng")) continue;
        if (std::string_view(lower.view()).substr(0, lower.view().size() - 4).ends_with(suffix))
            return dir + entry;
    }
    return Str();
}

void Localize_str::load_language(const Str& code, bool reset) {
    if (reset) ensure_default_language_file("", "Default");
    Str file = find_language_file(code, directory_or_program());
    if (file.empty()) file = find_language_file(code, user_directory_);
    if (file.empty()) return;

    // A copy is edited, and the live table changes only at the end, if a line was replaced.
    DynAStr table = table_lines();
    auto sections = split_sections(table);
    const Section* current = table_section_for(sections, Section{});
    bool replaced = false;
    for (const auto& line : read_text_lines(file)) {
        if (is_header(line)) {
            // An unknown section gives null, and its lines are then skipped until the next header.
            current = find_section(sections, section_id(line));
            continue;
        }
        auto eq = line.view().find('=');
        if (!current || eq == std::string_view::npos) continue;
        auto key = line.view().substr(0, eq + 1);
        for (int64_t row : current->rows) {
            if (key_with_equals(table.get(row)) == key) {
                // The whole line replaces the row in place, so its position stays valid. If the
                // file repeats a key in a section, the last one wins.
                table.set(row, line);
                replaced = true;
                break;
            }
        }
    }
    if (replaced) fill_from_lines(table);
}

Str Localize_str::list_languages() const {
    // Both folders: the program's may be read-only, and then the English file (and any language
    // the user added) lives in the per-user one. A code found in both is listed once, as
    // load_language takes it: from the program's folder first.
    std::string out;
    std::vector<std::string> codes;
    auto collect = [&](const Str& directory) {
        DynAStr entries;
        File_path::list(directory, entries);
        // Sorted, so that the Language menu does not depend on the file system's order.
        std::sort(entries.begin(), entries.end());
        for (const auto& entry : entries) {
            if (!lower_ascii(entry.view()).ends_with(".lng")) continue;
            auto base = entry.view().substr(0, entry.view().size() - 4);
            // The last underscore separates name and code: "My_Lang_DE.lng" gives "My_Lang" and
            // "DE". Without one, the whole base is the name and the code is empty.
            auto underscore = base.rfind('_');
            auto name = underscore == std::string_view::npos ? base : base.substr(0, underscore);
            auto code = underscore == std::string_view::npos ? "" : base.substr(underscore + 1);
            // Codes are compared in lower case, so "de" and "DE" count as one language, while the
            // list shows the spelling of the first file found.
            std::string key = lower_ascii(code).text();
            if (std::find(codes.begin(), codes.end(), key) != codes.end()) continue;
            codes.push_back(key);
            out += ";" + std::string(name) + ";" + std::string(code);
        }
    };
    collect(directory_or_program());
    if (user_directory_ != directory_or_program()) collect(user_directory_);
    // Each entry was added with a leading ";", so the first one is cut off.
    return Str(out.empty() ? out : out.substr(1));
}

}  // namespace quovex
