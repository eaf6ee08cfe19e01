#include "formats/gif.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "formats/codec_support.h"
#include "formats/colour_profile.h"
#include "formats/lzw.h"
#include "framework/colors.h"
#include "native/gif_native.h"
#include "runtime/memory_stream.h"

namespace quovex {

namespace {

std::atomic<gif_code> g_gif_code{gif_code::GIF_ZANT};

constexpr uint8_t kExtensionIntroducer = 0x21;  // "!"
constexpr uint8_t kImageSeparator = 0x2C;       // ","
constexpr uint8_t kTrailer = 0x3B;              // ";"

// What the parsed structures (frames, tables, extensions) may take besides the frames' data:
// a real file needs a tiny part of it, a hostile one of tiny frames stops here.
constexpr int64_t kParseMemory = int64_t{64} << 20;

constexpr uint32_t kOpaque = 0xFF000000;

// Pixel words are 0xAARRGGBB (bytes B, G, R, A); colours are 0xAABBGGRR.
uint32_t word_of(const St_color_item& c) {
    return kOpaque | uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
}
uint32_t word_of_color(int64_t color) {
    auto v = static_cast<uint32_t>(color);
    return (v & 0xFF00FF00) | (v & 0xFF) << 16 | ((v >> 16) & 0xFF);
}
int64_t color_of(const St_color_item& c) {
    return c.r + c.g * 256 + c.b * 65536;
}

uint32_t* word_row(const Ref<C_Bitmap>& bitmap, int64_t y) {
    // The bitmap stores 32-bit words; row() only hands them out as bytes.
    return reinterpret_cast<uint32_t*>(bitmap->row(y));
}

bool has_pixels(const Ref<C_Bitmap>& bitmap) {
    return !bitmap.is_none() && !bitmap->empty();
}

// Source-over for the rare partly transparent pixel (the platform reader's frame); GIF frames
// themselves are only ever fully opaque or fully clear.
uint32_t blend_word(uint32_t src, uint32_t dst) {
    uint32_t a = src >> 24, da = dst >> 24;
    uint32_t rest = da * (255 - a) / 255;
    uint32_t out_a = a + rest;
    if (out_a == 0) return 0;
    uint32_t out = out_a << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
        out |= ((s * a + d * rest) / out_a) << shift;
    }
    return out;
}

// Reads never pass the end: a byte beyond it reads 0.
class Byte_reader {
public:
    explicit Byte_reader(std::span<const uint8_t> data) : data_(data) {}

    size_t pos() const { return pos_; }
    void seek(size_t pos) { pos_ = std::min(pos, data_.size()); }
    size_t size() const { return data_.size(); }
    size_t left() const { return data_.size() - pos_; }
    bool at_end() const { return pos_ >= data_.size(); }
    uint8_t peek() const { return at_end() ? 0 : data_[pos_]; }
    uint8_t at(size_t i) const { return i < data_.size() ? data_[i] : 0; }
    std::span<const uint8_t> bytes(size_t from, size_t to) const {
        from = std::min(from, data_.size());
        return data_.subspan(from, std::min(to, data_.size()) - from);
    }

    uint8_t u8() { return at_end() ? 0 : data_[pos_++]; }
    int64_t u16() {
        int64_t lo = u8();
        return lo | int64_t{u8()} << 8;
    }
    void skip(size_t n) { seek(pos_ + std::min(n, left())); }
    // Position of the next 0x00 0x2C pair at or after `from`, or size() when there is none.
    size_t find_separator_after_nul(size_t from) const {
        for (size_t i = from; i + 1 < data_.size(); ++i)
            if (data_[i] == 0 && data_[i + 1] == kImageSeparator) return i;
        return data_.size();
    }

private:
    std::span<const uint8_t> data_;
    size_t pos_ = 0;
};

// The header stage (signature, logical screen, global table), then the block stage that finds
// the frames and their extensions. Pixels are left to decode_frame.
class Gif_parser {
public:
    Gif_parser(Gif_stream& gif, std::span<const uint8_t> bytes)
        : gif_(gif), r_(bytes), work_left_(4 * static_cast<int64_t>(bytes.size()) + 4096) {}

