#include "runtime/stream.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

namespace quovex {

namespace {

bool is_continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}
bool is_high_surrogate(uint32_t u) {
    return u >= 0xD800 && u < 0xDC00;
}
bool is_low_surrogate(uint32_t u) {
    return u >= 0xDC00 && u < 0xE000;
}

// Characters in the sense of read_text: bytes that do not continue a UTF-8 sequence. Unlike a
// fresh count of the whole text this adds up across pieces, so it can be kept incrementally.
int64_t count_chars(std::string_view text) {
    int64_t n = 0;
    for (char c : text) n += !is_continuation(static_cast<unsigned char>(c));
    return n;
}

// Joins UTF-16 units into code points; a surrogate without its partner becomes U+FFFD.
void put_unit(uint16_t& high, uint32_t u, std::string& out) {
    if (high) {
        if (is_low_surrogate(u)) {
            utf8_append(out, 0x10000 + ((char32_t(high) - 0xD800) << 10) + (u - 0xDC00));
            high = 0;
            return;
        }
        utf8_append(out, kReplacementChar);
        high = 0;
    }
    if (is_high_surrogate(u)) {
        high = static_cast<uint16_t>(u);
    } else {
        utf8_append(out, u);  // a lone low surrogate turns into U+FFFD there
    }
}

void finish_units(uint16_t& high, std::string& out) {
    if (high) utf8_append(out, kReplacementChar);
    high = 0;
}

int unit_width(encoding e) {
    switch (e) {
        case encoding::UTF16:
        case encoding::UTF16_BIG: return 2;
        case encoding::UTF32:
        case encoding::UTF32_BIG: return 4;
        default: return 1;
    }
}

bool big_endian(encoding e) {
    return e == encoding::UTF16_BIG || e == encoding::UTF32_BIG;
}

uint32_t unit_at(std::string_view raw, size_t at, int width, bool big) {
    uint32_t u = 0;
    for (int k = 0; k < width; ++k) {
        auto b = static_cast<unsigned char>(raw[at + (big ? k : width - 1 - k)]);
        u = (u << 8) | b;
    }
    return u;
}

void put_unit_bytes(std::string& out, uint32_t u, int width, bool big) {
    for (int k = 0; k < width; ++k) {
        int shift = 8 * (big ? width - 1 - k : k);
        out += static_cast<char>((u >> shift) & 0xFF);
    }
}

// UTF-16 or UTF-32 bytes to UTF-8; a unit cut short by the end of the data is U+FFFD.
std::string decode_units(std::string_view raw, int width, bool big) {
    std::string out;
    out.reserve(raw.size());
    size_t whole = raw.size() / width * width;
    uint16_t high = 0;
    for (size_t at = 0; at < whole; at += width) {
        uint32_t u = unit_at(raw, at, width, big);
        if (width == 2) {
            put_unit(high, u, out);
        } else {
            utf8_append(out, u);
        }
    }
    finish_units(high, out);
    if (whole < raw.size()) utf8_append(out, kReplacementChar);
    return out;
}

void put_code_point(std::string& out, char32_t cp, int width, bool big) {
    if (width == 2 && cp >= 0x10000) {
        put_unit_bytes(out, 0xD800 + ((cp - 0x10000) >> 10), width, big);
        put_unit_bytes(out, 0xDC00 + (cp & 0x3FF), width, big);
    } else {
        put_unit_bytes(out, cp, width, big);
    }
}

std::string encode_units(std::string_view text, int width, bool big) {
    std::string out;
    out.reserve(text.size() * width);
    for (size_t at = 0; at < text.size();) {
        put_code_point(out, utf8_decode_next(text, at), width, big);
    }
    return out;
}

constexpr std::string_view kBase64 =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64_value(unsigned char c) {
    auto at = kBase64.find(static_cast<char>(c));
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// Characters UTF-7 writes as themselves. "\" and "~" are left out as the RFC advises, and "+"
// opens a base64 run.
bool utf7_direct(char32_t cp) {
    return cp == '\t' || cp == '\n' || cp == '\r' ||
           (cp >= 0x20 && cp <= 0x7E && cp != '+' && cp != '\\' && cp != '~');
}

// Every run is closed with "-", which readers always absorb, so the next character can
// never be mistaken for part of the run.
std::string encode_utf7(std::string_view text) {
    std::string out;
    std::string run;  // UTF-16 big-endian bytes of the characters that need base64
    auto flush = [&] {
        if (run.empty()) return;
        out += '+';
        uint32_t bits = 0;
        int nbits = 0;
        for (char c : run) {
            bits = (bits << 8) | static_cast<unsigned char>(c);
            nbits += 8;
            while (nbits >= 6) {
                nbits -= 6;
                out += kBase64[(bits >> nbits) & 0x3F];
            }
        }
        if (nbits > 0) out += kBase64[(bits << (6 - nbits)) & 0x3F];
        out += '-';
        run.clear();
    };
    for (size_t at = 0; at < text.size();) {
        char32_t cp = utf8_decode_next(text, at);
        if (utf7_direct(cp)) {
            flush();
            out += static_cast<char>(cp);
        } else if (cp == '+') {
            flush();
            out += "+-";
        } else {
            put_code_point(run, cp, 2, true);
        }
    }
    flush();
    return out;
}

std::string encode_text(std::string_view text, encoding e) {
    switch (e) {
        case encoding::DEFAULT:
        case encoding::ASCII:
        case encoding::UTF8: return std::string(text);
        case encoding::UTF7: return encode_utf7(text);
        default: return encode_units(text, unit_width(e), big_endian(e));
    }
}

// Bytes still missing from a UTF-8 sequence cut at the end of `text`.
int64_t missing_tail_bytes(std::string_view text) {
    int64_t end = static_cast<int64_t>(text.size());
    for (int64_t at = end - 1; at >= 0 && at >= end - 4; --at) {
        auto c = static_cast<unsigned char>(text[at]);
        if (is_continuation(c)) continue;
        int64_t expected = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return std::max<int64_t>(0, expected - (end - at));
    }
    return 0;
}

int64_t saturating_mul(int64_t n, int64_t k) {
    int64_t r;
    return __builtin_mul_overflow(n, k, &r) ? std::numeric_limits<int64_t>::max() : r;
}

}  // namespace

void Utf7_decoder::start_after_mark(uint8_t last) {
    reset();
    in_run_ = true;
    run_empty_ = false;
    bits_ = static_cast<uint32_t>(std::max(base64_value(last), 0)) & 3;
    nbits_ = 2;
}

void Utf7_decoder::decode(std::string_view raw, std::string& out) {
    for (char ch : raw) {
        auto c = static_cast<unsigned char>(ch);
        if (in_run_) {
            int v = base64_value(c);
            if (v >= 0) {
                bits_ = (bits_ << 6) | static_cast<uint32_t>(v);
                nbits_ += 6;
                run_empty_ = false;
                if (nbits_ >= 16) {
                    nbits_ -= 16;
                    put_unit(high_, (bits_ >> nbits_) & 0xFFFF, out);
                    bits_ &= (1u << nbits_) - 1;
                }
                continue;
            }
            // Any other character ends the run; a "-" ending it is dropped.
            in_run_ = false;
            finish_units(high_, out);
            if (c == '-') {
                if (run_empty_) out += '+';
                continue;
            }
        }
        if (c == '+') {
            in_run_ = true;
            run_empty_ = true;
            bits_ = 0;
            nbits_ = 0;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            utf8_append(out, kReplacementChar);  // UTF-7 text is 7-bit
        }
    }
}

// --- storage defaults ------------------------------------------------------------------------

void C_Stream::set_position(int64_t, disp) {
    clear_pending();
}

bool C_Stream::eof() const {
    return closed_ || (position() >= size() && pending_at_ >= pending_.size());
}

void C_Stream::close() {
    if (!is_none()) closed_ = true;
}

int64_t C_Stream::read_into(uint8_t*, int64_t) {
    return 0;
}

int64_t C_Stream::write_bytes(const uint8_t*, int64_t) {
    return 0;
}

int64_t C_Stream::read_byte() {
    uint8_t b = 0;
    return read_into(&b, 1) == 1 ? b : 0;
}

void C_Stream::write_byte(int64_t b) {
    auto byte = static_cast<uint8_t>(b & 0xFF);
    write_bytes(&byte, 1);
}

void C_Stream::clear_pending() {
    pending_.clear();
    pending_at_ = 0;
    pending_chars_ = 0;
    utf7_.reset();  // the decoding state belongs to the old position
}

int64_t C_Stream::seek_target(int64_t pos, disp origin) const {
    int64_t base = origin == disp::BEGINNING ? 0 : origin == disp::CURRENT ? position() : size();
    int64_t target;
    if (__builtin_add_overflow(base, pos, &target)) {
        target =
            pos < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    }
    return target;
}

// --- bytes ----------------------------------------------------------------------------------

bool C_Stream::read_bytes(DynAByte& bytes, int64_t n) {
    if (n < 1 || !can_read()) return false;
    // Never allocate more than is left, whatever the caller asked for.
    int64_t want = std::clamp<int64_t>(size() - position(), 0, n);
    auto& items = bytes.items();
    items.resize(want);
    int64_t got = want > 0 ? read_into(items.data(), want) : 0;
    items.resize(std::max<int64_t>(got, 0));
    return got > 0;
}

int64_t C_Stream::read_into(DynAByte& bytes) {
    return read_into(bytes.items().data(), bytes.count());
}

int64_t C_Stream::write_bytes(const DynAByte& bytes) {
    return write_bytes(bytes.items().data(), bytes.count());
}

int64_t C_Stream::read_word() {
    int64_t low = read_byte();
    return low | (read_byte() << 8);
}

int64_t C_Stream::read_dword() {
    int64_t low = read_word();
    return low | (read_word() << 16);
}

int64_t C_Stream::copy_from(const Ref<C_Stream>& source, int64_t count) {
    // A NONE target must not consume the source's data.
    if (count < 1 || is_none()) return 0;
    int64_t start = source->position();
    int64_t end = start + std::min(count, std::max<int64_t>(source->size() - start, 0));
    int64_t piece = std::min(kCopyPiece, count);
    std::vector<uint8_t> buffer(std::min(end - start, piece));
    int64_t copied = 0;
    while (copied < count) {
        int64_t want = std::min(piece, end - source->position());
        if (want < 1) break;
        int64_t got = source->read_into(buffer.data(), want);
        if (got < 1) break;
        int64_t put = write_bytes(buffer.data(), got);
        copied += std::max<int64_t>(put, 0);
        if (put < got) break;  // the target refused: stop rather than skip bytes
    }
    return copied;
}

int64_t C_Stream::copy_rest_from(const Ref<C_Stream>& source) {
    return copy_from(source, source->size() - source->position());
}

// --- text -----------------------------------------------------------------------------------

void C_Stream::set_encoding(quovex::encoding e) {
    if (is_none()) return;
    encoding_ = e;
    if (e != encoding::UTF8) clear_pending();
}

void C_Stream::set_chunk(int64_t n) {
    if (!is_none() && n > 0) chunk_ = n;
}

void C_Stream::detect_encoding() {
    if (is_none()) return;
    int64_t start = position();
    std::array<uint8_t, 4> b{};
    int64_t c = read_into(b.data(), 4);
    if (c < 1) return;
    quovex::encoding mark = encoding::DEFAULT;
    int64_t mark_length = 0;
    auto found = [&](quovex::encoding e, int64_t length) {
        mark = e;
        mark_length = length;
    };
    if (b[0] == 0x00 && b[1] == 0x00 && b[2] == 0xFE && b[3] == 0xFF) {
        found(encoding::UTF32_BIG, 4);
    } else if (b[0] == 0x2B && b[1] == 0x2F && b[2] == 0x76 &&
               (b[3] == 0x38 || b[3] == 0x39 || b[3] == 0x2B || b[3] == 0x2F)) {
        found(encoding::UTF7, 4);
    } else if (b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        found(encoding::UTF8, 3);
    } else if (b[0] == 0xFE && b[1] == 0xFF) {
        found(encoding::UTF16_BIG, 2);
    } else if (b[0] == 0xFF && b[1] == 0xFE) {
        // FF FE alone is the UTF-16 mark; the zero bytes of UTF-32 must really be there.
        if (c == 4 && b[2] == 0x00 && b[3] == 0x00) {
            found(encoding::UTF32, 4);
        } else {
            found(encoding::UTF16, 2);
        }
    }
    if (mark != encoding::DEFAULT) {
        set_position(start + mark_length, disp::BEGINNING);
        set_encoding(mark);
        if (mark == encoding::UTF7) utf7_.start_after_mark(b[3]);
        return;
    }
    // No mark: whatever happens next, the bytes read belong to the text.
    set_position(start, disp::BEGINNING);
    if (encoding_ != encoding::DEFAULT) return;
    quovex::encoding guess = encoding::DEFAULT;
    if (b[0] >= 0x20) {
        guess = encoding::ASCII;
        if (c == 4 && b[1] == 0 && b[2] == 0 && b[3] == 0) {
            guess = encoding::UTF32;
        } else if (c >= 2 && b[1] == 0) {
            guess = encoding::UTF16;
        }
    }
    if (b[0] == 0 && b[1] == 0 && c == 4) guess = encoding::UTF32_BIG;
    if (guess == encoding::DEFAULT && b[0] == 0 && b[1] != 0) guess = encoding::UTF16_BIG;
    set_encoding(guess);
}

bool C_Stream::write_bom() {
    if (position() != 0) return true;
    static constexpr std::string_view kMarks[] = {
        {},                       // DEFAULT: the text's bytes as they are, no mark
        {},                       // ASCII
        {"\xEF\xBB\xBF", 3},      // UTF8
        {"\xFF\xFE", 2},          // UTF16
        {"\xFE\xFF", 2},          // UTF16_BIG
        {"+/v8-", 5},             // UTF7: the run is closed, so text may follow as is
        {"\xFF\xFE\x00\x00", 4},  // UTF32
        {"\x00\x00\xFE\xFF", 4},  // UTF32_BIG
    };
    std::string_view mark = kMarks[static_cast<int>(encoding_)];
    if (mark.empty()) return true;
    auto n = static_cast<int64_t>(mark.size());
    return write_bytes(reinterpret_cast<const uint8_t*>(mark.data()), n) == n;
}

std::string C_Stream::read_raw(int64_t n) {
    int64_t want = std::clamp<int64_t>(size() - position(), 0, n);
    if (want < 1) return {};
    std::string raw(want, '\0');
    int64_t got = read_into(reinterpret_cast<uint8_t*>(raw.data()), want);
    raw.resize(std::max<int64_t>(got, 0));
    return raw;
}

std::string C_Stream::read_utf8(int64_t n) {
    std::string text = read_raw(n);
    // Each byte adds at most one character, so asking for the shortfall never overshoots.
    for (int64_t chars = count_chars(text); chars < n;) {
        std::string more = read_raw(n - chars);
        if (more.empty()) break;
        chars += count_chars(more);
        text += more;
    }
    // Finish a character cut by the read, so that two reads never split one.
    text += read_raw(missing_tail_bytes(text));
    return text;
}

std::string C_Stream::read_utf7(int64_t n) {
    std::string out;
    for (int64_t chars = 0; chars < n;) {
        std::string raw = read_raw(n - chars);
        if (raw.empty()) break;
        size_t before = out.size();
        utf7_.decode(raw, out);
        chars += count_chars(std::string_view(out).substr(before));
    }
    return out;
}

Str C_Stream::read_text(int64_t n) {
    if (n < 1) return Str();
    switch (encoding_) {
        case encoding::DEFAULT:
        case encoding::ASCII: return Str(read_raw(n));
        case encoding::UTF8: return Str(read_utf8(n));
        case encoding::UTF7: return Str(read_utf7(n));
        default: break;
    }
    int width = unit_width(encoding_);
    bool big = big_endian(encoding_);
    std::string raw = read_raw(saturating_mul(n, width));
    // A pair cut in half would decode as two replacement characters.
    if (width == 2 && raw.size() >= 2 && raw.size() % 2 == 0 &&
        is_high_surrogate(unit_at(raw, raw.size() - 2, 2, big))) {
        raw += read_raw(2);
    }
    return Str(decode_units(raw, width, big));
}

bool C_Stream::write_text(const Str& s) {
    if (is_none()) return false;
    std::string bytes = encode_text(s.view(), encoding_);
    auto n = static_cast<int64_t>(bytes.size());
    return write_bytes(reinterpret_cast<const uint8_t*>(bytes.data()), n) == n;
}

// --- lines ----------------------------------------------------------------------------------

void C_Stream::append_pending(std::string_view more) {
    // Drop the text already returned once it is the larger part: amortised linear.
    if (pending_at_ > 0 && pending_at_ * 2 >= pending_.size()) {
        pending_.erase(0, pending_at_);
        pending_at_ = 0;
    }
    pending_ += more;
    pending_chars_ += count_chars(more);
}

Str C_Stream::take_pending(size_t end, size_t skip) {
    std::string_view all(pending_);
    Str line(all.substr(pending_at_, end - pending_at_));
    size_t next = std::min(end + skip, pending_.size());
    pending_chars_ -= count_chars(all.substr(pending_at_, next - pending_at_));
    pending_at_ = next;
    if (pending_at_ >= pending_.size()) clear_pending();
    return line;
}

Str C_Stream::read_line() {
    if (is_none()) return Str();
    if (encoding_ == encoding::DEFAULT && position() == 0) detect_encoding();
    return encoding_ == encoding::UTF8 ? read_line_utf8() : read_line_any();
}

// Only "\n" ends a line here; a "\r" before it is dropped, and a line of kLinePiece
// characters or more comes back in pieces.
Str C_Stream::read_line_utf8() {
    size_t searched = 0;  // bytes after pending_at_ known to hold no "\n"
    for (int64_t round = 0; round < kLinePiece; ++round) {
        if (eof()) break;
        if (pending_.find('\n', pending_at_ + searched) != std::string::npos) break;
        searched = pending_.size() - pending_at_;
        if (position() >= size() || pending_chars_ >= kLinePiece) break;
        Str more = read_text(kLinePiece - pending_chars_);
        if (more.empty()) break;
        append_pending(more.view());
    }
    size_t nl = pending_.find('\n', pending_at_);
    size_t end = nl == std::string::npos ? pending_.size() : nl;
    size_t skip = nl == std::string::npos ? 0 : 1;
    if (end > pending_at_ && pending_[end - 1] == '\r') {
        --end;
        ++skip;
    }
    return take_pending(end, skip);
}

// "\n", "\r\n" and a lone "\r" all end a line. Text is read one chunk ahead when no line end is
// in sight; a longer line comes back in pieces.
Str C_Stream::read_line_any() {
    bool appended = false;
    for (;;) {
        size_t at = pending_.find_first_of("\r\n", pending_at_);
        // A "\r" at the very end may be the first half of a "\r\n" that the read cut in two.
        bool cut_cr = at != std::string::npos && pending_[at] == '\r' && at + 1 == pending_.size();
        if (((at == std::string::npos && !appended) || cut_cr) && position() < size()) {
            Str more = read_text(chunk_);
            if (!more.empty()) {
                append_pending(more.view());
                appended = true;
                continue;
            }
        }
        if (at == std::string::npos) return take_pending(pending_.size(), 0);
        if (pending_[at] == '\n') return take_pending(at, 1);
        bool crlf = at + 1 < pending_.size() && pending_[at + 1] == '\n';
        return take_pending(at, crlf ? 2 : 1);
    }
}

}  // namespace quovex
