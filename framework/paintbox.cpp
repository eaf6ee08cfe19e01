#include "framework/paintbox.h"

#include "framework/form.h"

namespace quovex {

void C_Paintbox::invalidate() { native::repaint_window(form.lock()->native_id); }

Ref<C_Paintbox> new_paintbox(const Ref<C_Form>& form, const Str& name, const Str& options) {
    Ref<C_Paintbox> box = C_Paintbox::create();
    box->options = options;
    box->attach(form, name, native::control_kind::PANEL, Str());
    return box;
}

}  // namespace quovex