    bool header();
    void blocks();

private:
    void extension_group();
    St_extension extension(uint8_t label);
    void sub_blocks(St_extension& ext);
    bool image();
    void frame_attributes(St_gif_frame& frame) const;
    void give_comments(const St_extensions& group);
    void read_table(DynA<St_color_item>& table, int64_t entries);
    bool spend_work(int64_t n);
    bool spend_memory(int64_t n);

    Gif_stream& gif_;
    Byte_reader r_;
    St_extensions pending_;
    bool has_pending_ = false;
    bool stop_ = false;
    // Bytes stepped over in sub-block chains. A damaged frame is searched again from just
    // after its start, so without a bound crafted chains could make parsing quadratic.
    int64_t work_left_;
    int64_t memory_left_ = kParseMemory;
};

bool Gif_parser::spend_work(int64_t n) {
    work_left_ -= n;
    if (work_left_ < 0) stop_ = true;
    return !stop_;
}

bool Gif_parser::spend_memory(int64_t n) {
    memory_left_ -= n;
    if (memory_left_ < 0) stop_ = true;
    return !stop_;
}

void Gif_parser::read_table(DynA<St_color_item>& table, int64_t entries) {
    table.items().resize(static_cast<size_t>(entries));
    for (auto& c : table.items()) {
        c.r = r_.u8();
        c.g = r_.u8();
        c.b = r_.u8();
    }
}

bool Gif_parser::header() {
    if (r_.size() < 13) return false;  // signature and logical screen descriptor
    std::string signature(6, '\0');
    for (auto& ch : signature) ch = static_cast<char>(r_.u8());
    if (signature != "GIF87a" && signature != "GIF89a") return false;
    gif_.signature = signature;
    auto& s = gif_.screen;
    s.screen_width = r_.u16();
    s.screen_height = r_.u16();
    s.flags = r_.u8();
    s.background_index = r_.u8();
    s.aspect = r_.u8();
    gif_.global_bits = (s.flags & 7) + 1;
    gif_.color_resolution = ((s.flags & 0x70) >> 4) + 1;
    // The canvas has the screen's size; refuse it here, before anything is allocated.
    if (s.screen_height > 0 && s.screen_width > C_Bitmap::kMaxPixels / s.screen_height)
        return false;
    if (s.flags & 0x80) {
        read_table(gif_.global_table, int64_t{1} << gif_.global_bits);  // 2 … 256 entries
        const auto& t = gif_.global_table;
        gif_.background =
            color_of(s.background_index < t.count() ? t.get(s.background_index) : t.get(0));
    }
    return true;
}

void Gif_parser::blocks() {
    while (!stop_ && !r_.at_end()) {
        size_t start = r_.pos();
        uint8_t introducer = r_.peek();
        gif_.marker = Str(std::string(1, static_cast<char>(introducer)));
        if (introducer == kTrailer || introducer == 0) break;
        if (introducer == kExtensionIntroducer) {
            extension_group();
        } else if (introducer == kImageSeparator) {
            if (!image()) break;
        } else {
            // Not a block: skip to the next image separator.
            size_t at = start;
            while (at < r_.size() && r_.at(at) != kImageSeparator) ++at;
            if (at >= r_.size()) break;
            r_.seek(at);
        }
        if (r_.pos() == start) break;
    }
    if (has_pending_) give_comments(pending_);
}

void Gif_parser::extension_group() {
    St_extensions group;
    while (!stop_ && r_.peek() == kExtensionIntroducer && !r_.at_end()) {
        r_.skip(1);
        uint8_t label = r_.u8();
        St_extension ext = extension(label);
        if (!spend_memory(static_cast<int64_t>(sizeof(St_extension)))) return;
        group.list.add(std::move(ext));
    }
    // A group that reached no image still gives its comments.
    if (has_pending_) give_comments(pending_);
    pending_ = std::move(group);
    has_pending_ = true;
}

St_extension Gif_parser::extension(uint8_t label) {
    St_extension e;
    // The fixed fields are read from the block as long as it says it is, so that a wrong
    // block size cannot shift the sub-blocks after it.
    auto fixed_block = [&] {
        e.block_size = r_.u8();
        size_t from = r_.pos();
        r_.skip(static_cast<size_t>(e.block_size));
        return [this, from, size = static_cast<size_t>(e.block_size)](size_t i) -> int64_t {
            return i < size ? r_.at(from + i) : 0;
        };
    };
    switch (label) {
        case 0xF9: {
            e.type = extension_type::GRAPHIC;
            auto b = fixed_block();
            e.packed = b(0);
            e.delay = b(1) | b(2) << 8;
            e.transparent_index = b(3);
            e.terminator = r_.peek();
            break;
        }
        case 0x01: {
            e.type = extension_type::PLAIN_TEXT;
            auto b = fixed_block();
            e.left = b(0) | b(1) << 8;
            e.top = b(2) | b(3) << 8;
            e.width = b(4) | b(5) << 8;
            e.height = b(6) | b(7) << 8;
            e.cell_width = b(8);
            e.cell_height = b(9);
            e.foreground_index = b(10);
            e.background_index = b(11);
            break;
        }
        case 0xFF: {
            e.type = extension_type::APPLICATION;
            auto b = fixed_block();
            std::string id, auth;
            for (size_t i = 0; i < 8; ++i) id += static_cast<char>(b(i));
            for (size_t i = 8; i < 11; ++i) auth += static_cast<char>(b(i));
            e.identifier = id;
            e.auth_code = auth;
            break;
        }
        case 0xFE: e.type = extension_type::COMMENT; break;
        default: e.type = extension_type::UNKNOWN; break;
    }
    sub_blocks(e);
    return e;
}

void Gif_parser::sub_blocks(St_extension& ext) {
    while (!stop_ && !r_.at_end()) {
        size_t length = r_.u8();
        if (length == 0) break;
        auto bytes = r_.bytes(r_.pos(), r_.pos() + length);
        r_.skip(length);
        if (!spend_work(static_cast<int64_t>(length) + 1) ||
            !spend_memory(static_cast<int64_t>(sizeof(Str) + sizeof(int64_t) + bytes.size())))
            return;
        ext.data.add(Str(std::string(bytes.begin(), bytes.end())));
        // Bytes 1 and 2 carry the loop count of the NETSCAPE2.0 block.
        int64_t lo = bytes.size() > 1 ? bytes[1] : 0, hi = bytes.size() > 2 ? bytes[2] : 0;
        ext.values.add(lo | hi << 8);
    }
}

void Gif_parser::give_comments(const St_extensions& group) {
    has_pending_ = false;
    if (!gif_.comments.empty()) return;
    bool first = true;
    for (const auto& e : group.list) {
        if (e.type != extension_type::COMMENT) continue;
        if (!first) {
            gif_.comments.add("");
            gif_.comments.add("");
        }
        first = false;
        for (const auto& line : e.data) gif_.comments.add(line);
    }
}

void Gif_parser::frame_attributes(St_gif_frame& f) const {
    for (const auto& e : f.extensions.list) {
        if (e.type != extension_type::GRAPHIC) continue;
        if (e.packed & 1) {
            f.transparent_index = e.transparent_index;
            // An index past the table names no colour and is ignored.
            f.has_transparency = e.transparent_index < f.local_table.count();
            if (f.has_transparency)
                f.transparent_color = color_of(f.local_table.get(e.transparent_index));
        }
        f.delay_ms = std::max(f.delay_ms, e.delay * 10);
        int64_t method = (e.packed & 0x1C) >> 2;
        if (method <= 3) f.disposal = static_cast<disposal>(method);
    }
}

bool Gif_parser::image() {
    size_t frame_start = r_.pos();
    r_.skip(1);
    if (r_.left() < 9) return false;  // no complete image descriptor: nothing of a frame
    if (gif_.frames.count() >= C_Gif::kMaxFrames) return false;
    St_gif_frame f;
    f.left = static_cast<double>(r_.u16());
    f.top = static_cast<double>(r_.u16());
    f.width = r_.u16();
    f.height = r_.u16();
    int64_t packed = r_.u8();
    f.interlaced = packed & 0x40;
    f.has_local_table = packed & 0x80;
    if (f.has_local_table) {
        int64_t entries = int64_t{2} << (packed & 7);  // 2 … 256
        f.damaged = static_cast<int64_t>(r_.left()) < entries * 3;
        read_table(f.local_table, entries);
    } else {
        f.local_table = gif_.global_table;
    }
    if (!spend_memory(static_cast<int64_t>(sizeof(St_gif_frame) +
                                           f.local_table.count() * sizeof(St_color_item))))
        return false;

    // The minimum code size byte, then sub-blocks up to the 0 length, kept with their lengths.
    size_t data_start = r_.pos();
    if (r_.at_end()) {
        f.damaged = true;
    } else {
        r_.skip(1);
        while (true) {
            if (r_.at_end()) {
                f.damaged = true;  // no terminating block
                break;
            }
            size_t length = r_.u8();
            if (!spend_work(static_cast<int64_t>(length) + 1)) return false;
            if (length == 0) break;
            if (length > r_.left()) {
                f.damaged = true;  // cut short by the end of the file: keep what is there
                r_.seek(r_.size());
                break;
            }
            r_.skip(length);
        }
    }
    auto data = r_.bytes(data_start, r_.pos());
    f.data.items().assign(data.begin(), data.end());
    f.extensions = std::move(pending_);
    pending_ = {};
    has_pending_ = false;
    frame_attributes(f);
    bool damaged = f.damaged;
    gif_.frames.add(std::move(f));

    // A damaged frame may have swallowed the frames after it: look for the next separator from
    // just after its start. A separator is taken only after a NUL, the end of a data block.
    size_t search_from;
    if (damaged) {
        search_from = frame_start + 1;
    } else {
        while (!r_.at_end() && r_.peek() == 0) r_.skip(1);
        uint8_t next = r_.peek();
        if (r_.at_end() || next == kExtensionIntroducer || next == kImageSeparator ||
            next == kTrailer)
            return true;
        search_from = r_.pos();
    }
    size_t nul = r_.find_separator_after_nul(search_from);
    if (nul >= r_.size()) return false;
    r_.seek(nul + 1);
    return true;
}

}  // namespace

