#include "formats/exif_block.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/probe.h"
#include "image_fixtures.h"
#include "metadata_fixture.h"

namespace quovex {
namespace {

using test_support::bytes_of;

Byte_span span_of(const std::string& s) {
    return {bytes_of(s), s.size()};
}
Byte_span span_of(const std::vector<uint8_t>& v) {
    return {v.data(), v.size()};
}

std::string text_of(const std::vector<Exif_field>& fields, int64_t tag) {
    const Exif_field* f = find_exif_field(fields, tag);
    return f ? f->text : "(none)";
}
int64_t number_of(const std::vector<Exif_field>& fields, int64_t tag) {
    const Exif_field* f = find_exif_field(fields, tag);
    return f && !f->numbers.empty() ? f->numbers[0] : -1;
}

// The pixel size of the EXIF directory, which the descriptive fields leave out: read from the
// block as a JPEG's EXIF would be, through a directory walk of the test's own.
int64_t pixel_side(const std::vector<uint8_t>& block, bool width) {
    bool big = block[0] == 'M';
    auto u16 = [&](size_t at) {
        return big ? block[at] << 8 | block[at + 1] : block[at] | block[at + 1] << 8;
    };
    auto u32 = [&](size_t at) {
        return big ? int64_t{u16(at)} << 16 | u16(at + 2) : int64_t{u16(at + 2)} << 16 | u16(at);
    };
    auto find = [&](size_t directory, int tag, size_t& entry) {
        for (int i = 0; i < u16(directory); ++i) {
            entry = directory + 2 + 12 * static_cast<size_t>(i);
            if (u16(entry) == tag) return true;
        }
        return false;
    };
    size_t entry = 0;
    if (!find(static_cast<size_t>(u32(4)), EXIF_DIRECTORY, entry)) return -1;
    if (!find(static_cast<size_t>(u32(entry + 8)),
              width ? EXIF_PIXEL_X_DIMENSION : EXIF_PIXEL_Y_DIMENSION, entry))
        return -1;
    return u16(entry + 2) == EXIF_SHORT ? u16(entry + 8) : u32(entry + 8);
}

// The thumbnail a JPEG with the block in its APP1 segment offers, as the tiles would take it.
bool offers_thumbnail(const std::vector<uint8_t>& block) {
    std::string jpeg =
        "\xFF\xD8" +
        test_support::jpeg_segment(
            0xE1, std::string("Exif\0\0", 6) + std::string(block.begin(), block.end())) +
        "\xFF\xD9";
    return !probe_jpeg_header(span_of(jpeg), true).thumbnail.empty();
}

TEST(ExifBlock, DescriptiveFieldsAreReadInEitherByteOrder) {
    for (bool big : {false, true}) {
        test_support::Shot shot;
        shot.big_endian = big;
        std::string block = test_support::exif_block(shot);
        for (const std::string& bytes : {block, std::string("Exif\0\0", 6) + block}) {
            std::vector<Exif_field> fields = read_exif_fields(span_of(bytes));
            EXPECT_EQ(text_of(fields, EXIF_MAKE), "Quovex Optics") << big;
            EXPECT_EQ(text_of(fields, EXIF_MODEL), "QX-100") << big;
            EXPECT_EQ(text_of(fields, EXIF_DATE_TIME_ORIGINAL), "2021:07:04 10:30:15") << big;
            EXPECT_EQ(number_of(fields, EXIF_ORIENTATION), 6) << big;
            // The pixel size changes with the pixels: it is no description to carry.
            EXPECT_EQ(find_exif_field(fields, EXIF_PIXEL_X_DIMENSION), nullptr);
        }
    }
}

TEST(ExifBlock, FieldsMakeABlockThatReadsBackTheSame) {
    std::vector<Exif_field> fields = {
        {EXIF_MODEL, EXIF_TEXT, false, "QX-100", {}},
        {EXIF_MAKE, EXIF_TEXT, false, "Quovex Optics", {}},
        {EXIF_ORIENTATION, EXIF_SHORT, false, "", {1}},
        {EXIF_DATE_TIME_ORIGINAL, EXIF_TEXT, true, "2021:07:04 10:30:15", {}},
        {EXIF_EXPOSURE_TIME, EXIF_FRACTION, true, "", {1, 250}},
        {EXIF_ISO_SPEED, EXIF_SHORT, true, "", {400}},
        {EXIF_LENS_MODEL, EXIF_TEXT, true, "QX 24-70 mm", {}},
    };
    std::vector<uint8_t> block = exif_block_of(fields);
    std::vector<Exif_field> back = read_exif_fields(span_of(block));
    ASSERT_EQ(back.size(), fields.size());
    for (const Exif_field& f : fields) {
        const Exif_field* got = find_exif_field(back, f.tag);
        ASSERT_NE(got, nullptr) << f.tag;
        EXPECT_EQ(got->text, f.text) << f.tag;
        EXPECT_EQ(got->numbers, f.numbers) << f.tag;
        EXPECT_EQ(got->in_exif_directory, f.in_exif_directory) << f.tag;
    }
    EXPECT_TRUE(exif_block_of({}).empty());
    // Fields that no directory takes, or whose values do not fit their type, are left out.
    EXPECT_TRUE(exif_block_of({{700, EXIF_TEXT, false, "not descriptive", {}},
                               {EXIF_ISO_SPEED, EXIF_SHORT, true, "", {70000}},
                               {EXIF_F_NUMBER, EXIF_FRACTION, true, "", {28}}})
                    .empty());
}

TEST(ExifBlock, UprightPixelsGetOrientationOneTheirSizeAndNoStaleThumbnail) {
    struct Case {
        bool big;
        bool keep_thumbnail;
        int64_t width, height;
    } cases[] = {
        {false, false, 32, 48},
        {true, false, 32, 48},
        {false, true, 48, 32},
        {true, true, 48, 32},
        // A side past 16 bits takes the long form.
        {false, false, 70000, 20},
        {true, false, 20, 70000},
    };
    for (const auto& c : cases) {
        test_support::Shot shot;
        shot.big_endian = c.big;
        shot.thumbnail = "\xFF\xD8 a thumbnail \xFF\xD9";
        std::string block = test_support::exif_block(shot);
        ASSERT_TRUE(offers_thumbnail({block.begin(), block.end()}));
        std::vector<uint8_t> upright =
            exif_for_upright_pixels(span_of(block), c.width, c.height, c.keep_thumbnail);
        ASSERT_EQ(upright.size(), block.size()) << "everything stays where it was";
        EXPECT_EQ(exif_orientation(span_of(upright)), 1) << c.big;
        EXPECT_EQ(pixel_side(upright, true), c.width) << c.big;
        EXPECT_EQ(pixel_side(upright, false), c.height) << c.big;
        EXPECT_EQ(offers_thumbnail(upright), c.keep_thumbnail) << c.big;
        std::vector<Exif_field> fields = read_exif_fields(span_of(upright));
        EXPECT_EQ(text_of(fields, EXIF_MAKE), "Quovex Optics");
        EXPECT_EQ(text_of(fields, EXIF_DATE_TIME_ORIGINAL), "2021:07:04 10:30:15");
    }
}

// Blocks broken the ways that real files and hostile ones are: each gives what lies before the
// damage, or nothing, and never reads outside the bytes.
TEST(ExifBlock, DamagedBlocksGiveWhatIsSoundOrNothing) {
    test_support::Shot shot;
    shot.thumbnail = "\xFF\xD8 a thumbnail \xFF\xD9";
    const std::string good = test_support::exif_block(shot);
    auto patched = [&](size_t at, const std::string& bytes) {
        std::string s = good;
        s.replace(at, bytes.size(), bytes);
        return s;
    };
    // Offsets in the little-endian fixture: the first directory at 8 (4 entries: make 10,
    // model 22, orientation 34, EXIF directory 46), its link at 58, then the values.
    struct Case {
        const char* what;
        std::string block;
        bool make, date;
    } cases[] = {
        {"empty", "", false, false},
        {"no byte-order mark", patched(0, "XX"), false, false},
        {"wrong magic", patched(2, std::string("\x2B\0", 2)), false, false},
        {"first directory past the end", patched(4, "\xFF\xFF\0\0"), false, false},
        {"first directory inside the header", patched(4, std::string("\x02\0\0\0", 4)), false,
         false},
        {"entry count past the end", patched(8, "\xFF\xFF"), false, false},
        {"make's text past the end", patched(18, "\xF0\xFF\0\0"), false, true},
        {"make's length past the end", patched(14, "\xFF\xFF\xFF\x7F"), false, true},
        {"EXIF directory past the end", patched(54, "\xF0\xFF\0\0"), true, false},
        {"EXIF directory is the first", patched(54, std::string("\x08\0\0\0", 4)), true, false},
        {"make's type is no text", patched(12, std::string("\x03\0", 2)), false, true},
        {"cut in the EXIF directory", good.substr(0, 110), true, false},
    };
    for (const auto& c : cases) {
        std::vector<Exif_field> fields = read_exif_fields(span_of(c.block));
        EXPECT_EQ(find_exif_field(fields, EXIF_MAKE) != nullptr, c.make) << c.what;
        EXPECT_EQ(find_exif_field(fields, EXIF_DATE_TIME_ORIGINAL) != nullptr, c.date) << c.what;
        // Made upright, a block either keeps its size or is dropped.
        std::vector<uint8_t> upright = exif_for_upright_pixels(span_of(c.block), 10, 10, false);
        EXPECT_TRUE(upright.empty() || upright.size() == c.block.size()) << c.what;
    }
    // Cut at every length: nothing is read past the cut.
    for (size_t n = 0; n <= good.size(); ++n) {
        std::string cut = good.substr(0, n);
        read_exif_fields(span_of(cut));
        std::vector<uint8_t> upright = exif_for_upright_pixels(span_of(cut), 10, 10, false);
        EXPECT_TRUE(upright.empty() || upright.size() == n) << n;
    }
}

}  // namespace
}  // namespace quovex
