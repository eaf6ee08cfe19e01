#pragma once
// Byte and text streams. C_Stream carries what every stream shares: the text encodings with
// byte-order-mark detection, the line reader and copying; the file stream and the two memory
// streams supply the storage. Every failure is silent: an operation that cannot be done does
// nothing and returns 0, false or "".

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/dyn_array.h"
#include "runtime/enum_names.h"
#include "runtime/object.h"
#include "runtime/str.h"

namespace quovex {

QUOVEX_ENUM(encoding, DEFAULT, ASCII, UTF8, UTF16, UTF16_BIG, UTF7, UTF32, UTF32_BIG)
QUOVEX_ENUM(disp, BEGINNING, CURRENT, ENDING)

// UTF-7 decoding state kept between reads, since a base64 run may span two of them.
class Utf7_decoder {
public:
    void reset() { *this = Utf7_decoder(); }
    // The mark "+/v8" (or 9, +, /) is a base64 run whose last character carries the first two
    // bits of the next character: decoding goes on inside that run.
    void start_after_mark(uint8_t last);
    // Appends the UTF-8 form of `raw` to `out`.
    void decode(std::string_view raw, std::string& out);

private:
    bool in_run_ = false;
    bool run_empty_ = true;  // "+-" stands for a plain "+"
    uint32_t bits_ = 0;
    int nbits_ = 0;
    uint16_t high_ = 0;  // a high surrogate waiting for its partner
};

class C_Stream : public Zant_class<C_Stream> {
public:
    static constexpr int64_t kCopyPiece = 1048576;
    // read_line's UTF-8 branch gathers at most this many characters for one line.
    static constexpr int64_t kLinePiece = 4096;

    // The storage operations. The base class holds no data and answers as an empty stream,
    // which is also what NONE answers.
    virtual int64_t size() const { return 0; }
    virtual int64_t position() const { return 0; }
    // Forgets the read-ahead text, then moves; a move the storage cannot make does nothing.
    virtual void set_position(int64_t pos, disp origin = disp::BEGINNING);
    virtual bool eof() const;
    virtual void close();
    virtual bool is_closed() const { return closed_; }
    virtual int64_t read_into(uint8_t* dst, int64_t n);
    virtual int64_t write_bytes(const uint8_t* src, int64_t n);
    virtual int64_t read_byte();
    virtual void write_byte(int64_t b);
    // Copies up to `count` bytes from the source's position in pieces of kCopyPiece; returns
    // the number written, so that a target that ran out of room is not taken for success.
    virtual int64_t copy_from(const Ref<C_Stream>& source, int64_t count);
    virtual Str read_line();

    // Replaces `bytes` by up to `n` bytes read; true when at least one byte was read.
    bool read_bytes(DynAByte& bytes, int64_t n);
    int64_t read_into(DynAByte& bytes);
    int64_t write_bytes(const DynAByte& bytes);
    // Little-endian unsigned values; missing bytes count as 0.
    int64_t read_word();
    int64_t read_dword();
    int64_t copy_rest_from(const Ref<C_Stream>& source);
    void rewind() { set_position(0, disp::BEGINNING); }

    quovex::encoding encoding() const { return encoding_; }
    void set_encoding(quovex::encoding e);
    // Sets the encoding from a byte-order mark (stepping over it) or, without one and while
    // the encoding is DEFAULT, from a guess over the first bytes (staying where it was).
    void detect_encoding();
    // Writes the mark of the encoding, only at position 0; false when the write failed.
    bool write_bom();
    // `n` characters in the stream's encoding, fewer at the end of the stream: bytes for
    // DEFAULT and ASCII, units for UTF-16 and UTF-32 (a surrogate pair is never cut).
    Str read_text(int64_t n);
    bool write_text(const Str& s);
    bool write_line(const Str& s) { return write_text(s + "\r\n"); }

    // Text read ahead by read_line and not yet returned.
    Str pending() const { return Str(std::string_view(pending_).substr(pending_at_)); }
    int64_t chunk() const { return chunk_; }
    void set_chunk(int64_t n);

protected:
    // read_bytes answers false at once when this is false.
    virtual bool can_read() const { return !closed_; }
    void clear_pending();
    // The absolute target of a move, saturated instead of overflowing.
    int64_t seek_target(int64_t pos, disp origin) const;

    bool closed_ = false;
    quovex::encoding encoding_ = quovex::encoding::DEFAULT;
    int64_t chunk_ = 4096;

private:
    std::string read_raw(int64_t n);
    std::string read_utf8(int64_t n);
    std::string read_utf7(int64_t n);
    Str read_line_utf8();
    Str read_line_any();
    void append_pending(std::string_view more);
    // Returns the pending text up to `end` and drops it together with `skip` more bytes.
    Str take_pending(size_t end, size_t skip);

    // The read-ahead text is pending_ from pending_at_ on. Lines are taken by moving the
    // offset, so reading a long file line by line never re-copies what is left.
    std::string pending_;
    size_t pending_at_ = 0;
    int64_t pending_chars_ = 0;
    Utf7_decoder utf7_;
};

}  // namespace quovex
