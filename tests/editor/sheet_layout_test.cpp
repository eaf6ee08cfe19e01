/*
 * Checks the arithmetic that spreads a collage over a grid of paper sheets: content areas, scale,
 * card positions, cut lines and the preview's unit. Settings from options() go with card
 * rectangles, a unit per centimetre and a gap between papers into layout_sheets(), and the
 * resulting layout then answers place() and shows() for one of its sheets. The sheets lie row by
 * row in one shared coordinate system, so expected positions on later sheets include the papers
 * before them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "editor/sheet_layout.h"

namespace quovex {
namespace {

// Ten units per centimetre makes a millimetre one unit; the paper is 20 × 30 cm (200 × 300).
constexpr double kUnit = 10;

// Margins and overlap are in millimetres but the paper is in centimetres, so with kUnit a margin
// of 20 takes 20 units off a paper 200 units wide. Fit and alignment keep their defaults, and the
// expected values rely on those meaning full size at the top left.
St_sheet_options options(int64_t columns, int64_t rows, double margin = 0, double overlap = 0) {
    St_sheet_options o;
    o.paper_width = 20;
    o.paper_height = 30;
    o.columns = columns;
    o.rows = rows;
    o.margin_left = o.margin_right = o.margin_top = o.margin_bottom = margin;
    o.overlap = overlap;
    return o;
}

void expect_rect(const rect& got, const rect& want, const char* what) {
    EXPECT_DOUBLE_EQ(got.x, want.x) << what;
    EXPECT_DOUBLE_EQ(got.y, want.y) << what;
    EXPECT_DOUBLE_EQ(got.width, want.width) << what;
    EXPECT_DOUBLE_EQ(got.height, want.height) << what;
}

// Counting pieces from the end keeps names with spaces or digits out of the way: in "Envelope B5
// 17.6 x 25" the last piece is 25 and the third from the end is 17.6. Too few pieces give 0 × 0,
// and a negative number becomes 0 without touching the other one.
TEST(Paper_size, IsTheThirdPieceFromTheEndByTheLast) {
    struct Case {
        const char* text;
        point cm;
    } cases[] = {
        {"A4  21 x 29.7", {21, 29.7}},
        {"Envelope B5   17.6 x 25", {17.6, 25}},
        {"Envelope Monarch 9.84 x 19.05", {9.84, 19.05}},
        {"Letter  21.59 x 27.94", {21.59, 27.94}},
        {"", {0, 0}},
        {"A4", {0, 0}},
        {"big  -5 x 10", {0, 10}},
    };
    for (const Case& c : cases) {
        point got = paper_size_from_text(c.text);
        EXPECT_DOUBLE_EQ(got.x, c.cm.x) << c.text;
        EXPECT_DOUBLE_EQ(got.y, c.cm.y) << c.text;
    }
}

TEST(Sheet_layout, PlacesTheCollageOnEachSheet) {
    struct Case {
        const char* what;
        St_sheet_options options;
        std::vector<rect> cards;
        size_t sheets;
        size_t sheet;  // the sheet looked at
        rect content;  // its content rectangle
        double scale;
        rect card;  // card 0 as drawn on it
    };
    // The four margins differ so that swapped sides show up: 200 - 10 - 20 = 170 wide, 300 - 5 -
    // 15 = 280 high, scale 170 / 100 = 1.7.
    St_sheet_options margins = options(1, 1);
    margins.margin_left = 10;
    margins.margin_right = 20;
    margins.margin_top = 5;
    margins.margin_bottom = 15;
    St_sheet_options centred = options(1, 1);
    centred.align_h = centred.align_v = 1;
    St_sheet_options fit_half = options(1, 1), fit_more = options(1, 1);
    fit_half.fit = 50;
    fit_more.fit = 150;
    // The last row's paper starts at 400 and its content at 410, after the band. The rows above
    // cover 190 + 180 = 370 of the area, so the collage's origin for that sheet is at 410 - 370 =
    // 40.
    St_sheet_options landscape = options(2, 3, 0, 10);
    landscape.paper_width = 30;
    landscape.paper_height = 20;
    Case cases[] = {
        {"1 × 1 fills the width of a wide collage",
         options(1, 1),
         {{0, 0, 100, 50}},
         1,
         0,
         {0, 0, 200, 300},
         2,
         {0, 0, 200, 100}},
        {"1 × 1 ignores the overlap: no inner edges",
         options(1, 1, 0, 10),
         {{0, 0, 100, 50}},
         1,
         0,
         {0, 0, 200, 300},
         2,
         {0, 0, 200, 100}},
        {"margins in millimetres",
         margins,
         {{0, 0, 100, 50}},
         1,
         0,
         {10, 5, 170, 280},
         1.7,
         {10, 5, 170, 85}},
        {"centred in the other direction",
         centred,
         {{0, 0, 100, 50}},
         1,
         0,
         {0, 0, 200, 300},
         2,
         {0, 100, 200, 100}},
        {"collage box starts at the first card's corner",
         options(1, 1),
         {{50, 20, 50, 25}, {100, 45, 50, 25}},
         1,
         0,
         {0, 0, 200, 300},
         2,
         {0, 0, 100, 50}},
        {"fit below 100 %",
         fit_half,
         {{0, 0, 100, 50}},
         1,
         0,
         {0, 0, 200, 300},
         1,
         {0, 0, 100, 50}},
        {"fit above 100 % runs over the content",
         fit_more,
         {{0, 0, 100, 50}},
         1,
         0,
         {0, 0, 200, 300},
         3,
         {0, 0, 300, 150}},
        // Columns 190 wide (one band each); rows 290, 280, 290 high.
        {"2 × 3 portrait with overlaps, middle row",
         options(2, 3, 0, 10),
         {{0, 0, 380, 860}},
         6,
         3,
         {210, 310, 190, 280},
         1,
         {20, 20, 380, 860}},
        {"2 × 3 portrait with margins and overlaps, first sheet",
         options(2, 3, 20, 10),
         {{0, 0, 300, 660}},
         6,
         0,
         {20, 20, 150, 250},
         1,
         {20, 20, 300, 660}},
        // Columns 290 wide, rows 190, 180, 190 high: the area is 580 × 560.
        {"2 × 3 landscape, last sheet",
         landscape,
         {{0, 0, 100, 100}},
         6,
         5,
         {310, 410, 290, 190},
         5.6,
         {20, 40, 560, 560}},
    };
    for (const Case& c : cases) {
        St_sheet_layout layout = layout_sheets(c.options, c.cards, kUnit, 0);
        ASSERT_TRUE(layout.valid) << c.what;
        ASSERT_EQ(layout.sheets.size(), c.sheets) << c.what;
        // Index 3 in a grid two columns wide is column 1 of row 1. In the portrait case without
        // margins its paper is at (200, 300) and its content at (210, 310); the column and row
        // before it cover 190 and 290, which puts the collage's origin at (20, 20).
        const St_sheet& sheet = layout.sheets[c.sheet];
        expect_rect(sheet.content, c.content, c.what);
        EXPECT_DOUBLE_EQ(layout.scale, c.scale) << c.what;
        // place() gives the whole card, not cut to the content: the middle-row case expects 380 ×
        // 860 on a content of 190 × 280.
        expect_rect(layout.place(sheet, c.cards[0]), c.card, c.what);
    }
}

// The fitted scale is 200 / 100 = 2, so half of it leaves 100 units spare across and 200 down.
// Alignments 0, 1 and 2 put none, half or all of the spare before the collage, hence steps of 50
// and 100.
TEST(Sheet_layout, EveryAlignmentMovesTheCollageInsideTheArea) {
    // A 100 × 100 collage at half of its fitted size in a 200 × 300 area.
    for (int64_t v = 0; v < 3; ++v) {
        for (int64_t h = 0; h < 3; ++h) {
            St_sheet_options o = options(1, 1);
            o.fit = 50;
            o.align_h = h;
            o.align_v = v;
            St_sheet_layout layout = layout_sheets(o, {{0, 0, 100, 100}}, kUnit, 0);
            ASSERT_EQ(layout.sheets.size(), 1u);
            rect card = layout.place(layout.sheets[0], {0, 0, 100, 100});
            EXPECT_DOUBLE_EQ(card.x, 50.0 * static_cast<double>(h)) << h << "," << v;
            EXPECT_DOUBLE_EQ(card.y, 100.0 * static_cast<double>(v)) << h << "," << v;
            EXPECT_DOUBLE_EQ(card.width, 100) << h << "," << v;
        }
    }
}

// If a sheet's content ended before its neighbour's began, the joined poster would lose a strip of
// the collage; if it ended after, the strip would be printed twice.
TEST(Sheet_layout, NeighbouringSheetsContinueTheCollageWithoutGapOrRepetition) {
    St_sheet_options landscape = options(3, 2, 15, 10);
    landscape.paper_width = 30;
    landscape.paper_height = 20;
    St_sheet_options centred = options(2, 2, 5, 25);
    centred.align_h = centred.align_v = 1;
    for (const St_sheet_options& o : {options(3, 2, 15, 10), landscape, centred}) {
        St_sheet_layout layout = layout_sheets(o, {{-40, 10, 500, 300}}, kUnit, 10);
        ASSERT_EQ(layout.sheets.size(), static_cast<size_t>(o.columns * o.rows));
        // What each sheet shows, in collage units: its content seen from the collage's origin.
        auto shown = [&](const St_sheet& s) {
            // Subtracting the origin removes the paper's place in the grid, and dividing by the
            // scale undoes the enlargement, so the scale must not be 0 here. The division rounds,
            // hence the tolerance of 1e-9 below.
            return rect{(s.content.x - s.origin.x) / layout.scale,
                        (s.content.y - s.origin.y) / layout.scale, s.content.width / layout.scale,
                        s.content.height / layout.scale};
        };
        for (const St_sheet& s : layout.sheets) {
            int64_t index = s.row * o.columns + s.column;
            // Comparing addresses shows that the sheet stored at row * columns + column is this
            // very one; the neighbour lookups below depend on that order.
            EXPECT_EQ(&layout.sheets[static_cast<size_t>(index)], &s) << "pages run row by row";
            if (s.column + 1 < o.columns) {
                const St_sheet& right = layout.sheets[static_cast<size_t>(index + 1)];
                EXPECT_NEAR(shown(s).right(), shown(right).x, 1e-9);
                EXPECT_NEAR(shown(s).y, shown(right).y, 1e-9);
            }
            if (s.row + 1 < o.rows) {
                const St_sheet& below = layout.sheets[static_cast<size_t>(index + o.columns)];
                EXPECT_NEAR(shown(s).bottom(), shown(below).y, 1e-9);
                EXPECT_NEAR(shown(s).x, shown(below).x, 1e-9);
            }
        }
    }
}

TEST(Sheet_layout, ThreeColumnsOfOneCardEachShowOneCardPerSheet) {
    std::vector<rect> cards = {{0, 0, 100, 100}, {100, 0, 100, 100}, {200, 0, 100, 100}};
    St_sheet_options o = options(3, 1);
    o.paper_width = 30;
    o.paper_height = 30;
    // The collage is 300 × 100 and the area 900 × 300, so the scale is 3 and a card is drawn 300
    // units wide, exactly one sheet.
    St_sheet_layout layout = layout_sheets(o, cards, kUnit, 10);
    ASSERT_EQ(layout.sheets.size(), 3u);
    for (size_t s = 0; s < 3; ++s) {
        for (size_t c = 0; c < 3; ++c) {
            // A card that merely touches the content's edge overlaps it by no width and counts as
            // empty. shows() would not do here, as it also accepts cards a little outside the
            // content.
            rect drawn =
                intersection(layout.place(layout.sheets[s], cards[c]), layout.sheets[s].content);
            EXPECT_EQ(!drawn.empty(), s == c) << "sheet " << s << " card " << c;
        }
    }
}

TEST(Sheet_layout, BadSettingsGiveASoundLayout) {
    std::vector<rect> card = {{0, 0, 100, 50}};
    // Zero or negative counts are one sheet, as the preview shows them; a huge count is capped.
    EXPECT_EQ(layout_sheets(options(0, 0), card, kUnit, 0).sheets.size(), 1u);
    // A bad count is replaced on its own side alone: -3 columns become 1 and the 2 rows stay.
    EXPECT_EQ(layout_sheets(options(-3, 2), card, kUnit, 0).sheets.size(), 2u);
    EXPECT_EQ(layout_sheets(options(1000000000, 1), card, kUnit, 0).sheets.size(),
              static_cast<size_t>(kMaxSheetsPerSide));

    // Margins wider than the sheet leave no content: nothing shows, nothing is mirrored.
    St_sheet_layout wide = layout_sheets(options(1, 1, 150), card, kUnit, 0);
    // Two margins of 150 take 300 from a width of 200. The -100 left must come out as an empty
    // content, while the layout stays valid because the paper has a size.
    ASSERT_TRUE(wide.valid);
    EXPECT_TRUE(wide.sheets[0].content.empty());
    EXPECT_GE(wide.sheets[0].content.width, 0);
    EXPECT_FALSE(wide.shows(wide.sheets[0], card[0]));
    EXPECT_GE(wide.scale, 0);

    // Overlap bands wider than a middle sheet empty that sheet only.
    St_sheet_layout bands = layout_sheets(options(3, 1, 0, 120), card, kUnit, 0);
    // An outer sheet loses one band and keeps 200 - 120 = 80 units; the middle one loses two,
    // which is more than its width.
    EXPECT_FALSE(bands.sheets[0].content.empty());
    EXPECT_TRUE(bands.sheets[1].content.empty());

    // A paper of no size, or no room for the preview, lays out nothing.
    St_sheet_options no_paper = options(2, 2);
    no_paper.paper_width = 0;
    EXPECT_FALSE(layout_sheets(no_paper, card, kUnit, 0).valid);
    EXPECT_TRUE(layout_sheets(no_paper, card, kUnit, 0).sheets.empty());
    EXPECT_FALSE(layout_sheets(options(1, 1), card, 0, 0).valid);
    EXPECT_DOUBLE_EQ(preview_unit(no_paper, 800, 600, 10), 0);
    // The gaps on both sides of the sheet need 20 units where there are 5, so the unit is 0 and
    // not negative.
    EXPECT_DOUBLE_EQ(preview_unit(options(1, 1), 5, 5, 10), 0);

    // Negative margins, overlaps and fits read as 0.
    St_sheet_options negative = options(2, 1, -20, -10);
    negative.fit = -50;
    St_sheet_layout neg = layout_sheets(negative, card, kUnit, 0);
    expect_rect(neg.sheets[0].content, {0, 0, 200, 300}, "negative");
    EXPECT_DOUBLE_EQ(neg.scale, 0);

    // No cards, or a card without height, still give a layout.
    EXPECT_DOUBLE_EQ(layout_sheets(options(1, 1), {}, kUnit, 0).scale, 0);
    // A side of no length leaves the other one to set the scale: 200 / 100 = 2.
    EXPECT_DOUBLE_EQ(layout_sheets(options(1, 1), {{0, 0, 100, 0}}, kUnit, 0).scale, 2);
}

TEST(Sheet_layout, PreviewUnitFitsEverySheetAndItsGaps) {
    // Two 20 × 30 sheets side by side in 1000 × 500 with gaps of 10: height decides.
    EXPECT_DOUBLE_EQ(preview_unit(options(2, 1), 1000, 500, 10), 16);
    // In 500 × 1000 the width does: (500 - 30) / 40.
    EXPECT_DOUBLE_EQ(preview_unit(options(2, 1), 500, 1000, 10), 11.75);
    St_sheet_layout layout = layout_sheets(options(2, 1), {{0, 0, 1, 1}}, 16, 10);
    expect_rect(layout.sheets[1].paper, {340, 10, 320, 480}, "second sheet");
}

TEST(Sheet_layout, ASheetOnItsOwnPageShowsTheSameCards) {
    St_sheet_layout layout = layout_sheets(options(2, 2, 20, 10), {{0, 0, 300, 400}}, kUnit, 10);
    const St_sheet& last = layout.sheets[3];
    // With gaps of 10 the last paper lies at (220, 330), and moving it to (0, 0) must carry its
    // content and origin along. The same layout can still place cards on it, since the scale does
    // not change.
    St_sheet page = on_own_page(last);
    expect_rect(page.paper, {0, 0, 200, 300}, "paper");
    expect_rect(page.content, offset_rect(last.content, -last.paper.x, -last.paper.y), "content");
    rect on_sheet = layout.place(last, {0, 0, 300, 400});
    expect_rect(layout.place(page, {0, 0, 300, 400}),
                offset_rect(on_sheet, -last.paper.x, -last.paper.y), "card");
}

TEST(Sheet_layout, ShowsACardOnlyNearTheContent) {
    // The scale is 2. The reach depends on the card's drawn size, a tenth of 20 being 2 and a
    // tenth of 200 being 20, so of the two cards outside the content the farther one shows.
    St_sheet_layout layout = layout_sheets(options(1, 1), {{0, 0, 100, 50}}, kUnit, 0);
    const St_sheet& s = layout.sheets[0];
    EXPECT_TRUE(layout.shows(s, {0, 0, 100, 50}));
    // Drawn at (205, 0, 20, 20): its grown rectangle starts at 203, past the content's 200.
    EXPECT_FALSE(layout.shows(s, {102.5, 0, 10, 10}));
    // Drawn at (210, 0, 200, 20): a tenth of its width reaches back to 190.
    EXPECT_TRUE(layout.shows(s, {105, 0, 100, 10}));
}

TEST(Cut_lines, MarkTheOuterEdgesOfTheOverlapBands) {
    // 2 × 2 sheets, margins 20, overlap 10: the first sheet's content is (20, 20, 150, 250).
    St_sheet_layout layout = layout_sheets(options(2, 2, 20, 10), {{0, 0, 1, 1}}, kUnit, 0);
    // A corner sheet of this grid has two inner edges and so two lines, the upright one first.
    // They cross the whole paper, margins included.
    std::vector<St_line> first = cut_lines(layout, layout.sheets[0]);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_DOUBLE_EQ(first[0].from.x, 191);  // right: content's right + 1 + 2 bands
    EXPECT_DOUBLE_EQ(first[0].from.y, 0);
    EXPECT_DOUBLE_EQ(first[0].to.y, 300);
    EXPECT_DOUBLE_EQ(first[1].from.y, 291);  // bottom
    EXPECT_DOUBLE_EQ(first[1].to.x, 200);
    std::vector<St_line> last = cut_lines(layout, layout.sheets[3]);
    ASSERT_EQ(last.size(), 2u);
    // Positions count from the corner of the whole grid: this content starts at 200 + 20 + 10 =
    // 230, and 230 - 1 - 10 = 219.
    EXPECT_DOUBLE_EQ(last[0].from.x, 219);  // left: content's left - 1 - a band
    EXPECT_DOUBLE_EQ(last[1].from.y, 319);  // top
    // Without overlaps there is nothing to cut along.
    St_sheet_layout flat = layout_sheets(options(2, 2, 20, 0), {{0, 0, 1, 1}}, kUnit, 0);
    EXPECT_TRUE(cut_lines(flat, flat.sheets[0]).empty());
}

}  // namespace
}  // namespace quovex
