#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/gif.h"
#include "framework/colors.h"
#include "support/temp_dir.h"

namespace quovex {
namespace {

struct Rgb {
    uint8_t r, g, b;
};
using Palette = std::vector<Rgb>;

const Palette kFour = {{255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
constexpr int64_t kWhite = C_Colors::from_rgba(255, 255, 255);
constexpr int64_t kRed = C_Colors::from_rgba(255, 0, 0);
constexpr int64_t kGreen = C_Colors::from_rgba(0, 255, 0);
constexpr int64_t kBlue = C_Colors::from_rgba(0, 0, 255);

// GIF image data as literal codes only: a clear code every (clear - 2) pixels keeps the table
// from ever reaching the next code size, so every code has min_code_size + 1 bits.
std::string literal_lzw(const std::vector<uint8_t>& pixels, int min_code_size) {
    const int clear = 1 << min_code_size, size = min_code_size + 1;
    const size_t run = static_cast<size_t>(std::max(1, clear - 2));
    std::string packed;
    uint32_t buffer = 0;
    int count = 0;
    auto put = [&](int code) {
        buffer |= static_cast<uint32_t>(code) << count;
        for (count += size; count >= 8; count -= 8, buffer >>= 8)
            packed += static_cast<char>(buffer & 0xFF);
    };
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (i % run == 0) put(clear);
        put(pixels[i] & (clear - 1));
    }
    put(clear + 1);
    if (count > 0) packed += static_cast<char>(buffer & 0xFF);
    std::string out(1, static_cast<char>(min_code_size));
    for (size_t at = 0; at < packed.size(); at += 255) {
        std::string block = packed.substr(at, 255);
        out += static_cast<char>(block.size());
        out += block;
    }
    return out + '\0';
}

int table_bits(size_t entries) {
    int bits = 1;
    while ((size_t{1} << bits) < entries) ++bits;
    return bits;
}

struct Image_options {
    Palette local;
    bool interlaced = false;
    int min_code_size = 0;  // 0: from the table size, at least 2
};

// Builds a GIF file byte by byte.
struct Gif_builder {
    std::string bytes;
    size_t data_at = 0;  // where the last image's minimum code size byte is
    size_t global_entries = 0;

    void u8(int v) { bytes += static_cast<char>(v); }
    void u16(int v) {
        u8(v & 0xFF);
        u8((v >> 8) & 0xFF);
    }
    void table(const Palette& p) {
        for (size_t i = 0; i < (size_t{1} << table_bits(p.size())); ++i) {
            Rgb c = i < p.size() ? p[i] : Rgb{0, 0, 0};
            u8(c.r), u8(c.g), u8(c.b);
        }
    }
    Gif_builder& header(int w, int h, const Palette& global, int background = 0,
                        const char* signature = "GIF89a") {
        bytes += signature;
        u16(w), u16(h);
        u8(global.empty() ? 0 : 0x80 | (table_bits(global.size()) - 1));
        u8(background), u8(0);
        if (!global.empty()) table(global);
        global_entries = global.size();
        return *this;
    }
    Gif_builder& control(disposal method, int delay, int transparent = -1) {
        u8(0x21), u8(0xF9), u8(4);
        u8(static_cast<int>(method) << 2 | (transparent >= 0 ? 1 : 0));
        u16(delay), u8(transparent >= 0 ? transparent : 0), u8(0);
        return *this;
    }
    Gif_builder& comment(const std::vector<std::string>& blocks) {
        u8(0x21), u8(0xFE);
        for (const auto& b : blocks) u8(static_cast<int>(b.size())), bytes += b;
        u8(0);
        return *this;
    }
    Gif_builder& image(int left, int top, int w, int h, std::vector<uint8_t> pixels,
                       const Image_options& o = {}) {
        u8(0x2C), u16(left), u16(top), u16(w), u16(h);
        u8((o.local.empty() ? 0 : 0x80 | (table_bits(o.local.size()) - 1)) |
           (o.interlaced ? 0x40 : 0));
        if (!o.local.empty()) table(o.local);
        if (o.interlaced) {
            std::vector<uint8_t> reordered;
            for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
                for (int y = start; y < h; y += step)
                    reordered.insert(reordered.end(), pixels.begin() + y * w,
                                     pixels.begin() + (y + 1) * w);
            pixels = reordered;
        }
        data_at = bytes.size();
        size_t entries = o.local.empty() ? global_entries : o.local.size();
        int m = o.min_code_size ? o.min_code_size : std::max(2, table_bits(entries));
        bytes += literal_lzw(pixels, m);
        return *this;
    }
    Gif_builder& fill(int left, int top, int w, int h, uint8_t index, const Image_options& o = {}) {
        return image(left, top, w, h, std::vector<uint8_t>(static_cast<size_t>(w * h), index), o);
    }
    Gif_builder& trailer() {
        u8(0x3B);
        return *this;
    }
};

Ref<C_Gif> load(const std::string& bytes) {
    return C_Gif::load_own({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

std::vector<int64_t> pixels_of(const Ref<C_Bitmap>& b) {
    std::vector<int64_t> out;
    for (int64_t y = 0; y < b->height(); ++y)
        for (int64_t x = 0; x < b->width(); ++x) out.push_back(b->pixel(x, y));
    return out;
}

// The picture of frame k as rows of colours.
std::vector<int64_t> shown(const Ref<C_Gif>& gif, int64_t k) {
    gif->set_frame(k);
    return pixels_of(gif->frame_bitmap());
}

// Expected pictures, written as one character a pixel: W, R, G, B.
std::vector<int64_t> picture(const std::vector<std::string>& rows) {
    std::vector<int64_t> out;
    for (const auto& row : rows)
        for (char c : row)
            out.push_back(c == 'W' ? kWhite : c == 'R' ? kRed : c == 'G' ? kGreen : kBlue);
    return out;
}

class Scoped_gif_code {
public:
    explicit Scoped_gif_code(gif_code code) : old_(current_gif_code()) { set_gif_code(code); }
    ~Scoped_gif_code() { set_gif_code(old_); }

private:
    gif_code old_;
};

// Red screen, a green square disposed with RESTORE_BACK, then a blue dot: the square's area
// is the (white) background when the dot is shown. Delays 7 and 20 hundredths.
TEST(GifComposition, RestoreBackLeavesTheBackgroundUnderTheNextFrame) {
    Gif_builder g;
    g.header(4, 4, kFour, 0);
    g.control(disposal::LEAVE, 7).fill(0, 0, 4, 4, 1);
    g.control(disposal::RESTORE_BACK, 20).fill(1, 1, 2, 2, 2);
    g.control(disposal::LEAVE, 0).fill(0, 0, 1, 1, 3);
    auto gif = load(g.trailer().bytes);
    ASSERT_FALSE(gif.is_none());
    ASSERT_EQ(gif->frame_count(), 3);
    EXPECT_EQ(gif->width(), 4);
    EXPECT_EQ(gif->frame_delay(), 70);
    EXPECT_EQ(shown(gif, 0), picture({"RRRR", "RRRR", "RRRR", "RRRR"}));
    EXPECT_EQ(shown(gif, 1), picture({"RRRR", "RGGR", "RGGR", "RRRR"}));
    EXPECT_EQ(gif->frame_delay(), 200);
    EXPECT_EQ(shown(gif, 2), picture({"BRRR", "RWWR", "RWWR", "RRRR"}));
    EXPECT_EQ(gif->frames.get(1).disposal, disposal::RESTORE_BACK);
}

// Red screen, a green square that stays, a blue square disposed with RESTORE_PREV, then a
// white dot: the blue square's area shows what was there before it, not the (blue) background.
TEST(GifComposition, RestorePrevBringsBackTheCanvasBeforeTheFrame) {
    Gif_builder g;
    g.header(4, 4, kFour, 3);
    g.control(disposal::LEAVE, 10).fill(0, 0, 4, 4, 1);
    g.control(disposal::LEAVE, 10).fill(0, 0, 2, 2, 2);
    g.control(disposal::RESTORE_PREV, 10).fill(1, 1, 3, 3, 3);
    g.control(disposal::LEAVE, 10).fill(0, 3, 1, 1, 0);
    auto gif = load(g.trailer().bytes);
    ASSERT_EQ(gif->frame_count(), 4);
    EXPECT_EQ(shown(gif, 1), picture({"GGRR", "GGRR", "RRRR", "RRRR"}));
    EXPECT_EQ(shown(gif, 2), picture({"GGRR", "GBBB", "RBBB", "RBBB"}));
    EXPECT_EQ(shown(gif, 3), picture({"GGRR", "GGRR", "RRRR", "WRRR"}));
    // Looping starts over on a fresh background.
    EXPECT_EQ(shown(gif, 0), picture({"RRRR", "RRRR", "RRRR", "RRRR"}));
}

// The first frame brings its own table (blue, yellow); the second uses the global one.
TEST(GifFrames, LocalTableWinsOverTheGlobalOne) {
    Image_options local;
    local.local = {{0, 0, 255}, {255, 255, 0}};
    Gif_builder g;
    g.header(2, 1, {{255, 0, 0}, {0, 255, 0}});
    g.image(0, 0, 2, 1, {0, 1}, local);
    g.image(0, 0, 1, 1, {1});
    auto gif = load(g.trailer().bytes);
    ASSERT_EQ(gif->frame_count(), 2);
    EXPECT_TRUE(gif->frames.get(0).has_local_table);
    EXPECT_FALSE(gif->frames.get(1).has_local_table);
    EXPECT_EQ(gif->frames.get(1).local_table.items(), gif->global_table.items());
    EXPECT_EQ(shown(gif, 0), (std::vector<int64_t>{kBlue, C_Colors::from_rgba(255, 255, 0)}));
    EXPECT_EQ(shown(gif, 1), (std::vector<int64_t>{kGreen, C_Colors::from_rgba(255, 255, 0)}));
}

// Index 0 is transparent in both frames: on the first it shows the (blue) background, on the
// second the first frame's pixels. An index past the table names nothing and is ignored.
TEST(GifFrames, TransparentIndexShowsWhatIsBelow) {
    Gif_builder g;
    g.header(3, 1, kFour, 3);
    g.control(disposal::LEAVE, 0, 0).image(0, 0, 3, 1, {1, 2, 0});
    g.control(disposal::LEAVE, 0, 0).image(0, 0, 3, 1, {0, 3, 0});
    g.control(disposal::LEAVE, 0, 9).image(0, 0, 1, 1, {2});
    auto gif = load(g.trailer().bytes);
    ASSERT_EQ(gif->frame_count(), 3);
    EXPECT_EQ(shown(gif, 0), (std::vector<int64_t>{kRed, kGreen, kBlue}));
    EXPECT_EQ(C_Colors::alpha(gif->frames.get(0).bitmap->pixel(2, 0)), 0);
    EXPECT_EQ(shown(gif, 1), (std::vector<int64_t>{kRed, kBlue, kBlue}));
    const auto& second = gif->frames.get(1);
    EXPECT_TRUE(second.has_transparency);
    EXPECT_EQ(second.transparent_index, 0);
    EXPECT_EQ(second.transparent_color, 0xFFFFFF);
    const auto& third = gif->frames.get(2);
    EXPECT_FALSE(third.has_transparency);
    EXPECT_EQ(third.transparent_index, 9);
}

// Ten one-pixel rows stored in interlaced order (0, 8, 4, 2, 6, 1, 3, 5, 7, 9) land on their
// own rows; a copy cut after three rows shows rows 0, 8 and 4 and nothing else.
TEST(GifFrames, InterlacedRowsArePlacedInPassOrder) {
    Palette grey;
    for (int i = 0; i < 16; ++i)
        grey.push_back({uint8_t(i * 16), uint8_t(i * 16), uint8_t(i * 16)});
    std::vector<uint8_t> rows = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    Image_options interlaced;
    interlaced.interlaced = true;
    Gif_builder g;
    g.header(1, 10, grey).image(0, 0, 1, 10, rows, interlaced);
    auto gif = load(g.bytes + ";");
    ASSERT_EQ(gif->frame_count(), 1);
    EXPECT_TRUE(gif->frames.get(0).interlaced);
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(gif->frame_bitmap()->pixel(0, y), C_Colors::from_rgba(y * 16, y * 16, y * 16))
            << y;

    // Code size 5: the clear code and three pixels fill 20 of the first 24 bits.
    std::string cut = g.bytes.substr(0, g.data_at + 2 + 3);
    auto part = load(cut);
    ASSERT_EQ(part->frame_count(), 1);
    EXPECT_TRUE(part->frames.get(0).damaged);
    const auto& frame = part->frames.get(0).bitmap;
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(C_Colors::alpha(frame->pixel(0, y)), y == 0 || y == 4 || y == 8 ? 255 : 0) << y;
}

// A 4 × 4 frame at (2, 2) on a 4 × 4 screen shows its top-left quarter; one at (60000, 60000)
// shows nothing. When the clipped frame is disposed, only its visible part is restored.
TEST(GifComposition, FramesBeyondTheScreenAreClipped) {
    std::vector<uint8_t> pattern;
    for (int i = 0; i < 16; ++i) pattern.push_back(static_cast<uint8_t>(i % 3 + 1));
    Gif_builder g;
    g.header(4, 4, kFour, 0);
    g.control(disposal::LEAVE, 0).fill(0, 0, 4, 4, 1);
    g.control(disposal::RESTORE_BACK, 0).image(2, 2, 4, 4, pattern);
    g.control(disposal::LEAVE, 0).fill(60000, 60000, 2, 2, 3);
    auto gif = load(g.trailer().bytes);
    ASSERT_EQ(gif->frame_count(), 3);
    EXPECT_EQ(shown(gif, 1), picture({"RRRR", "RRRR", "RRRG", "RRGB"}));
    EXPECT_EQ(shown(gif, 2), picture({"RRRR", "RRRR", "RRWW", "RRWW"}));
}

// Four frames, the file cut in the middle of the last one's data: frames 0 to 2 are whole and
// frame 3 shows the 31 pixels that decoded (code size 9, 37 bytes of its data present) over
// the picture before it.
TEST(GifDamage, TruncatedFrameYieldsWhatDecoded) {
    Image_options wide;
    wide.min_code_size = 8;
    Gif_builder g;
    g.header(8, 8, kFour, 0);
    g.control(disposal::LEAVE, 0).fill(0, 0, 8, 8, 1);
    g.control(disposal::LEAVE, 0).fill(0, 0, 2, 2, 2);
    g.control(disposal::LEAVE, 0).fill(6, 6, 2, 2, 3);
    g.control(disposal::LEAVE, 0).fill(0, 0, 8, 8, 2, wide);
    auto gif = load(g.bytes.substr(0, g.data_at + 2 + 37));
    ASSERT_EQ(gif->frame_count(), 4);
    for (int k = 0; k < 3; ++k) EXPECT_FALSE(gif->frames.get(k).damaged) << k;
    EXPECT_TRUE(gif->frames.get(3).damaged);
    EXPECT_EQ(shown(gif, 2), picture({"GGRRRRRR", "GGRRRRRR", "RRRRRRRR", "RRRRRRRR", "RRRRRRRR",
                                      "RRRRRRRR", "RRRRRRBB", "RRRRRRBB"}));
    EXPECT_EQ(shown(gif, 3), picture({"GGGGGGGG", "GGGGGGGG", "GGGGGGGG", "GGGGGGGR", "RRRRRRRR",
                                      "RRRRRRRR", "RRRRRRBB", "RRRRRRBB"}));
}

// Bytes that are no block between two frames: parsing picks up again at the NUL that ends a
// data block followed by an image separator.
TEST(GifDamage, GarbageBetweenFramesIsSkippedToTheNextSeparator) {
    Gif_builder g;
    g.header(4, 4, kFour, 0);
    g.fill(0, 0, 4, 4, 1);
    g.bytes += "JUNK\x01\x02\x03";
    g.u8(0);
    g.fill(1, 1, 2, 2, 2).trailer();
    auto gif = load(g.bytes);
    ASSERT_EQ(gif->frame_count(), 2);
    EXPECT_EQ(shown(gif, 1), picture({"RRRR", "RGGR", "RGGR", "RRRR"}));
}

// The first frame's block length is raised to 255, so it claims the rest of the file: the
// frame is damaged, and the search from just after its start finds the second frame.
TEST(GifDamage, FrameThatSwallowedTheNextIsResynchronised) {
    Gif_builder g;
    g.header(4, 4, kFour, 0);
    g.fill(0, 0, 4, 4, 1);
    size_t first_length = g.data_at + 1;
    g.fill(1, 1, 2, 2, 2).trailer();
    g.bytes[first_length] = static_cast<char>(255);
    auto gif = load(g.bytes);
    ASSERT_EQ(gif->frame_count(), 2);
    EXPECT_TRUE(gif->frames.get(0).damaged);
    EXPECT_FALSE(gif->frames.get(1).damaged);
    EXPECT_EQ(shown(gif, 0), picture({"RRRR", "RRRR", "RRRR", "RRRR"}));
    EXPECT_EQ(shown(gif, 1), picture({"RRRR", "RGGR", "RGGR", "RRRR"}));
}

// Seven frames mixing every disposal, transparency and an inherited disposal (frame 3 has no
// control block): a jump to any frame shows what playing up to it shows.
std::string mixed_animation() {
    Palette eight = kFour;
    eight.insert(eight.end(), {{255, 255, 0}, {0, 255, 255}, {255, 0, 255}, {64, 64, 64}});
    std::vector<uint8_t> base, holes, strip;
    for (int i = 0; i < 36; ++i) base.push_back(static_cast<uint8_t>((i % 6 + i / 6) % 4));
    for (int i = 0; i < 9; ++i) holes.push_back(i % 2 ? 5 : 0);
    for (int i = 0; i < 6; ++i) strip.push_back(i % 3 ? 7 : 0);
    Gif_builder g;
    g.header(6, 6, eight, 6);
    g.control(disposal::LEAVE, 5).image(0, 0, 6, 6, base);
    g.control(disposal::RESTORE_BACK, 5).fill(0, 0, 2, 2, 4);
    g.control(disposal::RESTORE_PREV, 5, 0).image(1, 1, 3, 3, holes);
    g.fill(4, 0, 2, 2, 6);
    g.control(disposal::LEAVE, 5, 0).image(0, 5, 6, 1, strip);
    g.control(disposal::RESTORE_BACK, 5).fill(2, 2, 2, 2, 1);
    g.control(disposal::LEAVE, 5).fill(5, 5, 1, 1, 2);
    return g.trailer().bytes;
}

TEST(GifComposition, RandomAccessEqualsSequentialComposition) {
    auto played = load(mixed_animation());
    ASSERT_EQ(played->frame_count(), 7);
    std::vector<std::vector<int64_t>> sequence;
    for (int k = 0; k < 7; ++k) sequence.push_back(shown(played, k));
    EXPECT_EQ(played->frames.get(3).disposal, disposal::RESTORE_PREV);  // inherited
    // A second round of the loop repeats the first.
    for (int k = 0; k < 7; ++k) EXPECT_EQ(shown(played, k), sequence[k]) << k;

    auto jumped = load(mixed_animation());
    EXPECT_EQ(shown(jumped, 5), sequence[5]);
    EXPECT_EQ(shown(jumped, 2), sequence[2]);
    EXPECT_EQ(shown(jumped, 6), sequence[6]);
    EXPECT_EQ(shown(jumped, 3), sequence[3]);
    EXPECT_EQ(shown(jumped, 0), sequence[0]);

    // With room for the canvas, a saved canvas and a single decoded frame (6 × 6 at most, with
    // its 8-byte index rows) every step decodes again, with the same result.
    auto squeezed = load(mixed_animation());
    squeezed->memory_budget = 3 * 4 * 36 + 6 * 8;
    for (int k : {5, 2, 6, 1, 3, 4, 0}) EXPECT_EQ(shown(squeezed, k), sequence[k]) << k;
    EXPECT_LE(squeezed->peak_bytes(), squeezed->memory_budget);
    EXPECT_GT(played->peak_bytes(), squeezed->memory_budget);
}

// Comments before a frame, inside a group with a control block and after the last frame do
// not change the pictures; only the trailing ones become the file's comment lines.
TEST(GifParsing, CommentExtensionsAreIgnoredForThePictures) {
    auto build = [](bool comments) {
        Gif_builder g;
        g.header(4, 4, kFour, 0);
        if (comments) g.comment({"hello"});
        g.control(disposal::LEAVE, 3).fill(0, 0, 4, 4, 1);
        if (comments) g.comment({"mid"});
        g.control(disposal::LEAVE, 3);
        if (comments) g.comment({"mid2"});
        g.fill(1, 1, 2, 2, 2);
        if (comments) g.comment({"one", "two"}).comment({"three"});
        return g.trailer().bytes;
    };
    auto with = load(build(true)), without = load(build(false));
    ASSERT_EQ(with->frame_count(), 2);
    for (int k = 0; k < 2; ++k) EXPECT_EQ(shown(with, k), shown(without, k)) << k;
    EXPECT_EQ(with->frame_delay(), 30);
    EXPECT_EQ(with->comments.items(), (std::vector<Str>{"one", "two", "", "", "three"}));
    EXPECT_TRUE(without->comments.empty());
    const auto& first = with->frames.get(0).extensions.list;
    ASSERT_EQ(first.count(), 2);
    EXPECT_EQ(first.get(0).type, extension_type::COMMENT);
    EXPECT_EQ(first.get(0).data.get(0), "hello");
    EXPECT_EQ(first.get(1).type, extension_type::GRAPHIC);
    EXPECT_EQ(first.get(1).delay, 3);
}

// The NETSCAPE2.0 block is kept with its frame; its loop count reads from bytes 1 and 2.
TEST(GifParsing, ApplicationExtensionIsKeptWithItsFrame) {
    Gif_builder g;
    g.header(1, 1, kFour);
    g.bytes += std::string("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x05\x00\x00", 19);
    g.fill(0, 0, 1, 1, 1).trailer();
    auto gif = load(g.bytes);
    ASSERT_EQ(gif->frame_count(), 1);
    const auto& e = gif->frames.get(0).extensions.list.get(0);
    EXPECT_EQ(e.type, extension_type::APPLICATION);
    EXPECT_EQ(e.block_size, 11);
    EXPECT_EQ(e.identifier, "NETSCAPE");
    EXPECT_EQ(e.auth_code, "2.0");
    EXPECT_EQ(e.values.get(0), 5);
}

// A GIF87a file with one image and no extensions: one frame, delay 0.
TEST(GifParsing, PlainGif87aHasOneFrameWithoutDelay) {
    Gif_builder g;
    g.header(2, 2, kFour, 0, "GIF87a").fill(0, 0, 2, 2, 3).trailer();
    auto gif = load(g.bytes);
    ASSERT_EQ(gif->frame_count(), 1);
    EXPECT_EQ(gif->signature, "GIF87a");
    EXPECT_EQ(gif->frame_delay(), 0);
    EXPECT_EQ(gif->global_bits, 2);
    EXPECT_EQ(shown(gif, 0), picture({"BB", "BB"}));
}

TEST(GifParsing, NothingToShowGivesNone) {
    Gif_builder header_only;
    header_only.header(4, 4, kFour);
    EXPECT_TRUE(load(header_only.bytes + ";").is_none());  // zero frames
    EXPECT_TRUE(load(header_only.bytes).is_none());
    Gif_builder extensions_only;
    extensions_only.header(4, 4, kFour).control(disposal::LEAVE, 5).comment({"no image"});
    auto gif = load(extensions_only.trailer().bytes);
    EXPECT_TRUE(gif.is_none());
    EXPECT_EQ(gif->frame_count(), 0);
    EXPECT_TRUE(gif->frame_bitmap().is_none());
    Gif_builder wrong;
    wrong.header(1, 1, kFour, 0, "GIF88a").fill(0, 0, 1, 1, 1).trailer();
    EXPECT_TRUE(load(wrong.bytes).is_none());
    EXPECT_TRUE(load("GIF89a").is_none());
    EXPECT_TRUE(load("").is_none());
}

// A 65535 × 65535 screen is refused before anything is allocated; a frame of that size on a
// small screen is never decoded, which leaves the file without a picture.
TEST(GifDamage, HostileSizesAreRefusedByTheBudget) {
    Gif_builder huge;
    huge.header(65535, 65535, kFour).fill(0, 0, 1, 1, 1).trailer();
    EXPECT_TRUE(load(huge.bytes).is_none());
    EXPECT_TRUE(C_Gif::load_platform(
                    {reinterpret_cast<const uint8_t*>(huge.bytes.data()), huge.bytes.size()})
                    .is_none());

    Gif_builder big_frame;
    big_frame.header(16, 16, kFour);
    big_frame.bytes += std::string("\x2C\0\0\0\0\xFF\xFF\xFF\xFF\0\x02\x02\x4C\x01\0;", 16);
    EXPECT_TRUE(load(big_frame.bytes).is_none());
}

// A frame whose minimum code size is 1 has no bitmap and is skipped: the canvas keeps the
// frame before it and the next frame draws normally.
TEST(GifDamage, BadMinimumCodeSizeSkipsTheFrame) {
    Image_options narrow;
    narrow.min_code_size = 1;
    Gif_builder g;
    g.header(2, 1, kFour, 0);
    g.fill(0, 0, 2, 1, 1);
    g.fill(0, 0, 2, 1, 2, narrow);
    g.fill(1, 0, 1, 1, 3).trailer();
    auto gif = load(g.bytes);
    ASSERT_EQ(gif->frame_count(), 3);
    EXPECT_EQ(shown(gif, 1), picture({"RR"}));
    EXPECT_TRUE(gif->frames.get(1).damaged);
    EXPECT_TRUE(gif->frames.get(1).bitmap.is_none());
    EXPECT_EQ(shown(gif, 2), picture({"RB"}));
}

// The first frame has minimum code size 1, so only the second frame has a picture: it is the
// first one shown, and frame 0 shows nothing however it is reached. With no frame that
// decodes, nothing loads.
TEST(GifDamage, FileWithoutADecodableFrameGivesNone) {
    Image_options narrow;
    narrow.min_code_size = 1;
    Gif_builder g;
    g.header(2, 1, kFour, 0);
    g.fill(0, 0, 2, 1, 1, narrow);
    std::string only_bad = g.bytes + ";";
    g.fill(1, 0, 1, 1, 3).trailer();
    auto gif = load(g.bytes);
    ASSERT_FALSE(gif.is_none());
    EXPECT_EQ(gif->current_index, 1);
    EXPECT_EQ(pixels_of(gif->frame_bitmap()), picture({"WB"}));
    EXPECT_EQ(shown(gif, 1), picture({"WB"}));
    EXPECT_TRUE(shown(gif, 0).empty());
    EXPECT_TRUE(load(only_bad).is_none());
}

// Frame 1 has no control block and inherits RESTORE_BACK from frame 0; frame 2 has none
// either, and becomes LEAVE because frame 3 is transparent.
TEST(GifComposition, UndefinedDisposalIsInherited) {
    Gif_builder a;
    a.header(2, 2, kFour, 0);
    a.control(disposal::RESTORE_BACK, 0).fill(0, 0, 2, 2, 1);
    a.fill(0, 0, 1, 1, 2);
    a.fill(1, 1, 1, 1, 3).trailer();
    auto gif = load(a.bytes);
    EXPECT_EQ(shown(gif, 1), picture({"GW", "WW"}));
    EXPECT_EQ(gif->frames.get(1).disposal, disposal::RESTORE_BACK);
    EXPECT_EQ(shown(gif, 2), picture({"WW", "WB"}));

    Gif_builder b;
    b.header(2, 1, kFour, 0);
    b.fill(0, 0, 2, 1, 1);
    b.control(disposal::UNDEFINED, 0, 0).image(0, 0, 2, 1, {0, 3});
    auto second = load(b.trailer().bytes);
    EXPECT_EQ(second->frames.get(0).disposal, disposal::LEAVE);
    EXPECT_EQ(shown(second, 1), picture({"RB"}));
}

// The file-name entry, and the platform's reader chosen by the setting: the first frame only.
TEST(GifLoading, SettingChoosesTheDecoder) {
    EXPECT_EQ(current_gif_code(), gif_code::GIF_ZANT);
    Gif_builder g;
    g.header(4, 4, kFour, 0);
    g.control(disposal::LEAVE, 10).fill(0, 0, 4, 4, 1);
    g.control(disposal::LEAVE, 10).fill(1, 1, 2, 2, 2).trailer();
    test_support::Temp_dir dir;
    std::string name = dir.write("a.gif", g.bytes);

    auto own = C_Gif::load(name);
    ASSERT_EQ(own->frame_count(), 2);
    {
        Scoped_gif_code native(gif_code::GIF_NATIVE);
        auto platform = C_Gif::load(name);
        ASSERT_FALSE(platform.is_none());
        EXPECT_EQ(platform->frame_count(), 1);
        EXPECT_EQ(platform->width(), 4);
        EXPECT_EQ(shown(platform, 0), shown(own, 0));
        EXPECT_TRUE(C_Gif::load(dir.write("bad.gif", "GIF89a\x01")).is_none());
    }
    {
        Scoped_gif_code both(gif_code::GIF_BOTH);
        EXPECT_EQ(C_Gif::load(name)->frame_count(), 1);
    }
    EXPECT_TRUE(C_Gif::load(dir.path("missing.gif")).is_none());
    EXPECT_FALSE(C_Gif::save(own->frame_bitmap(), dir.path("out.gif")));
}

// Random damage to a small animation: every variant loads or is refused, and every frame it
// has can be shown, without a crash or a hang.
TEST(GifDamage, MutatedFilesNeverCrash) {
    std::string good = mixed_animation();
    uint32_t seed = 12345;
    auto rnd = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int round = 0; round < 600; ++round) {
        std::string bytes = good;
        int edits = 1 + static_cast<int>(rnd() % 8);
        for (int e = 0; e < edits; ++e) {
            size_t at = 6 + rnd() % (bytes.size() - 6);
            switch (rnd() % 4) {
                case 0: bytes[at] = static_cast<char>(rnd()); break;
                case 1: bytes[at] ^= static_cast<char>(1 << (rnd() % 8)); break;
                case 2: bytes.erase(at, 1 + rnd() % 4); break;
                default: bytes.resize(at); break;
            }
            if (bytes.size() <= 6) break;
        }
        auto gif = load(bytes);
        for (int64_t k = 0; k < gif->frame_count(); ++k) gif->set_frame(k), gif->frame_bitmap();
        gif->set_frame(0);
        gif->frame_bitmap();
    }
}

// Frames whose block chains all run on to the end of the file, each starting 14 bytes after
// the last: every frame is damaged and the search restarts just after it, which unbounded
// would step through the whole file once per frame (hours for this file: the suite's time
// limit ends such a run). Parsing still ends quickly.
TEST(GifDamage, DamagedFramesCannotMakeParsingQuadratic) {
    Gif_builder g;
    g.header(1, 1, kFour);
    std::string unit("\x00\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x0D\x01", 14);
    g.bytes += std::string(1, '\x2C') + unit.substr(2);
    while (g.bytes.size() < (2u << 20)) g.bytes += unit;
    auto gif = load(g.bytes);
    ASSERT_FALSE(gif.is_none());
    EXPECT_LE(gif->frame_count(), C_Gif::kMaxFrames);
}

// An image descriptor at (left, top) of w × h without a local table, then `data` as it is:
// the minimum code size byte and the sub-blocks.
void raw_frame(Gif_builder& g, int left, int top, int w, int h, const std::string& data) {
    g.u8(0x2C), g.u16(left), g.u16(top), g.u16(w), g.u16(h), g.u8(0);
    g.bytes += data;
}

// 20 bytes of zero codes with minimum code size 2: 53 codes, at most 1431 pixels.
const std::string kTwentyBytes = std::string("\x02\x14", 2) + std::string(20, '\0') + '\0';

// 3000 frames of 16384 × 16384 with minimum code size 12, then one good frame: the bad ones
// fail on their code size before any memory is taken, and the good one is the first picture.
TEST(GifBudget, FramesWithABadCodeSizeCostNothing) {
    Gif_builder g;
    g.header(64, 64, kFour, 0);
    for (int i = 0; i < 3000; ++i) raw_frame(g, 0, 0, 16384, 16384, std::string("\x0C\x01\0\0", 4));
    g.fill(0, 0, 2, 2, 3).trailer();
    auto gif = load(g.bytes);
    ASSERT_FALSE(gif.is_none());
    ASSERT_EQ(gif->frame_count(), 3001);
    EXPECT_EQ(gif->current_index, 3000);
    auto first = gif->frame_bitmap();
    ASSERT_FALSE(first.is_none());
    EXPECT_EQ(first->pixel(0, 0), kBlue);
    EXPECT_EQ(first->pixel(2, 2), kWhite);
    for (int k : {0, 1, 2999}) {
        EXPECT_TRUE(gif->frames.get(k).damaged) << k;
        EXPECT_TRUE(gif->frames.get(k).bitmap.is_none()) << k;
    }
    // The canvas and the 2 × 2 frame; its index rows are gone before the canvas is made.
    EXPECT_EQ(gif->peak_bytes(), 64 * 64 * 4 + 2 * 2 * 4);
}

// A 16384 × 16384 frame whose data is 20 bytes long can fill at most the first row: on a
// 1024 × 1024 screen its bitmap is that row's visible part. With a screen of the frame's size
// the file describes far less than its screen, and nothing is allocated at all.
TEST(GifBudget, FrameIsDecodedOnlyAsFarAsItsDataReaches) {
    Gif_builder g;
    g.header(1024, 1024, kFour, 0);
    raw_frame(g, 0, 0, 16384, 16384, kTwentyBytes);
    auto gif = load(g.trailer().bytes);
    ASSERT_FALSE(gif.is_none());
    const auto& frame = gif->frames.get(0).bitmap;
    ASSERT_FALSE(frame.is_none());
    EXPECT_EQ(frame->width(), 1024);
    EXPECT_EQ(frame->height(), 1);
    EXPECT_LT(gif->peak_bytes(), 1024 * 1024 * 4 + 1024 * 8);

    Gif_builder huge;  // 35 bytes claiming 16384 × 16384
    huge.header(16384, 16384, {});
    raw_frame(huge, 0, 0, 16384, 16384, kTwentyBytes);
    auto refused = load(huge.trailer().bytes);
    EXPECT_TRUE(refused.is_none());
    EXPECT_EQ(refused->peak_bytes(), 0);
}

// Frames are kept only where they lie on the screen: a frame half off a 4 × 4 screen keeps a
// 2 × 2 bitmap, a frame wholly off it (and without image data, as fuzzing found it) none.
TEST(GifBudget, FramesAreClippedToTheScreen) {
    Gif_builder g;
    g.header(4, 4, kFour, 0);
    g.fill(0, 0, 4, 4, 1);
    g.fill(2, 2, 4, 4, 2);
    g.fill(60000, 60000, 2, 2, 3);
    raw_frame(g, 200, 0, 17993, 14648, std::string("\x02\0", 2));
    auto gif = load(g.trailer().bytes);
    ASSERT_EQ(gif->frame_count(), 4);
    EXPECT_EQ(shown(gif, 1), picture({"RRRR", "RRRR", "RRGG", "RRGG"}));
    const auto& half = gif->frames.get(1).bitmap;
    ASSERT_FALSE(half.is_none());
    EXPECT_EQ(half->width(), 2);
    EXPECT_EQ(half->height(), 2);
    EXPECT_EQ(shown(gif, 3), picture({"RRRR", "RRRR", "RRGG", "RRGG"}));
    EXPECT_TRUE(gif->frames.get(2).bitmap.is_none());
    EXPECT_TRUE(gif->frames.get(3).bitmap.is_none());
}

// A 19474 × 12440 screen (a gigabyte of canvas) whose frames describe a few pixels, one of
// them RESTORE_PREV: the file is refused before a canvas exists.
TEST(GifBudget, ScreenMustBeCoveredByWhatTheFramesCanDescribe) {
    Gif_builder g;
    g.header(19474, 12440, kFour, 0);
    g.control(disposal::RESTORE_PREV, 1).fill(0, 0, 2, 2, 1);
    g.control(disposal::LEAVE, 1).fill(0, 0, 2, 2, 2);
    auto gif = load(g.trailer().bytes);
    EXPECT_TRUE(gif.is_none());
    EXPECT_EQ(gif->peak_bytes(), 0);

    // The same frames on a screen of a million pixels are taken on its word.
    Gif_builder small;
    small.header(1000, 1000, kFour, 0);
    small.control(disposal::RESTORE_PREV, 1).fill(0, 0, 2, 2, 1);
    small.control(disposal::LEAVE, 1).fill(0, 0, 2, 2, 2);
    EXPECT_FALSE(load(small.trailer().bytes).is_none());
}

// One frame covering an 8192 × 4096 screen with 24 KB of data (enough LZW codes to describe
// it) is too much to decode for a file of that size, and is refused before a canvas exists; a
// comment that makes the file large enough pays for it, and a screen of 16.7 megapixels is
// taken at any size.
TEST(GifBudget, ScreenLargerThanTheFilePaysForIsRefused) {
    std::string data = "\x02";
    for (int i = 0; i < 96; ++i) data += '\xFF' + std::string(255, '\0');
    data += '\0';
    struct Case {
        int width, height;
        size_t comment;
        bool loads;
    };
    for (Case c : {Case{8192, 4096, 0, false}, Case{8192, 4096, 900 << 10, true},
                   Case{4096, 4096, 0, true}}) {
        Gif_builder g;
        g.header(c.width, c.height, kFour, 0);
        if (c.comment) {
            g.u8(0x21), g.u8(0xFE);
            for (size_t n = 0; n < c.comment; n += 255) g.bytes += '\xFF' + std::string(255, 'x');
            g.u8(0);
        }
        raw_frame(g, 0, 0, c.width, c.height, data);
        auto gif = load(g.trailer().bytes);
        EXPECT_EQ(!gif.is_none(), c.loads) << c.width << " " << c.comment;
        if (!c.loads) {
            EXPECT_EQ(gif->peak_bytes(), 0);
        }
    }
}

}  // namespace
}  // namespace quovex
