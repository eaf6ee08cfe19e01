/*
 * Checks TIFF decoding against files that libtiff writes on the spot. A layout says how a page is
 * stored; write_tiff turns it into the bytes of a file, decode reads those bytes back, and
 * expect_pixels compares the bitmap with expected_pixel. Writer and expectation both draw on
 * sample_at, so a change to that pattern moves both sides together, while a change to how samples
 * are stored has to be matched in expected_pixel. Other tests cover orientation, several pages and
 * damaged input, and a build without libtiff runs a single test instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "formats/image_files.h"
#include "formats/probe.h"
#include "formats/tiff.h"
#include "image_fixtures.h"
#include "support/temp_dir.h"

#ifdef QUOVEX_HAVE_TIFF
#include <tiffio.h>
#endif

namespace quovex {
namespace {

using test_support::Temp_dir;

#ifdef QUOVEX_HAVE_TIFF

// How a test file is laid out; libtiff itself writes it.
struct Tiff_layout {
    const char* what;
    uint16_t photometric = PHOTOMETRIC_RGB;
    uint16_t samples = 3;
    uint16_t bits = 8;
    uint16_t compression = COMPRESSION_NONE;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint32_t tile = 0;  // 0: strips of 5 rows
    uint16_t orientation = ORIENTATION_TOPLEFT;
    bool alpha = false;                // the last sample is unassociated alpha
    // With tiles of 16, 37 × 22 takes 3 × 2 tiles, the last column of tiles holding 5 real columns
    // and the lower row 6 real rows. With strips of 5 rows the fifth strip holds only 2.
    uint32_t width = 37, height = 22;  // no multiple of a tile or a strip
};

// Sample `c` of pixel (x, y) as written, 0 to 255 (16-bit files hold it times 257).
uint32_t sample_at(int64_t x, int64_t y, int c) {
    // Within 37 × 22 the first sample grows with x alone (up to 216) and the second with y alone
    // (up to 231), so neither wraps and a shifted, swapped or mirrored picture shows up. The
    // fourth alternates between 128 in even columns and 255 in odd ones.
    const uint32_t values[4] = {
        static_cast<uint32_t>(x * 6 % 256), static_cast<uint32_t>(y * 11 % 256),
        static_cast<uint32_t>((x + y) * 5 % 256), static_cast<uint32_t>(128 + (x % 2) * 127)};
    return values[c];
}

// Writes one page of the layout; `pages` more pages of half the size follow.
std::string write_tiff(const Temp_dir& dir, const Tiff_layout& l, int pages = 1) {
    // Each call writes the same name in `dir`, so a second call replaces the first file; callers
    // keep the returned bytes, not the path.
    std::string path = dir.path("test.tif");
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    // A gtest ASSERT returns without a value, which a function returning a string cannot do, hence
    // EXPECT throughout this writer.
    EXPECT_NE(tif, nullptr);
    for (int page = 0; page < pages; ++page) {
        // The halves are rounded down: after a first page of 37 × 22 the others are 18 × 11, so a
        // decoder showing the wrong page fails on size already.
        uint32_t w = page == 0 ? l.width : l.width / 2, h = page == 0 ? l.height : l.height / 2;
        // The tags describing the layout come before any pixel data, because libtiff works out its
        // scanline and tile sizes from them.
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, l.samples);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, l.bits);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, l.photometric);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, l.compression);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, l.planar);
        TIFFSetField(tif, TIFFTAG_ORIENTATION, l.orientation);
        if (pages > 1) TIFFSetField(tif, TIFFTAG_SUBFILETYPE, page == 0 ? 0 : FILETYPE_PAGE);
        if (l.alpha) {
            // This tag takes a count and then a pointer to that many values, so the one value
            // needs a variable to point at.
            uint16_t extra = EXTRASAMPLE_UNASSALPHA;
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
        }
        if (l.photometric == PHOTOMETRIC_SEPARATED) TIFFSetField(tif, TIFFTAG_INKSET, INKSET_CMYK);
        std::vector<uint16_t> map(256);
        if (l.photometric == PHOTOMETRIC_PALETTE) {
            // Entry i is grey i: the index written is the grey shown.
            for (int i = 0; i < 256; ++i) map[i] = static_cast<uint16_t>(i * 257);
            // The tag takes one array each for red, green and blue, with 16-bit entries; passing
            // the same one three times makes every entry grey. 255 * 257 is 65535, full white.
            TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data(), map.data());
        }
        // What is stored for sample c of a pixel. One-bit files ignore c and set each pixel whose
        // x + y divides by 3. For 16 bits, times 257 repeats the byte in both halves (0x12 becomes
        // 0x1212), so taking the high byte and dividing by 257 both give back the 8-bit value
        // exactly.
        auto value = [&](int64_t x, int64_t y, int c) -> uint32_t {
            if (l.bits == 1) return (x + y) % 3 == 0;
            uint32_t v = sample_at(x, y, c);
            return l.bits == 16 ? v * 257 : v;
        };
        // Rows (or tiles) of one plane, or of all samples interleaved.
        int planes = l.planar == PLANARCONFIG_SEPARATE ? l.samples : 1;
        // Three samples are written either as one plane with 3 values per pixel or as three planes
        // with 1 value per pixel.
        int per_pixel = l.planar == PLANARCONFIG_SEPARATE ? 1 : l.samples;
        // `index` counts samples from the start of the buffer, not bytes. At 16 bits, sample 5
        // goes to bytes 10 and 11, in the machine's own byte order, as libtiff expects. At 1 bit
        // the leftmost pixel is the highest bit: index 10 sets 0x20 in byte 1. Only ones are
        // written there, so the buffer has to start zeroed.
        auto put = [&](std::vector<uint8_t>& buf, int64_t index, uint32_t v) {
            if (l.bits == 16) {
                uint16_t s = static_cast<uint16_t>(v);
                std::memcpy(&buf[static_cast<size_t>(index) * 2], &s, 2);
            } else if (l.bits == 1) {
                if (v)
                    buf[static_cast<size_t>(index / 8)] |=
                        static_cast<uint8_t>(0x80 >> (index % 8));
            } else {
                buf[static_cast<size_t>(index)] = static_cast<uint8_t>(v);
            }
        };
        if (l.tile == 0) {
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 5);
            // A plane is finished before the next begins, and rows go in order, since compressed
            // strips can only be written from top to bottom.
            for (int plane = 0; plane < planes; ++plane) {
                for (uint32_t y = 0; y < h; ++y) {
                    std::vector<uint8_t> row(static_cast<size_t>(TIFFScanlineSize(tif)), 0);
                    // In separate planes c stays 0 and `plane` picks the sample; interleaved,
                    // `plane` stays 0 and c picks it.
                    for (uint32_t x = 0; x < w; ++x)
                        for (int c = 0; c < per_pixel; ++c)
                            put(row, x * per_pixel + c, value(x, y, planes > 1 ? plane : c));
                    EXPECT_EQ(TIFFWriteScanline(tif, row.data(), y, static_cast<uint16_t>(plane)),
                              1);
                }
            }
        } else {
            // TIFF wants tile sides in multiples of 16, so a new layout cannot pick just any size
            // here.
            TIFFSetField(tif, TIFFTAG_TILEWIDTH, l.tile);
            TIFFSetField(tif, TIFFTAG_TILELENGTH, l.tile);
            for (int plane = 0; plane < planes; ++plane) {
                for (uint32_t ty = 0; ty < h; ty += l.tile) {
                    for (uint32_t tx = 0; tx < w; tx += l.tile) {
                        // A tile is written at its full size even where it hangs over the edge.
                        // The tile at tx = 32 spans columns 32 to 47, of which 32 to 36 exist; the
                        // rest keeps the zeros set here.
                        std::vector<uint8_t> tile(static_cast<size_t>(TIFFTileSize(tif)), 0);
                        for (uint32_t y = 0; y < l.tile; ++y)
                            for (uint32_t x = 0; x < l.tile; ++x)
                                for (int c = 0; c < per_pixel; ++c)
                                    if (tx + x < w && ty + y < h)
                                        put(tile, (y * l.tile + x) * per_pixel + c,
                                            value(tx + x, ty + y, planes > 1 ? plane : c));
                        // The position is given in pixels, not as a tile number, and the result is
                        // the number of bytes written, or -1 on failure.
                        EXPECT_GT(TIFFWriteTile(tif, tile.data(), tx, ty, 0,
                                                static_cast<uint16_t>(plane)),
                                  0);
                    }
                }
            }
        }
        // Ends this page and starts an empty directory, which is why the loop sets all tags again
        // for the next page.
        TIFFWriteDirectory(tif);
    }
    // Closing flushes what libtiff still holds, so it has to come before the file is read back.
    TIFFClose(tif);
    return dir.read("test.tif");
}

// What pixel (x, y) of the first page must show, as 0xAARRGGBB.
uint32_t expected_pixel(const Tiff_layout& l, int64_t x, int64_t y) {
    auto rgb = [](uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000 | r << 16 | g << 8 | b; };
    uint32_t s0 = sample_at(x, y, 0), s1 = sample_at(x, y, 1), s2 = sample_at(x, y, 2),
             s3 = sample_at(x, y, 3);
    switch (l.photometric) {
        case PHOTOMETRIC_MINISBLACK:
            if (l.bits == 1) return (x + y) % 3 == 0 ? 0xFFFFFFFF : 0xFF000000;
            return rgb(s0, s0, s0);
        // A stored 1 is black here, the reverse of the case above. The answer follows the one-bit
        // pattern whatever `bits` says, so this case only fits bilevel layouts.
        case PHOTOMETRIC_MINISWHITE: return (x + y) % 3 == 0 ? 0xFF000000 : 0xFFFFFFFF;
        case PHOTOMETRIC_PALETTE: return rgb(s0, s0, s0);
        case PHOTOMETRIC_SEPARATED: {
            // Ink values count down from white, and black scales the other three. Pixel (2, 0) has
            // samples 12, 0, 10, 128: k is 127, and red is 243 * 127 / 255 = 121. Odd columns have
            // s3 = 255, so k is 0 and they are plain black.
            uint32_t k = 255 - s3;
            return rgb((255 - s0) * k / 255, (255 - s1) * k / 255, (255 - s2) * k / 255);
        }
        // Unassociated alpha leaves the colours unscaled, so they are expected just as written,
        // beside an alpha of 128 or 255.
        default: return (l.alpha ? s3 << 24 : 0xFF000000) | s0 << 16 | s1 << 8 | s2;
    }
}

void expect_pixels(const Ref<C_Bitmap>& shown, const Tiff_layout& l, int tolerance) {
    // The ASSERTs leave only this helper, so the caller goes on to its next layout; they also keep
    // the loops off a missing bitmap or one of another size.
    ASSERT_FALSE(shown.is_none()) << l.what;
    ASSERT_EQ(shown->width(), l.width) << l.what;
    ASSERT_EQ(shown->height(), l.height) << l.what;
    int worst = 0;
    std::string where;
    for (int64_t y = 0; y < shown->height(); ++y) {
        for (int64_t x = 0; x < shown->width(); ++x) {
            uint32_t got = test_support::argb(shown, x, y), want = expected_pixel(l, x, y);
            // Channels are compared one by one, alpha included, because one step of red would
            // count as 65536 in the whole number.
            for (int shift : {0, 8, 16, 24}) {
                int off = std::abs(static_cast<int>((got >> shift) & 0xFF) -
                                   static_cast<int>((want >> shift) & 0xFF));
                // Only the first pixel with the largest difference is kept, so a broken layout
                // reports one line instead of hundreds.
                if (off > worst) {
                    worst = off;
                    char text[96];
                    std::snprintf(text, sizeof text, "at %d,%d: %08X for %08X", int(x), int(y), got,
                                  want);
                    where = text;
                }
            }
        }
    }
    EXPECT_LE(worst, tolerance) << l.what << " " << where;
}

Ref<C_Bitmap> decode(const std::string& bytes) {
    return C_Bitmap::adopt(
        C_Tiff::decode_pixels(test_support::bytes_of(bytes), test_support::size_of(bytes)));
}

TEST(Tiff, EverySampleLayoutDecodesToItsPixels) {
    Temp_dir dir;
    // Starts from the defaults of Tiff_layout and applies `change`, so each case names only what
    // differs from striped, uncompressed 8-bit RGB.
    auto layout = [](const char* what, auto change) {
        Tiff_layout l;
        l.what = what;
        change(l);
        return l;
    };
    struct Case {
        Tiff_layout layout;
        // The largest difference allowed in a single channel. It is 0 wherever the stored value
        // can come back exactly; the CMYK sums divide and may round differently by 1.
        int tolerance;
    } cases[] = {
        {layout("RGB 8-bit striped", [](Tiff_layout&) {}), 0},
        {layout("RGB 8-bit tiled, LZW",
                [](Tiff_layout& l) {
                    l.tile = 16;
                    l.compression = COMPRESSION_LZW;
                }),
         0},
        {layout("RGB 16-bit, deflate",
                [](Tiff_layout& l) {
                    l.bits = 16;
                    l.compression = COMPRESSION_ADOBE_DEFLATE;
                }),
         0},
        {layout("RGB 8-bit in separate planes",
                [](Tiff_layout& l) { l.planar = PLANARCONFIG_SEPARATE; }),
         0},
        {layout("RGB with unassociated alpha, PackBits",
                [](Tiff_layout& l) {
                    // The alpha flag only marks the last sample as extra, so the count has to go
                    // up to 4 along with it.
                    l.samples = 4;
                    l.alpha = true;
                    l.compression = COMPRESSION_PACKBITS;
                }),
         2},
        {layout("grey 8-bit",
                [](Tiff_layout& l) {
                    l.photometric = PHOTOMETRIC_MINISBLACK;
                    l.samples = 1;
                }),
         0},
        {layout("grey 16-bit",
                [](Tiff_layout& l) {
                    l.photometric = PHOTOMETRIC_MINISBLACK;
                    l.samples = 1;
                    l.bits = 16;
                }),
         0},
        {layout("grey 16-bit tiled",
                [](Tiff_layout& l) {
                    l.photometric = PHOTOMETRIC_MINISBLACK;
                    l.samples = 1;
                    l.bits = 16;
                    // A tile is 16 * 16 * 2 = 512 bytes here, which covers two-byte samples
                    // together with tiles cut by the edge.
                    l.tile = 16;
                }),
         0},
        {layout("bilevel, white is zero",
                [](Tiff_layout& l) {
                    l.photometric = PHOTOMETRIC_MINISWHITE;
                    l.samples = 1;
                    l.bits = 1;
                }),
         0},
        {layout("palette 8-bit",
                [](Tiff_layout& l) {
                    l.photometric = PHOTOMETRIC_PALETTE;
                    l.samples = 1;
                }),
         0},
        {layout("CMYK 8-bit",
                [](Tiff_layout& l) {
                    l.photometric = PHOTOMETRIC_SEPARATED;
                    l.samples = 4;
                }),
         1},
    };
    for (const auto& c : cases)
        expect_pixels(decode(write_tiff(dir, c.layout)), c.layout, c.tolerance);
}

TEST(Tiff, TheOrientationTagTurnsThePageUpright) {
    Temp_dir dir;
    Tiff_layout l;
    l.what = "stored on its side";
    l.orientation = ORIENTATION_RIGHTTOP;  // 6: shown turned a quarter clockwise
    std::string bytes = write_tiff(dir, l);
    Ref<C_Bitmap> shown = decode(bytes);
    ASSERT_FALSE(shown.is_none());
    // A quarter turn swaps the sides: stored as 37 × 22, shown as 22 × 37.
    ASSERT_EQ(shown->width(), l.height);
    ASSERT_EQ(shown->height(), l.width);
    // Stored row 0 is the right-hand column: the upright (W - 1 - y, x) is stored (x, y).
    for (int64_t y = 0; y < l.height; y += 3) {
        for (int64_t x = 0; x < l.width; x += 4) {
            // Stored pixel (4, 3) has to appear at (22 - 1 - 3, 4) = (18, 4).
            EXPECT_EQ(test_support::argb(shown, l.height - 1 - y, x), expected_pixel(l, x, y))
                << x << "," << y;
        }
    }
    // The probe has to report the turned size too, or a layout made from it would not fit the
    // decoded picture.
    Image_size probed = probe_file(Str(dir.write("side.tif", bytes)));
    EXPECT_EQ(probed.width, l.height);
    EXPECT_EQ(probed.height, l.width);
}

TEST(Tiff, AFileOfSeveralPagesShowsItsFirst) {
    Temp_dir dir;
    Tiff_layout l;
    l.what = "first of three pages";
    std::string path = dir.write("pages.tif", write_tiff(dir, l, 3));
    // Goes through the general loader rather than decode, so choosing the decoder by file is
    // covered as well.
    expect_pixels(load_bitmap_file(Str(path), reduce_size::FULL), l, 0);
    // The extension's other spelling goes to the same decoder.
    std::string other = dir.write("pages.TIFF", dir.read("pages.tif"));
    EXPECT_EQ(load_bitmap_file(Str(other), reduce_size::FULL)->width(), l.width);
}

TEST(Tiff, LyingHeadersAndDamageGiveNothingOrWhatDecoded) {
    // A directory claiming 8000 × 8000 plain RGB pixels (within the pixel budget) in a few
    // hundred bytes: refused before anything of that size is allocated.
    test_support::Byte_builder b;
    // The header puts the directory at offset 8, and the directory opens with its number of
    // entries, 8; adding or removing an entry call below means changing that count.
    b.text("II").u16(42).u32(8).u16(8);
    // An entry is 12 bytes: tag, type, a count of 1 and a four-byte value field. A type 3 value is
    // 16 bits wide and sits in the first two bytes, so two bytes of padding follow it.
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t value) {
        b.u16(tag).u16(type).u32(1);
        if (type == 3) {
            b.u16(value).u16(0);
        } else {
            b.u32(value);
        }
    };
    entry(256, 4, 8000);
    entry(257, 4, 8000);
    entry(258, 3, 8);
    entry(262, 3, 2);
    entry(273, 4, 200);
    entry(277, 3, 3);
    entry(278, 4, 8000);
    entry(279, 4, 100);
    // A next-directory offset of 0 ends the chain at byte 110, and the zeros bring the file to 410
    // bytes. The 100 bytes of data claimed at offset 200 therefore exist, but 8000 × 8000 × 3
    // would need 192 million.
    b.u32(0).zeros(300);
    EXPECT_TRUE(decode(b.bytes()).is_none());

    Temp_dir dir;
    Tiff_layout l;
    l.compression = COMPRESSION_LZW;
    test_support::survives_damage(write_tiff(dir, l), decode);
    EXPECT_TRUE(decode("").is_none());
    EXPECT_TRUE(decode("II*\0garbage").is_none());
}

#else

// The length is passed as 4 because the header start ends in a zero byte, which a string length
// would not count.
TEST(Tiff, WithoutLibtiffNothingDecodes) {
    EXPECT_FALSE(C_Tiff::available());
    EXPECT_TRUE(C_Tiff::decode_pixels(reinterpret_cast<const uint8_t*>("II*\0"), 4).empty());
}

#endif

}  // namespace
}  // namespace quovex
