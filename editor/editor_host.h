#pragma once
// What the collage editor needs of the main window. The main window implements it, so the
// editor never includes the viewer.

namespace quovex {

class Editor_host {
public:
    // F7 pressed in the editor: the main window adds its current picture, as its own F7 does.
    virtual void add_current_to_editor() = 0;

protected:
    ~Editor_host() = default;
};

}  // namespace quovex