gif_code current_gif_code() {
    return g_gif_code.load(std::memory_order_relaxed);
}
void set_gif_code(gif_code code) {
    g_gif_code.store(code, std::memory_order_relaxed);
}

Ref<C_Gif> C_Gif::load(const Str& file_name) {
    auto memory = read_image_file(file_name);
    if (memory->size() <= 0) return {};
    // The budget bounds what a GIF holds, but memory can still run out below it.
    try {
        return load_bytes({memory->data(), static_cast<size_t>(memory->size())});
    } catch (const std::bad_alloc&) {
        return {};
    }
}

Ref<C_Gif> C_Gif::load_bytes(std::span<const uint8_t> bytes) {
    switch (current_gif_code()) {
        case gif_code::GIF_NATIVE: return load_platform(bytes);
        case gif_code::GIF_BOTH: {
            auto gif = load_platform(bytes);
            return gif.is_none() ? load_own(bytes) : gif;
        }
        case gif_code::GIF_ZANT: break;
    }
    return load_own(bytes);
}

bool Gif_stream::parse(std::span<const uint8_t> bytes) {
    Gif_parser parser(*this, bytes);
    if (!parser.header()) return false;
    parser.blocks();
    if (frames.empty()) return false;
    if (!screen_is_plausible()) return false;
    // Every frame is composed onto the whole screen: a screen larger than the file pays for
    // would make each frame cost seconds.
    if (width() * height() >
        affordable_pixels(static_cast<int64_t>(bytes.size()), kAffordableCostlyPixelsPerByte))
        return false;
    // The first frame with something to decode is the first picture. Frames before it fail
    // without touching memory, however many there are and whatever size they claim.
    first_picture = 0;
    while (first_picture < frame_count() && !frame_window(frames.get(first_picture)).decodable)
        ++first_picture;
    return first_picture < frame_count();
}

