#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "formats/pcx.h"
#include "framework/colors.h"
#include "image_fixtures.h"
#include "support/temp_dir.h"

namespace quovex {
namespace {

using test_support::describe;
using test_support::Temp_dir;
using Byte_list = std::vector<uint8_t>;

struct Layout {
    int bits = 8;
    int planes = 1;
    int64_t width = 1, height = 1;
    int64_t bytes_per_line = 2;
    int encoding = 1;
    int64_t xmin = 0, ymin = 0;
    std::array<uint8_t, 48> palette{};
};

Byte_list header(const Layout& l) {
    Byte_list h(128, 0);
    auto put16 = [&](size_t at, int64_t v) {
        h[at] = static_cast<uint8_t>(v & 0xFF);
        h[at + 1] = static_cast<uint8_t>(v >> 8 & 0xFF);
    };
    h[0] = 10;
    h[1] = 5;
    h[2] = static_cast<uint8_t>(l.encoding);
    h[3] = static_cast<uint8_t>(l.bits);
    put16(4, l.xmin);
    put16(6, l.ymin);
    put16(8, l.xmin + l.width - 1);
    put16(10, l.ymin + l.height - 1);
    put16(12, 72);
    put16(14, 72);
    for (size_t i = 0; i < 48; ++i) h[16 + i] = l.palette[i];
    h[65] = static_cast<uint8_t>(l.planes);
    put16(66, l.bytes_per_line);
    put16(68, 1);
    return h;
}

// Run-length encoding over the whole data, as common writers do: runs go on across line ends.
Byte_list rle(const Byte_list& raw) {
    Byte_list out;
    for (size_t i = 0; i < raw.size();) {
        size_t n = 1;
        while (i + n < raw.size() && raw[i + n] == raw[i] && n < 63) ++n;
        if (n > 1 || raw[i] >= 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | n));
        out.push_back(raw[i]);
        i += n;
    }
    return out;
}

Byte_list join(std::initializer_list<Byte_list> parts) {
    Byte_list out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The 0x0C marker and 256 colours; entries not given are black.
Byte_list vga_palette(const std::vector<std::array<uint8_t, 3>>& colours) {
    Byte_list out(769, 0);
    out[0] = 0x0C;
    for (size_t i = 0; i < colours.size(); ++i)
        for (size_t c = 0; c < 3; ++c) out[1 + 3 * i + c] = colours[i][c];
    return out;
}

Ref<C_Bitmap> decode(const Byte_list& bytes) {
    return C_Pcx::decode({bytes.data(), bytes.size()});
}

TEST(Pcx, EightBitWithVgaPalette) {
    Layout l;
    l.width = 3;
    l.height = 2;
    l.bytes_per_line = 4;  // one byte of padding per line
    Byte_list file = join(
        {header(l), rle({0, 1, 2, 9, 2, 1, 0, 9}),
         vga_palette(
             {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {}, {}, {}, {}, {}, {}, {255, 255, 255}})});
    const std::string expected = "FF0000 00FF00 0000FF/0000FF 00FF00 FF0000";
    auto bitmap = decode(file);
    EXPECT_EQ(describe(bitmap), expected);
    EXPECT_EQ(bitmap->bits, 24);

    Temp_dir dir;
    EXPECT_EQ(describe(C_Pcx::load(dir.write("vga.pcx", std::string(file.begin(), file.end())))),
              expected);
}

// Early 8-bit files carry no palette at the end: their indices are grey levels.
TEST(Pcx, EightBitWithoutPaletteIsGrey) {
    Layout l;
    l.width = 2;
    l.bytes_per_line = 2;
    EXPECT_EQ(describe(decode(join({header(l), rle({0x10, 0xF0})}))), "101010 F0F0F0");
}

TEST(Pcx, TwentyFourBitAsThreePlanes) {
    Layout l;
    l.planes = 3;
    l.width = 2;
    l.height = 2;
    l.bytes_per_line = 2;
    // Each line: the red plane, the green plane, the blue plane.
    Byte_list raw = {10, 40, 20, 50, 30, 60, 70, 200, 80, 210, 90, 220};
    EXPECT_EQ(describe(decode(join({header(l), rle(raw)}))), "0A141E 28323C/46505A C8D2DC");
}

// A fourth plane of 8 bits is alpha.
TEST(Pcx, ThirtyTwoBitAsFourPlanes) {
    Layout l;
    l.planes = 4;
    l.bytes_per_line = 2;
    auto bitmap = decode(join({header(l), rle({1, 0, 2, 0, 3, 0, 0x80, 0})}));
    EXPECT_EQ(describe(bitmap), "010203:80");
    EXPECT_EQ(bitmap->bits, 32);
}

// Monochrome is black and white whatever the header palette says.
TEST(Pcx, OneBitMonochrome) {
    Layout l;
    l.bits = 1;
    l.width = 10;
    l.bytes_per_line = 2;
    l.palette.fill(0x33);
    EXPECT_EQ(describe(decode(join({header(l), rle({0b10110000, 0b01000000})}))),
              "FFFFFF 000000 FFFFFF FFFFFF 000000 000000 000000 000000 000000 FFFFFF");
}

// Four planes of one bit: plane p holds bit p of each pixel's index into the header palette.
TEST(Pcx, OneBitFourPlanesIsSixteenColours) {
    Layout l;
    l.bits = 1;
    l.planes = 4;
    l.width = 8;
    l.bytes_per_line = 2;
    for (int i = 0; i < 16; ++i) {
        l.palette[3 * i] = static_cast<uint8_t>(i * 16);
        l.palette[3 * i + 1] = static_cast<uint8_t>(255 - i * 16);
        l.palette[3 * i + 2] = static_cast<uint8_t>(i);
    }
    const int index[8] = {0, 1, 2, 4, 8, 15, 5, 10};
    Byte_list raw;
    for (int p = 0; p < 4; ++p) {
        uint8_t byte = 0;
        for (int x = 0; x < 8; ++x) byte |= static_cast<uint8_t>(((index[x] >> p) & 1) << (7 - x));
        raw.push_back(byte);
        raw.push_back(0);  // padding
    }
    std::string expected;
    for (int x = 0; x < 8; ++x) {
        char word[8];
        std::snprintf(word, sizeof word, "%02X%02X%02X", index[x] * 16, 255 - index[x] * 16,
                      index[x]);
        expected += (x > 0 ? " " : "") + std::string(word);
    }
    EXPECT_EQ(describe(decode(join({header(l), rle(raw)}))), expected);
}

TEST(Pcx, FourBitPacked) {
    Layout l;
    l.bits = 4;
    l.width = 3;
    l.bytes_per_line = 2;
    l.palette[3 * 1] = 0x11;
    l.palette[3 * 3 + 1] = 0x33;
    l.palette[3 * 15 + 2] = 0xFF;
    EXPECT_EQ(describe(decode(join({header(l), rle({0x1F, 0x30})}))), "110000 0000FF 003300");
}

TEST(Pcx, TwoBitUsesTheFirstFourHeaderColours) {
    Layout l;
    l.bits = 2;
    l.width = 5;
    l.bytes_per_line = 2;
    for (int i = 0; i < 4; ++i) l.palette[3 * i] = static_cast<uint8_t>(0x10 * (i + 1));
    EXPECT_EQ(describe(decode(join({header(l), rle({0b00011011, 0b10000000})}))),
              "100000 200000 300000 400000 300000");
}

// A blank header palette (version 3 files have none) means the standard 16 colours.
TEST(Pcx, BlankHeaderPaletteUsesStandardColours) {
    Layout l;
    l.bits = 4;
    l.width = 2;
    l.bytes_per_line = 2;
    EXPECT_EQ(describe(decode(join({header(l), rle({0x1C, 0})}))), "0000AA FF5555");
}

// The format says a run ends with its line, but writers let it go on into the padding, the next
// line and the next plane; the decoder follows the data across every such boundary.
TEST(Pcx, RunsCrossLineAndPlaneEnds) {
    Layout l;
    l.width = 3;
    l.height = 3;
    l.bytes_per_line = 4;
    // One run of 12 covers all three lines and their padding.
    EXPECT_EQ(describe(decode(join({header(l), {0xCC, 0x07}}))),
              "070707 070707 070707/070707 070707 070707/070707 070707 070707");
    // A run of 2 starting in the padding of line 0 fills the first two pixels of line 1.
    l.height = 2;
    EXPECT_EQ(describe(decode(join({header(l), {0xC3, 0x01, 0xC3, 0x02, 0xC2, 0x03}}))),
              "010101 010101 010101/020202 020202 030303");
    // 24-bit: the runs cross from the red plane into green and from green into blue.
    Layout c;
    c.planes = 3;
    c.width = 2;
    c.bytes_per_line = 2;
    EXPECT_EQ(describe(decode(join({header(c), {0xC3, 0x05, 0xC3, 0x09}}))), "050509 050909");
}

// Encoding 0 is stored data: bytes of 0xC0 and above are pixels, not counts.
TEST(Pcx, StoredData) {
    Layout l;
    l.width = 2;
    l.encoding = 0;
    EXPECT_EQ(describe(decode(join({header(l), {0xC5, 0xFF}}))), "C5C5C5 FFFFFF");
}

// A file that ends early keeps the lines that are complete; the others stay black. With no
// complete line there is no image.
TEST(Pcx, TruncatedDataKeepsCompleteLines) {
    Layout l;
    l.width = 4;
    l.height = 4;
    l.bytes_per_line = 4;
    Byte_list head = header(l);
    EXPECT_EQ(describe(decode(join({head, {100, 100, 100, 100, 110, 110, 110, 110, 120, 120}}))),
              "646464 646464 646464 646464/6E6E6E 6E6E6E 6E6E6E 6E6E6E/"
              "000000 000000 000000 000000/000000 000000 000000 000000");
    // Cut between a count and its value.
    EXPECT_EQ(describe(decode(join({head, {0xC4, 0x01, 0xC5}}))),
              "010101 010101 010101 010101/000000 000000 000000 000000/"
              "000000 000000 000000 000000/000000 000000 000000 000000");
    EXPECT_EQ(describe(decode(join({head, {0xC3, 0x01}}))), "NONE");
    EXPECT_EQ(describe(decode(head)), "NONE");
    EXPECT_EQ(describe(decode(Byte_list(head.begin(), head.begin() + 100))), "NONE");
}

TEST(Pcx, AbsurdAndUnsupportedHeadersAreRefused) {
    struct Case {
        const char* what;
        Layout layout;
        int tweak_at = -1, tweak_value = 0;
        Byte_list data = Byte_list(64, 0x01);
    };
    std::vector<Case> cases;
    Layout huge;  // 65535 x 65536: 4 G pixels, far over the budget
    huge.width = 65535;
    huge.height = 65536;
    huge.bytes_per_line = 65535;
    cases.push_back({"65535 x 65536", huge});
    Layout wide = huge;  // half a gigapixel, still over
    wide.height = 8192;
    cases.push_back({"65535 x 8192", wide});
    // A 1-pixel-wide image whose padding would make 17 GB of decoding; the data is there for
    // its first line, so only the padding check refuses it.
    Layout padded;
    padded.planes = 4;
    padded.height = 65536;
    padded.bytes_per_line = 65535;
    cases.push_back({"padding bomb", padded, -1, 0, rle(Byte_list(4 * 65535, 0x01))});
    Layout narrow;
    narrow.width = 100;
    narrow.bytes_per_line = 99;
    cases.push_back({"bytes per line shorter than the width", narrow});
    Layout backwards;  // xmin 300 (0x012C); xmax 300 becomes 256 by zeroing its low byte
    backwards.xmin = 300;
    cases.push_back({"xmax before xmin", backwards, 8, 0});
    Layout two_planes;
    two_planes.planes = 2;
    cases.push_back({"8 bits in 2 planes", two_planes});
    Layout three_bits;
    three_bits.bits = 3;
    cases.push_back({"3 bits per pixel", three_bits});
    Layout four_by_four;
    four_by_four.bits = 4;
    four_by_four.planes = 4;
    cases.push_back({"4 bits in 4 planes", four_by_four});
    cases.push_back({"encoding 2", Layout{}, 2, 2});
    cases.push_back({"manufacturer byte not 10", Layout{}, 0, 0});
    cases.push_back({"no planes", Layout{}, 65, 0});
    for (const auto& c : cases) {
        Byte_list file = join({header(c.layout), c.data});
        if (c.tweak_at >= 0)
            file[static_cast<size_t>(c.tweak_at)] = static_cast<uint8_t>(c.tweak_value);
        EXPECT_EQ(describe(decode(file)), "NONE") << c.what;
    }
    Temp_dir dir;
    EXPECT_EQ(describe(C_Pcx::load(dir.path("missing.pcx"))), "NONE");
    EXPECT_EQ(describe(C_Pcx::load(dir.write("short.pcx", "\x0A\x05\x01\x08"))), "NONE");
}

// A 1.3 KB file claiming 16384 × 16384: its runs can fill at most three lines of 16384 bytes,
// so only those are allocated, from memory and from disk alike.
TEST(Pcx, OnlyTheLinesTheDataCanFillAreAllocated) {
    Layout l;
    l.width = 16384;
    l.height = 16384;
    l.bytes_per_line = 16384;
    Byte_list data = rle(Byte_list(16384 * 3, 0x07));
    ASSERT_EQ(data.size(), 1562u);
    data.resize(1172);  // cut inside the second line
    Byte_list file = join({header(l), data});
    auto bitmap = decode(file);
    ASSERT_FALSE(bitmap.is_none());
    EXPECT_EQ(bitmap->width(), 16384);
    EXPECT_EQ(bitmap->height(), 3);
    EXPECT_EQ(bitmap->pixel(16383, 1), C_Colors::from_rgba(7, 7, 7));
    EXPECT_EQ(bitmap->pixel(0, 2), C_Colors::from_rgba(0, 0, 0));  // the data ends before it
    Temp_dir dir;
    auto loaded = C_Pcx::load(dir.write("claims.pcx", std::string(file.begin(), file.end())));
    ASSERT_FALSE(loaded.is_none());
    EXPECT_EQ(loaded->height(), 3);
}

// A file larger than one piece of reading, loaded from disk and from memory alike.
TEST(Pcx, LoadReadsLargeFilesInPieces) {
    Layout l;
    l.width = 300;
    l.height = 300;
    l.bytes_per_line = 300;
    Byte_list raw;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x) raw.push_back(static_cast<uint8_t>((x + y) % 192));
    std::vector<std::array<uint8_t, 3>> colours;
    for (int i = 0; i < 256; ++i)
        colours.push_back(
            {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i / 2)});
    Byte_list file = join({header(l), rle(raw), vga_palette(colours)});
    ASSERT_GT(file.size(), 65536u);

