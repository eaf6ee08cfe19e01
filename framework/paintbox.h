#pragma once
// The paint box: the drawing surface of a form. For now a plain panel that may fill its
// column; its off-screen buffer, painting stages and scroll bars build on this.

#include "framework/control.h"

namespace quovex {

class C_Form;

class C_Paintbox : public Zant_class<C_Paintbox, C_Control> {
public:
    C_Paintbox() { can_fill = true; }
    Str options;
    // Asks for a repaint of the whole box.
    void invalidate();
};

Ref<C_Paintbox> new_paintbox(const Ref<C_Form>& form, const Str& name, const Str& options);

}  // namespace quovex