Ref<C_Gif> C_Gif::load_own(std::span<const uint8_t> bytes) {
    Gif_stream stream;
    if (!stream.parse(bytes)) return {};
    return from_stream(std::move(stream));
}

Ref<C_Gif> C_Gif::from_stream(Gif_stream&& stream) {
    if (stream.frames.empty() || stream.first_picture >= stream.frame_count()) return {};
    auto gif = create();
    static_cast<Gif_stream&>(*gif) = std::move(stream);
    gif->current_index = gif->first_picture;
    if (gif->frame_bitmap().is_none()) return {};
    return gif;
}

Ref<C_Gif> C_Gif::load_platform(std::span<const uint8_t> bytes) {
    auto gif = create();
    // The header fields, and the screen checked against the budget before the platform reads.
    Gif_parser parser(*gif, bytes);
    if (!parser.header()) return {};
    std::vector<uint8_t> bgra;
    int64_t w = 0, h = 0;
    if (!native::decode_first_frame_with_platform(bytes.data(), bytes.size(), bgra, w, h,
                                                  C_Bitmap::kMaxPixels) ||
        static_cast<int64_t>(bgra.size()) != w * h * 4)
        return {};
    auto bitmap = C_Bitmap::new_bitmap(32, w, h);
    if (bitmap.is_none()) return {};
    for (int64_t y = 0; y < h; ++y) std::memcpy(bitmap->row(y), bgra.data() + y * w * 4, w * 4);
    bitmap->changed();
    gif->screen.screen_width = w;
    gif->screen.screen_height = h;
    St_gif_frame frame;
    frame.bitmap = bitmap;
    frame.width = w;
    frame.height = h;
    frame.local_table = gif->global_table;
    gif->frames.add(std::move(frame));
    gif->cached_pixels_ = w * h;
    gif->note_held(0);
    gif->frame_bitmap();
    return gif;
}

