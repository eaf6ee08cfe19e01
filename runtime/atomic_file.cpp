#include "runtime/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>
#include <string>

namespace quovex::Atomic_file {

namespace {

// Enough of the name to tell whose temporary it is, short enough that the hidden name with its
// suffix stays within the 255 bytes a file name may have.
constexpr size_t kNameKept = 120;
constexpr int kAttempts = 100;

// Keeps errno across clean-up calls that may change it.
class Errno_kept {
public:
    Errno_kept() : saved_(errno) {}
    ~Errno_kept() { errno = saved_; }
    Errno_kept(const Errno_kept&) = delete;
    Errno_kept& operator=(const Errno_kept&) = delete;

private:
    int saved_;
};

// The file a name stands for: a symbolic link is replaced by its file, not by a file of its own.
std::string real_target(const Str& target) {
    std::string name = target.text();
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return name;
    char* resolved = ::realpath(name.c_str(), nullptr);
    if (resolved == nullptr) return name;  // a dangling link is replaced itself
    std::string real(resolved);
    std::free(resolved);
    return real;
}

std::string random_suffix() {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 generator{std::random_device{}() ^
                                           static_cast<uint64_t>(::getpid())};
    std::string suffix;
    for (int i = 0; i < 8; ++i) suffix += kLetters[generator() % (sizeof kLetters - 1)];
    return suffix;
}

// Opens a new temporary for `target` (already resolved); -1 with errno when none can be made.
int open_temporary(const std::string& target, int mode, std::string& name) {
    if (target.empty() || target.find('\0') != std::string::npos || target.back() == '/') {
        errno = EINVAL;
        return -1;
    }
    struct stat st {};
    bool replaces = ::stat(target.c_str(), &st) == 0;
    if (replaces) {
        if (S_ISDIR(st.st_mode)) {
            errno = EISDIR;
            return -1;
        }
        // A file the user keeps read-only is not replaced behind its back.
        if (::access(target.c_str(), W_OK) != 0) return -1;
    }
    auto slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    base = base.substr(0, kNameKept);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        name = folder + "." + base + "." + random_suffix() + ".part";
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                        static_cast<mode_t>(mode));
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        if (replaces && S_ISREG(st.st_mode)) ::fchmod(fd, st.st_mode & 07777);
        return fd;
    }
    errno = EEXIST;
    return -1;
}

bool write_all(int fd, std::string_view data) {
    for (size_t done = 0; done < data.size();) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

Str create_temporary(const Str& target, int mode) {
    std::string name;
    int fd = open_temporary(real_target(target), mode, name);
    if (fd < 0) return Str();
    ::close(fd);
    return Str(name);
}

bool commit(const Str& temporary, const Str& target) {
    std::string real = real_target(target);
    // Synced first, so that the new name never stands for content still in memory only.
    int fd = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
    bool ok = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ok = ::close(fd) == 0 && ok;
    ok = ok && !real.empty() && ::rename(temporary.c_str(), real.c_str()) == 0;
    if (!ok) discard(temporary);
    return ok;
}

void discard(const Str& temporary) {
    if (temporary.empty()) return;
    Errno_kept kept;
    ::unlink(temporary.c_str());
}

bool write(const Str& target, std::string_view data, int mode) {
    std::string real = real_target(target);
    std::string name;
    int fd = open_temporary(real, mode, name);
    if (fd < 0) return false;
    bool ok = write_all(fd, data) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(name.c_str(), real.c_str()) == 0;
    if (!ok) discard(Str(name));
    return ok;
}

}  // namespace quovex::Atomic_file
