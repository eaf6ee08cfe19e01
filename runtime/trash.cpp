#include "runtime/trash.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "runtime/file_path.h"
#include "runtime/str.h"

namespace quovex {

namespace {

// "/a/b" → "/a"; "/a" → "/".
std::string parent_of(const std::string& path) {
    size_t at = path.rfind('/');
    return at == 0 || at == std::string::npos ? std::string("/") : path.substr(0, at);
}

// The absolute path of `path` with its parent directories resolved (so the mount can be found
// by walking up) but its last component kept, so a link is trashed rather than its target.
std::string absolute_path(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    size_t at = path.rfind('/');
    std::string parent = at == std::string::npos ? "." : at == 0 ? "/" : path.substr(0, at);
    std::string name = at == std::string::npos ? path : path.substr(at + 1);
    if (name.empty() || name == "." || name == "..") return {};
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(parent.c_str(), nullptr),
                                                     &std::free);
    if (!real) return {};
    std::string dir = real.get();
    return (dir == "/" ? dir : dir + "/") + name;
}

std::string home_directory() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    struct passwd pw {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::getuid(), &pw, buffer, sizeof buffer, &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

// $XDG_DATA_HOME/Trash; a relative XDG_DATA_HOME is invalid and ignored, as XDG prescribes.
std::string home_trash_path() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') return std::string(data) + "/Trash";
    std::string home = home_directory();
    return home.empty() ? std::string() : home + "/.local/share/Trash";
}

// The device a directory at `path` is or would be on: its own, or that of its nearest
// existing ancestor, so the home trash need not be created just to be compared.
bool device_of(std::string path, dev_t& device) {
    struct stat st {};
    while (::stat(path.c_str(), &st) != 0) {
        if (errno != ENOENT || path == "/") return false;
        path = parent_of(path);
    }
    device = st.st_dev;
    return true;
}

// Creates the missing directories of `path` with mode 0700; true when it is a directory.
bool make_directories(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    if (errno != ENOENT || path == "/" || !make_directories(parent_of(path))) return false;
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A trash directory on a shared file system: a real directory (no link) that belongs to us,
// created 0700 when missing, so nobody else can read what goes into it.
bool private_directory(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

// The highest directory above `path` that is still on `device`: the mount's top directory.
std::string top_directory(const std::string& path, dev_t device) {
    std::string dir = parent_of(path);
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || st.st_dev != device) return {};  // a mount point
    while (dir != "/") {
        std::string up = parent_of(dir);
        if (::stat(up.c_str(), &st) != 0 || st.st_dev != device) break;
        dir = up;
    }
    return dir;
}

// The trash of a top directory: an administrator's sticky .Trash holding one directory per
// user, else our own .Trash-$uid. "" when neither can be used.
std::string top_directory_trash(const std::string& top) {
    std::string base = top == "/" ? "" : top;
    std::string uid = std::to_string(::getuid());
    struct stat st {};
    std::string shared = base + "/.Trash";
    if (::lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
        std::string mine = shared + "/" + uid;
        if (private_directory(mine)) return mine;
    }
    std::string own = base + "/.Trash-" + uid;
    return private_directory(own) ? own : std::string();
}

std::string deletion_date() {
    time_t now = std::time(nullptr);
    std::tm t{};
    if (!::localtime_r(&now, &t)) return "1970-01-01T00:00:00";
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t.tm_year + 1900,
                  t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

// "photo.jpg" → "photo.2.jpg"; without an extension (or for ".bashrc") the number goes last.
std::string numbered_name(const std::string& name, int n) {
    size_t dot = name.rfind('.');
    std::string number = "." + std::to_string(n);
    if (dot == 0 || dot == std::string::npos) return name + number;
    return name.substr(0, dot) + number + name.substr(dot);
}

bool write_all(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Reserves a free name in the trash by creating its .trashinfo exclusively, which is what
// makes concurrent trashing by other programs safe. Returns the name, or "".
std::string reserve_name(const std::string& trash, const std::string& name,
                         const std::string& info_text) {
    for (int n = 1; n < 100000; ++n) {
        std::string candidate = n == 1 ? name : numbered_name(name, n);
        std::string info = trash + "/info/" + candidate + ".trashinfo";
        int fd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return {};
        }
        // An entry left in files/ without its .trashinfo must not be overwritten either.
        struct stat st {};
        if (::lstat((trash + "/files/" + candidate).c_str(), &st) == 0) {
            ::close(fd);
            ::unlink(info.c_str());
            continue;
        }
        bool written = write_all(fd, info_text);
        if (::close(fd) != 0 || !written) {
            ::unlink(info.c_str());
            return {};
        }
        return candidate;
    }
    return {};
}

}  // namespace

bool move_to_trash(const Str& path) {
    if (path.empty() || path.view().find('\0') != std::string_view::npos) return false;
    std::string absolute = absolute_path(path.text());
    struct stat st {};
    if (absolute.empty() || ::lstat(absolute.c_str(), &st) != 0) return false;

    // Home trash when the file lives on its file system; otherwise the mount's own trash,
    // where the path is written relative to the top directory.
    std::string trash = home_trash_path();
    std::string recorded = absolute;
    dev_t home_device{};
    if (trash.empty() || !device_of(trash, home_device) || home_device != st.st_dev) {
        std::string top = top_directory(absolute, st.st_dev);
        if (top.empty()) return false;
        trash = top_directory_trash(top);
        recorded = absolute.substr(top == "/" ? 1 : top.size() + 1);
    } else if (!make_directories(trash)) {
        return false;
    }
    if (trash.empty() || !make_directories(trash + "/files") || !make_directories(trash + "/info"))
        return false;

    std::string info_text = "[Trash Info]\nPath=" + percent_encoded(recorded, "-_.~/") +
                            "\nDeletionDate=" + deletion_date() + "\n";
    std::string name =
        reserve_name(trash, File_path::file_name_of(Str(absolute)).text(), info_text);
    if (name.empty()) return false;
    if (File_path::rename_no_replace(Str(absolute), Str(trash + "/files/" + name))) return true;
    ::unlink((trash + "/info/" + name + ".trashinfo").c_str());
    return false;
}

}  // namespace quovex