Ref<C_Gif> C_Gif::from_frames(int64_t width, int64_t height, std::vector<Pixel_buffer>&& frames,
                              const std::vector<int64_t>& delays_ms) {
    if (frames.empty() || frames.size() > static_cast<size_t>(kMaxFrames)) return {};
    auto gif = create();
    gif->screen.screen_width = width;
    gif->screen.screen_height = height;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].width != width || frames[i].height != height) return {};
        St_gif_frame frame;
        frame.width = width;
        frame.height = height;
        frame.delay_ms = i < delays_ms.size() ? delays_ms[i] : 0;
        // Each frame is the whole picture already: the next one starts from the background,
        // so that clear pixels do not show the frame before.
        frame.disposal = disposal::RESTORE_BACK;
        frame.bitmap = C_Bitmap::adopt(std::move(frames[i]));
        gif->cached_pixels_ += width * height;
        gif->frames.add(std::move(frame));
    }
    gif->note_held(0);
    gif->frame_bitmap();
    return gif;
}

bool C_Gif::save(const Ref<C_Bitmap>& /*bitmap*/, const Str& /*file_name*/) {
    return false;
}

int64_t C_Gif::frame_delay() const {
    return frames.get(current_index).delay_ms;
}

void C_Gif::set_frame(int64_t index) {
    if (index >= 0 && index < frame_count()) current_index = index;
}

Gif_stream::St_window Gif_stream::frame_window(const St_gif_frame& f) const {
    int64_t w = f.width, h = f.height;
    if (f.data.empty() || w < 1 || h < 1 || w > C_Bitmap::kMaxPixels / h) return {};
    int m = f.data.items()[0];
    if (m < C_Lzw::kMinCodeSizeLow || m > C_Lzw::kMinCodeSizeHigh) return {};
    St_window win;
    win.decodable = true;
    win.columns = std::clamp<int64_t>(width() - static_cast<int64_t>(f.left), 0, w);
    win.rows = std::clamp<int64_t>(height() - static_cast<int64_t>(f.top), 0, h);
    // Rows in decoding order that the data can reach. Interlacing spreads the first pass eight
    // rows apart, and a later pass starts only once the first is complete.
    int64_t reach = C_Lzw::max_pixels(f.data.count() - 1, m);
    int64_t reached_rows = reach / w + (reach % w != 0 ? 1 : 0);
    if (f.interlaced) reached_rows = std::min(h, reached_rows) * 8;
    win.rows = std::min(win.rows, reached_rows);
    return win;
}

