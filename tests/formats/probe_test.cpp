/*
 * Checks that picture sizes are read correctly from header bytes, and that little of a file is
 * read to find them. Bytes builds headers field by field; sof, segment, camera_jpeg and tiff
 * assemble larger pieces from it. The table from fixtures() feeds the in-memory, truncation,
 * random damage and file tests, so a new row there is checked in several ways at once. File tests
 * hand a Probe_reads to probe_file, so that reading too much fails just as a wrong size does. The
 * last test covers fit_probed_size, which turns a probed size into the size to show.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "formats/probe.h"
#include "support/temp_dir.h"

namespace quovex {
namespace {

using test_support::Temp_dir;

// Header bytes written field by field.
struct Bytes {
    // Open to the tests, which patch single bytes and take prefixes of it.
    std::vector<uint8_t> v;
    // Keeps the low 8 bits of `b`. Each builder method changes this object and returns it, which
    // is what makes the chains work.
    Bytes& u8(int b) {
        v.push_back(static_cast<uint8_t>(b));
        return *this;
    }
    // The shift binds tighter than the mask, so le16(320) gives 40 01 in hex. Negative values come
    // out in two's complement: le32(-600) gives A8 FD FF FF.
    Bytes& le16(int64_t x) { return u8(x & 0xFF).u8(x >> 8 & 0xFF); }
    Bytes& be16(int64_t x) { return u8(x >> 8 & 0xFF).u8(x & 0xFF); }
    Bytes& le32(int64_t x) { return le16(x & 0xFFFF).le16(x >> 16 & 0xFFFF); }
    Bytes& be32(int64_t x) { return be16(x >> 16 & 0xFFFF).be16(x & 0xFFFF); }
    Bytes& text(const std::string& s) {
        for (char c : s) u8(static_cast<uint8_t>(c));
        return *this;
    }
    Bytes& zeros(size_t n) {
        v.insert(v.end(), n, 0);
        return *this;
    }
    // Pads with zeros up to a length of n and never shortens. The comparison keeps the unsigned
    // subtraction from wrapping when the data is already longer.
    Bytes& fill_to(size_t n) { return zeros(n > v.size() ? n - v.size() : 0); }
    // `more` must be a different object, since a vector cannot insert a range of its own elements.
    Bytes& append(const Bytes& more) {
        v.insert(v.end(), more.v.begin(), more.v.end());
        return *this;
    }
    std::string str() const { return std::string(v.begin(), v.end()); }
    // Built on v's own pointer, so use it while this object exists and before anything more is
    // added.
    Byte_span span() const { return {v.data(), v.size()}; }
};

// A frame header: length 17, precision 8, height, width, three components.
Bytes sof(int marker, int64_t width, int64_t height) {
    Bytes b;
    // The length of 17 counts itself: 2 + 1 for precision + 2 + 2 for the sides + 1 for the
    // component count + 3 × 3 for the components. Height is stored ahead of width.
    b.u8(0xFF).u8(marker).be16(17).u8(8).be16(height).be16(width).u8(3);
    for (int c = 1; c <= 3; ++c) b.u8(c).u8(0x11).u8(0);
    return b;
}

// A segment of `total` bytes in all, marker included, as an EXIF block would be.
Bytes segment(int marker, int64_t total) {
    Bytes b;
    // The length field counts its own two bytes but not the two of the marker, hence total - 2,
    // and total - 4 bytes of payload remain. `total` must be at least 4.
    b.u8(0xFF).u8(marker).be16(total - 2);
    b.zeros(static_cast<size_t>(total - 4));
    return b;
}

// What a camera writes: SOI, a large APP1 (EXIF with its thumbnail), two quantisation tables,
// then the frame header.
Bytes camera_jpeg(int64_t width, int64_t height, int64_t exif_bytes) {
    Bytes b;
    b.u8(0xFF).u8(0xD8);
    // This size decides how deep the frame header lies: 2 + exif_bytes + 2 × 69. With 300 bytes it
    // starts at 440, inside the first 512; with 40 KB it starts at 41100.
    b.append(segment(0xE1, exif_bytes));
    b.append(segment(0xDB, 69)).append(segment(0xDB, 69));
    b.append(sof(0xC0, width, height));
    b.append(segment(0xDA, 14));
    return b;
}

// One directory entry. `type` is the TIFF code: 1 BYTE, 3 SHORT, 4 LONG, 5 RATIONAL, 6 and 8 the
// signed forms of BYTE and SHORT.
struct Tiff_entry {
    int64_t tag, type, count, value;
};

// A TIFF with its directory at `directory`; values sit left-justified in the 4-byte field.
Bytes tiff(bool big, const std::vector<Tiff_entry>& entries, int64_t directory = 8) {
    Bytes b;
    // Both byte orders go through these two writers, so the layout below is spelled out once.
    auto w16 = [&](int64_t x) { big ? b.be16(x) : b.le16(x); };
    auto w32 = [&](int64_t x) { big ? b.be32(x) : b.le32(x); };
    b.text(big ? "MM" : "II");
    w16(42);
    w32(directory);
    // The header takes 8 bytes, so the default directory follows it directly and a larger offset
    // leaves a gap of zeros. An offset under 8 would point into the header, as fill_to does not
    // cut.
    b.fill_to(static_cast<size_t>(directory));
    w16(static_cast<int64_t>(entries.size()));
    for (const auto& e : entries) {
        w16(e.tag);
        w16(e.type);
        w32(e.count);
        // Short values take the first bytes of the field and zeros follow. This matters in
        // big-endian files: 640 as a SHORT is 02 80 00 00, and written as a 32-bit number it would
        // be 00 00 02 80, whose first two bytes read as 0.
        if (e.type == 1 || e.type == 6) {
            b.u8(static_cast<int>(e.value & 0xFF)).zeros(3);
        } else if (e.type == 3 || e.type == 8) {
            w16(e.value);
            b.zeros(2);
        } else {
            // RATIONAL entries come here too, with their number put straight into the field.
            w32(e.value);
        }
    }
    w32(0);  // no next directory
    return b;
}

// `extension` picks the reader and `what` names the row when a check fails. Expected sides of 0 x
// 0 mean that the reader must give no answer.
struct Fixture {
    const char* what;
    const char* extension;
    Bytes bytes;
    int64_t width, height;
};

std::vector<Fixture> fixtures() {
    std::vector<Fixture> f;
    // The JPEG rows extend a copy, Bytes(soi), because the builder methods would otherwise change
    // this shared start.
    Bytes soi;
    soi.u8(0xFF).u8(0xD8);

    f.push_back({"JPEG: SOI, JFIF APP0, baseline frame", ".jpg",
                 Bytes(soi).append(segment(0xE0, 18)).append(sof(0xC0, 640, 480)), 640, 480});
    f.push_back({"JPEG: progressive frame (0xC2)", ".jpeg", Bytes(soi).append(sof(0xC2, 1024, 768)),
                 1024, 768});
    // With the marker's own 0xFF there are four in a row, and the reader has to take the first
    // byte that differs as the marker code.
    f.push_back({"JPEG: fill bytes 0xFF before the frame marker", ".jpg",
                 Bytes(soi).u8(0xFF).u8(0xFF).u8(0xFF).append(sof(0xC0, 33, 44)), 33, 44});
    // Neither marker is followed by a length. A reader that expected one after TEM would take FF
    // D0 as 65488 and jump past the frame.
    f.push_back({"JPEG: TEM (0x01) and RST0 (0xD0) carry no payload", ".jpg",
                 Bytes(soi).u8(0xFF).u8(0x01).u8(0xFF).u8(0xD0).append(sof(0xC0, 7, 9)), 7, 9});
    // The frame is stepped over like any other segment, and no marker follows it.
    f.push_back({"JPEG: an extended frame (0xC1) is not read, the scan runs off the end", ".jpg",
                 Bytes(soi).append(sof(0xC1, 100, 100)), 0, 0});
    // The height of 480 is there but the width is not, and half an answer must not be returned.
    f.push_back({"JPEG: frame header cut after its height", ".jpg",
                 Bytes(soi).u8(0xFF).u8(0xC0).be16(17).u8(8).be16(480), 0, 0});
    f.push_back({"JPEG: does not start with 0xFF", ".jpg",
                 Bytes().u8(0x00).append(soi).append(sof(0xC0, 5, 5)), 0, 0});
    // A length counts its own two bytes, so no valid one is below 2.
    f.push_back({"JPEG: segment length 0 would step backwards", ".jpg",
                 Bytes(soi).u8(0xFF).u8(0xE0).be16(0).append(sof(0xC0, 5, 5)), 0, 0});
    f.push_back({"JPEG: APP1 length pointing past the end", ".jpg",
                 Bytes(soi).u8(0xFF).u8(0xE1).be16(0xFFFF).append(sof(0xC0, 5, 5)), 0, 0});

    f.push_back({"GIF: logical screen 320 x 200", ".gif",
                 Bytes().text("GIF89a").le16(320).le16(200).u8(0), 320, 200});
    f.push_back(
        {"GIF: cut inside the height", ".gif", Bytes().text("GIF89a").le16(320).u8(200), 0, 0});

    // The 12 zeros complete the 14-byte file header. The size 40 of the next header then lies at
    // offset 14, the width at 18 and the height at 22.
    f.push_back({"BMP: bottom-up 800 x 600", ".bmp",
                 Bytes().text("BM").zeros(12).le32(40).le32(800).le32(600).le16(1).le16(24), 800,
                 600});
    // The height is stored as a signed number, and the expected 600 is its absolute value.
    f.push_back({"BMP: negative height stores the rows top down", ".bmp",
                 Bytes().text("BM").zeros(12).le32(40).le32(800).le32(-600).le16(1).le16(24), 800,
                 600});
    f.push_back({"BMP: no \"BM\" signature", ".bmp",
                 Bytes().text("XX").zeros(12).le32(40).le32(800).le32(600), 0, 0});

    // Three entries: the largest width and the largest height come from different ones.
    Bytes icons;
    icons.le16(0).le16(1).le16(3);
    // An entry has 16 bytes, of which the first two are the sides. The expected 48 x 64 is the
    // size of none of the three icons: 48 comes from the second and 64 from the third.
    for (auto [w, h] : {std::pair{16, 16}, {48, 32}, {32, 64}}) icons.u8(w).u8(h).zeros(14);
    f.push_back({"ICO: largest width and height of three entries", ".ico", icons, 48, 64});
    f.push_back({"CUR: same directory, same reader", ".cur", icons, 48, 64});
    // 256 x 256 is stored as 0 and read as 0.
    Bytes big_icon;
    big_icon.le16(0).le16(1).le16(1).u8(0).u8(0).zeros(14);
    f.push_back({"ICO: byte 0 (256) counts as 0", ".ico", big_icon, 0, 0});
    // The count says 1000 entries, two are there.
    Bytes claims_more;
    // The expected 40 x 24 again mixes the entries: the width is from the second and the height
    // from the first.
    claims_more.le16(0).le16(1).le16(1000).u8(24).u8(24).zeros(14).u8(40).u8(20).zeros(14);
    f.push_back(
        {"ICO: directory running past the data keeps what is there", ".ico", claims_more, 40, 24});

    Bytes png_sig;
    png_sig.u8(0x89).text("PNG\r\n").u8(0x1A).u8('\n');
    // The bytes stop after the colour type, before the end of IHDR and its checksum. Width and
    // height end at byte 24, which is enough for the answer.
    f.push_back({"PNG: IHDR 1920 x 1080", ".png",
                 Bytes(png_sig).be32(13).text("IHDR").be32(1920).be32(1080).u8(8).u8(6), 1920,
                 1080});
    f.push_back({"PNG: first chunk is not IHDR", ".png",
                 Bytes(png_sig).be32(13).text("IDAT").be32(1920).be32(1080), 0, 0});

    // The window's edges are inclusive, so the sides are 109 - 10 + 1 = 100 and 69 - 20 + 1 = 50.
    f.push_back({"PCX: window 10..109 x 20..69", ".pcx",
                 Bytes().u8(10).u8(5).u8(1).u8(8).le16(10).le16(20).le16(109).le16(69), 100, 50});
    f.push_back({"PCX: first byte is not 10", ".pcx",
                 Bytes().u8(11).u8(5).u8(1).u8(8).le16(0).le16(0).le16(99).le16(49), 0, 0});

    // Rows are stored ahead of columns, so the first number, 300, is the height.
    f.push_back({"PSD: 300 rows, 400 columns", ".psd",
                 Bytes().text("8BPS").be16(1).zeros(6).be16(3).be32(300).be32(400), 400, 300});
    f.push_back({"PSD: version 2 (large document) is not read", ".psd",
                 Bytes().text("8BPS").be16(2).zeros(6).be16(3).be32(300).be32(400), 0, 0});

    // No signature is checked here: the 12 bytes ahead of the sides are all zero and the size is
    // still expected.
    f.push_back({"TGA: 320 x 200 at offset 12", ".tga",
                 Bytes().zeros(12).le16(320).le16(200).u8(24).u8(0), 320, 200});
    f.push_back({"TGA: cut before the height", ".tga", Bytes().zeros(12).le16(320), 0, 0});

    f.push_back({"TIFF little-endian: width SHORT, height LONG, compression", ".tif",
                 tiff(false, {{256, 3, 1, 640}, {257, 4, 1, 480}, {259, 3, 1, 1}}), 640, 480});
    f.push_back(
        {"TIFF big-endian: tags in odd order, width LONG, height SHORT", ".tiff",
         tiff(true, {{259, 3, 1, 5}, {257, 3, 1, 3000}, {262, 3, 1, 2}, {256, 4, 1, 70000}}), 70000,
         3000});
    // Tag 274 is the orientation. Value 6 means a quarter turn, so the stored 640 x 480 is
    // reported as 480 x 640.
    f.push_back({"TIFF: orientation 6 stores the picture on its side", ".tif",
                 tiff(false, {{256, 3, 1, 640}, {257, 3, 1, 480}, {274, 3, 1, 6}}), 480, 640});
    f.push_back({"TIFF: orientation 3 keeps the sides", ".tif",
                 tiff(true, {{256, 3, 1, 640}, {257, 3, 1, 480}, {274, 3, 1, 3}}), 640, 480});
    f.push_back(
        {"TIFF: BYTE values", ".tif", tiff(false, {{256, 1, 1, 200}, {257, 1, 1, 100}}), 200, 100});
    // The probe passes the sign on. fit_probed_size is what treats a negative side as a failed
    // probe.
    f.push_back({"TIFF: signed SHORT -1 stays negative", ".tif",
                 tiff(true, {{256, 8, 1, 0xFFFF}, {257, 3, 1, 10}}), -1, 10});
    // The height is still returned when the width is unusable, so a TIFF answer can be partial.
    f.push_back({"TIFF: a width with count 2 is not read", ".tif",
                 tiff(false, {{256, 3, 2, 640}, {257, 3, 1, 480}}), 0, 480});
    f.push_back({"TIFF: RATIONAL type reads as 0", ".tif",
                 tiff(false, {{256, 5, 1, 640}, {257, 3, 1, 480}}), 0, 480});
    f.push_back({"TIFF: directory offset beyond the data", ".tif",
                 Bytes().text("II").le16(42).le32(100000).zeros(16), 0, 0});
    // The count is the first field of the directory at offset 8, and in little-endian order byte 8
    // is its low byte.
    Bytes short_ifd = tiff(false, {{256, 3, 1, 64}, {257, 3, 1, 32}});
    short_ifd.v[8] = 50;  // the count claims 50 entries, two are there
    f.push_back(
        {"TIFF: entry count beyond the data keeps the entries read", ".tif", short_ifd, 64, 32});
    f.push_back({"TIFF: magic 43 (BigTIFF) is not read", ".tif",
                 Bytes().text("II").le16(43).le32(8).zeros(16), 0, 0});
    f.push_back({"TIFF: mixed byte order marker", ".tif",
                 Bytes().text("IM").le16(42).le32(8).zeros(16), 0, 0});
    // WebP: lossy (the frame tag, the start code, 14-bit sides), lossless (sides - 1 in 14
    // bits each), and the extended header's canvas (24-bit sides - 1).
    f.push_back({"WebP: lossy 300 x 200", ".webp",
                 Bytes()
                     .text("RIFF")
                     .le32(100)
                     .text("WEBPVP8 ")
                     .le32(10)
                     .u8(0)
                     .u8(0)
                     .u8(0)
                     .u8(0x9D)
                     .u8(0x01)
                     .u8(0x2A)
                     .le16(300)
                     .le16(200),
                 300, 200});
    // Both sides share one 32-bit word: 3999 in the low 14 bits and 2999 in the 14 above them.
    f.push_back({"WebP: lossless 4000 x 3000", ".webp",
                 Bytes()
                     .text("RIFF")
                     .le32(100)
                     .text("WEBPVP8L")
                     .le32(5)
                     .u8(0x2F)
                     .le32((3999u) | (2999u << 14))
                     .zeros(5),
                 4000, 3000});
    // 69999 is 0x01116F, stored low byte first as 6F 11 01. The height is stored as 1, meaning 2.
    f.push_back({"WebP: extended canvas 70000 x 2", ".webp",
                 Bytes()
                     .text("RIFF")
                     .le32(100)
                     .text("WEBPVP8X")
                     .le32(10)
                     .u8(0)
                     .zeros(3)
                     .u8(0x6F)
                     .u8(0x11)
                     .u8(0x01)
                     .u8(1)
                     .u8(0)
                     .u8(0),
                 70000, 2});
    // The last byte of the start code is 2B instead of 2A.
    f.push_back({"WebP: lossy without its start code", ".webp",
                 Bytes()
                     .text("RIFF")
                     .le32(100)
                     .text("WEBPVP8 ")
                     .le32(10)
                     .zeros(3)
                     .u8(0x9D)
                     .u8(0x01)
                     .u8(0x2B)
                     .le16(300)
                     .le16(200),
                 0, 0});
    return f;
}

TEST(Probe, HeaderFixtures) {
    for (const auto& f : fixtures()) {
        Image_size size = probe_bytes(f.extension, f.bytes.span());
        EXPECT_EQ(size.width, f.width) << f.what;
        EXPECT_EQ(size.height, f.height) << f.what;
    }
}

// An extended WebP that announces EXIF has it after the image data: the probe steps over the
// chunks to it, and an orientation of 6 (turned a quarter) swaps the sides.
TEST(Probe, WebpTakesTheOrientationOfItsExifChunk) {
    Bytes tiff;
    // A directory with one entry: tag 0x0112 (274, orientation), type SHORT, count 1, value 6 and
    // two bytes of padding, then no next directory.
    tiff.text("II").le16(42).le32(8).le16(1).le16(0x0112).le16(3).le32(1).le16(6).le16(0).le32(0);
    // The chunk may hold the TIFF data directly or behind the "Exif" prefix with two zero bytes,
    // and both forms must give the same answer.
    for (bool named : {false, true}) {
        Bytes exif = named ? Bytes().text("Exif").u8(0).u8(0).append(tiff) : tiff;
        Bytes file;
        // Flag 0x08 announces the EXIF chunk. The RIFF size is left at 0, so the result must not
        // depend on it.
        file.text("RIFF").le32(0).text("WEBPVP8X").le32(10).u8(0x08).zeros(3);
        file.u8(199).u8(0).u8(0).u8(99).u8(0).u8(0);     // 200 x 100
        // Without counting the padding byte, the next chunk header would be read one byte too
        // early and the EXIF chunk missed.
        file.text("VP8L").le32(1001).zeros(1001).u8(0);  // odd: one byte of padding
        file.text("EXIF").le32(static_cast<uint32_t>(exif.v.size())).append(exif);
        Image_size size = probe_bytes(".webp", file.span());
        EXPECT_EQ(size.width, 100) << named;
        EXPECT_EQ(size.height, 200) << named;
        Temp_dir dir;
        // The EXIF chunk starts at byte 1040, so the file probe needs more than the first 512
        // bytes to find it.
        Image_size from_file = probe_file(dir.write("turned.webp", file.str()));
        EXPECT_EQ(from_file.width, 100) << named;
        EXPECT_EQ(from_file.height, 200) << named;
    }
}

TEST(Probe, ExtensionsWithoutReaderGiveNothing) {
    Bytes png;
    png.u8(0x89).text("PNG\r\n").u8(0x1A).u8('\n').be32(13).text("IHDR").be32(10).be32(10);
    // The bytes are a good PNG, but the extension chooses the reader. ".webp" has one that refuses
    // them, and ".PNG" finds none because probe_bytes expects lower case; the file tests show that
    // probe_file accepts upper case.
    for (const char* ext : {".webp", ".wmf", ".emf", ".flic", ".xpm", ".pcd", "", ".PNG"}) {
        Image_size size = probe_bytes(ext, png.span());
        EXPECT_EQ(size.width, 0) << ext;
        EXPECT_EQ(size.height, 0) << ext;
    }
    EXPECT_EQ(probe_bytes(".png", png.span()).width, 10);
}

// Every prefix of every fixture: a header that is cut never reads past its bytes and gives
// either the full answer (the fields needed were all there) or nothing.
TEST(Probe, TruncatedHeadersGiveFullAnswerOrNothing) {
    for (const auto& f : fixtures()) {
        std::string ext = f.extension;
        // Icon directories and TIFF entries keep what was read before the cut, so a prefix can
        // give a third answer, such as a width without a height.
        if (ext == ".ico" || ext == ".cur" || ext == ".tif" || ext == ".tiff")
            continue;  // partial by design
        // Starts with no bytes at all and stops one short of the whole header, which
        // HeaderFixtures covers.
        for (size_t n = 0; n < f.bytes.v.size(); ++n) {
            Image_size size = probe_bytes(f.extension, Byte_span(f.bytes.v.data(), n));
            bool full = size.width == f.width && size.height == f.height;
            bool nothing = size.width == 0 && size.height == 0;
            EXPECT_TRUE(full || nothing) << f.what << " cut to " << n;
        }
    }
}

// Random bytes, and valid headers with random bytes changed, through every reader.
TEST(Probe, GarbageNeverCrashes) {
    // The fixed seed repeats the same inputs on each run, so a failure can be reproduced.
    std::mt19937 random(1234);
    std::vector<uint8_t> noise(600);
    for (int round = 0; round < 300; ++round) {
        for (auto& b : noise) b = static_cast<uint8_t>(random());
        // The sizes are ignored, since random bytes may well form a plausible header. The length
        // varies from 0 to 599, so reads near the end of the data are tried as well.
        for (const char* ext :
             {".jpg", ".gif", ".bmp", ".ico", ".png", ".pcx", ".psd", ".tga", ".tif", ".webp"})
            probe_bytes(ext, Byte_span(noise.data(), random() % noise.size()));
    }
    for (const auto& f : fixtures()) {
        for (int round = 0; round < 200; ++round) {
            // A fresh copy each round keeps the damage to three bytes at most, so much of the
            // header stays valid and the readers get past their first checks.
            std::vector<uint8_t> bytes = f.bytes.v;
            for (int k = 0; k < 3; ++k)
                bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
            probe_bytes(f.extension, Byte_span(bytes.data(), bytes.size()));
        }
    }
    // All fill bytes: every round steps on by one and the scan ends at the data's end.
    std::vector<uint8_t> fill(100000, 0xFF);
    EXPECT_EQ(probe_jpeg(Byte_span(fill.data(), fill.size())).width, 0);
}

TEST(Probe, FileReadsOnlyTheHeadForFixedHeaders) {
    Temp_dir dir;
    for (const auto& f : fixtures()) {
        std::string ext = f.extension;
        // JPEG and TIFF are left out because their size may lie anywhere in the file and can take
        // further reads.
        if (ext == ".jpg" || ext == ".jpeg" || ext == ".tif" || ext == ".tiff") continue;
        std::string name = dir.write(std::string("fixture") + f.extension, f.bytes.str());
        Probe_reads reads;
        Image_size size = probe_file(name, &reads);
        EXPECT_EQ(size.width, f.width) << f.what;
        EXPECT_EQ(size.height, f.height) << f.what;
        EXPECT_EQ(reads.calls, 1) << f.what;
        // These fixtures are all shorter than 512 bytes, so the single read returns the whole
        // file, and the count is of bytes received, not of bytes asked for.
        EXPECT_EQ(reads.bytes, static_cast<int64_t>(f.bytes.v.size())) << f.what;
    }
    // A megabyte of pixel data behind the header is never pulled in.
    Bytes png;
    png.u8(0x89).text("PNG\r\n").u8(0x1A).u8('\n').be32(13).text("IHDR").be32(10).be32(20);
    Probe_reads reads;
    Image_size size =
        probe_file(dir.write("large.png", png.str() + std::string(1 << 20, 'p')), &reads);
    EXPECT_EQ(size.width, 10);
    EXPECT_EQ(size.height, 20);
    EXPECT_EQ(reads.calls, 1);
    // The size of the first read, however large the file is.
    EXPECT_EQ(reads.bytes, 512);
}

TEST(Probe, FileJpegWithFrameInTheHeadNeedsOneRead) {
    Temp_dir dir;
    // The frame header starts at byte 440, so its sides lie within the first 512 bytes. The
    // upper-case extension must be recognised too.
    std::string name =
        dir.write("small.JPG", camera_jpeg(4000, 3000, 300).str() + std::string(1 << 20, 'j'));
    Probe_reads reads;
    Image_size size = probe_file(name, &reads);
    EXPECT_EQ(size.width, 4000);
    EXPECT_EQ(size.height, 3000);
    EXPECT_EQ(reads.calls, 1);
}

// The frame header 40 KB in, behind the EXIF block, and 10 MB of scan data after it: the probe
// follows the segment lengths and reads two windows, not the file.
TEST(Probe, FileJpegFollowsSegmentsPastExifWithSmallReads) {
    Temp_dir dir;
    Bytes jpeg = camera_jpeg(6000, 4000, 40 * 1024);
    std::string name = dir.write("camera.jpg", jpeg.str() + std::string(10 << 20, '\x5A'));
    Probe_reads reads;
    Image_size size = probe_file(name, &reads);
    EXPECT_EQ(size.width, 6000);
    EXPECT_EQ(size.height, 4000);
    EXPECT_GE(reads.calls, 2);  // the frame is not in the first 512 bytes
    // The limits leave some freedom in how the windows are placed, but reading the whole EXIF
    // block in small steps, or the scan data, would go over them.
    EXPECT_LE(reads.calls, 4);
    EXPECT_LT(reads.bytes, 100 * 1024);
    // The same bytes in memory give the same size.
    EXPECT_EQ(probe_jpeg(jpeg.span()).width, 6000);
}

// Several large APP segments in a row (EXIF, XMP, ICC profile): one read per segment at most.
TEST(Probe, FileJpegWithManySegments) {
    Temp_dir dir;
    Bytes jpeg;
    jpeg.u8(0xFF).u8(0xD8);
    // The markers run from 0xE1 to 0xEE and then start again, about 1.2 MB of segments in all.
    for (int i = 0; i < 20; ++i) jpeg.append(segment(0xE1 + i % 14, 60000));
    jpeg.append(sof(0xC2, 123, 456));
    // The reader must be chosen by ".jpeg", with the ".part" suffix looked through.
    std::string name = dir.write("many.jpeg.part", jpeg.str());
    Probe_reads reads;
    Image_size size = probe_file(name, &reads);
    EXPECT_EQ(size.width, 123);
    EXPECT_EQ(size.height, 456);
    // The first read covers the first segment's header, and each of the 20 jumps to the next
    // marker may cost one more, which makes 21 reads of at most 512 bytes.
    EXPECT_LE(reads.calls, 21);
    EXPECT_LT(reads.bytes, 21 * 512 + 1);
}

// A hostile file of 10 MB of fill bytes: the scan would step through all of it, so the reads
// are capped.
TEST(Probe, FileJpegOfFillBytesStopsReading) {
    Temp_dir dir;
    std::string name = dir.write("fill.jpg", "\xFF\xD8" + std::string(10 << 20, '\xFF'));
    Probe_reads reads;
    Image_size size = probe_file(name, &reads);
    EXPECT_EQ(size.width, 0);
    // At most 2 MB of the 10 MB may be read before the probe gives up without a size.
    EXPECT_LE(reads.bytes, 2 << 20);
}

TEST(Probe, FileTiffFollowsItsDirectoryOffset) {
    Temp_dir dir;
    // Directory at the end, after a megabyte of strips, as many writers place it.
    const int64_t at = 1 << 20;
    // The two files differ in byte order, in LONG against SHORT sides and in the order of their
    // tags.
    Bytes le = tiff(false, {{256, 4, 1, 5000}, {257, 4, 1, 3000}, {259, 3, 1, 1}}, at);
    Bytes be = tiff(true, {{257, 3, 1, 300}, {259, 3, 1, 7}, {256, 3, 1, 200}}, at);
    // Pointers keep the loop from copying the megabyte buffers.
    for (auto [name, bytes, w, h] :
         {std::tuple{"le.tif", &le, 5000, 3000}, {"be.TIFF", &be, 200, 300}}) {
        Probe_reads reads;
        Image_size size = probe_file(dir.write(name, bytes->str()), &reads);
        EXPECT_EQ(size.width, w) << name;
        EXPECT_EQ(size.height, h) << name;
        // One read for the header with the offset and one at the directory itself, each of up to
        // 512 bytes, with the strips between them skipped.
        EXPECT_EQ(reads.calls, 2) << name;
        EXPECT_LE(reads.bytes, 1024) << name;
    }
}

TEST(Probe, FileWithoutReaderOrFileReadsNothing) {
    Temp_dir dir;
    Bytes png;
    png.u8(0x89).text("PNG\r\n").u8(0x1A).u8('\n').be32(13).text("IHDR").be32(10).be32(10);
    // The content is a good PNG each time, so the name alone has to stop the probe before it
    // reads. "a.part" has no extension left once its suffix is looked through.
    for (const char* name : {"a.wmf", "a.emf", "a.flic", "a.txt", "a.part", "noext"}) {
        Probe_reads reads;
        Image_size size = probe_file(dir.write(name, png.str()), &reads);
        EXPECT_EQ(size.width, 0) << name;
        EXPECT_EQ(reads.calls, 0) << name;
    }
    // One counter serves the three probes below, so a read in any of them would show: a missing
    // file, an empty one and a directory with a picture's name.
    Probe_reads reads;
    EXPECT_EQ(probe_file(dir.path("missing.png"), &reads).width, 0);
    EXPECT_EQ(probe_file(dir.write("empty.png", ""), &reads).width, 0);
    std::filesystem::create_directory(dir.path("folder.png"));
    EXPECT_EQ(probe_file(dir.path("folder.png"), &reads).width, 0);
    EXPECT_EQ(reads.calls, 0);
    // The download suffix is looked through.
    EXPECT_EQ(probe_file(dir.write("b.png.crdownload", png.str())).width, 10);
}

TEST(Probe, FitProbedSize) {
    // With a real box the smaller of the two ratios applies to both sides and never enlarges: 300
    // x 100 in 200 x 200 is scaled by 2/3, giving 200 x 67 after rounding. A box of 1 x 1 means no
    // limit.
    struct Case {
        const char* what;
        int64_t w, h, box_w, box_h;
        // An unusable size is shown as 100 x 100, and so is one where a side rounds to 0, as 1 ×
        // 200 / 999999 does.
        int64_t shown_w, shown_h;
        // Set when the header gave no usable size and there is a box to fit. Rounding to 0 does
        // not set it, because the probed size itself was good.
        bool full;
    } cases[] = {
        {"shrunk by the smaller ratio", 2000, 1000, 200, 200, 200, 100, false},
        {"a 1 x 1 box keeps the native size", 2000, 1000, 1, 1, 2000, 1000, false},
        {"0 x 0 header", 0, 0, 200, 200, 100, 100, true},
        {"a side over 999999", 1000000, 10, 200, 200, 100, 100, true},
        {"999999 is still plausible", 999999, 999999, 1, 1, 999999, 999999, false},
        {"negative width", -5, 10, 200, 200, 100, 100, true},
        {"failure without a box does not ask for a full load", 0, 0, 0, 0, 100, 100, false},
        {"smaller image never enlarged", 100, 50, 200, 200, 100, 50, false},
        {"rounded, wide", 300, 100, 200, 200, 200, 67, false},
        {"rounded, tall", 100, 300, 200, 200, 67, 200, false},
        {"only one side too large", 150, 400, 200, 200, 75, 200, false},
        {"a side rounding to 0 shows 100 x 100", 999999, 1, 200, 200, 100, 100, false},
    };
    for (const auto& c : cases) {
        Probe_fit fit = fit_probed_size(c.w, c.h, c.box_w, c.box_h);
        EXPECT_EQ(fit.shown_width, c.shown_w) << c.what;
        EXPECT_EQ(fit.shown_height, c.shown_h) << c.what;
        EXPECT_EQ(fit.needs_full_load, c.full) << c.what;
    }
}

}  // namespace
}  // namespace quovex
