#pragma once
// A separator line between groups of controls, drawn by the control itself so that it looks
// the same on every desktop theme.

#include <cstdint>

#include "framework/paintbox.h"
#include "runtime/enum_names.h"

namespace quovex {

class C_Form;

QUOVEX_ENUM(direction, HORIZONTAL_LINE, VERTICAL_LINE)
QUOVEX_ENUM(style_sepator, FLAT, RAISED, LOWERED)

class C_Separator : public Zant_class<C_Separator, C_Paintbox> {
public:
    // Points across the line: room for the two-pixel etched line and a little air.
    static constexpr double kThickness = 6;

    quovex::direction direction = quovex::direction::HORIZONTAL_LINE;
    style_sepator style = style_sepator::LOWERED;

    // As long as its column along the line, kThickness across it.
    int64_t layout_width_px() const override;
    int64_t layout_height_px() const override;

    void before_paint() override;
};

Ref<C_Separator> new_separator(const Ref<C_Form>& form, const Str& name,
                               direction along = direction::HORIZONTAL_LINE,
                               style_sepator style = style_sepator::LOWERED);

}  // namespace quovex
