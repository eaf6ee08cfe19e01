// The program at the scales desktops offer between 100 % and 200 %, fractional ones included:
// the collage's tiles meet without seams, a picture shown 1:1 keeps every pixel sharp, and the
// empty window's text grows with the scale and is drawn whole.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e/x_session.h"
#include "formats/png.h"
#include "framework/bitmap.h"

namespace quovex::e2e {
namespace {

// Flat colours (exact in PNG) of different shapes, so that the collage puts the edges between
// its tiles anywhere between two pixels.
struct Flat_picture {
    const char* name;
    int64_t width, height;
    uint32_t rgb;
};
constexpr Flat_picture kTiles[] = {
    {"a.png", 400, 300, 0xE05020}, {"b.png", 300, 400, 0x30C040}, {"c.png", 640, 360, 0x3060E0},
    {"d.png", 500, 500, 0xD0A020}, {"e.png", 800, 450, 0xA040C0}, {"f.png", 350, 250, 0x20B0B0},
    {"g.png", 420, 600, 0xC06060}, {"h.png", 700, 300, 0x6080A0}, {"i.png", 300, 300, 0x80C080},
};

constexpr uint32_t kSilver = 0xC0C0C0, kBlack = 0, kRed = 0xFF0000, kWhite = 0xFFFFFF;

class Scale_test : public X_suite, public ::testing::WithParamInterface<const char*> {
protected:
    static void SetUpTestSuite() {
        X_suite::SetUpTestSuite();
        std::filesystem::create_directories(file("tiles"));
        for (const Flat_picture& p : kTiles)
            ASSERT_TRUE(
                write_picture(file(std::string("tiles/") + p.name), p.width, p.height, p.rgb));
        // 400 × 300 black and white pixels, alternating along every row and column.
        auto board = C_Bitmap::new_bitmap(32, 400, 300);
        for (int64_t y = 0; y < 300; ++y) {
            uint8_t* p = board->row(y);
            for (int64_t x = 0; x < 400; ++x, p += 4) {
                uint8_t v = (x + y) % 2 ? 255 : 0;
                p[0] = p[1] = p[2] = v;
                p[3] = 255;
            }
        }
        board->changed();
        ASSERT_TRUE(C_Png::save(board, Str(file("board.png"))));
    }

