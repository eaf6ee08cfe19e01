#include "formats/exif_block.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace quovex {

namespace {

using endian::u16;
using endian::u32;

// Descriptive texts are a few dozen characters; a longer one than this is no description.
constexpr int64_t kMaxFieldBytes = 64 << 10;
// A directory of a TIFF structure holds at most this many entries (its count is 16 bits).
constexpr int64_t kMaxEntries = 65535;

struct Descriptive {
    int64_t tag;
    int64_t type;
    bool exif_directory;
};

// In ascending order of tags, as directories list them.
constexpr Descriptive kDescriptive[] = {
    {EXIF_IMAGE_DESCRIPTION, EXIF_TEXT, false},
    {EXIF_MAKE, EXIF_TEXT, false},
    {EXIF_MODEL, EXIF_TEXT, false},
    {EXIF_ORIENTATION, EXIF_SHORT, false},
    {EXIF_SOFTWARE, EXIF_TEXT, false},
    {EXIF_DATE_TIME, EXIF_TEXT, false},
    {EXIF_ARTIST, EXIF_TEXT, false},
    {EXIF_COPYRIGHT, EXIF_TEXT, false},
    {EXIF_EXPOSURE_TIME, EXIF_FRACTION, true},
    {EXIF_F_NUMBER, EXIF_FRACTION, true},
    {EXIF_ISO_SPEED, EXIF_SHORT, true},
    {EXIF_DATE_TIME_ORIGINAL, EXIF_TEXT, true},
    {EXIF_DATE_TIME_DIGITIZED, EXIF_TEXT, true},
    {EXIF_OFFSET_TIME, EXIF_TEXT, true},
    {EXIF_OFFSET_TIME_ORIGINAL, EXIF_TEXT, true},
    {EXIF_OFFSET_TIME_DIGITIZED, EXIF_TEXT, true},
    {EXIF_FOCAL_LENGTH, EXIF_FRACTION, true},
    {EXIF_LENS_MAKE, EXIF_TEXT, true},
    {EXIF_LENS_MODEL, EXIF_TEXT, true},
};

const Descriptive* descriptive(int64_t tag) {
    for (const auto& d : kDescriptive)
        if (d.tag == tag) return &d;
    return nullptr;
}

// Bytes of one value of each type; 0 for types that no reader here understands.
int64_t type_size(int64_t type) {
    switch (type) {
        case 1:  // byte
        case 2:  // text
        case 6:  // signed byte
        case 7:  // undefined
            return 1;
        case 3:  // short
        case 8:  // signed short
            return 2;
        case 4:   // long
        case 9:   // signed long
        case 11:  // float
        case 13:  // directory offset
            return 4;
        case 5:   // fraction
        case 10:  // signed fraction
        case 12:  // double
            return 8;
        default: return 0;
    }
}

struct Tiff_entry {
    int64_t at = 0;  // where the entry lies, from the structure's start
    int64_t tag = 0, type = 0, count = 0;
    uint8_t value[4] = {};  // the value, or the offset of one longer than four bytes
};

// A TIFF structure at `tiff` in `src`, of which nothing lies at or past `end`.
class Tiff_structure {
public:
    Tiff_structure(Byte_source& src, int64_t tiff, int64_t end)
        : src_(src), tiff_(tiff), limit_(end - tiff) {
        uint8_t head[8];
        if (tiff < 0 || !src.read_at(tiff, head, 8)) return;
        if (head[0] == 'I' && head[1] == 'I') {
            big_ = false;
        } else if (head[0] == 'M' && head[1] == 'M') {
            big_ = true;
        } else {
            return;
        }
        if (u16(head + 2, big_) != 42) return;
        first_ = u32(head + 4, big_);
        ok_ = true;
    }

    bool ok() const { return ok_; }
    bool big() const { return big_; }
    int64_t first_directory() const { return first_; }