bool Gif_stream::screen_is_plausible() const {
    int64_t screen_pixels = width() * height();
    if (screen_pixels <= C_Gif::kAlwaysPlausibleScreen) return true;
    // Frames are clipped to the screen, so the sum stays below 2^16 × 2^28.
    int64_t covered = 0;
    for (const auto& f : frames) {
        St_window win = frame_window(f);
        covered += win.columns * win.rows;
        if (covered >= screen_pixels) return true;
    }
    return false;
}

int64_t C_Gif::held_bytes() const {
    int64_t canvas_bytes = 4 * width() * height();
    return (has_pixels(canvas) ? canvas_bytes : 0) + (has_pixels(saved_canvas) ? canvas_bytes : 0) +
           4 * cached_pixels_;
}

void C_Gif::note_held(int64_t extra) {
    peak_bytes_ = std::max(peak_bytes_, held_bytes() + extra);
}

bool C_Gif::make_room(int64_t k, int64_t bytes) {
    // The canvas is always counted: the first frame drawn creates it.
    int64_t canvas_bytes = has_pixels(canvas) ? 0 : 4 * width() * height();
    auto fits = [&] { return held_bytes() + canvas_bytes + bytes <= memory_budget; };
    // Drop the most recently passed frames first: a looping player needs them last.
    int64_t n = frame_count();
    for (int64_t step = 1; step < n && !fits(); ++step) {
        auto& f = frames.items()[static_cast<size_t>((k - step + n) % n)];
        if (!has_pixels(f.bitmap) || f.data.empty()) continue;  // cannot be decoded again
        cached_pixels_ -= f.bitmap->width() * f.bitmap->height();
        f.bitmap = Ref<C_Bitmap>();
    }
    return fits();
}

