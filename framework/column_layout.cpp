/*
 * Computes where columns go in a client area and where controls go inside a column, as plain
 * rectangle arithmetic that touches no widget and keeps no state between calls. Columns are placed
 * by peeling bands off the client area: top and bottom first, then the sides, and the centre gets
 * what is left. Controls are grouped into horizontal bands, the bands are stacked over the area's
 * height, and then each control is set within its band. Results are indexed like the input, so a
 * caller can match them up by position.
 */
#include "framework/column_layout.h"

#include <algorithm>
#include <cstddef>

namespace quovex {

int64_t layout_priority(layout kind) {
    switch (kind) {
        case layout::TOP: return 0;
        case layout::LEFT: return 1;
        case layout::CENTER: return 2;
        case layout::RIGHT: return 3;
        case layout::BOTTOM: return 4;
    }
    // Reached for a value outside the enum, which then ranks like CENTER.
    return 2;
}

// A new column goes behind those of its own kind and before the first one of a higher rank. With
// TOP, LEFT, RIGHT in the list, a new LEFT skips TOP (0 < 1) and its own kind, and stops at RIGHT,
// giving position 2.
int64_t column_insert_position(const std::vector<layout>& order, layout kind) {
    const int64_t priority = layout_priority(kind);
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] != kind && layout_priority(order[i]) >= priority)
            return static_cast<int64_t>(i);
    return static_cast<int64_t>(order.size());
}

namespace {

int64_t non_negative(int64_t value) {
    return std::max<int64_t>(value, 0);
}

bool is_side(layout kind) {
    return kind == layout::LEFT || kind == layout::RIGHT;
}

}  // namespace

// The passes depend on their order: TOP and BOTTOM run first and so span the full width, while
// side columns get the height these leave. Hidden and nested columns take no space and get nothing
// but their visible flag.
std::vector<Column_place> arrange_columns(const std::vector<Column_box>& columns_in_order,
                                          int64_t client_width, int64_t client_height) {
    const auto& columns = columns_in_order;
    std::vector<Column_place> places(columns.size());
    // Nested columns are placed inside their parent by the caller; hidden ones only vanish.
    auto arranged = [&](size_t i) { return !columns[i].hidden && !columns[i].has_parent; };
    auto each = [&](layout kind, auto&& place) {
        for (size_t i = 0; i < columns.size(); ++i)
            if (arranged(i) && columns[i].kind == kind) place(columns[i], places[i]);
    };
    for (size_t i = 0; i < columns.size(); ++i) places[i].visible = !columns[i].hidden;

    // x and y are the free area's left and top, h its height. Until the side pass ends, w serves
    // as its right edge, which equals its width while x is 0.
    int64_t x = 0, y = 0, w = client_width, h = client_height;
    each(layout::TOP, [&](const Column_box& column, Column_place& place) {
        place.rect = {x, y, w, column.height};
        y += column.height;
        h -= column.height;
    });
    // The first BOTTOM column in order ends up lowest. In a height of 100 with a TOP of 20 and a
    // BOTTOM of 30, h goes from 80 to 50 and the bottom column starts at 70.
    each(layout::BOTTOM, [&](const Column_box& column, Column_place& place) {
        h = non_negative(h - column.height);
        place.rect = {x, y + h, w, column.height};
    });
    // LEFT and RIGHT in one pass, in column order.
    int64_t lefts = 0, rights = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (!arranged(i) || !is_side(columns[i].kind)) continue;
        const int64_t width = columns[i].width;
        if (columns[i].kind == layout::LEFT) {
            ++lefts;
            places[i].rect = {x, y, width, h};
            x += width;
        } else {
            ++rights;
            // The right edge moves in before the rectangle is set, so the first RIGHT column is
            // the outermost.
            w -= width;
            places[i].rect = {w, y, width, h};
        }
    }
    // Turns the right edge into a width: in a client width of 300, a LEFT of 50 and a RIGHT of 80
    // give x = 50 and w = 220, so 170 for the centre.
    w -= x;
    bool center_took_part = false;
    // The first arranged centre gets the remainder, at least 1 by 1 even when the other columns
    // use up the area; further centres are made invisible.
    each(layout::CENTER, [&](const Column_box&, Column_place& place) {
        if (center_took_part)
            place.visible = false;
        else
            place.rect = {x, y, w > 0 ? w : 1, h > 0 ? h : 1};
        center_took_part = true;
    });

    // Without a centre, a LEFT and a RIGHT column would leave a dead gap between them.
    const bool shared = !center_took_part && lefts > 0 && rights > 0;
    // Replaces the side rectangles from the pass above with equal shares of the client width. The
    // division's remainder stays as a gap in the middle: a width of 100 for three columns gives 33
    // each and 1 left over.
    if (shared) {
        const int64_t share = client_width / (lefts + rights);
        x = 0;
        w = client_width;
        for (size_t i = 0; i < columns.size(); ++i) {
            if (!arranged(i) || !is_side(columns[i].kind)) continue;
            if (columns[i].kind == layout::LEFT) {
                places[i].rect = {x, y, share, h};
                x += share;
            } else {
                w -= share;
                places[i].rect = {w, y, share, h};
            }
        }
    }

    for (size_t i = 0; i < columns.size(); ++i) {
        auto& place = places[i];
        if (!arranged(i) || !place.visible) continue;
        const layout kind = columns[i].kind;
        // Marks the dimensions computed here; the others are the column's own, such as the width
        // of an unshared side column or the height of a TOP one.
        place.apply_width = shared || !is_side(kind);
        place.apply_height = kind != layout::TOP && kind != layout::BOTTOM;
        // A widget cannot be smaller than empty; the positions stay as computed.
        place.rect.width = non_negative(place.rect.width);
        place.rect.height = non_negative(place.rect.height);
    }
    return places;
}