    // Each entry of the directory at `directory`, while `visit` returns true. The offset of the
    // link to the next directory, or -1 when the directory does not lie wholly inside.
    template <class Visit>
    int64_t each_entry(int64_t directory, Visit visit) {
        uint8_t count_bytes[2];
        if (!ok_ || directory < 8 || directory > limit_ - 2 ||
            !src_.read_at(tiff_ + directory, count_bytes, 2))
            return -1;
        int64_t count = std::min(u16(count_bytes, big_), kMaxEntries);
        int64_t link = directory + 2 + 12 * count;
        if (link > limit_ - 4) return -1;
        for (int64_t i = 0; i < count; ++i) {
            uint8_t raw[12];
            Tiff_entry e;
            e.at = directory + 2 + 12 * i;
            if (!src_.read_at(tiff_ + e.at, raw, 12)) return -1;
            e.tag = u16(raw, big_);
            e.type = u16(raw + 2, big_);
            e.count = u32(raw + 4, big_);
            std::memcpy(e.value, raw + 8, 4);
            if (!visit(e)) break;
        }
        return link;
    }

    // The value bytes of an entry, as stored; false when they lie outside or are too many.
    bool value_bytes(const Tiff_entry& e, std::vector<uint8_t>& out) {
        int64_t size = type_size(e.type) * e.count;
        if (size <= 0 || size > kMaxFieldBytes) return false;
        if (size <= 4) {
            out.assign(e.value, e.value + size);
            return true;
        }
        int64_t at = u32(e.value, big_);
        if (at < 8 || at > limit_ || size > limit_ - at) return false;
        if (size <= Byte_source::kWindow) {
            out.resize(static_cast<size_t>(size));
            return src_.read_at(tiff_ + at, out.data(), size);
        }
        return src_.read_block(tiff_ + at, size, out);
    }

