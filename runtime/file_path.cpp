#include "runtime/file_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <optional>
#include <string>

#include "runtime/trash.h"

namespace quovex::File_path {

namespace {

// A name the system can take as it is: a NUL inside would silently cut the path short.
bool usable(const Str& name) {
    return !name.empty() && name.view().find('\0') == std::string_view::npos;
}

bool same_entry(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Changes letter case on a case-insensitive file system (vfat, exfat, casefolded ext4), where
// both names lead to the same entry and a single rename is a no-op: go through a spare name.
void rename_letter_case(const Str& from, const Str& to) {
    for (int n = 1; n < 100; ++n) {
        Str spare = from + ".quovex-rename-" + Str(std::to_string(n));
        if (rename_no_replace(from, spare)) {
            if (!rename_no_replace(spare, to)) ::rename(spare.c_str(), from.c_str());
            return;
        }
        if (errno != EEXIST) return;
    }
}

// Values as entry details need them: statx gives the birth time where the file system keeps
// one; where statx is missing or blocked (old kernels, some container filters) plain stat
// serves with the change time.
std::optional<file_detail> read_detail(const char* name, bool follow) {
    file_detail d;
    struct statx sx {};
    int flags = AT_STATX_SYNC_AS_STAT | (follow ? 0 : AT_SYMLINK_NOFOLLOW);
    if (::statx(AT_FDCWD, name, flags, STATX_BASIC_STATS | STATX_BTIME, &sx) == 0) {
        auto time_of = [](const struct statx_timestamp& t) {
            return date_time_from_unix(t.tv_sec, t.tv_nsec);
        };
        d.attributes = sx.stx_mode;
        d.size = static_cast<double>(sx.stx_size);
        d.created = time_of((sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_ctime);
        d.modified = time_of(sx.stx_mtime);
        d.accessed = time_of(sx.stx_atime);
        return d;
    }
    if (errno != ENOSYS && errno != EPERM) return std::nullopt;
    struct stat st {};
    if ((follow ? ::stat(name, &st) : ::lstat(name, &st)) != 0) return std::nullopt;
    d.attributes = st.st_mode;
    d.size = static_cast<double>(st.st_size);
    d.created = date_time_from_unix(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
    d.modified = date_time_from_unix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    d.accessed = date_time_from_unix(st.st_atim.tv_sec, st.st_atim.tv_nsec);
    return d;
}

// "RWX|RX|-": owner, group and others; a missing letter or group grants nothing.
mode_t permission_bits(std::string_view flags) {
    mode_t bits = 0;
    int shift = 6;
    for (char c : flags) {
        if (c == '|') {
            shift -= 3;
            if (shift < 0) break;
        } else if (c == 'R' || c == 'r') {
            bits |= 4 << shift;
        } else if (c == 'W' || c == 'w') {
            bits |= 2 << shift;
        } else if (c == 'X' || c == 'x') {
            bits |= 1 << shift;
        }
    }
    return bits;
}

}  // namespace

bool file_exists(const Str& name) {
    if (!usable(name)) return false;
    struct stat st {};
    if (::stat(name.c_str(), &st) == 0) return !S_ISDIR(st.st_mode);
    return ::lstat(name.c_str(), &st) == 0;
}

bool dir_exists(const Str& name) {
    if (!usable(name)) return false;
    struct stat st {};
    return ::stat(with_trailing_separator(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void remove(const Str& name) {
    if (!usable(name)) return;
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        ::rmdir(name.c_str());
    } else {
        ::unlink(name.c_str());  // a link to a directory goes, the directory stays
    }
}

bool make_directories(const Str& dir, int mode) {
    if (!usable(dir)) return false;
    std::string path = dir.text();
    if (path.back() != '/') path += '/';
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        ::mkdir(path.substr(0, at).c_str(), static_cast<mode_t>(mode));
    return dir_exists(dir);
}

bool rename_no_replace(const Str& from, const Str& to) {
    if (!usable(from) || !usable(to)) return false;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // The file system cannot promise "no replace" itself (some network ones). A hard link
    // fails on an existing name as one step, so a file appearing meanwhile is never replaced.
    struct stat st {};
    if (::lstat(from.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        if (::link(from.c_str(), to.c_str()) == 0) {
            ::unlink(from.c_str());
            return true;
        }
        if (errno == EEXIST || errno == EXDEV || errno == ENOENT) return false;
    }
    // No hard links here (vfat, exfat): look first.
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

void rename(const Str& from, const Str& to) {
    if (!usable(from) || !usable(to)) return;
    if (!file_exists(from) && !dir_exists(from)) return;
    Str source = without_trailing_separator(from);
    Str target = without_trailing_separator(to);
    struct stat src {};
    struct stat dst {};
    if (::lstat(source.c_str(), &src) != 0) return;
    bool target_found = ::lstat(target.c_str(), &dst) == 0;

    if (source.lower() == target.lower()) {
        // Only the letter case differs, so nothing may be deleted: a file that merely differs
        // in case is a separate file on Linux and stays.
        if (source == target) return;
        if (target_found && same_entry(src, dst)) {
            rename_letter_case(source, target);
        } else {
            rename_no_replace(source, target);
        }
        return;
    }
    if (target_found && same_entry(src, dst)) return;  // one file under two spellings
    if (!file_exists(target)) {
        rename_no_replace(source, target);  // an existing directory is never replaced
        return;
    }
    if (!S_ISDIR(src.st_mode)) {
        // rename() replaces the file in one step, so a move that fails keeps it.
        ::rename(source.c_str(), target.c_str());
        return;
    }
    // A directory cannot replace a file in one step: delete the file first, but only when
    // the move can then happen (same file system), so a failed move costs nothing.
    struct stat parent {};
    Str parent_dir = directory_of(target);
    if (::stat(parent_dir.empty() ? "." : parent_dir.c_str(), &parent) != 0) return;
    if (parent.st_dev != src.st_dev) return;
    ::unlink(target.c_str());
    rename_no_replace(source, target);
}

void recycle(const Str& names) {
    std::string_view rest = names.view();
    while (!rest.empty()) {
        size_t end = rest.find(';');
        std::string_view name = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (name.ends_with('/')) name.remove_suffix(1);
        if (!name.empty()) move_to_trash(Str(name));
    }
}

void list(const Str& dir, DynAStr& out) {
    out.clear();
    if (!usable(dir)) return;
    DIR* d = ::opendir(with_trailing_separator(dir).c_str());
    if (!d) return;
    while (const dirent* e = ::readdir(d)) {
        std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        bool is_dir = e->d_type == DT_DIR;
        bool special = e->d_type == DT_FIFO || e->d_type == DT_SOCK || e->d_type == DT_CHR ||
                       e->d_type == DT_BLK;
        if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
            // Some file systems give no type; a link to a directory lists as a directory, and
            // a link whose target is gone still lists as a file.
            struct stat st {};
            bool known = ::fstatat(::dirfd(d), e->d_name, &st, 0) == 0;
            is_dir = known && S_ISDIR(st.st_mode);
            special = known && !is_dir && !S_ISREG(st.st_mode);
        }
        // Pipes, sockets and devices hold no files' contents, and opening a pipe to read it
        // waits for a writer: they are not listed.
        if (special) continue;
        out.add(is_dir ? Str(std::string(name) + "/") : Str(name));
    }
    ::closedir(d);
}

file_detail details(const Str& name) {
    if (!usable(name)) return {};
    if (auto d = read_detail(name.c_str(), true)) return *d;
    // A link whose target is gone still exists as an entry (as for file_exists).
    if (errno == ENOENT) return read_detail(name.c_str(), false).value_or(file_detail{});
    return {};
}

void set_attributes(const Str& name, const Str& flags) {
    bool applies = (name.ends_with("/") && dir_exists(name)) || file_exists(name);
    if (!applies) return;
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0) return;
    mode_t mode = st.st_mode & 07777;
    if (flags.view().find('|') != std::string_view::npos) {
        // Like chmod with an octal mode: set-id bits survive on directories only.
        mode_t keep = S_ISDIR(st.st_mode) ? (mode & 07000) : 0;
        mode = keep | permission_bits(flags.view());
    } else if (flags.view().find('R') != std::string_view::npos) {
        mode &= ~mode_t{0222};
    } else {
        mode |= S_IWUSR;
    }
    ::chmod(name.c_str(), mode);
}

Str without_trailing_separator(const Str& path) {
    auto v = path.view();
    while (v.size() > 1 && v.back() == '/') v.remove_suffix(1);
    return Str(v);
}

Str with_trailing_separator(const Str& path) {
    if (path.empty() || path.ends_with("/")) return path;
    return path + "/";
}

Str directory_of(const Str& path) {
    size_t at = path.view().rfind('/');
    return at == std::string_view::npos ? Str() : Str(path.view().substr(0, at + 1));
}

Str file_name_of(const Str& path) {
    size_t at = path.view().rfind('/');
    return at == std::string_view::npos ? path : Str(path.view().substr(at + 1));
}

Str change_extension(const Str& path, const Str& ext) {
    size_t at = path.view().rfind('.');
    return at == std::string_view::npos ? path + ext : Str(path.view().substr(0, at)) + ext;
}

Str extension_of(const Str& path) {
    size_t at = path.view().rfind('.');
    return at == std::string_view::npos ? Str() : Str(path.view().substr(at));
}

Str size_text(double bytes) {
    struct Unit {
        double below;  // first size that no longer uses this unit
        double divisor;
        int digits;
        const char* name;
    };
    constexpr double k = 1024;
    static constexpr Unit units[] = {
        {1024, 1, 0, " Bytes"},
        {943718.4, k, 1, " KBytes"},
        {966367641.6, k * k, 2, " MBytes"},
        {0.75 * k * k * k * k, k * k * k, 2, " GBytes"},
        {0.75 * k * k * k * k * k, k * k * k * k, 2, " TBytes"},
        {0.75 * k * k * k * k * k * k, k * k * k * k * k, 2, " PBytes"},
        {std::numeric_limits<double>::infinity(), k * k * k * k * k * k, 2, " HBytes"},
    };
    if (std::isnan(bytes)) bytes = 0;
    const Unit* unit = units;
    while (unit != std::end(units) - 1 && !(bytes < unit->below)) ++unit;
    double scale = std::pow(10.0, unit->digits);
    // Cut, never round; dividing by powers of two is exact, so the cut sees the true value.
    double shown = std::trunc(bytes / unit->divisor * scale) / scale + 0.0;  // no "-0"
    char buffer[400];  // room for any double in fixed notation
    auto result = std::to_chars(buffer, buffer + sizeof buffer, shown, std::chars_format::fixed,
                                unit->digits);
    return Str(std::string(buffer, result.ptr)) + unit->name;
}

}  // namespace quovex::File_path
