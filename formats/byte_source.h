#pragma once
// Bounded random access to a file's bytes, for our own readers that jump around in a file
// (header probes, the metadata of photos): bytes already in memory, or a file read through one
// small window with positioned reads. A read never reaches past the end: it fails and copies
// nothing, so a reader that trusts no offset it finds cannot be led outside the data.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace quovex {

using Byte_span = std::span<const uint8_t>;

// What a file source read, so that a caller (and the tests) can see it never reads whole files.
struct Probe_reads {
    int64_t calls = 0;
    int64_t bytes = 0;
};

// Multi-byte fields, from the first byte of the field.
namespace endian {
inline int64_t le16(const uint8_t* p) {
    return p[0] | p[1] << 8;
}
inline int64_t be16(const uint8_t* p) {
    return p[0] << 8 | p[1];
}
inline int64_t le32(const uint8_t* p) {
    return int64_t{le16(p)} | le16(p + 2) << 16;
}
inline int64_t be32(const uint8_t* p) {
    return be16(p) << 16 | int64_t{be16(p + 2)};
}
inline int64_t u16(const uint8_t* p, bool big) {
    return big ? be16(p) : le16(p);
}
inline int64_t u32(const uint8_t* p, bool big) {
    return big ? be32(p) : le32(p);
}
}  // namespace endian

class Byte_source {
public:
    // The one read every probe makes; every fixed-offset header lies within it.
    static constexpr int64_t kHeadBytes = 512;
    // Further positioned reads load this much, so that the frame header of a camera JPEG
    // usually comes in the same read as the quantisation tables in front of it.
    static constexpr int64_t kWindow = 512;
    // A real JPEG reaches its frame header within a few dozen segments and a TIFF directory
    // holds at most 65535 entries (1,536 windows). Only a file of fill bytes or of thousands of
    // empty segments goes past this, and it is not worth more than 2 MB of reading.
    static constexpr int64_t kMaxReads = 4096;

    virtual ~Byte_source() = default;
    virtual int64_t size() const = 0;
    // False, copying nothing, unless all `n` bytes from `pos` are there; `n` is at most kWindow.
    virtual bool read_at(int64_t pos, uint8_t* dst, int64_t n) = 0;
    // A larger block in one go (an embedded thumbnail, a colour profile); `n` is bounded by the
    // caller.
    virtual bool read_block(int64_t pos, int64_t n, std::vector<uint8_t>& out) = 0;
};

// The chunks of a RIFF file (WebP) from `pos`: each one's four-letter type, where its data
// starts and its length, handed to `take` until it returns false, a chunk runs past the end
// or kMaxReads chunks were seen. Chunks are padded to an even length.
template <class Take>
void for_each_riff_chunk(Byte_source& src, int64_t pos, Take&& take) {
    for (int64_t round = 0; round < Byte_source::kMaxReads; ++round) {
        uint8_t chunk[8];  // type, length
        if (!src.read_at(pos, chunk, 8)) return;
        const int64_t length = endian::le32(chunk + 4);
        if (length > src.size() - pos - 8) return;
        if (!take(std::string_view(reinterpret_cast<const char*>(chunk), 4), pos + 8, length))
            return;
        pos += 8 + length + (length & 1);
    }
}

class Span_source final : public Byte_source {
public:
    explicit Span_source(Byte_span bytes) : bytes_(bytes) {}
    int64_t size() const override { return static_cast<int64_t>(bytes_.size()); }
    bool read_at(int64_t pos, uint8_t* dst, int64_t n) override;
    bool read_block(int64_t pos, int64_t n, std::vector<uint8_t>& out) override;

private:
    Byte_span bytes_;
};

// A file read through one small window: the first read fills it from offset 0, a read outside
// it moves it there with one pread. Readers ask for a few bytes at a time, never more than a
// window. At most kMaxReads reads are made, blocks included.
class File_source final : public Byte_source {
public:
    // `fd` stays the caller's; `counts`, when given, adds up what was read.
    File_source(int fd, int64_t file_size, Probe_reads* counts);
    int64_t size() const override { return size_; }
    // What the first read brought.
    Byte_span head() const { return {window_.data(), static_cast<size_t>(window_len_)}; }

    bool read_at(int64_t pos, uint8_t* dst, int64_t n) override;
    bool read_block(int64_t pos, int64_t n, std::vector<uint8_t>& out) override;

private:
    bool load(int64_t pos, int64_t n);

    int fd_;
    int64_t size_;
    Probe_reads* counts_;
    std::array < uint8_t, kHeadBytes<kWindow ? kWindow : kHeadBytes> window_{};
    int64_t window_at_ = 0;
    int64_t window_len_ = 0;
    int64_t loads_ = 0;
};

}  // namespace quovex
