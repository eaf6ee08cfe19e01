/*
 * Checks, with tables of names and expected answers, how a path becomes a lower-case extension and
 * which format names can be loaded or saved.
 */
#include <gtest/gtest.h>

#include "formats/format_names.h"
#include "formats/tiff.h"

namespace quovex {
namespace {

TEST(FormatNames, EffectiveExtensionLooksThroughDownloadSuffixes) {
    // A download suffix with nothing under it leaves an empty extension, a dot in a folder name
    // does not count, and only the last ordinary extension is kept, so a.tar.gz gives .gz.
    struct Case {
        const char* name;
        const char* ext;
    } cases[] = {
        {"/p/a.jpg.part", ".jpg"},  {"/p/a.part", ""},       {"/p/holiday.JPG.crdownload", ".jpg"},
        {"/p/x.PNG", ".png"},       {"/p/no_extension", ""}, {"/p.d/file", ""},
        {"/p/a.webp.!ut", ".webp"}, {"/p/a.tar.gz", ".gz"}};
    for (const auto& c : cases) EXPECT_EQ(effective_extension(c.name), c.ext) << c.name;
}

TEST(FormatNames, LoadableAndSavableLists) {
    for (const char* f :
         {"BMP", "JPG", "JPEG", "JPE",  "JFIF", "ICO", "CUR",  "GIF",  "PNG",  "PCX",
          "PSD", "TGA", "TIF",  "TIFF", "WEBP", "XPM", "HEIC", "HEIF", "AVIF", "JXL",
          "CR2", "CR3", "NEF",  "ARW",  "DNG",  "ORF", "RW2",  "RAF"})
        EXPECT_TRUE(can_load_format(f)) << f;
    // Format names are upper case without a dot, so jpg is refused although JPG loads.
    for (const char* f : {"PCD", "jpg", ""}) EXPECT_FALSE(can_load_format(f)) << f;
    for (const char* f : {"BMP", "JPG", "JPEG", "JFIF", "PNG", "WEBP"})
        EXPECT_TRUE(can_save_format(f)) << f;
    // All four are in the loadable list above: being readable does not make a format writable.
    for (const char* f : {"GIF", "TGA", "PCX", "HEIC"}) EXPECT_FALSE(can_save_format(f)) << f;
    // TIFF is written by libtiff, where the build has it.
    for (const char* f : {"TIF", "TIFF"}) EXPECT_EQ(can_save_format(f), C_Tiff::available()) << f;
}

TEST(FormatNames, OtherSpellingsOfAFormatFoldIntoItsMainExtension) {
    // The download suffix comes off before the folding, so m.jfif.part gives .jpg.
    struct Case {
        const char* name;
        const char* ext;
    } cases[] = {{"/p/m.jpeg", ".jpg"}, {"/p/m.JPE", ".jpg"}, {"/p/m.jfif.part", ".jpg"},
                 {"/p/m.tiff", ".tif"}, {"/p/m.png", ".png"}, {"/p/IMG_1.HEIF", ".heic"},
                 {"/p/none", ""}};
    for (const auto& c : cases) EXPECT_EQ(format_extension(c.name), c.ext) << c.name;
    EXPECT_EQ(main_extension(".jpeg"), ".jpg");
}

}  // namespace
}  // namespace quovex
