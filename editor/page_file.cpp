/*
 * Turns a list of cards into JSON page text and back, and carries that text to and from disk. On
 * the way in, load_page_file() takes the bytes from read_page_file() and gives them to
 * page_from_json(), where a Reader builds a tree of Json values that is then checked card by card.
 * The way out is page_to_json() followed by write_page_file(). The reading and writing functions
 * return false on failure and put a message in their error argument; page_from_json() hands over
 * either the whole list or an empty one.
 */
#include "editor/page_file.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "runtime/atomic_file.h"
#include "runtime/file_path.h"
#include "runtime/str.h"

namespace quovex {

namespace {

constexpr const char* kFormat = "quovex-collage-page";
// Bounds the recursion of value(), object() and array(), so deeply nested text cannot exhaust the
// stack. A page needs depth 3: document 0, card list 1, card 2, its fields 3.
constexpr int kMaxDepth = 16;
// Page units beyond this are no layout anyone made; they would only overflow the drawing.
constexpr double kMaxCoordinate = 1e8;

// A parsed JSON value: just what a page needs.
struct Json {
    enum class Kind { NUL, BOOL, NUMBER, STRING, ARRAY, OBJECT } kind = Kind::NUL;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<Json> items;
    std::map<std::string, Json> members;
};

// Recursive-descent parser for one text: pos_ only moves forward and the error is never reset, so
// each text needs a new Reader. It holds a view, so the text must outlive it.
class Reader {
public:
    explicit Reader(std::string_view text) : s_(text) {}

