/*
 * Builds small Targa and Photoshop files in memory, decodes them, and compares the pixels and the
 * way decoding ended with expected values. A case fills the fields of Tga or Psd and file() writes
 * them out as bytes; the fields are not checked against each other, so damaged and unsupported
 * files come from the same builders as good ones. tga_cases() and psd_cases() collect the files
 * into tables, and check() runs a table through one decoder. Other tests pick rows from these
 * tables by position, so inserting or moving a row changes what they test.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "formats/tga_psd.h"
#include "image_fixtures.h"
#include "support/temp_dir.h"

namespace quovex {
namespace {

using test_support::Byte_builder;
using test_support::describe;

// Values are given as int so that a case can write 0xFF without a cast; each becomes one byte, so
// they belong in 0 to 255.
std::string bytes(std::initializer_list<int> list) {
    Byte_builder b;
    for (int v : list) b.u8(static_cast<uint32_t>(v));
    return b.bytes();
}

// The file without its last `n` bytes.
std::string cut(const std::string& s, size_t n) {
    // n must be at most the file's size: beyond it the unsigned subtraction wraps round and substr
    // returns the whole file, uncut.
    return s.substr(0, s.size() - n);
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// A Targa file: the 18-byte header, the image id, the colour map and the data, as given.
struct Tga {
    // With these defaults a picture is one row of two 24-bit pixels, so a case that changes
    // neither size nor depth needs six bytes of data, blue first in each pixel.
    int type = 2, bits = 24;
    // The low four bits count the alpha bits, 0x10 means pixels stored right to left and 0x20 rows
    // stored top down. So 0x28 is top down with eight alpha bits, and 0x21 top down with one.
    int descriptor = 0x20;  // top-left origin unless a case says otherwise
    int width = 2, height = 1;
    // map_length is what the header claims and is independent of the bytes in `map`. A length of 4
    // at 24 bits promises 12 bytes, so a case that gives three has a map cut short.
    int map_first = 0, map_length = 0, map_bits = 0;
    std::string id = {}, map = {}, data = {};

    std::string file() const {
        Byte_builder b;
        // The id's length is a single byte, so an id can have at most 255 characters. The map flag
        // follows map_length, which is how a type 1 case that sets no map fields becomes a
        // colour-mapped file declaring no map.
        b.u8(static_cast<uint32_t>(id.size())).u8(map_length > 0 ? 1 : 0);
        b.u8(static_cast<uint32_t>(type));
        b.u16(static_cast<uint32_t>(map_first)).u16(static_cast<uint32_t>(map_length));
        // The two zero words are the image's x and y origin. They have to be written even though
        // no case uses them, since they put the width at offset 12.
        b.u8(static_cast<uint32_t>(map_bits)).u16(0).u16(0);
        b.u16(static_cast<uint32_t>(width)).u16(static_cast<uint32_t>(height));
        b.u8(static_cast<uint32_t>(bits)).u8(static_cast<uint32_t>(descriptor));
        return b.text(id).text(map).text(data).bytes();
    }
};

// PackBits as Photoshop writes it: runs of two or more equal bytes, literals between them.
std::string pack_bits(const std::string& row) {
    // Each pass of the loop writes one packet, a run or a literal, and moves i past the bytes it
    // covers. For the row 9, 9, 9, 1 the first pass writes FE 09 and the second 00 01. An empty
    // row gives an empty string.
    std::string out;
    size_t i = 0;
    while (i < row.size()) {
        size_t run = 1;
        while (i + run < row.size() && run < 128 && row[i + run] == row[i]) ++run;
        if (run >= 2) {
            // A run's header is 257 less its length: 3 gives 0xFE and the longest, 128, gives
            // 0x81. The limit of 128 in the scan matters because 129 would give 0x80, which does
            // not stand for a run in PackBits.
            out += static_cast<char>(257 - run);
            out += row[i];
            i += run;
            continue;
        }
        // The literal grows until two equal bytes begin, 128 bytes are taken or the row ends. The
        // run scan has just shown that the byte at i is the last one or differs from the next, so
        // at least one byte is taken and the header below, length minus one, stays within 0 to
        // 127.
        size_t start = i;
        while (i < row.size() && i - start < 128 && !(i + 1 < row.size() && row[i + 1] == row[i]))
            ++i;
        out += static_cast<char>(i - start - 1);
        out.append(row, start, i - start);
    }
    return out;
}

// A Photoshop file with empty resource and layer sections and the composite built from
// `planes`: the samples of each channel, row after row, at the file's depth.
struct Psd {
    // Only compression 1 changes how file() writes the rows. Another value is put in the header
    // before raw rows, so the ZIP case holds no ZIP data: it is the code 2 that the decoder has to
    // turn down.
    int mode = 3, depth = 8, width = 2, height = 1;
    int compression = 0;
    // A sample is found at y * width + x, so each plane needs width * height values. Planes may
    // also be left empty with `channels` set: file() then ends after the compression code, and the
    // case appends a row table or data of its own.
    std::vector<std::vector<int>> planes = {};
    std::string colour_data = {};  // the palette of indexed files
    int channels = 0;              // the header's count when not 0, else the planes given
    int version = 1;

    // Gives one row of one channel before any packing. At 16 bits PackBits therefore works on the
    // separate bytes, not on samples: the row 0xFFFF, 0x0000 becomes FF FF 00 00 and packs to FF
    // FF FF 00.
    std::string row_bytes(const std::vector<int>& plane, int y) const {
        Byte_builder b;
        if (depth == 1) {
            // Eight pixels go into a byte, the leftmost in the highest bit, and each row starts a
            // new byte. Ten pixels 1011000001 give 0xB0 and 0x40; the test of x + i against the
            // width leaves the last six bits zero and keeps the next row's samples out of this
            // one.
            for (int x = 0; x < width; x += 8) {
                uint32_t byte = 0;
                for (int i = 0; i < 8 && x + i < width; ++i)
                    byte |= static_cast<uint32_t>(plane[y * width + x + i] & 1) << (7 - i);
                b.u8(byte);
            }
            return b.bytes();
        }
        for (int x = 0; x < width; ++x) {
            auto v = static_cast<uint32_t>(plane[y * width + x]);
            // Samples of 16 bits are stored high byte first. Any other depth that gets here takes
            // one byte a sample, including the 32-bit case, which is expected to be refused with
            // no picture.
            depth == 16 ? b.be16(v) : b.u8(v);
        }
        return b.bytes();
    }

    std::string file() const {
        Byte_builder b;
        int count = channels > 0 ? channels : static_cast<int>(planes.size());
        // The header has 26 bytes, with big-endian numbers and the height before the width.
        // Channels are at offset 12, height at 14 and width at 18, so the case that keeps 20 bytes
        // ends in the middle of the width.
        b.text("8BPS").be16(static_cast<uint32_t>(version)).zeros(6);
        b.be16(static_cast<uint32_t>(count)).be32(static_cast<uint32_t>(height));
        b.be32(static_cast<uint32_t>(width)).be16(static_cast<uint32_t>(depth));
        b.be16(static_cast<uint32_t>(mode));
        b.be32(static_cast<uint32_t>(colour_data.size())).text(colour_data);
        // The first two zeros are the lengths of the resource and layer sections, which makes both
        // empty. Without colour data the samples, or the row table, start at offset 40.
        b.be32(0).be32(0).be16(static_cast<uint32_t>(compression));
        // Rows are gathered apart from b because PackBits files hold the packed lengths of every
        // row of every channel first and the packed rows after them. The loop can then add lengths
        // to b while the data waits in `rows`.
        std::string rows;
        for (const auto& plane : planes) {
            for (int y = 0; y < height; ++y) {
                std::string row = row_bytes(plane, y);
                if (compression == 1) {
                    row = pack_bits(row);
                    b.be16(static_cast<uint32_t>(row.size()));
                }
                rows += row;
            }
        }
        return b.text(rows).bytes();
    }
};

// 256 reds, 256 greens, 256 blues; entry i is (i, 255 - i, 0x40).
std::string ramp_palette() {
    // The palette is stored as three planes, not as triples, so index 0xC0 takes its red from byte
    // 192, its green from byte 448 and its blue from byte 704, giving C03F40.
    Byte_builder b;
    for (int i = 0; i < 256; ++i) b.u8(static_cast<uint32_t>(i));
    for (int i = 0; i < 256; ++i) b.u8(static_cast<uint32_t>(255 - i));
    for (int i = 0; i < 256; ++i) b.u8(0x40);
    return b.bytes();
}

// In `pixels`, a space separates pixels and a slash separates rows; a colon brings in an alpha
// value other than FF. Large pictures are given by size alone, and NONE means no bitmap. `what` is
// printed when the case fails.
struct Case {
    const char* what;
    std::string file;
    const char* pixels;  // as describe() gives them
    decode_end end;
};

using decode_end::BAD;
using decode_end::COMPLETE;
using decode_end::TRUNCATED;

// Targa stores blue first, so 0, 0, 255 is red. In two rows of two, red and green are the first
// row stored and blue and white the second.
const std::string kRedGreenBlueWhite = bytes({0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255});

// The positions of rows 0, 4, 5, 14 and 15 are used by later tests: 0 is raw, 4 and 5 are 32-bit
// files with and without alpha, and 14 and 15 are run-length coded.
std::vector<Case> tga_cases() {
    // Pixels of 15 and 16 bits are little-endian with five bits a colour: 0x00, 0x7C is 0x7C00,
    // full red with the top bit clear, and 0x4210 has 16 in each colour, which widens to 0x84. A
    // run-length header is a count less one, with the high bit set for a run, so 0x83 repeats one
    // pixel four times and 0x01 precedes two stored ones. In the 4096 x 4096 case four runs of 128
    // give 512 pixels, which do not fill even the first row.
    return {
        {"type 2, 24 bits, rows bottom up: the first row stored is the bottom one",
         Tga{.descriptor = 0, .height = 2, .data = kRedGreenBlueWhite}.file(),
         "0000FF FFFFFF/FF0000 00FF00", COMPLETE},
        {"type 2, 24 bits, top down", Tga{.height = 2, .data = kRedGreenBlueWhite}.file(),
         "FF0000 00FF00/0000FF FFFFFF", COMPLETE},
        {"an image id before the data is skipped",
         Tga{.id = "abc", .data = bytes({1, 2, 3, 4, 5, 6})}.file(), "030201 060504", COMPLETE},
        {"descriptor bit 4: pixels stored right to left",
         Tga{.descriptor = 0x30, .data = bytes({0, 0, 255, 255, 0, 0})}.file(), "0000FF FF0000",
         COMPLETE},
        {"type 2, 32 bits with eight alpha bits: B, G, R, A",
         Tga{.bits = 32, .descriptor = 0x28, .data = bytes({0x30, 0x20, 0x10, 0x80, 1, 2, 3, 0})}
             .file(),
         "102030:80 030201:00", COMPLETE},
        {"32 bits whose fourth byte is zero throughout are opaque",
         Tga{.bits = 32, .data = bytes({0x30, 0x20, 0x10, 0, 1, 2, 3, 0})}.file(), "102030 030201",
         COMPLETE},
        {"16 bits with one alpha bit: red with the bit clear, green with it set",
         Tga{.bits = 16, .descriptor = 0x21, .data = bytes({0x00, 0x7C, 0xE0, 0x83})}.file(),
         "FF0000:00 00FF00", COMPLETE},
        {"16 bits without alpha bits: the attribute bit means nothing",
         Tga{.bits = 16, .data = bytes({0x00, 0x7C, 0xE0, 0x83})}.file(), "FF0000 00FF00",
         COMPLETE},
        {"15 bits: five each of blue, green and red widen to eight",
         Tga{.bits = 15, .data = bytes({0x1F, 0x00, 0x10, 0x42})}.file(), "0000FF 848484",
         COMPLETE},
        {"type 3, 8-bit grey", Tga{.type = 3, .bits = 8, .data = bytes({0x00, 0xC8})}.file(),
         "000000 C8C8C8", COMPLETE},
        {"type 3, 16 bits: grey then alpha",
         Tga{.type = 3, .bits = 16, .descriptor = 0x28, .data = bytes({0x40, 0xFF, 0x90, 0x20})}
             .file(),
         "404040 909090:20", COMPLETE},
        {"type 1: 8-bit indices into a 24-bit map starting at index 1; index 0 lies outside",
         Tga{.type = 1,
             .bits = 8,
             .width = 3,
             .map_first = 1,
             .map_length = 2,
             .map_bits = 24,
             .map = bytes({255, 0, 0, 0, 0, 255}),
             .data = bytes({2, 1, 0})}
             .file(),
         "FF0000 0000FF 000000", BAD},
        {"type 1: 16-bit indices into a map of 32-bit colours with alpha",
         Tga{.type = 1,
             .bits = 16,
             .descriptor = 0x28,
             .map_length = 2,
             .map_bits = 32,
             .map = bytes({1, 2, 3, 0x40, 4, 5, 6, 0xFF}),
             .data = bytes({1, 0, 0, 0})}
             .file(),
         "060504 030201:40", COMPLETE},
        {"type 9: run-length indices into a 15-bit map",
         Tga{.type = 9,
             .bits = 8,
             .width = 3,
             .map_length = 2,
             .map_bits = 15,
             .map = bytes({0x00, 0x7C, 0xE0, 0x03}),
             .data = bytes({0x81, 1, 0x00, 0})}
             .file(),
         "00FF00 00FF00 FF0000", COMPLETE},
        {"type 10: a run of four crosses from the first row into the second, then two stored",
         Tga{.type = 10,
             .width = 3,
             .height = 2,
             .data = bytes({0x83, 0, 0, 255, 0x01, 255, 0, 0, 0, 255, 0})}
             .file(),
         "FF0000 FF0000 FF0000/FF0000 0000FF 00FF00", COMPLETE},
        {"type 10, 32 bits bottom up: a stored packet of two pixels, a run of two",
         Tga{.type = 10,
             .bits = 32,
             .descriptor = 0x08,
             .height = 2,
             .data = bytes({0x01, 1, 2, 3, 4, 5, 6, 7, 8, 0x81, 9, 9, 9, 0x99})}
             .file(),
         "090909:99 090909:99/030201:04 070605:08", COMPLETE},
        {"type 11: run-length grey",
         Tga{.type = 11, .bits = 8, .width = 4, .data = bytes({0x82, 0x55, 0x00, 0xAA})}.file(),
         "555555 555555 555555 AAAAAA", COMPLETE},
        {"stored data that stops in the second row keeps what came; the rest is black",
         Tga{.height = 2, .data = bytes({0, 0, 255, 0, 255, 0, 255, 0, 0})}.file(),
         "FF0000 00FF00/0000FF 000000", TRUNCATED},
        {"run-length data that stops after a run header",
         Tga{.type = 10, .data = bytes({0x81})}.file(), "NONE", TRUNCATED},
        {"a run-length file cut inside its first row keeps that pixel",
         Tga{.type = 10, .height = 2, .data = bytes({0x00, 255, 0, 0, 0x83, 1})}.file(),
         "0000FF 000000/000000 000000", TRUNCATED},
        {"4096 x 4096 on 16 bytes of run-length data: only the row they can reach is allocated",
         Tga{.type = 10, .width = 4096, .height = 4096, .data = repeat(bytes({0xFF, 1, 2, 3}), 4)}
             .file(),
         "4096 x 1", TRUNCATED},
        {"65535 x 65535 is beyond the pixel budget",
         Tga{.width = 65535, .height = 65535, .data = std::string(64, '\0')}.file(), "NONE", BAD},
        {"type 4 is not a Targa image type", Tga{.type = 4, .data = std::string(6, '\0')}.file(),
         "NONE", BAD},
        {"a colour-mapped file without its map",
         Tga{.type = 1, .bits = 8, .data = bytes({0, 0})}.file(), "NONE", BAD},
        {"a colour map cut short",
         Tga{.type = 1, .bits = 8, .map_length = 4, .map_bits = 24, .map = bytes({1, 2, 3})}.file(),
         "NONE", TRUNCATED},
    };
}

// 0xFFFF and 0x0000 are the ends of a 16-bit channel; 0x8000 is half, which rounds to 0x80.
const std::vector<std::vector<int>> kRgb16 = {{0xFFFF, 0x0000}, {0x0000, 0x8000}, {0x0000, 0xFFFF}};

// Later tests use rows 0, 4, 12 and 15 by position: raw RGB, 16-bit RGB with alpha, 16-bit CMYK
// and the 1-bit bitmap, the last three in PackBits.
std::vector<Case> psd_cases() {
    // In the CMYK case the second pixel is 255, 255, 0 with K' 128, and scaling by 128/255 gives
    // 808000. For 16000 x 16000, 65536 raw bytes fill four rows of the first channel and part of a
    // fifth. The PackBits case reaches the same limit from 1 KB, since two bytes can unpack to at
    // most 128 samples and 1024 bytes to 65536.
    return {
        {"RGB, 8 bits, raw: whole channel planes, red then green then blue",
         Psd{.height = 2, .planes = {{255, 0, 0, 10}, {0, 255, 0, 20}, {0, 0, 255, 30}}}.file(),
         "FF0000 00FF00/0000FF 0A141E", COMPLETE},
        {"RGB, 8 bits, PackBits",
         Psd{.width = 4, .compression = 1, .planes = {{9, 9, 9, 1}, {2, 2, 3, 4}, {0, 0, 0, 0}}}
             .file(),
         "090200 090200 090300 010400", COMPLETE},
        {"RGB, 16 bits, raw", Psd{.depth = 16, .planes = kRgb16}.file(), "FF0000 0080FF", COMPLETE},
        {"RGB, 16 bits, PackBits", Psd{.depth = 16, .compression = 1, .planes = kRgb16}.file(),
         "FF0000 0080FF", COMPLETE},
        {"RGB and alpha, 16 bits, PackBits, alpha at 50 %",
         Psd{.depth = 16,
             .compression = 1,
             .planes = {{0xFFFF, 0}, {0, 0xFFFF}, {0, 0}, {0x8000, 0x7FFF}}}
             .file(),
         "FF0000:80 00FF00:7F", COMPLETE},
        {"RGB and alpha, 8 bits, raw, alpha taken as stored",
         Psd{.planes = {{200, 255}, {100, 255}, {50, 255}, {0x40, 0}}}.file(),
         "C86432:40 FFFFFF:00", COMPLETE},
        {"two channels past the colours: the first is alpha, the second is ignored",
         Psd{.planes = {{1, 2}, {3, 4}, {5, 6}, {0x80, 0xFF}, {0, 0}}}.file(), "010305:80 020406",
         COMPLETE},
        {"greyscale, 8 bits, raw", Psd{.mode = 1, .planes = {{0, 0x7F}}}.file(), "000000 7F7F7F",
         COMPLETE},
        {"greyscale, 16 bits, PackBits",
         Psd{.mode = 1, .depth = 16, .compression = 1, .planes = {{0xFFFF, 0x1234}}}.file(),
         "FFFFFF 121212", COMPLETE},
        {"greyscale and alpha, 8 bits, PackBits",
         Psd{.mode = 1, .compression = 1, .planes = {{0x10, 0x20}, {0xFF, 0x00}}}.file(),
         "101010 202020:00", COMPLETE},
        {"duotone: its grey data", Psd{.mode = 8, .planes = {{0x33, 0xCC}}}.file(), "333333 CCCCCC",
         COMPLETE},
        {"CMYK, 8 bits, raw, inverted: 255 is no ink; K' scales C', M', Y'",
         Psd{.mode = 4, .planes = {{255, 255}, {0, 255}, {255, 0}, {255, 128}}}.file(),
         "FF00FF 808000", COMPLETE},
        {"CMYK, 16 bits, PackBits",
         Psd{.mode = 4,
             .depth = 16,
             .compression = 1,
             .planes = {{0xFFFF, 0}, {0xFFFF, 0xFFFF}, {0, 0xFFFF}, {0xFFFF, 0xFFFF}}}
             .file(),
         "FFFF00 00FFFF", COMPLETE},
        {"CMYK and alpha, 8 bits: the fifth channel",
         Psd{.mode = 4, .planes = {{255, 255}, {255, 255}, {255, 255}, {255, 0}, {0x80, 0x10}}}
             .file(),
         "FFFFFF:80 000000:10", COMPLETE},
        {"indexed, 8 bits, with the palette in the colour mode data",
         Psd{.mode = 2, .planes = {{0, 0xC0}}, .colour_data = ramp_palette()}.file(),
         "00FF40 C03F40", COMPLETE},
        {"bitmap, 1 bit, PackBits: a set bit is black",
         Psd{.mode = 0,
             .depth = 1,
             .width = 10,
             .compression = 1,
             .planes = {{1, 0, 1, 1, 0, 0, 0, 0, 0, 1}}}
             .file(),
         "000000 FFFFFF 000000 000000 FFFFFF FFFFFF FFFFFF FFFFFF FFFFFF 000000", COMPLETE},
        {"raw data that stops inside the green plane keeps red whole and green in part",
         cut(Psd{.height = 2, .planes = {{255, 255, 255, 255}, {255, 255, 255, 255}, {1, 1, 1, 1}}}
                 .file(),
             6),
         "FFFF00 FFFF00/FF0000 FF0000", TRUNCATED},
        {"PackBits data that stops inside the last row of the blue plane",
         cut(Psd{.compression = 1, .planes = {{1, 2}, {3, 4}, {5, 6}}}.file(), 1), "010305 020400",
         TRUNCATED},
        {"a PackBits row (count 2) whose run of four goes past the row end keeps what fits",
         Psd{.mode = 1, .compression = 1, .channels = 1}.file() + bytes({0, 2, 0xFD, 0x77}),
         "777777 777777", BAD},
        {"30000 x 30000, the format's largest, is beyond the pixel budget",
         Psd{.width = 30000, .height = 30000, .channels = 3}.file() + std::string(65536, '\x01'),
         "NONE", BAD},
        {"16000 x 16000 with no data: nothing decodes and nothing is allocated",
         Psd{.width = 16000, .height = 16000, .compression = 1, .channels = 3}.file(), "NONE",
         TRUNCATED},
        {"16000 x 16000 with 64 KB of raw data: only the five rows that data reaches",
         Psd{.width = 16000, .height = 16000, .channels = 3}.file() + std::string(65536, '\x01'),
         "16000 x 5", TRUNCATED},
        {"16000 x 16000 PackBits: a table of empty rows and 1 KB after it; five rows at most",
         Psd{.width = 16000, .height = 16000, .compression = 1, .channels = 3}.file() +
             std::string(2 * 3 * 16000 + 1024, '\0'),
         "16000 x 5", BAD},
        {"PSB (version 2) is not read",
         Psd{.planes = {{0, 0}, {0, 0}, {0, 0}}, .version = 2}.file(), "NONE", BAD},
        {"32 bits a channel are not read",
         Psd{.depth = 32, .planes = {{0, 0}, {0, 0}, {0, 0}}}.file(), "NONE", BAD},
        {"Lab colour is not read", Psd{.mode = 9, .planes = {{0, 0}, {0, 0}, {0, 0}}}.file(),
         "NONE", BAD},
        {"ZIP compression is not read",
         Psd{.compression = 2, .planes = {{0, 0}, {0, 0}, {0, 0}}}.file(), "NONE", BAD},
        {"RGB with two channels", Psd{.planes = {{0, 0}, {0, 0}}}.file(), "NONE", BAD},
        {"indexed without its palette", Psd{.mode = 2, .planes = {{0, 0}}}.file(), "NONE", BAD},
        {"cut inside the header", Psd{.planes = {{0, 0}}}.file().substr(0, 20), "NONE", BAD},
    };
}

// Gives the Targa decoder the signature that check() takes, as decode_psd does for Photoshop
// files. The decoder is handed a pointer and a size into `file`, not a copy.
Decoded_image decode_tga(const std::string& file) {
    return C_Tga::decode({test_support::bytes_of(file), file.size()});
}

Decoded_image decode_psd(const std::string& file) {
    return C_Psd::decode({test_support::bytes_of(file), file.size()});
}

// The pixels and the ending are compared separately because a bad or truncated file may still
// yield a picture: an index outside the colour map gives black and BAD. EXPECT, not ASSERT, lets
// the remaining cases run after a failure.
void check(const std::vector<Case>& cases, Decoded_image (*decode)(const std::string&)) {
    for (const auto& c : cases) {
        auto got = decode(c.file);
        EXPECT_EQ(describe(got.bitmap), c.pixels) << c.what;
        EXPECT_EQ(enum_name(got.end), enum_name(c.end)) << c.what;
    }
}

TEST(Tga, EveryCase) {
    check(tga_cases(), decode_tga);
}

TEST(Psd, EveryCase) {
    check(psd_cases(), decode_psd);
}

// The file loaders read the same bytes from disk and give the same pixels.
TEST(TgaPsd, LoadFromFile) {
    test_support::Temp_dir dir;
    // One good file of each format is enough here, as the tables already cover decoding; what is
    // new is the path from disk and that a missing file gives none.
    auto tga = tga_cases()[0];
    EXPECT_EQ(describe(C_Tga::load(dir.write("a.tga", tga.file))), tga.pixels);
    auto psd = psd_cases()[0];
    EXPECT_EQ(describe(C_Psd::load(dir.write("a.psd", psd.file))), psd.pixels);
    EXPECT_TRUE(C_Tga::load(dir.path("missing.tga")).is_none());
    EXPECT_TRUE(C_Psd::load(dir.path("missing.psd")).is_none());
}

// Bitmaps with alpha are 32-bit, opaque ones 24-bit, as the other readers give them.
TEST(TgaPsd, BitsFollowAlpha) {
    auto cases = tga_cases();
    // Both files store 32 bits a pixel, so the difference comes from the alpha found in them: in
    // case 5 the fourth byte is zero throughout and the picture counts as opaque.
    EXPECT_EQ(decode_tga(cases[4].file).bitmap->bits, 32) << cases[4].what;
    EXPECT_EQ(decode_tga(cases[5].file).bitmap->bits, 24) << cases[5].what;
    auto psd = psd_cases();
    // This file has 16 bits a channel, yet its bitmap has 32 bits a pixel: the depth of the file
    // does not carry over.
    EXPECT_EQ(decode_psd(psd[4].file).bitmap->bits, 32) << psd[4].what;
    EXPECT_EQ(decode_psd(psd[0].file).bitmap->bits, 24) << psd[0].what;
}

// 8192 × 4096 grey pixels in run packets of 128 take 512 KB: the rows past what that size pays
// for decoding stay black and are not allocated; bytes after the data that make the file large
// enough pay for all of them.
TEST(Tga, RowsPastWhatTheFileSizePaysForAreNotDecoded) {
    // 0xFF heads a run of 128 pixels, so 262144 packets of two bytes cover the picture exactly.
    const std::string file = Tga{.type = 11,
                                 .bits = 8,
                                 .width = 8192,
                                 .height = 4096,
                                 .data = repeat(bytes({0xFF, 0xC8}), 8192 * 4096 / 128)}
                                 .file();
    for (size_t padding : {0, 400 << 10}) {
        auto decoded = decode_tga(file + std::string(padding, ' '));
        ASSERT_FALSE(decoded.bitmap.is_none()) << padding;
        // Without padding, 512 KB pays for 64 rows per unit of the constant, so a value below 64
        // is needed for any row to be left out. The 18 header bytes are not counted here.
        const int64_t rows =
            padding ? 4096 : int64_t{512 << 10} * kAffordableCostlyPixelsPerByte / 8192;
        EXPECT_EQ(decoded.bitmap->height(), rows) << padding;
        // The last pixel of the last row shows that the rows kept were really decoded, not just
        // allocated. The mask drops the byte above the colour.
        EXPECT_EQ(decoded.bitmap->pixel(8191, rows - 1) & 0xFFFFFF, 0xC8C8C8) << padding;
    }
}

TEST(TgaPsd, CutAndDamagedFilesNeverCrash) {
    auto tga = [](const std::string& s) { return decode_tga(s).bitmap; };
    auto psd = [](const std::string& s) { return decode_psd(s).bitmap; };
    // The rows are chosen to cover different paths: raw and run-length Targa, then raw, 16-bit,
    // CMYK and 1-bit Photoshop data.
    for (size_t i : {0, 14, 15}) test_support::survives_damage(tga_cases()[i].file, tga);
    for (size_t i : {0, 4, 12, 15}) test_support::survives_damage(psd_cases()[i].file, psd);
}

}  // namespace
}  // namespace quovex