bool C_Gif::decode_frame(int64_t k) {
    auto& f = frames.items()[static_cast<size_t>(k)];
    if (has_pixels(f.bitmap)) return true;

    // An unspecified disposal is taken from the nearest earlier frame that has one. Frames are
    // always decoded in order from 0, so frame k - 1 already holds what it inherited: UNDEFINED
    // there means UNDEFINED for every frame before it.
    if (f.disposal == disposal::UNDEFINED) {
        f.disposal = frames.get(k - 1).disposal;
        if (f.disposal == disposal::UNDEFINED && frames.get(k + 1).has_transparency)
            f.disposal = disposal::LEAVE;
    }

    // Everything that can make the frame fail is checked before anything is allocated.
    St_window win = frame_window(f);
    if (!win.decodable) {
        if (!f.data.empty() &&
            (f.data.get(0) < C_Lzw::kMinCodeSizeLow || f.data.get(0) > C_Lzw::kMinCodeSizeHigh))
            f.damaged = true;
        return false;
    }
    if (win.empty()) return true;  // off the screen: shown, with nothing to draw
    int64_t w = f.width, h = f.height;
    int64_t entries = f.local_table.count();
    int b = 1;
    while ((int64_t{1} << b) < entries && b < 8) ++b;
    int bits = b == 1 ? 1 : b <= 4 ? 4 : 8;
    int64_t stride = C_Lzw::stride(bits, win.columns);
    int64_t index_bytes = stride * win.rows, frame_bytes = 4 * win.columns * win.rows;
    if (!make_room(k, index_bytes + frame_bytes)) return false;

    std::vector<uint8_t> indices;
    try {
        indices.assign(static_cast<size_t>(index_bytes), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    note_held(index_bytes);
    auto lzw = std::make_unique<C_Lzw>();
    const auto& data = f.data.items();
    lzw_status status = lzw->decode(std::span(data).subspan(1), data[0], f.interlaced, bits, w, h,
                                    indices.data(), win.columns, win.rows);
    if (status != lzw_status::DONE) f.damaged = true;
    auto bitmap = C_Bitmap::new_bitmap(32, win.columns, win.rows);
    if (bitmap.is_none()) return false;
    note_held(index_bytes + frame_bytes);

    uint32_t palette[256];
    std::fill_n(palette, 256, kOpaque | 0x808080);
    for (int64_t i = 0; i < std::min<int64_t>(entries, 256); ++i)
        palette[i] = word_of(f.local_table.get(i));
    // Where the previous frame stays, a clear pixel takes the canvas pixel under it.
    bool see_through = f.has_transparency && k > 0 && has_pixels(canvas) &&
                       frames.get(k - 1).disposal == disposal::LEAVE;
    auto clear_index = static_cast<uint32_t>(f.transparent_index);
    auto ox = static_cast<int64_t>(f.left), oy = static_cast<int64_t>(f.top);
    int64_t full_rows = lzw->rows_done(), last_row_pixels = lzw->row_pixels();

    // Rows in decoding order; those below the window were dropped by the decoder.
    for (int64_t n = 0; n < (f.interlaced ? h : win.rows); ++n) {
        int64_t y = C_Lzw::nth_row(n, h, f.interlaced);
        if (y >= win.rows) continue;
        uint32_t* dst = word_row(bitmap, y);
        const uint8_t* src = indices.data() + y * stride;
        // Pixels the data never reached stay clear, so a cut-off frame shows what lies below.
        int64_t decoded = n < full_rows ? w : n == full_rows ? last_row_pixels : 0;
        decoded = std::min(decoded, win.columns);
        // The window lies on the screen, so the canvas has every row and column under it.
        const uint32_t* under = see_through ? word_row(canvas, oy + y) : nullptr;
        for (int64_t x = 0; x < decoded; ++x) {
            uint32_t index = bits == 8   ? src[x]
                             : bits == 4 ? (src[x >> 1] >> ((x & 1) * 4)) & 0x0F
                                         : (src[x >> 3] >> (x & 7)) & 1;
            if (!f.has_transparency || index != clear_index) {
                dst[x] = palette[index];
            } else if (see_through) {
                dst[x] = kOpaque | under[ox + x];
            } else {
                dst[x] = palette[index] & ~kOpaque;
            }
        }
        std::fill(dst + decoded, dst + win.columns, 0u);
    }
    bitmap->changed();
    f.bitmap = bitmap;
    cached_pixels_ += win.columns * win.rows;
    return true;
}

void C_Gif::fill_area(int64_t left, int64_t top, int64_t width, int64_t height, uint32_t word) {
    int64_t x0 = std::max<int64_t>(left, 0), x1 = std::min(left + width, canvas->width());
    int64_t y0 = std::max<int64_t>(top, 0), y1 = std::min(top + height, canvas->height());
    if (x0 >= x1) return;
    for (int64_t y = y0; y < y1; ++y)
        std::fill(word_row(canvas, y) + x0, word_row(canvas, y) + x1, word);
    canvas->changed();
}

void C_Gif::blend_frame(const St_gif_frame& f) {
    const auto& src = f.bitmap;
    if (!has_pixels(src)) return;
    auto ox = static_cast<int64_t>(f.left), oy = static_cast<int64_t>(f.top);
    // Clipped to the screen: a frame partly outside it is drawn only where it overlaps.
    int64_t x0 = std::max<int64_t>(ox, 0), x1 = std::min(ox + src->width(), canvas->width());
    int64_t y0 = std::max<int64_t>(oy, 0), y1 = std::min(oy + src->height(), canvas->height());
    if (x0 >= x1) return;
    for (int64_t y = y0; y < y1; ++y) {
        const uint32_t* s = word_row(src, y - oy) - ox;
        uint32_t* d = word_row(canvas, y);
        for (int64_t x = x0; x < x1; ++x) {
            uint32_t a = s[x] >> 24;
            if (a == 255)
                d[x] = s[x];
            else if (a != 0)
                d[x] = blend_word(s[x], d[x]);
        }
    }
    canvas->changed();
}

void C_Gif::draw_frame(int64_t k) {
    composed_index = k;
    const St_gif_frame* prev = k > 0 ? &frames.items()[static_cast<size_t>(k - 1)] : nullptr;
    if (prev && prev->disposal == disposal::RESTORE_PREV && has_pixels(saved_canvas)) {
        canvas = saved_canvas;
        saved_canvas = Ref<C_Bitmap>();
    }
    if (!decode_frame(k)) {
        // Nothing to draw: the canvas stays as it is. Frame 0 starts every replay, so without
        // it there is no canvas yet, as on the first time through.
        if (k == 0) canvas = Ref<C_Bitmap>();
        return;
    }
    const auto& f = frames.items()[static_cast<size_t>(k)];
    bool created = false;
    if (!has_pixels(canvas)) {
        canvas = C_Bitmap::new_bitmap(32, width(), height());
        if (canvas.is_none()) return;
        created = true;
        note_held(0);
    }
    int64_t opaque_background = C_Colors::from_bits(static_cast<uint32_t>(background) | kOpaque);
    if (prev && prev->disposal == disposal::RESTORE_BACK)
        fill_area(static_cast<int64_t>(prev->left), static_cast<int64_t>(prev->top), prev->width,
                  prev->height, word_of_color(opaque_background));
    if (k == 0 || created) canvas->fill(opaque_background);
    // A saved canvas that does not fit the budget is not kept: the frame after this one is
    // then drawn over it, which beats running out of memory.
    if (f.disposal == disposal::RESTORE_PREV && make_room(k, 4 * width() * height())) {
        saved_canvas = canvas->copy();
        note_held(0);
    }
    blend_frame(f);
}

void C_Gif::convert_to_display() {
    if (display_colours || !display_profile_active()) return;
    display_colours = true;
    // Most frames carry a copy of the global table: each distinct table in a row is converted
    // once.
    std::vector<St_color_item> last_in, last_out;
    auto convert_table = [&](DynA<St_color_item>& table) {
        std::vector<St_color_item>& items = table.items();
        if (items.empty()) return;
        if (items == last_in) {
            items = last_out;
            return;
        }
        last_in = items;
        std::vector<uint32_t> words(items.size());
        for (size_t i = 0; i < items.size(); ++i) words[i] = word_of(items[i]);
        convert_srgb_to_display(reinterpret_cast<uint8_t*>(words.data()),
                                static_cast<int64_t>(words.size()));
        for (size_t i = 0; i < items.size(); ++i)
            items[i] = {static_cast<uint8_t>(words[i] >> 16), static_cast<uint8_t>(words[i] >> 8),
                        static_cast<uint8_t>(words[i])};
        last_out = items;
    };
    auto convert_bitmap = [](const Ref<C_Bitmap>& bitmap) {
        if (!has_pixels(bitmap)) return;
        convert_srgb_to_display(bitmap->data(), bitmap->width() * bitmap->height());
        bitmap->display_colours = true;
        bitmap->changed();
    };
    convert_table(global_table);
    for (St_gif_frame& frame : frames.items()) {
        convert_table(frame.local_table);
        convert_bitmap(frame.bitmap);
    }
    uint32_t back = word_of_color(background);
    convert_srgb_to_display(reinterpret_cast<uint8_t*>(&back), 1);
    // Swapping red and blue again makes the word a colour.
    background = word_of_color(back) & 0xFFFFFF;
    convert_bitmap(canvas);
    convert_bitmap(saved_canvas);
}

Ref<C_Bitmap> C_Gif::frame_bitmap() {
    if (frames.empty()) return {};
    int64_t k = current_index;
    // Every canvas is made anew by draw_frame, so the mark goes on here.
    if (has_pixels(canvas)) canvas->display_colours = display_colours;
    if (k == composed_index && has_pixels(canvas)) return canvas;
    // Composition is a replay from frame 0, so any frame looks exactly as it does when played
    // in order. Going forward continues from the canvas at hand; going back starts again.
    int64_t first =
        k > composed_index && composed_index >= 0 && has_pixels(canvas) ? composed_index + 1 : 0;
    if (first == 0) saved_canvas = Ref<C_Bitmap>();
    for (int64_t i = first; i <= k; ++i) draw_frame(i);
    if (has_pixels(canvas)) canvas->display_colours = display_colours;
    return canvas;
}

}  // namespace quovex
