#include "editor/report_print_pages.h"

namespace quovex {

void C_Report_print_pages::prepare() {
    layout_ = poster_layout(poster);
    pages.clear();
    current_page = 0;
    columns = layout_.columns;
    rows = layout_.rows;
    overlap_mm = poster.options.overlap;
    overlap = layout_.overlap;
    if (!layout_.valid || layout_.sheets.empty()) return;
    const St_sheet_options& o = poster.options;
    sheet_size = {o.paper_width * kPointsPerCm, o.paper_height * kPointsPerCm};
    // The page keeps its portrait size and is marked turned, so the printer feeds the paper
    // it has; the canvas is then as wide as the sheet.
    bool turned = sheet_size.x > sheet_size.y;
    point portrait = turned ? point{sheet_size.y, sheet_size.x} : sheet_size;
    margins = {o.margin_left * kPointsPerCm / 10, o.margin_right * kPointsPerCm / 10,
               o.margin_top * kPointsPerCm / 10, o.margin_bottom * kPointsPerCm / 10};
    auto n = static_cast<int64_t>(layout_.sheets.size());
    for (int64_t i = 0; i < n; ++i) {
        set_page(page_size::CUSTOM_SIZE, portrait, false, turned);
        if (i + 1 < n) next_page();
    }
}

void C_Report_print_pages::render_page(int64_t page) {
    C_Report::render_page(page);
    if (canvas.is_none() || page < 0 || page >= static_cast<int64_t>(layout_.sheets.size())) return;
    sheet_column = columns > 0 ? page % columns : 0;
    sheet_row = columns > 0 ? page / columns : 0;
    paint_poster_sheet(canvas, layout_, on_own_page(layout_.sheets[static_cast<size_t>(page)]),
                       poster, pictures_);
}

}  // namespace quovex