    // A whole number of one value of 16 or 32 bits (count 1), or -1.
    int64_t single_number(const Tiff_entry& e) const {
        if (e.count != 1) return -1;
        if (e.type == EXIF_SHORT) return u16(e.value, big_);
        if (e.type == EXIF_LONG || e.type == 13) return u32(e.value, big_);
        return -1;
    }

private:
    Byte_source& src_;
    int64_t tiff_;
    int64_t limit_;
    bool big_ = false;
    bool ok_ = false;
    int64_t first_ = 0;
};

// The field of a descriptive entry; false for an entry that is none or does not parse.
bool field_of(Tiff_structure& t, const Tiff_entry& e, bool exif_directory, Exif_field& out) {
    const Descriptive* d = descriptive(e.tag);
    if (!d || d->exif_directory != exif_directory || d->type != e.type) return false;
    std::vector<uint8_t> bytes;
    if (!t.value_bytes(e, bytes)) return false;
    out = Exif_field{e.tag, e.type, exif_directory, {}, {}};
    if (e.type == EXIF_TEXT) {
        out.text.assign(bytes.begin(), bytes.end());
        out.text.erase(std::min(out.text.find('\0'), out.text.size()));
        return true;
    }
    int64_t step = e.type == EXIF_SHORT ? 2 : 4;
    for (size_t at = 0; at + static_cast<size_t>(step) <= bytes.size(); at += step)
        out.numbers.push_back(step == 2 ? u16(&bytes[at], t.big()) : u32(&bytes[at], t.big()));
    return true;
}

// Little-endian output.
void put16(std::vector<uint8_t>& out, size_t at, int64_t v) {
    out[at] = static_cast<uint8_t>(v & 0xFF);
    out[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}
void put32(std::vector<uint8_t>& out, size_t at, int64_t v) {
    put16(out, at, v & 0xFFFF);
    put16(out, at + 2, (v >> 16) & 0xFFFF);
}

// The value bytes of a field in little-endian order.
std::vector<uint8_t> value_of(const Exif_field& f) {
    std::vector<uint8_t> bytes;
    if (f.type == EXIF_TEXT) {
        bytes.assign(f.text.begin(), f.text.end());
        bytes.push_back(0);
        return bytes;
    }
    int64_t step = f.type == EXIF_SHORT ? 2 : 4;
    bytes.resize(f.numbers.size() * static_cast<size_t>(step));
    for (size_t i = 0; i < f.numbers.size(); ++i) {
        if (step == 2) {
            put16(bytes, i * 2, f.numbers[i]);
        } else {
            put32(bytes, i * 4, f.numbers[i]);
        }
    }
    return bytes;
}

int64_t count_of(const Exif_field& f) {
    if (f.type == EXIF_TEXT) return static_cast<int64_t>(f.text.size()) + 1;
    if (f.type == EXIF_FRACTION) return static_cast<int64_t>(f.numbers.size()) / 2;
    return static_cast<int64_t>(f.numbers.size());
}

// Appends a directory of `fields` (sorted by tag) at the end of `out`, its longer values after
// it; the link to the next directory is 0. Returns where the directory starts.
size_t append_directory(std::vector<uint8_t>& out, const std::vector<Exif_field>& fields) {
    size_t directory = out.size();
    size_t values = directory + 2 + 12 * fields.size() + 4;
    out.resize(values, 0);
    put16(out, directory, static_cast<int64_t>(fields.size()));
    for (size_t i = 0; i < fields.size(); ++i) {
        const Exif_field& f = fields[i];
        std::vector<uint8_t> bytes = value_of(f);
        size_t entry = directory + 2 + 12 * i;
        put16(out, entry, f.tag);
        put16(out, entry + 2, f.type);
        put32(out, entry + 4, count_of(f));
        if (bytes.size() <= 4) {
            std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<long>(entry + 8));
        } else {
            if (out.size() % 2) out.push_back(0);  // values start on a word boundary
            put32(out, entry + 8, static_cast<int64_t>(out.size()));
            out.insert(out.end(), bytes.begin(), bytes.end());
        }
    }
    if (out.size() % 2) out.push_back(0);
    return directory;
}

// Whether the field holds a value its type can be written with.
bool writable(const Exif_field& f) {
    if (!descriptive(f.tag)) return false;
    if (f.type == EXIF_TEXT) return static_cast<int64_t>(f.text.size()) < kMaxFieldBytes;
    if (f.numbers.empty() || static_cast<int64_t>(f.numbers.size()) > kMaxFieldBytes / 4)
        return false;
    if (f.type == EXIF_FRACTION && f.numbers.size() % 2 != 0) return false;
    int64_t top = f.type == EXIF_SHORT ? 0xFFFF : 0xFFFFFFFF;
    return std::all_of(f.numbers.begin(), f.numbers.end(),
                       [top](int64_t n) { return n >= 0 && n <= top; });
}

}  // namespace

bool is_descriptive_tag(int64_t tag, bool* in_exif_directory) {
    const Descriptive* d = descriptive(tag);
    if (d && in_exif_directory) *in_exif_directory = d->exif_directory;
    return d != nullptr;
}

std::vector<Exif_field> read_exif_fields(Byte_source& src, int64_t tiff, int64_t end) {
    std::vector<Exif_field> fields;
    Tiff_structure t(src, tiff, end);
    int64_t exif_directory = -1;
    t.each_entry(t.first_directory(), [&](const Tiff_entry& e) {
        Exif_field f;
        if (e.tag == EXIF_DIRECTORY) exif_directory = t.single_number(e);
        if (field_of(t, e, false, f)) fields.push_back(std::move(f));
        return true;
    });
    // A directory pointing at itself would list its own fields twice.
    if (exif_directory > 0 && exif_directory != t.first_directory()) {
        t.each_entry(exif_directory, [&](const Tiff_entry& e) {
            Exif_field f;
            if (field_of(t, e, true, f)) fields.push_back(std::move(f));
            return true;
        });
    }
    return fields;
}

std::vector<Exif_field> read_exif_fields(Byte_span exif) {
    Span_source src(exif);
    uint8_t id[6];
    int64_t tiff = src.read_at(0, id, 6) && std::memcmp(id, "Exif\0\0", 6) == 0 ? 6 : 0;
    return read_exif_fields(src, tiff, src.size());
}

