#pragma once
// The pages of a collage print: one page per sheet of the poster's grid, each showing its part
// of the collage.

#include <cstdint>

#include "editor/poster_print.h"
#include "framework/report.h"

namespace quovex {

class C_Report_print_pages : public Zant_class<C_Report_print_pages, C_Report> {
public:
    St_poster poster;       // what the print dialog asked for
    point sheet_size;       // paper size in points, orientation applied
    double overlap_mm = 0;  // the overlap bands, millimetres
    double overlap = 0;     // the same in points
    int64_t columns = 0, rows = 0;
    int64_t sheet_column = 0, sheet_row = 0;  // the sheet of the page being rendered

    // One page of the sheet's size per sheet, row by row; none when there is no paper.
    void prepare() override;
    // White paper, then the cards of that sheet and its cut lines.
    void render_page(int64_t page) override;

    Poster_pictures& pictures() { return pictures_; }

private:
    St_sheet_layout layout_;
    Poster_pictures pictures_;
};

}  // namespace quovex
