#pragma once
// The persistent settings store. A store is named by an application name, an area and a
// section; values are read and written one at a time by name. Nothing is cached: every
// operation reads or rewrites the file, so the next read sees the value at once, and every
// rewrite is atomic, so a crash never leaves a half-written file.
//
// Where the values live: USER stores in $XDG_CONFIG_HOME/quovex/<app name>.conf (default
// ~/.config/quovex/), MACHINE stores in <first of $XDG_CONFIG_DIRS, default /etc/xdg>/quovex/
// machine.conf; one [group] per section. Sections that are full registry paths ("HKEY_...")
// name nothing here and read nothing.

#include <cstdint>

#include "runtime/enum_names.h"
#include "runtime/object.h"
#include "runtime/str.h"

namespace quovex {

QUOVEX_ENUM(area, USER, MACHINE)

class C_Config : public Zant_class<C_Config> {
public:
    static Ref<C_Config> open_for_read(const Str& app_name, area where, const Str& section);
    static Ref<C_Config> open_for_write(const Str& app_name, area where, const Str& section);

    Str read_string(const Str& name) const;
    void write_string(const Str& name, const Str& value);
    // A 32-bit value, read back signed; 0 when missing or not an integer.
    int64_t read_int(const Str& name) const;
    void write_int(const Str& name, int64_t value);
    // Any non-zero integer reads as true; a missing value reads as `missing_bool`.
    bool read_bool(const Str& name) const;
    void write_bool(const Str& name, bool value);
    // Stored as text with a decimal point, so it reads back whatever the user's locale.
    double read_real(const Str& name) const;
    void write_real(const Str& name, double value);
    bool exists(const Str& name) const;

    // The file behind the store; empty when the store names no place (it then does nothing).
    Str file_name() const;

    Str app_name;
    area where = area::USER;
    Str section;
    bool read_only = true;
    bool create_keys = true;
    bool missing_bool = false;

private:
    static Ref<C_Config> open(const Str& app_name, area where, const Str& section, bool read_only);
    // The stored "kind:text" of a value, or nothing.
    bool read_raw(const Str& name, char& kind, std::string& text) const;
    void write_raw(const Str& name, char kind, const std::string& text);
};

}  // namespace quovex
