/*
 * Stores text as UTF-8 bytes but addresses it by character, and converts between bytes and code
 * points. Decoding and encoding go one code point at a time, and case mapping chains the two.
 * Indexing instead steps over continuation bytes without decoding, so damaged text still has a
 * definite length. The character count and the last looked-up position are cached in mutable
 * fields, so even const calls may write to the object, and code that changes the text must reset
 * whatever no longer holds.
 */
#include "runtime/str.h"

#include <locale.h>
#include <clocale>
#include <cwctype>

namespace quovex {

namespace {

bool is_continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Case mapping needs Unicode tables; glibc's C.UTF-8 locale carries them and, unlike the
// user's locale, is the same everywhere.
locale_t unicode_locale() {
    static locale_t loc = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
        return l ? l : newlocale(LC_CTYPE_MASK, "C", nullptr);
    }();
    return loc;
}

template <class Map>
Str map_case(const std::string& text, Map map) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        size_t start = at;
        char32_t cp = utf8_decode_next(text, at);
        // A genuine U+FFFD in the text lands here too; copying its own bytes leaves it unchanged.
        if (cp == kReplacementChar) {
            out.append(text, start, at - start);  // keep damaged bytes as they are
        } else {
            utf8_append(out, static_cast<char32_t>(map(static_cast<wint_t>(cp), unicode_locale())));
        }
    }
    return Str(std::move(out));
}

}  // namespace

std::string percent_encoded(std::string_view text, std::string_view also_plain) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Unsigned, because a negative char would make the shift below index outside kHex. "é" is
        // the bytes C3 A9 and becomes "%C3%A9".
        auto c = static_cast<unsigned char>(ch);
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     also_plain.find(ch) != std::string_view::npos;
        if (plain) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

void utf8_append(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) cp = kReplacementChar;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // For example U+20AC splits into 2, 02 and 2C, giving E2 82 AC.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// `at` must be below s.size() on entry, and it moves by at least one byte, so decoding loops end.
char32_t utf8_decode_next(std::string_view s, size_t& at) {
    auto c = static_cast<unsigned char>(s[at]);
    if (c < 0x80) {
        ++at;
        return c;
    }
    int extra = 0;
    char32_t cp = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the first continuation byte
    if (c >= 0xC2 && c <= 0xDF) {
        extra = 1;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        extra = 2;
        cp = c & 0x0F;
        // The narrowed ranges reject overlong forms (E0, F0), surrogates (ED) and values above
        // U+10FFFF (F4).
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        extra = 3;
        cp = c & 0x07;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        ++at;
        return kReplacementChar;
    }
    size_t i = at + 1;
    for (int k = 0; k < extra; ++k, ++i) {
        if (i >= s.size()) break;
        auto d = static_cast<unsigned char>(s[i]);
        if (d < lo || d > hi) break;
        // Only the first continuation byte has a special range; later ones take the full 80 to BF.
        lo = 0x80;
        hi = 0xBF;
        cp = (cp << 6) | (d & 0x3F);
        if (k == extra - 1) {
            at = i + 1;
            return cp;
        }
    }
    // The byte that broke the sequence is not consumed: E2 82 41 gives one U+FFFD, then "A".
    at = i;
    return kReplacementChar;
}

int64_t utf8_next(std::string_view text, int64_t offset) {
    auto end = static_cast<int64_t>(text.size());
    ++offset;
    while (offset < end && is_continuation(static_cast<unsigned char>(text[offset]))) ++offset;
    return offset;
}

int64_t utf8_length(std::string_view text) {
    int64_t n = 0;
    // The first byte counts even if it is a continuation byte, which keeps the count in step with
    // utf8_next.
    for (size_t i = 0; i < text.size(); ++i)
        if (i == 0 || !is_continuation(static_cast<unsigned char>(text[i]))) ++n;
    return n;
}

int64_t Str::length() const {
    if (length_chars_ < 0) length_chars_ = utf8_length(text_);
    return length_chars_;
}

void Str::forget_positions() const {
    cached_index_ = 0;
    cached_offset_ = 0;
    length_chars_ = -1;
}

Str& Str::operator=(std::string text) {
    text_ = std::move(text);
    forget_positions();
    return *this;
}

Str& Str::operator+=(std::string_view more) {
    text_ += more;
    // Appending moves no earlier character, so the cached position stays valid and only the count
    // is dropped.
    length_chars_ = -1;
    return *this;
}

// Byte offset of character `index`, which the caller has checked to be in range.
int64_t Str::offset_of(int64_t index) const {
    if (byte_length() == length()) return index;  // pure ASCII
    int64_t n = length();
    // The last character is found by stepping back from the end, which leaves the cached position
    // alone for a forward scan.
    if (n > 7 && index == n - 1) {
        int64_t at = byte_length() - 1;
        while (at > 0 && is_continuation(static_cast<unsigned char>(text_[at]))) --at;
        return at;
    }
    int64_t i = 0, at = 0;
    // The walk only goes forward, so an index before the cached one restarts from the beginning.
    if (index >= cached_index_) {
        i = cached_index_;
        at = cached_offset_;
    }
    for (; i < index; ++i) at = utf8_next(text_, at);
    cached_index_ = index;
    cached_offset_ = at;
    return at;
}

Str Str::char_at(int64_t index) const {
    if (index < 0 || index >= length()) return Str();
    int64_t at = offset_of(index);
    return Str(text_.substr(at, utf8_next(text_, at) - at));
}

Str Str::substring(int64_t from, int64_t to) const {
    int64_t n = length();
    if (from < 0) from = 0;
    if (to >= n) to = n - 1;
    if (to < from || from >= n) return Str();
    // Looking up `from` first lets the second lookup continue from there. In "héllo", 1 to 2 gives
    // begin 1 and end 4, the three bytes of "él".
    int64_t begin = offset_of(from);
    int64_t end = utf8_next(text_, offset_of(to));
    return Str(text_.substr(begin, end - begin));
}

int64_t Str::index_of(const Str& sub) const {
    auto at = text_.find(sub.text_);
    if (at == std::string::npos) return -1;
    // The search yields a byte offset, so the characters before it are counted: "l" in "héllo" is
    // at byte 3, index 2. An empty `sub` gives 0.
    return utf8_length(std::string_view(text_).substr(0, at));
}

Str Str::trimmed() const {
    // The loops compare unsigned bytes; as signed chars, the bytes of non-ASCII characters would
    // count as below 33 and be cut.
    auto v = view();
    while (!v.empty() && static_cast<unsigned char>(v.front()) < 33) v.remove_prefix(1);
    while (!v.empty() && static_cast<unsigned char>(v.back()) < 33) v.remove_suffix(1);
    return Str(v);
}

Str Str::upper() const {
    return map_case(text_, towupper_l);
}
Str Str::lower() const {
    return map_case(text_, towlower_l);
}

}  // namespace quovex
