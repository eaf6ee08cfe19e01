// What reaches the paper: the report's pages, the grey formulas on the printed pixels, and the
// detail of a large picture printed from its own file at the printer's resolution.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "editor/pdf_pages.h"
#include "editor/report_print_pages.h"
#include "formats/png.h"
#include "framework/colors.h"
#include "framework/printer.h"
#include "support/temp_dir.h"

namespace quovex {
namespace {

using test_support::have_tool;
using test_support::near;
using test_support::pdf_info;
using test_support::render_page;
using test_support::Temp_dir;

St_card card_of(int64_t id, rect bounds, const Ref<C_Bitmap>& picture) {
    St_card card;
    card.id = id;
    card.entry = C_Image::create();
    card.entry->file_name = Str("/nowhere/" + std::to_string(id) + ".png");
    card.entry->bitmap = picture;
    card.bounds = bounds;
    return card;
}

Ref<C_Bitmap> solid(int64_t r, int64_t g, int64_t b) {
    Ref<C_Bitmap> bitmap = C_Bitmap::new_bitmap(32, 40, 40);
    bitmap->fill(0xFF000000 | b << 16 | g << 8 | r);  // 0xAABBGGRR
    return bitmap;
}

print_result print_to_pdf(const Ref<C_Report_print_pages>& report, const std::string& pdf) {
    report->prepare_report();
    Ref<C_Printer> printer = C_Printer::create();
    printer->select_pdf_file(Str(pdf));
    return printer->print_report(report, 1);
}

TEST(Report, ResetLeavesOneA4PortraitPage) {
    Ref<C_Report> report = C_Report::create();
    report->reset();
    ASSERT_EQ(report->page_count(), 1);
    EXPECT_DOUBLE_EQ(report->pages[0].width, 597.6);
    EXPECT_DOUBLE_EQ(report->pages[0].height, 842.4);
    EXPECT_FALSE(report->is_landscape(0));
    EXPECT_EQ(report->pages[0].margins, (St_margins{28.34, 28.34, 28.34, 28.34}));
    report->next_page();
    EXPECT_EQ(report->page_count(), 2);
    EXPECT_EQ(report->current_page, 1);
}

TEST(Report_print_pages, OnePagePerSheetRowByRow) {
    struct Case {
        double paper_w, paper_h;
        int64_t columns, rows;
        int64_t pages;
        double page_w, page_h;  // portrait, points
        bool landscape;
    } cases[] = {
        {21, 29.7, 3, 2, 6, 595.28, 841.89, false},
        {29.7, 21, 1, 1, 1, 595.28, 841.89, true},  // A4 turned: its own size, marked turned
        {10, 15, 2, 1, 2, 283.46, 425.20, false},
        {21, 29.7, 0, 0, 1, 595.28, 841.89, false},  // no count: one sheet, as the preview
        {0, 29.7, 2, 2, 0, 0, 0, false},             // no paper: nothing to print
    };
    for (const Case& c : cases) {
        Ref<C_Report_print_pages> report = C_Report_print_pages::create();
        report->poster.options.paper_width = c.paper_w;
        report->poster.options.paper_height = c.paper_h;
        report->poster.options.columns = c.columns;
        report->poster.options.rows = c.rows;
        report->poster.cards = {card_of(1, {0, 0, 100, 100}, solid(255, 0, 0))};
        report->prepare_report();
        ASSERT_EQ(report->page_count(), c.pages) << c.columns << " x " << c.rows;
        for (int64_t p = 0; p < c.pages; ++p) {
            EXPECT_NEAR(report->pages[p].width, c.page_w, 0.01);
            EXPECT_NEAR(report->pages[p].height, c.page_h, 0.01);
            EXPECT_EQ(report->is_landscape(p), c.landscape);
        }
    }
    // Page 4 of three columns and two rows is column 1 of row 1.
    Ref<C_Report_print_pages> report = C_Report_print_pages::create();
    report->poster.options.columns = 3;
    report->poster.options.rows = 2;
    report->poster.cards = {card_of(1, {0, 0, 100, 100}, solid(255, 0, 0))};
    report->prepare_report();
    Ref<C_Bitmap> paper = C_Bitmap::new_bitmap(32, 100, 140);
    Ref<C_Canvas> canvas = paper->canvas();
    canvas->density = St_pixel_density::of(12);
    report->set_canvas(canvas);
    report->render_page(4);
    EXPECT_EQ(report->sheet_column, 1);
    EXPECT_EQ(report->sheet_row, 1);
}

TEST(Report_print_pages, LandscapeSheetsPrintWiderThanHigh) {
    if (!have_tool("pdftoppm")) GTEST_SKIP() << "poppler-utils (pdftoppm) is not installed";
    Temp_dir dir;
    Ref<C_Report_print_pages> report = C_Report_print_pages::create();
    report->poster.options.paper_width = 29.7;
    report->poster.options.paper_height = 21;
    report->poster.cards = {card_of(1, {0, 0, 300, 100}, solid(0, 0, 255))};
    std::string pdf = dir.path("landscape.pdf");
    ASSERT_EQ(print_to_pdf(report, pdf), print_result::PRINTED);
    auto page = render_page(dir, pdf, 1, 72);
    EXPECT_NEAR(page.width, 842, 2);
    EXPECT_NEAR(page.height, 595, 2);
    // The wide card fills the content's width from the top margin down.
    EXPECT_PRED2(near, page.at(421, 100), 0x0000FF);
    EXPECT_PRED2(near, page.at(421, 400), 0xFFFFFF);
}

TEST(Report_print_pages, GreyFormulasAreAppliedToThePrintedPixels) {
    if (!have_tool("pdftoppm")) GTEST_SKIP() << "poppler-utils (pdftoppm) is not installed";
    Temp_dir dir;
    constexpr int64_t r = 200, g = 100, b = 50;
    for (int64_t m = 0; m < kGreyModes; ++m) {
        auto mode = static_cast<grey_mode>(m);
        Ref<C_Report_print_pages> report = C_Report_print_pages::create();
        report->poster.options.paper_width = 10;
        report->poster.options.paper_height = 10;
        report->poster.grey = mode;
        report->poster.cards = {card_of(1, {0, 0, 100, 100}, solid(r, g, b))};
        std::string pdf = dir.path("grey" + std::to_string(m) + ".pdf");
        ASSERT_EQ(print_to_pdf(report, pdf), print_result::PRINTED);
        auto page = render_page(dir, pdf, 1, 72);
        int64_t y = grey_value(mode, r, g, b);
        long want = mode == grey_mode::COLORS ? (r << 16 | g << 8 | b) : (y << 16 | y << 8 | y);
        EXPECT_PRED2(near, page.at(page.width / 2, page.height / 2), want) << "mode " << m;
    }
}

// A 1200 × 1200 picture of 3-pixel squares over 2 × 2 sheets of 5.08 cm without margins: the
// poster is 10.16 cm, 1200 pixels at 300 dpi, so every square prints as itself. The editor
// holds only a reduced copy (a flat grey, as a checker averages to), so detail on paper can only
// come from the file.
TEST(Report_print_pages, LargePicturesPrintFromTheirFileAtThePrintersResolution) {
    if (!have_tool("pdfimages")) GTEST_SKIP() << "poppler-utils (pdfimages) is not installed";
    Temp_dir dir;
    constexpr int64_t kSide = 1200;
    Ref<C_Bitmap> checker = C_Bitmap::new_bitmap(32, kSide, kSide);
    for (int64_t y = 0; y < kSide; ++y)
        for (int64_t x = 0; x < kSide; ++x)
            checker->set_pixel(x, y, (x / 3 + y / 3) % 2 ? C_Colors::WHITE : C_Colors::BLACK);
    std::string file = dir.path("checker.png");
    ASSERT_TRUE(C_Png::save(checker, Str(file)));

    St_card card;
    card.id = 1;
    card.entry = C_Image::create();
    card.entry->file_name = Str(file);
    card.entry->width = kSide;
    card.entry->height = kSide;
    card.entry->thumb = C_Bitmap::new_bitmap(32, 150, 150);
    card.entry->thumb->fill(0xFF808080);
    card.bounds = {0, 0, 150, 150};

    Ref<C_Report_print_pages> report = C_Report_print_pages::create();
    St_sheet_options& o = report->poster.options;
    o.paper_width = o.paper_height = 5.08;
    o.columns = o.rows = 2;
    o.margin_left = o.margin_right = o.margin_top = o.margin_bottom = 0;
    o.overlap = 0;
    report->poster.cards = {card};
    std::string pdf = dir.path("checker.pdf");
    ASSERT_EQ(print_to_pdf(report, pdf), print_result::PRINTED);
    EXPECT_EQ(report->pictures().decodes(), 1);  // one decode serves all four sheets
    EXPECT_TRUE(card.entry->bitmap.is_none());   // the editor's entry keeps its small copy
    EXPECT_EQ(pdf_info(pdf).pages, 4);

    // Each page holds its quarter of the picture as an image of exactly its own pixels at
    // 300 dpi; drawn from the reduced copy it would hold 75 × 75 grey pixels.
    std::string list = test_support::run("pdfimages -list '" + pdf + "'");
    for (int page_number : {1, 4}) {
        std::string row = "   " + std::to_string(page_number) + "     " +
                          std::to_string(page_number - 1) + " image     600   600";
        EXPECT_NE(list.find(row), std::string::npos) << list;
        std::string base = dir.path("img" + std::to_string(page_number));
        test_support::run("pdfimages -png -f " + std::to_string(page_number) + " -l " +
                          std::to_string(page_number) + " '" + pdf + "' '" + base + "'");
        std::string png = dir.read("img" + std::to_string(page_number) + "-000.png");
        Ref<C_Bitmap> image = C_Png::decode(reinterpret_cast<const uint8_t*>(png.data()),
                                            static_cast<int64_t>(png.size()));
        ASSERT_FALSE(image.is_none()) << "page " << page_number;
        ASSERT_EQ(image->width(), 600);
        ASSERT_EQ(image->height(), 600);
        int64_t x0 = page_number == 4 ? 600 : 0, y0 = x0, wrong = 0;
        for (int64_t y = 0; y < 600; ++y)
            for (int64_t x = 0; x < 600; ++x) {
                int64_t want = ((x + x0) / 3 + (y + y0) / 3) % 2 ? 255 : 0;
                int64_t got = image->pixel(x, y) & 0xFF;
                wrong += std::abs(got - want) > 48;
            }
        EXPECT_LT(wrong, 600 * 600 / 100) << "page " << page_number;
    }
}

}  // namespace
}  // namespace quovex
