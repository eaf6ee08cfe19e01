/*
 * Tries a rename first and copies only when that fails with EXDEV or the test seam asks for it.
 * move_file checks the names and both entries; copy_across then fills a temporary file beside the
 * target, flushes it, gives it the final name and unlinks the source, in that order. Partial_copy
 * and Descriptor own the open files, so early returns and an exception from the heartbeat clean up
 * alike. Errors travel as errno values inside Move_result.
 */
#include "runtime/file_move.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <string>
#include <vector>

#include "runtime/file_path.h"

namespace quovex {

namespace {

constexpr size_t kPiece = 1 << 20;  // bytes copied between two heartbeats

Move_result result(move_outcome outcome, int error = 0, bool copied = false) {
    return Move_result{outcome, error, copied};
}

// Closes the descriptor and removes the temporary file unless it was given its final name,
// also when a heartbeat unwinds the copy.
class Partial_copy {
public:
    Partial_copy(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    ~Partial_copy() {
        if (fd_ >= 0) ::close(fd_);
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    Partial_copy(const Partial_copy&) = delete;
    Partial_copy& operator=(const Partial_copy&) = delete;
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    // Closes, reporting a failure of the close itself (a late write error on some file systems).
    bool close() {
        int fd = fd_;
        // Forgotten before closing, so the destructor cannot close the same number twice, when it
        // might already belong to another file.
        fd_ = -1;
        return ::close(fd) == 0;
    }
    void keep() { path_.clear(); }

private:
    int fd_;
    std::string path_;
};

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

bool write_all(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, so the caller gets one to report.
            if (n == 0) errno = EIO;
            return false;
        }
        // A write may take less than asked: if 600 of 1000 bytes went, the next round starts 600
        // further on with 400 left.
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// A new, empty file next to `to`, hidden and clearly ours, so a crash leaves a name that
// tells what it is.
int create_temporary(const std::string& to, std::string& path) {
    std::string dir = File_path::directory_of(Str(to)).text();
    std::string name = File_path::file_name_of(Str(to)).text();
    for (int n = 0; n < 1000; ++n) {
        // For "/a/b.txt" this tries "/a/.b.txt.quovex-part", then the same with "-1", up to
        // "-999".
        path = dir + "." + name + ".quovex-part" + (n ? "-" + std::to_string(n) : std::string());
        // O_EXCL refuses a name already in use, and mode 0600 keeps the contents to the owner
        // until the source's permissions are applied.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

void sync_directory(const std::string& file) {
    std::string dir = File_path::directory_of(Str(file)).text();
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

Move_result copy_across(const std::string& from, const std::string& to,
                        const std::function<void()>& heartbeat) {
    Descriptor source(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (source.get() < 0) return result(move_outcome::FAILED, errno, true);
    struct stat st {};
    if (::fstat(source.get(), &st) != 0) return result(move_outcome::FAILED, errno, true);
    std::string temp_path;
    int fd = create_temporary(to, temp_path);
    if (fd < 0) return result(move_outcome::FAILED, errno, true);
    Partial_copy copy(fd, temp_path);

    const Move_test_seam& seam = move_test_seam();
    std::vector<char> buffer(kPiece);
    int64_t written = 0;
    for (;;) {
        if (heartbeat) heartbeat();
        ssize_t n = ::read(source.get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        // errno is stored in the result before the destructors run, whose own calls could change
        // it.
        if (n < 0) return result(move_outcome::FAILED, errno, true);
        if (n == 0) break;
        auto size = static_cast<size_t>(n);
        // With a limit of 1500000 and full reads, the first piece of 1048576 bytes passes and the
        // second is cut to 451424, then reported as a full disk.
        if (seam.fail_copy_after >= 0 && written + n > seam.fail_copy_after) {
            write_all(copy.fd(), buffer.data(),
                      static_cast<size_t>(seam.fail_copy_after - written));
            return result(move_outcome::FAILED, ENOSPC, true);
        }
        if (!write_all(copy.fd(), buffer.data(), size))
            return result(move_outcome::FAILED, errno, true);
        written += n;
    }
    // The copy keeps what a user sees of the file: its permissions and its dates.
    ::fchmod(copy.fd(), st.st_mode & 07777);
    // Set after the last write, which would otherwise change the modification time again.
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(copy.fd(), times);
    if (::fsync(copy.fd()) != 0) return result(move_outcome::FAILED, errno, true);
    struct stat done {};
    if (::fstat(copy.fd(), &done) != 0) return result(move_outcome::FAILED, errno, true);
    // The expected size was taken before copying, so a source that grew or shrank meanwhile fails
    // here.
    if (done.st_size != st.st_size) return result(move_outcome::FAILED, EIO, true);
    if (!copy.close()) return result(move_outcome::FAILED, errno, true);

    // The target may have appeared during the copy; this step still refuses to replace it, and the
    // temporary file is then removed.
    if (!File_path::rename_no_replace(Str(temp_path), Str(to))) {
        int error = errno;
        return result(error == EEXIST ? move_outcome::TARGET_EXISTS : move_outcome::FAILED, error,
                      true);
    }
    // The temporary name is gone after the rename, so the destructor has nothing left to unlink.
    copy.keep();
    sync_directory(to);
    if (::unlink(from.c_str()) != 0) {
        // The source cannot go (a read-only folder): take the copy back rather than leave two.
        int error = errno;
        ::unlink(to.c_str());
        return result(move_outcome::FAILED, error, true);
    }
    return result(move_outcome::MOVED, 0, true);
}

}  // namespace

Move_test_seam& move_test_seam() {
    static Move_test_seam seam;
    return seam;
}

Move_result move_file(const Str& from, const Str& to, const std::function<void()>& heartbeat) {
    if (from.empty() || to.empty() || from.view().find('\0') != std::string_view::npos ||
        to.view().find('\0') != std::string_view::npos)
        return result(move_outcome::FAILED, EINVAL);
    struct stat source {};
    struct stat target {};
    if (::lstat(from.c_str(), &source) != 0 || S_ISDIR(source.st_mode))
        return result(move_outcome::SOURCE_MISSING, ENOENT);
    // Spares a needless copy; the later renames still decide if a target appears after this look.
    if (::lstat(to.c_str(), &target) == 0) return result(move_outcome::TARGET_EXISTS, EEXIST);
    if (!move_test_seam().force_cross_device) {
        if (File_path::rename_no_replace(from, to)) return result(move_outcome::MOVED);
        int error = errno;
        if (error == EEXIST) return result(move_outcome::TARGET_EXISTS, error);
        if (error != EXDEV) return result(move_outcome::FAILED, error);
    }
    if (!S_ISREG(source.st_mode))
        return result(move_outcome::FAILED, EXDEV);  // links are not copied
    return copy_across(from.text(), to.text(), heartbeat);
}

}  // namespace quovex
