#pragma once
// What the move-to window needs of the main window. The main window implements it, so the
// dialogs never include the viewer.

#include "browse/image.h"
#include "native/events.h"
#include "runtime/str.h"

namespace quovex {

class Move_host {
public:
    // The image the user is looking at; NONE when there is none (or only a pasted picture).
    virtual Ref<C_Image> current_entry() = 0;
    // The directory the main window shows; where a directory choice starts by default.
    virtual Str current_directory() = 0;
    // The entry's file has left the directory: drop it from the list and show the next one
    // (the new last one when it was the last).
    virtual void drop_entry(const Ref<C_Image>& entry) = 0;
    // An undo put `file` back under its old name: list its directory afresh, showing the file
    // when single pictures are shown.
    virtual void bring_back(const Str& file) = 0;
    // A key the move-to window has no use for, handled as if it had been pressed in the main
    // window: the user steps through the pictures and views them there while filing them here.
    virtual void take_key(const St_key_info& key) = 0;

protected:
    ~Move_host() = default;
};

}  // namespace quovex
