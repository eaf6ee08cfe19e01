#pragma once
// The localisation service. It keeps the table of texts (built-in English by default), writes
// the English table out as a language file translators can copy, brings the other language
// files of that directory up to date when the table changes, loads a chosen language and lists
// the languages for the Language menu.
//
// A language file is "<name>_<CODE>.lng": UTF-8 with a byte order mark, CR LF line ends,
// "[{Section}]" headers and "key=text" lines.

#include "runtime/dyn_array.h"
#include "runtime/str.h"
#include "runtime/texts.h"

namespace quovex {

class Localize_str {
public:
    // `program_directory` holds the executable; `user_directory` is the per-user data folder.
    // Both end with "/".
    Localize_str(Str program_directory, Str user_directory);

    // The running program's service: the executable's directory and $XDG_DATA_HOME/quovex/.
    static Localize_str& program();

    // Once before the main window is built: choose the language directory, write the English
    // file, then load the language stored in the settings.
    void start_up();

    const Str& text(Txt t) const { return texts_.get(static_cast<int64_t>(t)); }

    void set_language_directory(const Str& directory);
    const Str& language_directory() const { return language_directory_; }
    const Str& program_directory() const { return program_directory_; }
    const Str& user_directory() const { return user_directory_; }

    // Writes the current table as <name>_<code>.lng, once per run, and updates the other
    // language files beside it when the table has changed since that file was written.
    void ensure_default_language_file(const Str& code, const Str& name);
    // Applies <anything>_<code>.lng to the table; keys the file lacks keep their text.
    void load_language(const Str& code, bool reset);
    // ";"-separated display names and codes: "Deutsch;de;English;EN".
    Str list_languages() const;
    // The language file for `code` in `directory` (the per-user one when empty), or "".
    Str find_language_file(const Str& code, const Str& directory) const;

    // The table as file lines: "[{Section}]" headers and "key=text" strings, in table order.
    DynAStr table_lines() const;
    // Refills the table from such lines, at most as many entries as the table has.
    void fill_from_lines(const DynAStr& lines);

private:
    Str directory_or_program() const;
    void update_other_files(const Str& written, const DynAStr& table) const;

    Str program_directory_;
    Str user_directory_;
    Str language_directory_;
    bool defaults_written_ = false;
    DynAStr keys_;
    DynAStr texts_;
};

// The current text at position `t` of the running program's table.
inline const Str& tr(Txt t) {
    return Localize_str::program().text(t);
}

}  // namespace quovex
