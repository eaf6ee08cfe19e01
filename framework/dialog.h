#pragma once
// Modal dialogs and the forms that apply the common appearance settings.

#include "framework/form.h"

namespace quovex {

class C_Dialog : public Zant_class<C_Dialog, C_Form> {
public:
    bool is_dialog() const override { return true; }
    // Shows the dialog over `owner` and runs a nested event loop until close_with; the owner
    // goes on handling its own events meanwhile. Returns the answer.
    Str show_modal(const Ref<C_Form>& owner) override;
    void close_with(const Str& answer) override;
    void on_closed() override;
};

// The common settings: colours, minimum size and the framework's own message boxes.
class C_Form_common : public Zant_class<C_Form_common, C_Form> {
public:
    void init() override;
};

class C_Dialog_common : public Zant_class<C_Dialog_common, C_Dialog> {
public:
    void init() override;
};

// The framework's own message box: a read-only text and Yes / No or Ok buttons.
class C_Message_box : public Zant_class<C_Message_box, C_Dialog_common> {
public:
    C_Message_box() = default;
    C_Message_box(Str box_text, bool is_question, double w, double h, bool yes_by_default = true)
        : text(std::move(box_text)),
          question(is_question),
          default_yes(yes_by_default),
          box_width(w),
          box_height(h) {}
    Str text;
    bool question = false;
    bool default_yes = true;  // which button Enter presses in a question
    double box_width = 300, box_height = 140;
    void init() override;
    void on_click() override;
};

}  // namespace quovex