    static std::map<std::string, std::string> at_scale(const char* factor) {
        return {{"QT_SCALE_FACTOR", factor}};
    }
};

// A screenshot kept for a look when QUOVEX_E2E_SHOTS names a folder.
void keep(const Shot& shot, const std::string& name) {
    if (const char* folder = std::getenv("QUOVEX_E2E_SHOTS"))
        shot.write_ppm(std::string(folder) + "/" + name);
}

// One line of a screenshot, up to `end`, as runs of one colour. The runs at either end are left
// out: what the window's edge cuts off is no seam.
struct Run {
    uint32_t rgb = 0;
    int length = 0;
};
std::vector<Run> runs_along(const Shot& shot, bool down, int at, int end) {
    std::vector<Run> runs;
    for (int k = 0; k < end; ++k) {
        uint32_t p = down ? shot.at(at, k) : shot.at(k, at);
        if (runs.empty() || runs.back().rgb != p) runs.push_back({p, 0});
        ++runs.back().length;
    }
    if (runs.size() < 2) return {};
    return std::vector<Run>(runs.begin() + 1, runs.end() - 1);
}

bool is_tile(uint32_t rgb) {
    for (const Flat_picture& p : kTiles)
        if (p.rgb == rgb) return true;
    return false;
}

// Between two tiles along a line lie their frames and the black pixel that parts them: silver,
// black, silver, one pixel each; the current tile's red frame may stand for one silver frame
// and the black pixel. Anything else, or a sliver of a picture outside its frame, is a seam.
std::string seam_along(const Shot& shot, bool down, int at, int end) {
    std::vector<Run> runs = runs_along(shot, down, at, end);
    int previous_tile = -1;
    for (int k = 0; k < static_cast<int>(runs.size()); ++k) {
        if (!is_tile(runs[k].rgb)) continue;
        if (runs[k].length < 4) return "a sliver of picture " + std::to_string(runs[k].length);
        if (previous_tile >= 0) {
            std::vector<Run> between(runs.begin() + previous_tile + 1, runs.begin() + k);
            bool red = false, plain = between.size() == 3;
            int width = 0;
            for (const Run& r : between) {
                width += r.length;
                red = red || r.rgb == kRed;
                if (r.rgb != kSilver && r.rgb != kBlack && r.rgb != kRed)
                    return "a stray colour between tiles";
            }
            if (plain)
                plain = between[0].rgb == kSilver && between[1].rgb == kBlack &&
                        between[2].rgb == kSilver && width == 3;
            if (!plain && !(red && width <= 4)) return "a gap of " + std::to_string(width);
        }
        previous_tile = k;
    }
    return "";
}

TEST_P(Scale_test, CollageTilesMeetWithoutSeams) {
    Program program(x(), {file("tiles/")}, at_scale(GetParam()));
    Window w = program.wait_window("tiles");
    ASSERT_NE(w, 0u) << program.errors();
    // Every tile painted: each picture's colour is on screen.
    Shot shot;
    ASSERT_TRUE(wait_until([&] {
        shot = settled_shot(w);
        for (const Flat_picture& p : kTiles) {
            bool seen = false;
            for (uint32_t px : shot.pixels) seen = seen || px == p.rgb;
            if (!seen) return false;
        }
        return true;
    }));
    // The scroll indicator (white, along the right edge) is drawn over the tiles: the lines
    // stop short of it.
    int right = shot.width;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < right; ++x)
            if (shot.at(x, y) == kWhite) right = x - 2;
    int seams = 0;
    for (bool down : {false, true}) {
        for (int at = 0; at < (down ? right : shot.height); at += 3) {
            std::string seam = seam_along(shot, down, at, down ? shot.height : right);
            EXPECT_EQ(seam, "") << (down ? "column " : "row ") << at << " at " << GetParam();
            seams += seam.empty() ? 0 : 1;
            if (seams > 5) break;  // enough to tell
        }
    }
    keep(shot, std::string("collage-") + GetParam() + ".ppm");
    EXPECT_EQ(program.quit_by_escape(w), 0);
}

// One image pixel per device pixel: nothing blurred, no row or column doubled or dropped.
TEST_P(Scale_test, APictureShownOneToOneKeepsEveryPixel) {
    Program program(x(), {file("board.png")}, at_scale(GetParam()));
    Window w = program.wait_window("board.png");
    ASSERT_NE(w, 0u) << program.errors();
    Shot shot = settled_shot(w);
    keep(shot, std::string("one-to-one-") + GetParam() + ".ppm");
    Shot::Box box = shot.bright_box();
    ASSERT_EQ(box.width, 400) << GetParam();
    ASSERT_EQ(box.height, 300) << GetParam();
    int other = 0, same_as_left = 0, same_as_above = 0;
    for (int y = box.y; y < box.y + box.height; ++y) {
        for (int x = box.x; x < box.x + box.width; ++x) {
            uint32_t p = shot.at(x, y);
            if (p != kBlack && p != kWhite) ++other;
            if (x > box.x && p == shot.at(x - 1, y)) ++same_as_left;
            if (y > box.y && p == shot.at(x, y - 1)) ++same_as_above;
        }
    }
    EXPECT_EQ(other, 0) << GetParam();
    EXPECT_EQ(same_as_left, 0) << GetParam();
    EXPECT_EQ(same_as_above, 0) << GetParam();
    EXPECT_EQ(program.quit_by_escape(w), 0);
}

INSTANTIATE_TEST_SUITE_P(Factors, Scale_test, ::testing::Values("1", "1.25", "1.5", "2"),
                         [](const auto& factor) {
                             std::string name = factor.param;
                             for (char& c : name)
                                 if (c == '.') c = '_';
                             return "x" + name;
                         });

// The bands of text lines in a screenshot, top to bottom: rows with something bright in them,
// and how wide each band's text runs.
struct Band {
    int top = 0, height = 0, width = 0;
};
std::vector<Band> text_bands(const Shot& shot) {
    std::vector<Band> bands;
    bool in_band = false;
    int left = 0, right = 0;
    for (int y = 0; y < shot.height; ++y) {
        int first = -1, last = -1;
        for (int x = 0; x < shot.width; ++x) {
            uint32_t p = shot.at(x, y);
            if (((p >> 16) & 0xFF) > 40 || ((p >> 8) & 0xFF) > 40 || (p & 0xFF) > 40) {
                if (first < 0) first = x;
                last = x;
            }
        }
        if (first < 0) {
            in_band = false;
            continue;
        }
        if (!in_band) {
            bands.push_back({y, 0, 0});
            left = first;
            right = last;
        }
        in_band = true;
        left = std::min(left, first);
        right = std::max(right, last);
        bands.back().height = y - bands.back().top + 1;
        bands.back().width = right - left + 1;
    }
    return bands;
}

// The empty window's lines (the title, two lines of notice, the platform) grow with the scale,
// each drawn whole: as high and as wide as at 100 % times the factor.
TEST_F(Scale_test, TheEmptyWindowsTextGrowsWithTheScaleAndIsDrawnWhole) {
    const char* factors[] = {"1", "1.25", "1.5", "2"};
    std::vector<Band> at_one;
    for (const char* factor : factors) {
        Program program(x(), {}, at_scale(factor));
        Window w = program.wait_window("drop an image here");
        ASSERT_NE(w, 0u) << program.errors();
        Shot shot = settled_shot(w);
        keep(shot, std::string("empty-") + factor + ".ppm");
        std::vector<Band> bands = text_bands(shot);
        ASSERT_GE(bands.size(), 4u) << factor;
        bands.resize(4);  // the blinking hint below them comes and goes
        if (at_one.empty()) at_one = bands;
        double s = std::stod(factor);
        for (size_t i = 0; i < bands.size(); ++i) {
            double high = s * at_one[i].height, wide = s * at_one[i].width;
            EXPECT_NEAR(bands[i].height, high, 2 + 0.06 * high) << "line " << i << " at " << factor;
            // A line wider than the window runs from edge to edge.
            if (wide < shot.width) {
                EXPECT_NEAR(bands[i].width, wide, 2 + 0.06 * wide)
                    << "line " << i << " at " << factor;
            } else {
                EXPECT_EQ(bands[i].width, shot.width) << "line " << i << " at " << factor;
            }
        }
        EXPECT_EQ(program.quit_by_escape(w), 0);
    }
}

}  // namespace
}  // namespace quovex::e2e
