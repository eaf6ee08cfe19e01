/*
 * Checks the reason given for a picture that cannot be read. One test feeds bytes and an extension
 * straight to unreadable_bytes, the other goes through files on disk with unreadable_file, which
 * can also fail to open. The broken inputs are mostly whole pictures cut at a chosen place, so
 * each expected reason rests on what is left of the format's structure.
 */
#include "formats/unreadable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/broken_files.h"
#include "formats/heif.h"

namespace quovex {
namespace {

using namespace test_support;

struct Case {
    std::string what;
    // Given with its dot; it says which format the bytes are held against, so a sound PNG under
    // ".jpg" is not a picture.
    std::string extension;
    std::string bytes;
    unreadable expected;
};

TEST(Unreadable, EachBrokenFileGetsTheReasonItsBytesShow) {
    Temp_dir dir;
    std::string png = written_picture(dir, "a.png"), jpeg = written_picture(dir, "a.jpg");
    std::string gif = small_gif();
    // A cut HEIF can only be told from a whole one when its decoder is built in; otherwise the
    // format itself is the reason.
    unreadable heif_cut_reason =
        C_Heif::available() ? unreadable::TRUNCATED : unreadable::UNSUPPORTED;
    // The short cuts remove exactly one closing part: 2 bytes of end marker for JPEG, 12 for PNG's
    // empty end chunk (length, type, checksum), 1 for GIF's trailer. Whole files expect DAMAGED,
    // as nothing is missing from them. The BMP promises 100 rows of 300 bytes after 54 bytes of
    // headers but brings 900 bytes, three rows.
    const std::vector<Case> cases = {
        {"no bytes at all", ".jpg", "", unreadable::EMPTY},
        {"a text under a photo's name", ".jpg", "Shopping list:\n- milk\n",
         unreadable::NOT_PICTURE},
        {"a PNG under a JPEG's name", ".jpg", png, unreadable::NOT_PICTURE},
        {"a text under a GIF's name", ".gif", "GIF? no", unreadable::NOT_PICTURE},
        {"a text under a TGA's name (no signature)", ".tga", "hello, world",
         unreadable::NOT_PICTURE},
        {"a JPEG cut inside its tables", ".jpg", jpeg.substr(0, 100), unreadable::TRUNCATED},
        {"a JPEG cut inside its scan", ".jpg", jpeg.substr(0, jpeg.size() / 2),
         unreadable::TRUNCATED},
        {"a JPEG without its end marker", ".jpg", jpeg.substr(0, jpeg.size() - 2),
         unreadable::TRUNCATED},
        {"a whole JPEG", ".jpg", jpeg, unreadable::DAMAGED},
        {"a PNG cut inside its image data", ".png", png.substr(0, png.size() / 2),
         unreadable::TRUNCATED},
        {"a PNG without its end chunk", ".png", png.substr(0, png.size() - 12),
         unreadable::TRUNCATED},
        {"a PNG cut inside its signature", ".png", png.substr(0, 5), unreadable::TRUNCATED},
        {"a PNG whose image data does not inflate", ".png", png_garbled(png), unreadable::DAMAGED},
        {"a PNG asking for 100000 × 100000", ".png", png_header_only(100000, 100000),
         unreadable::TOO_LARGE},
        {"a GIF cut inside its screen descriptor", ".gif", gif.substr(0, 10),
         unreadable::TRUNCATED},
        {"a GIF cut inside its image", ".gif", gif.substr(0, gif.size() - 4),
         unreadable::TRUNCATED},
        {"a GIF without its trailer", ".gif", gif.substr(0, gif.size() - 1), unreadable::TRUNCATED},
        {"a whole GIF", ".gif", gif, unreadable::DAMAGED},
        {"a HEIF photo cut inside its meta box", ".heic", heif_cut(), heif_cut_reason},
        {"a WebP shorter than its RIFF length", ".webp", webp_cut(), unreadable::TRUNCATED},
        {"a BMP cut inside its rows", ".bmp",
         std::string("BM") + le32_bytes(54 + 30000) + le32_bytes(0) + le32_bytes(54) +
             le32_bytes(40) + le32_bytes(100) + le32_bytes(100) + std::string("\x01\0\x18\0", 4) +
             std::string(24, '\0') + std::string(900, '\x40'),
         unreadable::TRUNCATED},
        {"a Photo CD file, which nothing here decodes", ".pcd", "PCD_IPI", unreadable::UNSUPPORTED},
    };
    // Comparing names instead of values makes a failure print readable reasons.
    for (const Case& c : cases)
        EXPECT_EQ(enum_name(unreadable_bytes(Str(c.extension), span_of(c.bytes))),
                  enum_name(c.expected))
            << c.what;
}

TEST(Unreadable, AFileIsReadForItsReasonAndOneThatCannotBeReadSaysSo) {
    Temp_dir dir;
    std::string png = written_picture(dir, "a.png");
    EXPECT_EQ(unreadable_file(dir.write("empty.png", "")), unreadable::EMPTY);
    EXPECT_EQ(unreadable_file(dir.write("cut.png", png.substr(0, 200))), unreadable::TRUNCATED);
    // The extension behind a download's suffix names the format.
    EXPECT_EQ(unreadable_file(dir.write("cut.png.part", png.substr(0, 200))),
              unreadable::TRUNCATED);
    // This name is never written. A file that cannot be opened has to stay distinct from one that
    // opens and holds nothing.
    EXPECT_EQ(unreadable_file(dir.path("gone.png")), unreadable::NOT_OPENED);
    EXPECT_EQ(unreadable_file(dir.path()), unreadable::NOT_OPENED);  // a folder
}

}  // namespace
}  // namespace quovex