    Temp_dir dir;
    auto loaded = C_Pcx::load(dir.write("large.pcx", std::string(file.begin(), file.end())));
    auto decoded = decode(file);
    ASSERT_FALSE(loaded.is_none());
    ASSERT_FALSE(decoded.is_none());
    EXPECT_EQ(describe(loaded), "300 x 300");
    EXPECT_EQ(std::memcmp(loaded->data(), decoded->data(), 300 * 300 * 4), 0);
    const int i = (299 + 299) % 192;  // colour (i, 255 - i, i / 2), read back as 0xBBGGRR
    EXPECT_EQ(loaded->pixel(299, 299) & 0xFFFFFF, (i / 2) << 16 | (255 - i) << 8 | i);
}

// Valid files with random bytes changed after the image window (so that no mutation asks for a
// gigapixel bitmap): every outcome is a bitmap or NONE, never a crash.
TEST(Pcx, DamagedFilesNeverCrash) {
    Layout vga;
    vga.width = 17;
    vga.height = 9;
    vga.bytes_per_line = 18;
    Layout planes;
    planes.bits = 1;
    planes.planes = 4;
    planes.width = 21;
    planes.height = 7;
    planes.bytes_per_line = 4;
    Byte_list raw(400);
    std::mt19937 random(99);
    for (auto& b : raw) b = static_cast<uint8_t>(random() % 4 == 0 ? 0xC3 : random());
    for (const auto& file :
         {join({header(vga), rle(raw), vga_palette({{1, 2, 3}})}), join({header(planes), raw})}) {
        for (int round = 0; round < 2000; ++round) {
            Byte_list bytes = file;
            bytes.resize(13 + random() % (bytes.size() - 12));
            for (int k = 0; k < 4; ++k)
                bytes[12 + random() % (bytes.size() - 12)] = static_cast<uint8_t>(random());
            auto bitmap = decode(bytes);
            if (!bitmap.is_none()) {
                EXPECT_GE(bitmap->width(), 1);
            }
        }
    }
}

}  // namespace
}  // namespace quovex
