#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/poster_print.h"
#include "framework/colors.h"
#include "support/temp_dir.h"

namespace quovex {
namespace {

using test_support::Temp_dir;

bool have_tool(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

// One page of a PDF rendered by poppler at `dpi`, as rows of R, G, B bytes.
struct Page_pixels {
    int width = 0, height = 0;
    std::string rgb;
    // 0xRRGGBB of a pixel, -1 outside. PDF viewers may round a colour by one step, so
    // colours compare with near().
    long at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return -1;
        size_t i = (static_cast<size_t>(y) * width + x) * 3;
        auto b = [&](size_t k) { return static_cast<long>(static_cast<unsigned char>(rgb[k])); };
        return b(i) << 16 | b(i + 1) << 8 | b(i + 2);
    }
};

Page_pixels render_page(const Temp_dir& dir, const std::string& pdf, int page, int dpi) {
    std::string base = dir.path("page");
    run("pdftoppm -r " + std::to_string(dpi) + " -f " + std::to_string(page) + " -l " +
        std::to_string(page) + " -singlefile '" + pdf + "' '" + base + "'");
    std::ifstream in(base + ".ppm", std::ios::binary);
    Page_pixels p;
    std::string magic;
    int maxval = 0;
    in >> magic >> p.width >> p.height >> maxval;
    in.get();
    if (magic != "P6" || maxval != 255) return {};
    p.rgb.resize(static_cast<size_t>(p.width) * p.height * 3);
    in.read(p.rgb.data(), static_cast<std::streamsize>(p.rgb.size()));
    return p;
}

St_card solid_card(int64_t id, rect bounds, int64_t color) {
    St_card card;
    card.id = id;
    card.entry = C_Image::create();
    card.entry->file_name = Str("/p/" + std::to_string(id) + ".png");
    card.entry->bitmap = C_Bitmap::new_bitmap(32, 40, 40);
    card.entry->bitmap->fill(color);
    card.bounds = bounds;
    return card;
}

// Two sheets of 10 × 15 cm side by side with 20 mm margins: each sheet's content is 6 cm wide,
// and a collage of a red and a blue square, side by side, fills 12 × 6 cm of it from the top.
St_sheet_options two_sheets(double overlap) {
    St_sheet_options o;
    o.paper_width = 10;
    o.paper_height = 15;
    o.columns = 2;
    o.rows = 1;
    o.margin_left = o.margin_right = o.margin_top = o.margin_bottom = 20;
    o.overlap = overlap;
    return o;
}

constexpr long kRed = 0xFF0000, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

// Each channel within 2 of the other's.
bool near(long got, long want) {
    if (got < 0) return false;
    for (int shift : {0, 8, 16}) {
        long a = (got >> shift) & 0xFF, b = (want >> shift) & 0xFF;
        if (a - b > 2 || b - a > 2) return false;
    }
    return true;
}

TEST(Poster_print, EachPdfPageShowsItsSheetOfTheCollage) {
    if (!have_tool("pdfinfo") || !have_tool("pdftoppm"))
        GTEST_SKIP() << "poppler-utils (pdfinfo, pdftoppm) is not installed";
    Temp_dir dir;
    std::vector<St_card> cards = {solid_card(1, {0, 0, 100, 100}, C_Colors::RED),
                                  solid_card(2, {100, 0, 100, 100}, C_Colors::BLUE)};
    std::string pdf = dir.path("poster.pdf");
    ASSERT_TRUE(print_poster_to_pdf(two_sheets(0), false, cards, Str(pdf), Str("Collage 2 x 1")));

    std::string info = run("pdfinfo -f 1 -l 2 '" + pdf + "'");
    EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
    // 10 × 15 cm is 283.465 × 425.197 points; Qt's PDF writer keeps pages to whole points.
    for (int page : {1, 2}) {
        std::string key = "Page    " + std::to_string(page) + " size:";
        size_t at = info.find(key);
        ASSERT_NE(at, std::string::npos) << info;
        double width = 0, height = 0;
        std::istringstream(info.substr(at + key.size())) >> width;
        size_t by = info.find(" x ", at);
        ASSERT_NE(by, std::string::npos) << info;
        std::istringstream(info.substr(by + 3)) >> height;
        EXPECT_NEAR(width, 283.465, 1) << info;
        EXPECT_NEAR(height, 425.197, 1) << info;
    }
    EXPECT_NE(info.find("Title:           Collage 2 x 1\n"), std::string::npos) << info;

    // At 72 dpi a centimetre is 28.35 pixels; the collage covers y 2 to 8 cm.
    auto px = [](double cm) { return static_cast<int>(cm * 72 / 2.54); };
    struct Probe {
        int page;
        double x_cm, y_cm;
        long color;
        const char* what;
    } probes[] = {
        {1, 5, 5, kRed, "first sheet: the red square"},
        {2, 5, 5, kBlue, "second sheet: the blue square"},
        {1, 2.2, 2.2, kRed, "first sheet: from the corner of its content"},
        {1, 1, 5, kWhite, "first sheet: the left margin"},
        {1, 5, 10, kWhite, "first sheet: below the collage"},
        {2, 9, 5, kWhite, "second sheet: the right margin"},
    };
    for (const Probe& p : probes) {
        Page_pixels page = render_page(dir, pdf, p.page, 72);
        ASSERT_GT(page.width, 0) << p.what;
        EXPECT_PRED2(near, page.at(px(p.x_cm), px(p.y_cm)), p.color) << p.what;
    }
}

TEST(Poster_print, CutLinesAreRedAtTheOverlapBands) {
    if (!have_tool("pdftoppm")) GTEST_SKIP() << "poppler-utils (pdftoppm) is not installed";
    Temp_dir dir;
    std::vector<St_card> cards = {solid_card(1, {0, 0, 100, 100}, C_Colors::BLUE),
                                  solid_card(2, {100, 0, 100, 100}, C_Colors::BLUE)};
    // With 10 mm overlaps the first sheet's content ends at 7 cm; its cut line lies two bands
    // and a point further, at 9 cm + 1 pt, from the top of the page to its bottom.
    for (bool cut : {true, false}) {
        std::string pdf = dir.path(cut ? "cut.pdf" : "plain.pdf");
        ASSERT_TRUE(print_poster_to_pdf(two_sheets(10), cut, cards, Str(pdf), Str("cut")));
        Page_pixels page = render_page(dir, pdf, 1, 300);
        ASSERT_GT(page.width, 0);
        int x = static_cast<int>((9 / 2.54 + 1.0 / 72) * 300);
        for (int y : {10, page.height / 2, page.height - 10}) {
            bool red = false;
            for (int dx = -3; dx <= 3; ++dx) red = red || near(page.at(x + dx, y), kRed);
            EXPECT_EQ(red, cut) << "y " << y;
        }
    }
}

TEST(Poster_print, NothingIsWrittenWhenThereIsNoPaperOrNoFile) {
    Temp_dir dir;
    std::vector<St_card> cards = {solid_card(1, {0, 0, 100, 100}, C_Colors::RED)};
    St_sheet_options no_paper = two_sheets(0);
    no_paper.paper_height = 0;
    EXPECT_FALSE(print_poster_to_pdf(no_paper, false, cards, Str(dir.path("a.pdf")), Str("t")));
    EXPECT_FALSE(std::ifstream(dir.path("a.pdf")).good());
    EXPECT_FALSE(print_poster_to_pdf(two_sheets(0), false, cards,
                                     Str(dir.path("missing/dir/b.pdf")), Str("t")));
}

}  // namespace
}  // namespace quovex
