/*
 * Checks each request against the source's size, then answers it from memory or from a file
 * descriptor. Small file reads come from one window, which load refills at the requested offset
 * when they fall outside it; blocks go straight into the caller's vector and leave the window
 * alone. Both spend the same loads_ budget, and once it is gone only bytes already in the window
 * can be read.
 */
#include "formats/byte_source.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quovex {

bool Span_source::read_at(int64_t pos, uint8_t* dst, int64_t n) {
    // Subtracting from size() keeps a huge pos or n from overflowing, as pos + n could.
    if (pos < 0 || n < 0 || pos > size() || n > size() - pos) return false;
    if (n > 0) std::memcpy(dst, bytes_.data() + pos, static_cast<size_t>(n));  // dst may be null
    return true;
}

bool Span_source::read_block(int64_t pos, int64_t n, std::vector<uint8_t>& out) {
    out.resize(static_cast<size_t>(std::max<int64_t>(n, 0)));
    return read_at(pos, out.data(), n);
}

File_source::File_source(int fd, int64_t file_size, Probe_reads* counts)
    : fd_(fd), size_(file_size), counts_(counts) {
    if (size_ > 0) load(0, kHeadBytes);
}

bool File_source::read_at(int64_t pos, uint8_t* dst, int64_t n) {
    if (pos < 0 || n < 0 || n > kWindow || pos > size_ || n > size_ - pos) return false;
    // With 512 bytes held from offset 0, 4 bytes at 510 end at 514, so the window moves to start
    // at 510.
    bool inside = pos >= window_at_ && pos + n <= window_at_ + window_len_;
    if (!inside && (!load(pos, kWindow) || n > window_len_)) return false;
    std::memcpy(dst, window_.data() + (pos - window_at_), static_cast<size_t>(n));
    return true;
}

bool File_source::read_block(int64_t pos, int64_t n, std::vector<uint8_t>& out) {
    if (pos < 0 || n <= 0 || pos > size_ || n > size_ - pos || loads_ >= kMaxReads) return false;
    ++loads_;
    out.resize(static_cast<size_t>(n));
    ssize_t got;
    do {
        got = ::pread(fd_, out.data(), static_cast<size_t>(n), static_cast<off_t>(pos));
    } while (got < 0 && errno == EINTR);
    if (counts_) {
        ++counts_->calls;
        counts_->bytes += std::max<ssize_t>(got, 0);
    }
    // A short read fails too, but out keeps its new size and whatever arrived.
    return got == n;
}

bool File_source::load(int64_t pos, int64_t n) {
    if (loads_ >= kMaxReads) return false;
    ++loads_;
    // Near the end the window shrinks: at 500 of 600 bytes it asks for 100.
    n = std::min(n, size_ - pos);
    ssize_t got;
    do {
        got = ::pread(fd_, window_.data(), static_cast<size_t>(n), static_cast<off_t>(pos));
    } while (got < 0 && errno == EINTR);
    // Set even after a failed read, when the zero length stops old bytes from passing for those at
    // pos.
    window_at_ = pos;
    window_len_ = got > 0 ? got : 0;  // a file shrinking under us just ends early
    if (counts_) {
        ++counts_->calls;
        counts_->bytes += window_len_;
    }
    return window_len_ > 0;
}

}  // namespace quovex