const Exif_field* find_exif_field(const std::vector<Exif_field>& fields, int64_t tag) {
    for (const Exif_field& f : fields)
        if (f.tag == tag) return &f;
    return nullptr;
}

std::vector<uint8_t> exif_block_of(const std::vector<Exif_field>& fields) {
    std::vector<Exif_field> first, exif;
    for (const Exif_field& f : fields) {
        if (!writable(f)) continue;
        bool in_exif = false;
        is_descriptive_tag(f.tag, &in_exif);
        auto& list = in_exif ? exif : first;
        // A tag appears once in a directory.
        if (std::none_of(list.begin(), list.end(),
                         [&](const Exif_field& g) { return g.tag == f.tag; }))
            list.push_back(f);
    }
    if (first.empty() && exif.empty()) return {};
    if (!exif.empty()) first.push_back({EXIF_DIRECTORY, EXIF_LONG, false, {}, {0}});
    auto by_tag = [](const Exif_field& a, const Exif_field& b) { return a.tag < b.tag; };
    std::sort(first.begin(), first.end(), by_tag);
    std::sort(exif.begin(), exif.end(), by_tag);
    std::vector<uint8_t> out = {'I', 'I', 42, 0, 8, 0, 0, 0};
    size_t directory = append_directory(out, first);
    if (!exif.empty()) {
        size_t exif_at = append_directory(out, exif);
        for (size_t i = 0; i < first.size(); ++i)
            if (first[i].tag == EXIF_DIRECTORY)
                put32(out, directory + 2 + 12 * i + 8, static_cast<int64_t>(exif_at));
    }
    return out;
}

std::vector<uint8_t> exif_for_upright_pixels(Byte_span exif, int64_t width, int64_t height,
                                             bool keep_thumbnail) {
    std::vector<uint8_t> out(exif.begin(), exif.end());
    Span_source src(exif);
    Tiff_structure t(src, 0, src.size());
    if (!t.ok()) return {};
    bool big = t.big();
    auto set16 = [&](int64_t at, int64_t v) {
        out[static_cast<size_t>(at + (big ? 0 : 1))] = static_cast<uint8_t>((v >> 8) & 0xFF);
        out[static_cast<size_t>(at + (big ? 1 : 0))] = static_cast<uint8_t>(v & 0xFF);
    };
    auto set32 = [&](int64_t at, int64_t v) {
        set16(at + (big ? 0 : 2), (v >> 16) & 0xFFFF);
        set16(at + (big ? 2 : 0), v & 0xFFFF);
    };
    int64_t exif_directory = -1;
    int64_t link = t.each_entry(t.first_directory(), [&](const Tiff_entry& e) {
        if (e.tag == EXIF_ORIENTATION && e.type == EXIF_SHORT && e.count == 1) set16(e.at + 8, 1);
        if (e.tag == EXIF_DIRECTORY) exif_directory = t.single_number(e);
        return true;
    });
    if (link < 0) return {};
    if (!keep_thumbnail) set32(link, 0);
    if (exif_directory > 0) {
        t.each_entry(exif_directory, [&](const Tiff_entry& e) {
            bool x = e.tag == EXIF_PIXEL_X_DIMENSION, y = e.tag == EXIF_PIXEL_Y_DIMENSION;
            if ((!x && !y) || e.count != 1 || (e.type != EXIF_SHORT && e.type != EXIF_LONG))
                return true;
            // A side beyond 16 bits takes the long form, which fits the entry all the same.
            int64_t side = std::clamp<int64_t>(x ? width : height, 0, 0xFFFFFFFF);
            set16(e.at + 2, side > 0xFFFF ? EXIF_LONG : e.type);
            if (side > 0xFFFF || e.type == EXIF_LONG) {
                set32(e.at + 8, side);
            } else {
                set16(e.at + 8, side);
                set16(e.at + 10, 0);
            }
            return true;
        });
    }
    return out;
}

}  // namespace quovex
