#pragma once
// The runtime's string: UTF-8 text indexed by character. Sequential indexing is amortised
// constant time thanks to a cached (character index, byte offset) pair.

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace quovex {

class Str {
public:
    Str() = default;
    Str(const char* text) : text_(text ? text : "") {}
    Str(std::string text) : text_(std::move(text)) {}
    Str(std::string_view text) : text_(text) {}

    const std::string& text() const { return text_; }
    const char* c_str() const { return text_.c_str(); }
    std::string_view view() const { return text_; }
    bool empty() const { return text_.empty(); }
    int64_t byte_length() const { return static_cast<int64_t>(text_.size()); }

    // Number of characters; counted once and cached.
    int64_t length() const;
    // The character at `index` (0-based) as a one-character string; empty when out of range.
    Str char_at(int64_t index) const;
    // Characters `from` to `to` inclusive, clamped; empty when to < from or from >= length.
    Str substring(int64_t from, int64_t to) const;
    // Character index of the first occurrence of `sub`, or -1.
    int64_t index_of(const Str& sub) const;

    bool starts_with(std::string_view prefix) const { return view().starts_with(prefix); }
    bool ends_with(std::string_view suffix) const { return view().ends_with(suffix); }

    // Without blanks and control characters (bytes below 33) at either end.
    [[nodiscard]] Str trimmed() const;
    [[nodiscard]] Str upper() const;
    [[nodiscard]] Str lower() const;

    Str& operator=(std::string text);
    Str& operator=(const char* text) { return *this = std::string(text ? text : ""); }
    Str& operator+=(std::string_view more);
    friend Str operator+(const Str& a, const Str& b) { return Str(a.text_ + b.text_); }
    friend Str operator+(const Str& a, const char* b) { return Str(a.text_ + b); }
    friend Str operator+(const char* a, const Str& b) { return Str(a + b.text_); }
    friend bool operator==(const Str& a, const Str& b) { return a.text_ == b.text_; }
    friend bool operator==(const Str& a, const char* b) { return a.text_ == b; }
    friend std::strong_ordering operator<=>(const Str& a, const Str& b) {
        return a.text_ <=> b.text_;
    }

private:
    int64_t offset_of(int64_t index) const;
    void forget_positions() const;

    std::string text_;
    mutable int64_t cached_index_ = 0;
    mutable int64_t cached_offset_ = 0;
    mutable int64_t length_chars_ = -1;  // -1: not counted yet
};

// Byte offset just past the UTF-8 character that starts at `offset`. Stray continuation
// bytes belong to the character before them, so damaged text still advances.
int64_t utf8_next(std::string_view text, int64_t offset);
int64_t utf8_length(std::string_view text);

constexpr char32_t kReplacementChar = 0xFFFD;
// The code point at `at`, advancing past it. Damaged text gives U+FFFD for each maximal bad
// part, so overlong forms and encoded surrogates never reach another encoding.
char32_t utf8_decode_next(std::string_view text, size_t& at);
// Appends `cp` as UTF-8; surrogates and values beyond U+10FFFF become U+FFFD.
void utf8_append(std::string& out, char32_t cp);

// Percent-encodes every byte but letters, digits and those of `also_plain`: a path for a
// file URI or a trash record keeps "-._~/", a thumbnail's URI the sub-delimiters too.
std::string percent_encoded(std::string_view text, std::string_view also_plain);

}  // namespace quovex