namespace {

// The i-th of `parts` nearly equal parts of `total`; the first parts take the remainder so
// the parts add up exactly. Nothing is shared out of a negative total.
int64_t share_of(int64_t total, int64_t parts, int64_t i) {
    // For example, 10 in 3 parts gives 4, 3 and 3.
    if (parts <= 0 || total <= 0) return 0;
    return total / parts + (i < total % parts ? 1 : 0);
}

// A horizontal band of the area: one row of controls, one pair, or one listed control.
// `height` starts as the tallest non-filling control; a band holding a filling control
// stretches by a share of the height the bands leave.
struct Band {
    int64_t height = 0;
    bool stretch = false;
    int64_t y = 0;
};

// Stacks the bands from the area's top, `gap` apart; the height they leave goes to the
// stretching ones.
void stack_bands(std::vector<Band>& bands, const i_rect& area, int64_t gap) {
    int64_t used = 0, stretching = 0;
    for (size_t i = 0; i < bands.size(); ++i) {
        used += bands[i].height + (i > 0 ? gap : 0);
        if (bands[i].stretch) ++stretching;
    }
    // With an area height of 100, a gap of 10, a fixed band of 20 and a stretching one of 0, 70 is
    // left for the second, which starts at 30. When the bands don't fit, nothing is added and they
    // run past the area's bottom.
    const int64_t leftover = area.height - used;
    int64_t y = area.y, k = 0;
    for (auto& band : bands) {
        if (band.stretch) band.height += share_of(leftover, stretching, k++);
        band.y = y;
        y += band.height + gap;
    }
}

i_rect centred_in(const Band& band, int64_t x, int64_t width, int64_t height) {
    return {x, band.y + (band.height - height) / 2, width, height};
}

// Zero is a valid index, so the largest value marks a unit without a label.
constexpr size_t kNoLabel = static_cast<size_t>(-1);

// What a row places as one piece: a control, or a label with its control below it.
struct Unit {
    size_t control = 0;
    size_t label = kNoLabel;
    int64_t width = 0;  // natural width; a filling unit grows from here
    int64_t height = 0;
    bool fill = false;
};

struct Row {
    std::vector<Unit> units;
    int64_t width = 0;  // natural width, gaps included
};

// Hidden controls are dropped before pairing, so a label joins the next control that is shown. A
// label followed by another label, or by nothing, becomes a unit of its own.
std::vector<Unit> units_of(const std::vector<Control_box>& controls, bool labels_above,
                           int64_t gap) {
    std::vector<Unit> units;
    std::vector<size_t> shown;
    for (size_t i = 0; i < controls.size(); ++i)
        if (!controls[i].hidden) shown.push_back(i);
    for (size_t k = 0; k < shown.size(); ++k) {
        Unit unit;
        // Taking the label also advances k, so the control index read next is the one after it.
        if (labels_above && controls[shown[k]].is_label && k + 1 < shown.size() &&
            !controls[shown[k + 1]].is_label)
            unit.label = shown[k++];
        unit.control = shown[k];
        const Control_box& control = controls[unit.control];
        unit.fill = control.fill;
        // A filling control's own size does not count: it takes what the others leave.
        unit.width = unit.fill ? 0 : control.width;
        unit.height = unit.fill ? 0 : control.height;
        // Label size counts even for a filling control, so the unit never starts narrower than its
        // label or lower than label plus gap.
        if (unit.label != kNoLabel) {
            const Control_box& label = controls[unit.label];
            unit.width = std::max(unit.width, label.width);
            unit.height += label.height + gap;
        }
        units.push_back(unit);
    }
    return units;
}

std::vector<Row> pack_rows(const std::vector<Unit>& units, int64_t area_width, int64_t gap) {
    std::vector<Row> rows;
    for (const Unit& unit : units) {
        // Gaps count towards the limit: with an area of 100 and a gap of 5, widths 40 and 40 make
        // 85, and a 30 would make 120, so it opens a new row. A unit wider than the area gets a
        // row to itself.
        if (rows.empty() ||
            (!rows.back().units.empty() && rows.back().width + gap + unit.width > area_width))
            rows.emplace_back();
        Row& row = rows.back();
        row.width += (row.units.empty() ? 0 : gap) + unit.width;
        row.units.push_back(unit);
    }
    return rows;
}

void arrange_rows(controls_layout mode, const i_rect& area,
                  const std::vector<Control_box>& controls, int64_t gap,
                  std::vector<i_rect>& rects) {
    const bool labels_above = mode == controls_layout::CONTROLS_LEFT_LABELS_ABOVE;
    std::vector<Row> rows = pack_rows(units_of(controls, labels_above, gap), area.width, gap);
    std::vector<Band> bands(rows.size());
    bool any_stretch = false;
    for (size_t r = 0; r < rows.size(); ++r) {
        for (const Unit& unit : rows[r].units) {
            bands[r].height = std::max(bands[r].height, unit.height);
            bands[r].stretch = bands[r].stretch || unit.fill;
        }
        any_stretch = any_stretch || bands[r].stretch;
    }
    // A lone row without a filling control takes the whole area height, which centres its controls
    // vertically in the modes that centre within the band.
    if (bands.size() == 1 && !any_stretch) bands[0].stretch = true;
    stack_bands(bands, area, gap);

    for (size_t r = 0; r < rows.size(); ++r) {
        Row& row = rows[r];
        const Band& band = bands[r];
        const int64_t count = static_cast<int64_t>(row.units.size());
        int64_t spare = area.width - row.width;
        int64_t fills = 0;
        for (const Unit& unit : row.units) fills += unit.fill ? 1 : 0;
        // Filling units split the spare width. None is then left for alignment, so spare becomes 0
        // below; a negative spare adds nothing.
        for (int64_t k = 0; Unit & unit : row.units)
            if (unit.fill) unit.width += share_of(spare, fills, k++);
        if (fills > 0) spare = 0;

        int64_t x = area.x;
        if (mode == controls_layout::CONTROLS_RIGHT) x += non_negative(spare);
        if (mode == controls_layout::CONTROLS_CENTER) x += non_negative(spare) / 2;
        for (int64_t k = 0; k < count; ++k) {
            const Unit& unit = row.units[static_cast<size_t>(k)];
            const Control_box& control = controls[unit.control];
            int64_t ux = x;
            // The last unit of the last row moves to the area's right edge, but never left of its
            // place in the row, so it cannot cover its neighbour.
            if (mode == controls_layout::CONTROLS_LEFT_LAST_RIGHT && r + 1 == rows.size() &&
                k + 1 == count)
                ux = std::max(ux, area.right() - unit.width);
            if (unit.label != kNoLabel) {
                // Labels hang from the row's top so that they line up.
                const Control_box& label = controls[unit.label];
                rects[unit.label] = {ux, band.y, label.width, label.height};
                const int64_t below = label.height + gap;
                rects[unit.control] =
                    unit.fill ? i_rect{ux, band.y + below, unit.width, band.height - below}
                              : i_rect{ux, band.y + below, control.width, control.height};
            } else if (labels_above) {
                // Without a label the control still starts at the row's top, level with the labels
                // beside it, instead of being centred.
                rects[unit.control] = unit.fill ? i_rect{ux, band.y, unit.width, band.height}
                                                : i_rect{ux, band.y, control.width, control.height};
            } else {
                rects[unit.control] = unit.fill
                                          ? i_rect{ux, band.y, unit.width, band.height}
                                          : centred_in(band, ux, control.width, control.height);
            }
            x = ux + unit.width + gap;
            // Spare width goes between the units: 11 over three units widens the two gaps by 6 and
            // 5. A single unit has no gap and stays at the left.
            if (mode == controls_layout::CONTROLS_JUSTIFY) x += share_of(spare, count - 1, k);
        }
    }
}

// Each shown control gets a band of its own, so shown and bands share one index. A width of 0
// means the full area width.
void arrange_list(const i_rect& area, const std::vector<Control_box>& controls, int64_t gap,
                  std::vector<i_rect>& rects) {
    std::vector<size_t> shown;
    std::vector<Band> bands;
    for (size_t i = 0; i < controls.size(); ++i) {
        if (controls[i].hidden) continue;
        shown.push_back(i);
        bands.push_back({controls[i].fill ? 0 : controls[i].height, controls[i].fill});
    }
    stack_bands(bands, area, gap);
    for (size_t k = 0; k < shown.size(); ++k) {
        const Control_box& control = controls[shown[k]];
        const bool full = control.fill || control.width == 0;
        rects[shown[k]] = {area.x, bands[k].y, full ? area.width : control.width, bands[k].height};
    }
}

// Shown controls alternate between a left and a right cell, and positions k and k + 1 of an even k
// share band k / 2. Hiding one control therefore shifts all later ones to the other side.
void arrange_pairs(const i_rect& area, const std::vector<Control_box>& controls, int64_t gap,
                   std::vector<i_rect>& rects) {
    std::vector<size_t> shown;
    for (size_t i = 0; i < controls.size(); ++i)
        if (!controls[i].hidden) shown.push_back(i);
    const size_t pairs = (shown.size() + 1) / 2;
    std::vector<Band> bands(pairs);
    int64_t left_width = 0;
    for (size_t k = 0; k < shown.size(); ++k) {
        const Control_box& control = controls[shown[k]];
        Band& band = bands[k / 2];
        band.stretch = band.stretch || control.fill;
        // Filling controls don't affect the natural sizes; they adapt to the cell and the
        // stretched band.
        if (control.fill) continue;
        band.height = std::max(band.height, control.height);
        if (k % 2 == 0) left_width = std::max(left_width, control.width);
    }
    stack_bands(bands, area, gap);
    // All right cells start at one x: with left widths of 50 and 70, a gap of 10 and an area of
    // 200 from x = 0, they start at 80 and are 120 wide.
    const int64_t right_x = area.x + left_width + gap;
    for (size_t k = 0; k < shown.size(); ++k) {
        const Control_box& control = controls[shown[k]];
        const Band& band = bands[k / 2];
        // With an odd count the last control has no partner, so its cell is the whole area width.
        const bool alone = k % 2 == 0 && k + 1 == shown.size();
        const int64_t x = k % 2 == 0 ? area.x : right_x;
        const int64_t cell = alone ? area.width : k % 2 == 0 ? left_width : area.right() - x;
        const int64_t width = control.fill || control.width == 0 ? cell : control.width;
        rects[shown[k]] = control.fill ? i_rect{x, band.y, width, band.height}
                                       : centred_in(band, x, width, control.height);
    }
}

}  // namespace

