#include <gtest/gtest.h>

#include "formats/format_names.h"

namespace quovex {
namespace {

TEST(FormatNames, EffectiveExtensionLooksThroughDownloadSuffixes) {
    struct Case {
        const char* name;
        const char* ext;
    } cases[] = {{"/p/a.jpg.part", ".jpg"},       {"/p/a.part", ""},
                 {"/p/holiday.JPG.crdownload", ".jpg"}, {"/p/x.PNG", ".png"},
                 {"/p/no_extension", ""},         {"/p.d/file", ""},
                 {"/p/a.webp.!ut", ".webp"},      {"/p/a.tar.gz", ".gz"}};
    for (const auto& c : cases) EXPECT_EQ(effective_extension(c.name), c.ext) << c.name;
}

TEST(FormatNames, LoadableAndSavableLists) {
    for (const char* f : {"BMP", "JPG", "ICO", "CUR", "GIF", "PNG", "PCX", "PSD", "TGA", "TIF", "TIFF", "WEBP", "XPM"})
        EXPECT_TRUE(can_load_format(f)) << f;
    for (const char* f : {"JPEG", "PCD", "jpg", ""}) EXPECT_FALSE(can_load_format(f)) << f;
    for (const char* f : {"BMP", "JPG", "PNG", "WEBP"}) EXPECT_TRUE(can_save_format(f)) << f;
    for (const char* f : {"GIF", "JPEG", "TGA"}) EXPECT_FALSE(can_save_format(f)) << f;
}

}  // namespace
}  // namespace quovex
