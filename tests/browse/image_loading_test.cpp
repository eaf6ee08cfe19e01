#include <gtest/gtest.h>

#include "browse/image_loading.h"
#include "support/temp_dir.h"

namespace quovex {
namespace {

// A GIF header is enough for the probe: "GIF89a", then width and height little-endian.
std::string gif_header(int w, int h) {
    std::string bytes = "GIF89a";
    for (int v : {w, h}) {
        bytes += static_cast<char>(v & 0xFF);
        bytes += static_cast<char>(v >> 8);
    }
    return bytes + std::string(20, '\0');
}

TEST(ProbeImage, SizesAreFittedIntoTheBox) {
    test_support::Temp_dir dir;
    std::string file = dir.write("wide.gif", gif_header(2000, 1000));
    struct Case {
        int64_t box_w, box_h, shown_w, shown_h;
    } cases[] = {{200, 200, 200, 100}, {1, 1, 2000, 1000}, {4000, 4000, 2000, 1000}};
    for (const auto& c : cases) {
        auto entry = C_Image::create();
        entry->file_name = Str(file);
        probe_image(*entry, c.box_w, c.box_h);
        EXPECT_EQ(entry->width, 2000);
        EXPECT_EQ(entry->height, 1000);
        EXPECT_EQ(entry->shown_width, c.shown_w) << c.box_w;
        EXPECT_EQ(entry->shown_height, c.shown_h) << c.box_w;
        EXPECT_FALSE(entry->needs_full_load);
        EXPECT_GT(entry->file_size, 0);
    }
}

TEST(ProbeImage, ImplausibleHeadersAskForAFullLoad) {
    test_support::Temp_dir dir;
    for (const auto& bytes : {gif_header(0, 0), std::string("GIF")}) {
        auto entry = C_Image::create();
        entry->file_name = Str(dir.write("bad.gif", bytes));
        probe_image(*entry, 300, 200);
        EXPECT_TRUE(entry->needs_full_load);
        EXPECT_EQ(entry->shown_width, 100);
        EXPECT_EQ(entry->shown_height, 100);
        EXPECT_EQ(entry->width, 0);
    }
}

TEST(ProbeImage, KnownSizesAndEmptyBoxesOnlyReadTheDetails) {
    test_support::Temp_dir dir;
    auto entry = C_Image::create();
    entry->file_name = Str(dir.write("wide.gif", gif_header(2000, 1000)));
    probe_image(*entry, 0, 0);
    EXPECT_EQ(entry->width, 0);
    EXPECT_GT(entry->file_size, 0);
    entry->width = 5;
    entry->height = 5;
    probe_image(*entry, 100, 100);
    EXPECT_EQ(entry->width, 5);
}

}  // namespace
}  // namespace quovex