// Negative gaps and sizes are raised to 0 first, as the helpers add them up without checking.
// Hidden controls keep the value-initialised rectangle, so the result still has one entry per
// input.
std::vector<i_rect> arrange_controls(controls_layout mode, const i_rect& area,
                                     const std::vector<Control_box>& controls_in, int64_t gap) {
    gap = non_negative(gap);
    std::vector<Control_box> controls = controls_in;
    for (Control_box& control : controls) {
        control.width = non_negative(control.width);
        control.height = non_negative(control.height);
    }
    std::vector<i_rect> rects(controls.size());
    switch (mode) {
        case controls_layout::CONTROLS_TOP_TO_BOTTOM:
            arrange_list(area, controls, gap, rects);
            break;
        case controls_layout::CONTROLS_VERTICAL_2: arrange_pairs(area, controls, gap, rects); break;
        // Positions are relative to the area's origin; a filling control ignores its own position
        // and covers the area, whatever else lies there.
        case controls_layout::CONTROLS_MANUAL:
            for (size_t i = 0; i < controls.size(); ++i) {
                const Control_box& control = controls[i];
                if (control.hidden) continue;
                rects[i] = control.fill ? area
                                        : i_rect{area.x + control.x, area.y + control.y,
                                                 control.width, control.height};
            }
            break;
        default: arrange_rows(mode, area, controls, gap, rects); break;
    }
    // Cells can come out negative in a small area, such as a right cell that begins beyond the
    // area's edge; sizes are cut to 0 and positions stay.
    for (i_rect& rect : rects) {
        rect.width = non_negative(rect.width);
        rect.height = non_negative(rect.height);
    }
    return rects;
}

}  // namespace quovex