    bool document(Json& out) {
        if (!value(out, 0)) return false;
        blanks();
        if (pos_ != s_.size()) return fail("text after the end of the page");
        return true;
    }
    const std::string& error() const { return error_; }

private:
    bool fail(const char* what) {
        // The first message wins, because outer calls may fail again on the way out: a bad digit
        // in a second surrogate stays a bad escape although string() then reports a lone
        // surrogate.
        if (error_.empty()) error_ = std::string(what) + " at byte " + std::to_string(pos_);
        return false;
    }
    void blanks() {
        while (pos_ < s_.size() &&
               (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
            ++pos_;
    }
    bool literal(std::string_view word) {
        if (s_.substr(pos_, word.size()) != word) return fail("unknown word");
        pos_ += word.size();
        return true;
    }
    // Picks the parser by the first character. The Json passed in must be fresh, since string()
    // appends to its text and null leaves it as it is.
    bool value(Json& out, int depth) {
        if (depth > kMaxDepth) return fail("nested too deeply");
        blanks();
        if (pos_ >= s_.size()) return fail("unexpected end");
        char c = s_[pos_];
        if (c == '{') return object(out, depth);
        if (c == '[') return array(out, depth);
        if (c == '"') {
            out.kind = Json::Kind::STRING;
            return string(out.text);
        }
        if (c == 't' || c == 'f') {
            out.kind = Json::Kind::BOOL;
            out.boolean = c == 't';
            return literal(c == 't' ? "true" : "false");
        }
        if (c == 'n') return literal("null");
        return number(out);
    }
    bool object(Json& out, int depth) {
        out.kind = Json::Kind::OBJECT;
        ++pos_;
        blanks();
        if (pos_ < s_.size() && s_[pos_] == '}') {
            ++pos_;
            return true;
        }
        for (;;) {
            blanks();
            std::string key;
            if (pos_ >= s_.size() || s_[pos_] != '"') return fail("a name expected");
            if (!string(key)) return false;
            blanks();
            if (pos_ >= s_.size() || s_[pos_] != ':') return fail("':' expected");
            ++pos_;
            Json member;
            if (!value(member, depth + 1)) return false;
            // A name given twice keeps its last value.
            out.members[key] = std::move(member);
            blanks();
            if (pos_ < s_.size() && s_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (pos_ < s_.size() && s_[pos_] == '}') {
                ++pos_;
                return true;
            }
            return fail("',' or '}' expected");
        }
    }
    bool array(Json& out, int depth) {
        out.kind = Json::Kind::ARRAY;
        ++pos_;
        blanks();
        if (pos_ < s_.size() && s_[pos_] == ']') {
            ++pos_;
            return true;
        }
        for (;;) {
            // Checked before the list grows, so exactly kMaxPageCards items still pass. The limit
            // holds for every array in the text, not only the card list.
            if (static_cast<int64_t>(out.items.size()) >= kMaxPageCards)
                return fail("too many items");
            out.items.emplace_back();
            if (!value(out.items.back(), depth + 1)) return false;
            blanks();
            if (pos_ < s_.size() && s_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (pos_ < s_.size() && s_[pos_] == ']') {
                ++pos_;
                return true;
            }
            return fail("',' or ']' expected");
        }
    }
    // The length is checked once up front so the loop can read freely. Each digit shifts the
    // earlier ones up four bits: 00e9 ends as 14 * 16 + 9 = 233.
    bool hex4(uint32_t& code) {
        if (pos_ + 4 > s_.size()) return fail("short \\u escape");
        code = 0;
        for (int i = 0; i < 4; ++i) {
            char h = s_[pos_++];
            code <<= 4;
            if (h >= '0' && h <= '9')
                code |= static_cast<uint32_t>(h - '0');
            else if (h >= 'a' && h <= 'f')
                code |= static_cast<uint32_t>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F')
                code |= static_cast<uint32_t>(h - 'A' + 10);
            else
                return fail("bad \\u escape");
        }
        return true;
    }
    bool string(std::string& out) {
        ++pos_;  // the opening quote
        for (;;) {
            if (pos_ >= s_.size()) return fail("unterminated text");
            char c = s_[pos_++];
            if (c == '"') return true;
            // Without the cast, bytes from 0x80 up would be negative where char is signed, and
            // UTF-8 names would be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20) return fail("control character in text");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= s_.size()) return fail("unterminated text");
            char e = s_[pos_++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    uint32_t code = 0;
                    if (!hex4(code)) return false;
                    if (code >= 0xD800 && code <= 0xDBFF) {
                        uint32_t low = 0;
                        if (s_.substr(pos_, 2) != "\\u") return fail("lone surrogate");
                        pos_ += 2;
                        if (!hex4(low) || low < 0xDC00 || low > 0xDFFF)
                            return fail("lone surrogate");
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    } else if (code >= 0xDC00 && code <= 0xDFFF) {
                        return fail("lone surrogate");
                    }
                    utf8_append(out, static_cast<char32_t>(code));
                    break;
                }
                default: return fail("bad escape");
            }
        }
    }
    bool number(Json& out) {
        size_t start = pos_;
        // strchr also finds the string's closing zero, so a zero byte in the text needs its own
        // test to end the number.
        while (pos_ < s_.size() && std::strchr("+-0123456789.eE", s_[pos_]) != nullptr &&
               s_[pos_] != '\0')
            ++pos_;
        if (pos_ == start || pos_ - start > 40) return fail("bad value");
        std::string digits(s_.substr(start, pos_ - start));
        std::istringstream in(digits);
        in.imbue(std::locale::classic());
        double v = 0;
        in >> v;
        // The digits must be used up to the end, so 1-2 is refused instead of being read as 1.
        if (!in || in.peek() != EOF || !std::isfinite(v)) return fail("bad number");
        out.kind = Json::Kind::NUMBER;
        out.number = v;
        return true;
    }

    std::string_view s_;
    size_t pos_ = 0;
    std::string error_;
};

std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", u);
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string number_text(double v) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.precision(17);
    out << v;
    return out.str();
}

// A member of the wrong kind counts as missing. The pointer goes into the object and lasts only as
// long as it does.
const Json* member(const Json& object, const char* name, Json::Kind kind) {
    auto it = object.members.find(name);
    if (it == object.members.end() || it->second.kind != kind) return nullptr;
    return &it->second;
}

}  // namespace

std::string page_to_json(const std::vector<St_page_card>& cards) {
    std::string out =
        std::string("{\"format\": ") + quoted(kFormat) + ", \"version\": 1,\n \"cards\": [";
    bool first = true;
    for (const St_page_card& c : cards) {
        out += first ? "\n  " : ",\n  ";
        first = false;
        out += "{\"file\": " + quoted(c.file.view()) + ", \"x\": " + number_text(c.bounds.x) +
               ", \"y\": " + number_text(c.bounds.y) +
               ", \"width\": " + number_text(c.bounds.width) +
               ", \"height\": " + number_text(c.bounds.height) +
               ", \"rotation\": " + std::to_string(c.rotation) +
               ", \"flip_x\": " + (c.flip_x ? "true" : "false") +
               ", \"flip_y\": " + (c.flip_y ? "true" : "false") + "}";
    }
    out += "\n ]}\n";
    return out;
}

bool page_from_json(std::string_view text, const Str& base_dir, std::vector<St_page_card>& cards,
                    Str& error) {
    // Cleared before any check, so a failure leaves the caller with an empty list and not its
    // earlier one.
    cards.clear();
    if (static_cast<int64_t>(text.size()) > kMaxPageFileBytes) {
        error = "the file is too large";
        return false;
    }
    Json doc;
    Reader reader(text);
    if (!reader.document(doc)) {
        error = Str(reader.error());
        return false;
    }
    const Json* format = member(doc, "format", Json::Kind::STRING);
    if (doc.kind != Json::Kind::OBJECT || !format || format->text != kFormat) {
        error = "not a collage page";
        return false;
    }
    const Json* version = member(doc, "version", Json::Kind::NUMBER);
    if (!version || version->number != 1) {
        error = "a page version this program does not know";
        return false;
    }
    const Json* list = member(doc, "cards", Json::Kind::ARRAY);
    if (!list) {
        error = "no list of cards";
        return false;
    }
    std::vector<St_page_card> read;
    for (size_t i = 0; i < list->items.size(); ++i) {
        const Json& c = list->items[i];
        std::string where = "card " + std::to_string(i + 1) + ": ";
        auto bad = [&](const char* what) {
            error = Str(where + what);
            return false;
        };
        if (c.kind != Json::Kind::OBJECT) return bad("not an object");
        const Json* file = member(c, "file", Json::Kind::STRING);
        if (!file || file->text.empty() || file->text.find('\0') != std::string::npos)
            return bad("no file name");
        double v[4] = {};
        const char* names[4] = {"x", "y", "width", "height"};
        for (int k = 0; k < 4; ++k) {
            const Json* n = member(c, names[k], Json::Kind::NUMBER);
            if (!n || std::fabs(n->number) > kMaxCoordinate) return bad("bad or missing bounds");
            v[k] = n->number;
        }
        if (v[2] < 0 || v[3] < 0) return bad("negative size");
        St_page_card card;
        // Nothing is put between the two parts, so base_dir has to end in a slash: /pages/ and
        // a.png give /pages/a.png.
        card.file = file->text[0] == '/' ? Str(file->text) : base_dir + Str(file->text);
        card.bounds = {v[0], v[1], v[2], v[3]};
        // Rotation and the mirrors are optional: missing or of another kind, they keep what
        // St_page_card starts with. A rotation of 1.5 or 4 rejects the page.
        if (const Json* r = member(c, "rotation", Json::Kind::NUMBER)) {
            if (r->number != std::floor(r->number) || r->number < 0 || r->number > 3)
                return bad("rotation is not 0 to 3 quarter turns");
            card.rotation = static_cast<int64_t>(r->number);
        }
        if (const Json* f = member(c, "flip_x", Json::Kind::BOOL)) card.flip_x = f->boolean;
        if (const Json* f = member(c, "flip_y", Json::Kind::BOOL)) card.flip_y = f->boolean;
        read.push_back(std::move(card));
    }
    cards = std::move(read);
    return true;
}

bool write_page_file(const Str& file, const std::string& text, Str& error, int mode) {
    if (Atomic_file::write(file, text, mode)) return true;
    error = Str(std::strerror(errno));
    return false;
}

// Gives the path only and creates nothing. With HOME=/home/me and no usable XDG_STATE_HOME it is
// /home/me/.local/state/quovex/unsaved-page.json; with neither variable an absolute path it is
// empty, which callers must allow for.
Str kept_page_file() {
    // A relative XDG_STATE_HOME is invalid and ignored, as XDG prescribes.
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    std::string base = state && *state == '/' ? std::string(state)
                       : home && *home == '/' ? std::string(home) + "/.local/state"
                                              : std::string();
    return base.empty() ? Str() : Str(base + "/quovex/unsaved-page.json");
}

// Relative names inside the page are resolved against the page file's own directory, so page and
// pictures can move together. If the read fails, cards is left untouched.
bool load_page_file(const Str& file, std::vector<St_page_card>& cards, Str& error) {
    std::string text;
    return read_page_file(file, text, error) &&
           page_from_json(text, File_path::directory_of(file), cards, error);
}

bool read_page_file(const Str& file, std::string& text, Str& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string name(file.view());
    if (!fs::is_regular_file(name, ec)) {
        error = "not a file";
        return false;
    }
    auto size = fs::file_size(name, ec);
    // The size is tested before the buffer is made, so an oversized file costs no memory. ec
    // decides the message, as file_size() also returns a huge value when it fails.
    if (ec || size > static_cast<uintmax_t>(kMaxPageFileBytes)) {
        error = ec ? Str(ec.message()) : Str("the file is too large");
        return false;
    }
    std::ifstream in(name, std::ios::binary);
    text.assign(static_cast<size_t>(size), '\0');
    // Exactly the measured size is asked for, so a file that shrank meanwhile gives a short read
    // and fails.
    if (!in || !in.read(text.data(), static_cast<std::streamsize>(size))) {
        error = Str(std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace quovex
