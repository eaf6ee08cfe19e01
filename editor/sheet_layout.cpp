#include "editor/sheet_layout.h"

#include <algorithm>
#include <cmath>

#include "runtime/numbers.h"

namespace quovex {

namespace {

// Negative, infinite and NaN lengths all read as nothing.
double length_or_zero(double value) {
    return std::isfinite(value) && value > 0 ? value : 0;
}

// Where content of `extent` starts in `room` for an alignment of 0 (start), 1 or 2 (end).
double aligned(int64_t align, double room, double extent) {
    if (align <= 0) return 0;
    if (align == 1) return (room - extent) / 2;
    return room - extent;
}

}  // namespace

point paper_size_from_text(std::string_view text) {
    // Split at every single space, so double spaces give empty pieces: the pieces counted
    // from the end are what the list's texts keep stable.
    std::vector<std::string_view> pieces;
    size_t start = 0;
    for (;;) {
        size_t space = text.find(' ', start);
        pieces.push_back(
            text.substr(start, space == std::string_view::npos ? space : space - start));
        if (space == std::string_view::npos) break;
        start = space + 1;
    }
    if (pieces.size() < 3) return {};
    return {length_or_zero(parse_real(pieces[pieces.size() - 3])),
            length_or_zero(parse_real(pieces.back()))};
}

St_sheet on_own_page(const St_sheet& sheet) {
    St_sheet moved = sheet;
    double dx = -sheet.paper.x, dy = -sheet.paper.y;
    moved.paper = offset_rect(sheet.paper, dx, dy);
    moved.content = offset_rect(sheet.content, dx, dy);
    moved.origin = offset_point(sheet.origin, dx, dy);
    return moved;
}

rect St_sheet_layout::place(const St_sheet& sheet, const rect& card) const {
    return {sheet.origin.x + card.x * scale, sheet.origin.y + card.y * scale, card.width * scale,
            card.height * scale};
}

bool St_sheet_layout::shows(const St_sheet& sheet, const rect& card) const {
    if (sheet.content.empty()) return false;
    rect drawn = place(sheet, card);
    return intersects(inflate(drawn, drawn.width / 10, drawn.height / 10), sheet.content);
}

double preview_unit(const St_sheet_options& options, double width, double height, double gap) {
    int64_t columns = std::clamp<int64_t>(options.columns, 1, kMaxSheetsPerSide);
    int64_t rows = std::clamp<int64_t>(options.rows, 1, kMaxSheetsPerSide);
    double paper_w = length_or_zero(options.paper_width);
    double paper_h = length_or_zero(options.paper_height);
    if (paper_w == 0 || paper_h == 0) return 0;
    double unit = std::min(
        (width - gap * static_cast<double>(columns + 1)) / (static_cast<double>(columns) * paper_w),
        (height - gap * static_cast<double>(rows + 1)) / (static_cast<double>(rows) * paper_h));
    return length_or_zero(unit);
}

St_sheet_layout layout_sheets(const St_sheet_options& options, const std::vector<rect>& cards,
                              double unit, double gap) {
    St_sheet_layout out;
    double paper_w = length_or_zero(options.paper_width);
    double paper_h = length_or_zero(options.paper_height);
    unit = length_or_zero(unit);
    if (paper_w == 0 || paper_h == 0 || unit == 0) return out;
    out.valid = true;
    int64_t columns = std::clamp<int64_t>(options.columns, 1, kMaxSheetsPerSide);
    int64_t rows = std::clamp<int64_t>(options.rows, 1, kMaxSheetsPerSide);
    out.columns = columns;
    out.rows = rows;
    out.unit = unit;
    // A millimetre is a tenth of the centimetre unit: a 20 mm margin prints 20 mm wide, and the
    // contents of the sheets add up to exactly the area the collage is fitted into.
    out.mm = unit / 10;
    double m_left = length_or_zero(options.margin_left) * out.mm;
    double m_right = length_or_zero(options.margin_right) * out.mm;
    double m_top = length_or_zero(options.margin_top) * out.mm;
    double m_bottom = length_or_zero(options.margin_bottom) * out.mm;
    out.overlap = length_or_zero(options.overlap) * out.mm;
    double o = out.overlap;
    double sheet_w = unit * paper_w, sheet_h = unit * paper_h;

    // Each sheet's content; margins or bands wider than the sheet leave it empty, never
    // negative, so such a sheet shows nothing instead of a mirrored slice.
    auto content_extent = [&](int64_t index, int64_t count, double size, double before,
                              double after, double* lead) {
        double extent = size - before - after;
        *lead = before;
        if (count > 1) {
            bool first = index == 0, last = index == count - 1;
            extent -= first || last ? o : 2 * o;
            if (!first) *lead += o;
        }
        return std::max(0.0, extent);
    };

    // The area the collage is fitted into: the sum of the contents of one row (one column).
    double area_w = 0, area_h = 0, lead = 0;
    for (int64_t c = 0; c < columns; ++c)
        area_w += content_extent(c, columns, sheet_w, m_left, m_right, &lead);
    for (int64_t r = 0; r < rows; ++r)
        area_h += content_extent(r, rows, sheet_h, m_top, m_bottom, &lead);
    area_w = std::max(1.0, area_w);
    area_h = std::max(1.0, area_h);

    // The box around every card; a box without width or height scales by its other side.
    if (!cards.empty()) {
        double left = cards[0].x, top = cards[0].y;
        double right = cards[0].right(), bottom = cards[0].bottom();
        for (const rect& card : cards) {
            left = std::min(left, card.x);
            top = std::min(top, card.y);
            right = std::max(right, card.right());
            bottom = std::max(bottom, card.bottom());
        }
        out.collage = {left, top, right - left, bottom - top};
    }
    double fit = length_or_zero(options.fit) / 100;
    double by_w = out.collage.width > 0 ? area_w / out.collage.width : 0;
    double by_h = out.collage.height > 0 ? area_h / out.collage.height : 0;
    double by = by_w > 0 && by_h > 0 ? std::min(by_w, by_h) : std::max(by_w, by_h);
    out.scale = length_or_zero(by * fit);

    double align_x = aligned(options.align_h, area_w, out.scale * out.collage.width);
    double align_y = aligned(options.align_v, area_h, out.scale * out.collage.height);

    out.sheets.reserve(static_cast<size_t>(columns * rows));
    double before_y = 0;  // content heights of the rows above
    for (int64_t r = 0; r < rows; ++r) {
        double lead_y = 0;
        double content_h = content_extent(r, rows, sheet_h, m_top, m_bottom, &lead_y);
        double before_x = 0;
        for (int64_t c = 0; c < columns; ++c) {
            double lead_x = 0;
            double content_w = content_extent(c, columns, sheet_w, m_left, m_right, &lead_x);
            St_sheet sheet;
            sheet.column = c;
            sheet.row = r;
            sheet.paper = {gap + static_cast<double>(c) * (sheet_w + gap),
                           gap + static_cast<double>(r) * (sheet_h + gap), sheet_w, sheet_h};
            sheet.content = {sheet.paper.x + lead_x, sheet.paper.y + lead_y, content_w, content_h};
            sheet.origin = {sheet.content.x - before_x + align_x - out.collage.x * out.scale,
                            sheet.content.y - before_y + align_y - out.collage.y * out.scale};
            out.sheets.push_back(sheet);
            before_x += content_w;
        }
        before_y += content_h;
    }
    return out;
}

std::vector<St_line> cut_lines(const St_sheet_layout& layout, const St_sheet& sheet) {
    std::vector<St_line> lines;
    if (layout.overlap <= 0) return lines;
    rect e = inflate(sheet.content, 1, 1);
    double o = layout.overlap;
    double bottom = std::max(sheet.paper.bottom(), e.bottom());
    double right = std::max(sheet.paper.right(), e.right());
    if (sheet.column >= 1) lines.push_back({{e.left() - o, sheet.paper.y}, {e.left() - o, bottom}});
    if (sheet.row >= 1) lines.push_back({{sheet.paper.x, e.top() - o}, {right, e.top() - o}});
    if (sheet.column < layout.columns - 1)
        lines.push_back({{e.right() + 2 * o, sheet.paper.y}, {e.right() + 2 * o, bottom}});
    if (sheet.row < layout.rows - 1)
        lines.push_back({{sheet.paper.x, e.bottom() + 2 * o}, {right, e.bottom() + 2 * o}});
    return lines;
}

}  // namespace quovex
