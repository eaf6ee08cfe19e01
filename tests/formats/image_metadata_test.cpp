/*
 * Builds JPEG, PNG, WebP and TIFF files around known EXIF, XMP and ICC bytes and checks that
 * read_image_metadata hands the same bytes back. the_pieces makes the three blocks, containers
 * wraps them in the JPEG, PNG and WebP layouts, and the tests read the results from a path, from
 * memory, or both. Probe_reads counts the bytes fetched, so the tests also bound how much of a
 * file is touched. The damage test corrupts or cuts the same containers, while the TIFF test
 * writes its own file through libtiff and needs QUOVEX_HAVE_TIFF.
 */
#include "formats/image_metadata.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exif_fixture.h"
#include "formats/exif_block.h"
#include "formats/jpeg.h"
#include "formats/png.h"
#include "formats/webp.h"
#include "image_fixtures.h"
#include "metadata_fixture.h"
#include "support/temp_dir.h"

#ifdef QUOVEX_HAVE_TIFF
#include <tiffio.h>
#endif

namespace quovex {
namespace {

using test_support::bytes_of;
using test_support::Temp_dir;

std::string as_text(const std::vector<uint8_t>& v) {
    return {v.begin(), v.end()};
}

// A profile-sized piece of bytes that no two parts share, so that parts in the wrong order show.
std::string fake_profile(size_t size) {
    std::string icc(size, '\0');
    // Multiplying by 7 alone repeats every 256 bytes; i / 251 breaks that cycle. Byte 0 is 0,
    // while byte 256 is 1792 + 1, which is 1 in a char.
    for (size_t i = 0; i < size; ++i) icc[i] = static_cast<char>(i * 7 + i / 251);
    return icc;
}

struct Pieces {
    std::string exif, xmp, icc;
};

Pieces the_pieces() {
    test_support::Shot shot;
    // The space after \xD8 matters: a hex escape takes every hex digit that follows, so it would
    // swallow the "a".
    shot.thumbnail = "\xFF\xD8 a thumbnail \xFF\xD9";
    // At 150000 bytes the profile cannot fit in one JPEG segment, whose 16-bit length stops at
    // 65535, so it needs at least three parts. The damage test below relies on there being exactly
    // three.
    return {test_support::exif_block(shot), test_support::xmp_packet(), fake_profile(150000)};
}

// The pieces in each container, written the ways cameras and editors write them.
struct Container {
    const char* name;
    std::string bytes;
};

// The pictures are saved in dir and read back to get their encoded bytes. The 48 and 32 given to
// the WebP fixture must match the gradient's size, and each name's suffix is later passed to the
// in-memory reader as the file type.
std::vector<Container> containers(const Pieces& p, const Temp_dir& dir) {
    auto picture = test_support::gradient(48, 32);
    std::string jpeg = test_support::jpeg_bytes(picture, dir);
    C_Png::save(picture, Str(dir.path("plain.png")));
    std::string png = dir.read("plain.png");
    C_WebP::save(picture, Str(dir.path("plain.webp")));
    std::string webp = dir.read("plain.webp");
    // Cutting the profile to 60000 bytes lets it fit in a single JPEG segment.
    return {
        {"a.jpg", test_support::jpeg_with_metadata(jpeg, p.exif, p.xmp, p.icc)},
        {"one-part-profile.jpeg",
         test_support::jpeg_with_metadata(jpeg, p.exif, p.xmp, p.icc.substr(0, 60000))},
        {"a.png", test_support::png_with_metadata(png, p.exif, p.xmp, p.icc)},
        {"compressed-xmp.png", test_support::png_with_metadata(png, p.exif, p.xmp, p.icc, true)},
        {"a.webp", test_support::webp_with_metadata(webp, 48, 32, p.exif, p.xmp, p.icc)},
        {"exif-name.webp",
         test_support::webp_with_metadata(webp, 48, 32, p.exif, p.xmp, p.icc, true)},
    };
}

TEST(ImageMetadata, EachContainerGivesItsExifXmpAndProfile) {
    Temp_dir dir;
    Pieces p = the_pieces();
    for (const Container& c : containers(p, dir)) {
        // The "one-part" prefix ties this to the entry in containers whose profile was cut, so the
        // expected bytes are cut at the same 60000.
        std::string icc =
            std::string(c.name).starts_with("one-part") ? p.icc.substr(0, 60000) : p.icc;
        Probe_reads reads;
        St_image_metadata from_file = read_image_metadata(Str(dir.write(c.name, c.bytes)), &reads);
        // The in-memory form has no path, so it gets the suffix from the last dot on, such as
        // ".jpg" for "a.jpg".
        St_image_metadata from_bytes =
            read_image_metadata(Str(std::string(c.name).substr(std::string(c.name).rfind('.'))),
                                Byte_span(bytes_of(c.bytes), c.bytes.size()));
        for (const St_image_metadata* m : {&from_file, &from_bytes}) {
            EXPECT_EQ(as_text(m->exif), p.exif) << c.name;
            EXPECT_EQ(as_text(m->xmp), p.xmp) << c.name;
            EXPECT_EQ(as_text(m->icc), icc) << c.name;
        }
        // Read in pieces, never the whole file twice over.
        EXPECT_LT(reads.bytes, static_cast<int64_t>(c.bytes.size()) + 4096) << c.name;
    }
}

// A large photo with its metadata in front: the reader stops at the image data.
TEST(ImageMetadata, AJpegIsReadOnlyUpToItsImageData) {
    Temp_dir dir;
    Pieces p = the_pieces();
    std::string jpeg = test_support::jpeg_bytes(test_support::noise(1200, 900, 3), dir);
    // Noise compresses badly, which makes the image data large. Were the file small, the
    // 16384-byte limit below would prove nothing about stopping early.
    ASSERT_GT(jpeg.size(), 500000u);
    // The profile is left empty because 150000 bytes of it in front of the image data would exceed
    // the read limit by themselves.
    std::string photo = test_support::jpeg_with_metadata(jpeg, p.exif, p.xmp, "");
    Probe_reads reads;
    St_image_metadata m = read_image_metadata(Str(dir.write("big.jpg", photo)), &reads);
    EXPECT_EQ(as_text(m.exif), p.exif);
    EXPECT_LT(reads.bytes, 16384);
}

TEST(ImageMetadata, FilesWithoutAReaderOrWithoutMetadataGiveNothing) {
    Temp_dir dir;
    auto picture = test_support::gradient(8, 8);
    C_Png::save(picture, Str(dir.path("plain.png")));
    C_Jpeg::save(picture, Str(dir.path("plain.jpg")), 80);
    for (const char* name : {"plain.png", "plain.jpg", "missing.jpg", "a.gif", "a.bmp"}) {
        // a.gif and a.bmp are given real PNG bytes so that they exist on disk, while missing.jpg
        // is never written and covers the file that cannot be opened.
        if (std::string(name).starts_with("a.")) dir.write(name, dir.read("plain.png"));
        EXPECT_TRUE(read_image_metadata(Str(dir.path(name))).empty()) << name;
    }
}

// Damage in front of, inside or instead of a piece: what is sound is kept, what is broken is
// left out, and nothing is read outside the file.
TEST(ImageMetadata, DamagedContainersKeepWhatIsSound) {
    Temp_dir dir;
    Pieces p = the_pieces();
    std::string jpeg = test_support::jpeg_bytes(test_support::gradient(48, 32), dir);
    C_Png::save(test_support::gradient(48, 32), Str(dir.path("plain.png")));
    std::string png = dir.read("plain.png");
    // The profile parts numbered 1 and 3 of 3 only; a part given twice; a count of none.
    std::string two_of_three = test_support::jpeg_with_metadata(jpeg, p.exif, "", p.icc);
    {
        // The first find gives part 1, the second part 2. "ICC_PROFILE" and its NUL take 12 bytes,
        // so the part number is at +12 and the count at +13. Writing 3 turns the numbers 1, 2, 3
        // into 1, 3, 3.
        size_t second = two_of_three.find("ICC_PROFILE");
        second = two_of_three.find("ICC_PROFILE", second + 1);
        two_of_three[second + 12] = 3;
    }
    std::string zero_parts = test_support::jpeg_with_metadata(jpeg, p.exif, "", "tiny");
    zero_parts[zero_parts.find("ICC_PROFILE") + 13] = 0;
    // The explicit 13 keeps both NULs, the end of the 11-letter name and compression method 0;
    // without it the string would end at the first NUL.
    std::string bad_zlib = test_support::png_with_chunk(
        png, "iCCP", std::string("ICC profile\0\0", 13) + "not zlib data at all");
    std::string huge_chunk = test_support::png_with_metadata(png, p.exif, "", "");
    // A PNG chunk's length is the four bytes in front of its type. 0x7FFFFFFF, the largest the
    // format allows, reaches far past the end of this file.
    huge_chunk.replace(huge_chunk.find("eXIf") - 4, 4, "\x7F\xFF\xFF\xFF");
    std::string long_segment = test_support::jpeg_with_metadata(jpeg, "", p.xmp, "");
    // The segment's big-endian length lies two bytes before the XMP signature; 0xFFF0 claims 65520
    // bytes.
    long_segment.replace(long_segment.find("http://ns") - 2, 2, "\xFF\xF0");
    struct Case {
        const char* name;
        std::string bytes;
        bool exif, xmp, icc;
    } cases[] = {
        {"two-of-three.jpg", two_of_three, true, false, false},
        {"zero-parts.jpg", zero_parts, true, false, false},
        {"bad-zlib.png", bad_zlib, false, false, false},
        {"huge-chunk.png", huge_chunk, false, false, false},
        {"segment-past-the-end.jpg", long_segment, false, false, false},
        {"no-start.jpg", "\xFF\xE1" + jpeg.substr(2), false, false, false},
        {"not-riff.webp", "RIFX\0\0\0\0WEBP", false, false, false},
        {"not-tiff.tif", "II\x2B\0\x08\0\0\0", false, false, false},
    };
    for (const auto& c : cases) {
        St_image_metadata m = read_image_metadata(Str(dir.write(c.name, c.bytes)));
        EXPECT_EQ(!m.exif.empty(), c.exif) << c.name;
        EXPECT_EQ(!m.xmp.empty(), c.xmp) << c.name;
        EXPECT_EQ(!m.icc.empty(), c.icc) << c.name;
        // Not being empty is too weak for a piece that should survive, so its bytes are compared
        // as well.
        if (c.exif) {
            EXPECT_EQ(as_text(m.exif), p.exif) << c.name;
        }
    }
    // Cut at every length, each container gives each piece whole or not at all.
    for (const Container& c : containers(p, dir)) {
        std::string ext = std::string(c.name).substr(std::string(c.name).rfind('.'));
        // Lengths go up by 1 below 2000, where the cuts fall among the headers and first pieces,
        // then by 997 to keep the large files quick. n = 0 passes an empty span.
        for (size_t n = 0; n < c.bytes.size(); n += n < 2000 ? 1 : 997) {
            St_image_metadata m = read_image_metadata(Str(ext), Byte_span(bytes_of(c.bytes), n));
            EXPECT_TRUE(m.exif.empty() || as_text(m.exif) == p.exif) << c.name << " " << n;
            EXPECT_TRUE(m.xmp.empty() || as_text(m.xmp) == p.xmp) << c.name << " " << n;
            // Only the size is checked here, since a whole profile is 60000 bytes in one container
            // and 150000 in the others.
            EXPECT_TRUE(m.icc.empty() || m.icc.size() >= 60000) << c.name << " " << n;
        }
    }
}

#ifdef QUOVEX_HAVE_TIFF
// A TIFF keeps the camera and dates among its own tags, the profile and XMP in tags of theirs.
TEST(ImageMetadata, ATiffGivesItsProfileXmpAndDescriptiveTags) {
    Temp_dir dir;
    std::string path = dir.path("a.tif");
    std::string icc = fake_profile(3000), xmp = test_support::xmp_packet();
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 4);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 2);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_RIGHTTOP);
    TIFFSetField(tif, TIFFTAG_MAKE, "Quovex Optics");
    TIFFSetField(tif, TIFFTAG_MODEL, "QX-100");
    TIFFSetField(tif, TIFFTAG_DATETIME, "2021:07:04 10:30:15");
    // TIFFSetField is variadic and cannot convert its arguments, so the count has to be cast to
    // the uint32_t that libtiff reads; the same holds for the XMP packet.
    TIFFSetField(tif, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(icc.size()), icc.data());
    TIFFSetField(tif, TIFFTAG_XMLPACKET, static_cast<uint32_t>(xmp.size()), xmp.data());
    // One row is 4 pixels of 3 one-byte samples, 12 bytes, and both rows share it.
    std::vector<uint8_t> row(12, 100);
    for (uint32_t y = 0; y < 2; ++y) TIFFWriteScanline(tif, row.data(), y, 0);
    // Closing writes the tag directory, so the file can be read back only after this.
    TIFFClose(tif);

    St_image_metadata m = read_image_metadata(Str(path));
    EXPECT_EQ(as_text(m.icc), icc);
    EXPECT_EQ(as_text(m.xmp), xmp);
    // The TIFF's own tags come back as an EXIF block, which the ordinary field reader can parse.
    std::vector<Exif_field> fields = read_exif_fields(Byte_span(m.exif.data(), m.exif.size()));
    ASSERT_NE(find_exif_field(fields, EXIF_MAKE), nullptr);
    EXPECT_EQ(find_exif_field(fields, EXIF_MAKE)->text, "Quovex Optics");
    EXPECT_EQ(find_exif_field(fields, EXIF_MODEL)->text, "QX-100");
    EXPECT_EQ(find_exif_field(fields, EXIF_DATE_TIME)->text, "2021:07:04 10:30:15");
    // ORIENTATION_RIGHTTOP, set above, has the value 6.
    EXPECT_EQ(find_exif_field(fields, EXIF_ORIENTATION)->numbers, std::vector<int64_t>{6});
}
#endif

}  // namespace
}  // namespace quovex
