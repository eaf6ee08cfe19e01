#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "browse/image_loading.h"
#include "editor/pdf_pages.h"
#include "editor/poster_print.h"
#include "formats/image_fixtures.h"
#include "formats/png.h"
#include "formats/profile_fixture.h"
#include "framework/colors.h"
#include "support/temp_dir.h"

namespace quovex {
namespace {

using test_support::have_tool;
using test_support::near;
using test_support::Page_pixels;
using test_support::render_page;
using test_support::run;
using test_support::Temp_dir;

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

    // Rendered at 72 dpi a centimetre is 28.35 pixels; the collage covers y 2 to 8 cm.
    constexpr int kDpi = 72;
    auto px = [](double cm) { return static_cast<int>(cm / 2.54 * kDpi); };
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
        Page_pixels page = render_page(dir, pdf, p.page, kDpi);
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
        auto x = static_cast<int>(St_pixel_density::of(300).exact_pixels(9 * kPointsPerCm + 1));
        for (int y : {10, page.height / 2, page.height - 10}) {
            bool red = false;
            for (int dx = -3; dx <= 3; ++dx) red = red || near(page.at(x + dx, y), kRed);
            EXPECT_EQ(red, cut) << "y " << y;
        }
    }
}

// A card's picture lands on the pixels the canvas gives the card's rectangle, so nothing
// drawn by the canvas around it (paper, cut lines) leaves a seam or covers it, also where an
// edge falls on half a device pixel.
TEST(Poster_print, CardsCoverThePixelsOfTheirRectangle) {
    struct Case {
        double ppi;
        rect card;  // points
    };
    const Case cases[] = {
        {36, {3, 3, 10, 10}},           // edges at 1.5 and 6.5 pixels
        {36, {1, 5, 7, 9}},             // 0.5 to 4, 2.5 to 7
        {144, {0.25, 0.75, 2.5, 1.5}},  // 0.5 to 5.5, 1.5 to 4.5
        {96, {0.375, 1.875, 7.5, 3}},   // 0.5 to 10.5, 2.5 to 6.5
        {120, {10.2, 3.3, 5.1, 5.1}},   // no halves: the rule agrees with itself
    };
    for (const Case& c : cases) {
        St_sheet_layout layout;
        layout.valid = true;
        layout.columns = layout.rows = 1;
        layout.scale = 1;
        St_sheet sheet;
        sheet.paper = sheet.content = {0, 0, 40, 40};
        layout.sheets = {sheet};
        St_poster poster;
        poster.cut_lines = false;
        poster.cards = {solid_card(1, c.card, C_Colors::RED)};
        int64_t side = St_pixel_density::of(c.ppi).pixels(40);
        Ref<C_Bitmap> printed = C_Bitmap::new_bitmap(32, side, side);
        printed->canvas()->density = St_pixel_density::of(c.ppi);
        Poster_pictures pictures;
        ASSERT_TRUE(paint_poster_sheet(printed->canvas(), layout, sheet, poster, pictures));

        Ref<C_Bitmap> drawn = C_Bitmap::new_bitmap(32, side, side);
        drawn->fill(C_Colors::WHITE);
        Ref<C_Canvas> canvas = drawn->canvas();
        canvas->density = St_pixel_density::of(c.ppi);
        canvas->units = units::POINTS;
        canvas->pen_style = pen_style::CLEAR_PEN;
        canvas->brush_color = C_Colors::RED;
        canvas->rectangle(c.card);
        for (int64_t y = 0; y < side; ++y)
            for (int64_t x = 0; x < side; ++x)
                ASSERT_EQ(printed->pixel(x, y) == C_Colors::RED,
                          drawn->pixel(x, y) == C_Colors::RED)
                    << x << ", " << y << " at " << c.ppi << " ppi";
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

#ifdef QUOVEX_HAVE_LCMS2
TEST(Poster_print, PicturesShownInTheMonitorsColoursArePrintedInTheFiles) {
    using namespace test_support::profiles;
    Temp_dir dir;
    auto red = C_Bitmap::new_bitmap(32, 40, 30);
    red->fill(C_Colors::from_bits(0xFF0000FF));
    std::string path = dir.path("red.png");
    ASSERT_TRUE(C_Png::save(red, Str(path)));
    Display_profile_for_test display(kSwapped);
    ASSERT_TRUE(display.taken());
    St_card card;
    card.id = 1;
    card.entry = C_Image::create();
    card.entry->file_name = Str(path);
    load_image(*card.entry);  // as the editor shows it: in the monitor's colours
    ASSERT_TRUE(card.entry->bitmap->display_colours);
    ASSERT_NE(test_support::argb(card.entry->bitmap, 5, 5), 0xFFFF0000u);
    Poster_pictures pictures;
    Ref<C_Bitmap> printed = pictures.full(card);
    ASSERT_FALSE(printed.is_none());
    EXPECT_FALSE(printed->display_colours);
    EXPECT_EQ(test_support::argb(printed, 5, 5), 0xFFFF0000u);
    EXPECT_EQ(pictures.decodes(), 1);
}
#endif

}  // namespace
}  // namespace quovex
