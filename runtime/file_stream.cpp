#include "runtime/file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace quovex {

namespace {

// Linux moves at most about 2 GB per call; smaller calls keep the arithmetic plain.
constexpr int64_t kMaxCall = int64_t{1} << 30;

int open_flags(mode_file mode) {
    switch (mode) {
        case mode_file::WRITE: return O_WRONLY | O_CREAT | O_TRUNC;
        case mode_file::READ_WRITE:
        case mode_file::READ_WRITE_ANYWAY: return O_RDWR | O_CREAT;
        case mode_file::READ:
        case mode_file::READ_ANYWAY: break;
    }
    return O_RDONLY;
}

int whence_of(disp origin) {
    switch (origin) {
        case disp::CURRENT: return SEEK_CUR;
        case disp::ENDING: return SEEK_END;
        case disp::BEGINNING: break;
    }
    return SEEK_SET;
}

}  // namespace

C_File_stream::~C_File_stream() {
    // finalize closes the file; this covers an object deleted without destroy().
    if (handle_ >= 0) ::close(handle_);
}

int open_regular_file(const char* path, int flags, int64_t* size) {
    // O_NONBLOCK keeps a FIFO of that name from hanging the open; only regular files are kept.
    int fd;
    do {
        fd = ::open(path, flags | O_CLOEXEC | O_NONBLOCK, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    int now = fcntl(fd, F_GETFL);
    if (now >= 0) fcntl(fd, F_SETFL, now & ~O_NONBLOCK);
    if (size) *size = static_cast<int64_t>(st.st_size);
    return fd;
}

void C_File_stream::init() {
    // A name with a NUL byte would open a different, shorter name.
    if (file_name_.empty() || file_name_.view().find('\0') != std::string_view::npos) return;
    int fd = open_regular_file(file_name_.c_str(), open_flags(mode_));
    if (fd >= 0) handle_ = fd;
}

void C_File_stream::finalize() {
    close();
}

int64_t C_File_stream::size() const {
    if (handle_ < 0) return 0;
    if (write_only_) return position();
    struct stat st;
    return fstat(handle_, &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
}

int64_t C_File_stream::position() const {
    return handle_ < 0 ? 0 : pos_;
}

void C_File_stream::set_position(int64_t pos, disp origin) {
    C_Stream::set_position(pos, origin);
    if (handle_ < 0) return;
    off_t at = lseek(handle_, static_cast<off_t>(pos), whence_of(origin));
    if (at >= 0) pos_ = static_cast<int64_t>(at);
}

bool C_File_stream::eof() const {
    return handle_ < 0 || C_Stream::eof();
}

void C_File_stream::close() {
    if (is_none()) return;
    // Closed once: Linux releases the descriptor even when close reports EINTR.
    if (handle_ >= 0) ::close(handle_);
    handle_ = -1;
    C_Stream::close();
}

bool C_File_stream::can_read() const {
    return handle_ >= 0 && !closed_ && !write_only_;
}

int64_t C_File_stream::read_into(uint8_t* dst, int64_t n) {
    if (n < 1 || !can_read()) return 0;
    int64_t done = 0;
    while (done < n) {
        ssize_t got = ::read(handle_, dst + done, std::min(n - done, kMaxCall));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += got;
    }
    pos_ += done;
    return done;
}

int64_t C_File_stream::write_bytes(const uint8_t* src, int64_t n) {
    if (n < 1 || handle_ < 0 || closed_) return 0;
    int64_t done = 0;
    while (done < n) {
        ssize_t put = ::write(handle_, src + done, std::min(n - done, kMaxCall));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) break;  // disk full, quota, I/O error: report what got there
        done += put;
    }
    pos_ += done;
    return done;
}

Ref<C_File_stream> open_read(const Str& name) {
    return C_File_stream::create(name, mode_file::READ);
}

Ref<C_File_stream> open_read_anyway(const Str& name) {
    return C_File_stream::create(name, mode_file::READ_ANYWAY);
}

Ref<C_File_stream> open_write(const Str& name, bool keep) {
    return C_File_stream::create(name, keep ? mode_file::READ_WRITE : mode_file::WRITE);
}

}  // namespace quovex
