#pragma once
// How a collage is spread over a poster of sheets: a grid of columns × rows of one paper size,
// margins on every sheet, blank overlap bands along the inner edges (for gluing), a fit
// percentage and a 3 × 3 alignment. The preview and the printed pages use the same layout, so
// each preview sheet shows exactly what its printed page will. Pure computation, no window.

#include <cstdint>
#include <string_view>
#include <vector>

#include "framework/geometry.h"

namespace quovex {

// The size in centimetres named by an item of the paper list ("A4  21 x 29.7": the third piece
// from the end and the last one); zero for a text that names no size.
point paper_size_from_text(std::string_view text);

struct St_sheet_options {
    double paper_width = 21, paper_height = 29.7;  // centimetres, orientation applied
    int64_t columns = 1, rows = 1;
    double margin_left = 20, margin_right = 20, margin_top = 20, margin_bottom = 20;  // mm
    double overlap = 10;                                                              // mm
    double fit = 100;                                                                 // percent
    int64_t align_h = 0, align_v = 0;  // 0 left / top, 1 centre, 2 right / bottom
};

struct St_sheet {
    int64_t column = 0, row = 0;
    rect paper;    // the whole sheet
    rect content;  // the sheet less its margins and overlap bands; may be empty
    // Where the collage's top-left corner lands on this sheet (usually outside it): the
    // collage continues from sheet to sheet without gap or repetition.
    point origin;
};

// The sheet moved so that its paper starts at (0, 0): a printed page of its own.
St_sheet on_own_page(const St_sheet& sheet);

struct St_sheet_layout {
    // False when there is nothing to lay out on (a paper of no size, a preview too small).
    bool valid = false;
    int64_t columns = 0, rows = 0;
    double unit = 0;               // units per centimetre of paper
    double mm = 0;                 // units per millimetre of margin or overlap
    double overlap = 0;            // width of an overlap band, in units
    rect collage;                  // the box around every card, in page units
    double scale = 0;              // collage units to sheet units
    std::vector<St_sheet> sheets;  // row by row, each from the left: the order of the pages

    // A card's rectangle (page units) as drawn on `sheet`, before clipping to its content.
    rect place(const St_sheet& sheet, const rect& card) const;
    // Whether the card, grown by a tenth of its size on each side, meets the sheet's content.
    bool shows(const St_sheet& sheet, const rect& card) const;
};

// A poster larger than this many sheets a side is refused by clamping: nobody glues more, and
// a mistyped count must not allocate millions of sheets.
inline constexpr int64_t kMaxSheetsPerSide = 100;

// The layout in units of `unit` per centimetre of paper, with `gap` units around and between
// the sheets (the preview shows them side by side; a printed page has no gap).
St_sheet_layout layout_sheets(const St_sheet_options& options, const std::vector<rect>& cards,
                              double unit, double gap);

// The unit per centimetre that fits every sheet, with its gaps, into a box of that size.
double preview_unit(const St_sheet_options& options, double width, double height, double gap);

struct St_line {
    point from, to;
};

// The red cut lines of a printed sheet: at the outer edge of each overlap band it has, reaching
// from the paper's edge across the whole page.
std::vector<St_line> cut_lines(const St_sheet_layout& layout, const St_sheet& sheet);

}  // namespace quovex
