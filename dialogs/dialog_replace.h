#pragma once
// The question asked when a moved picture meets a file of the same name: both pictures side by
// side, each with its pixel size and, below it, which one it is (being moved, already there),
// its file name, folder, byte size and date; and "Rename and move", "Delete source file" or
// "Cancel". The dialog only answers; the move window carries the answer out.

#include "browse/image.h"
#include "framework/control.h"
#include "framework/dialog.h"
#include "framework/paintbox.h"

namespace quovex {

class C_Dialog_replace : public Zant_class<C_Dialog_replace, C_Dialog_common> {
public:
    Ref<C_Paintbox> pbox;
    Ref<C_Button> rename, delete_source, cancel;
    Ref<C_Image> source_entry;  // the main window's entry of the file being moved
    Ref<C_Image> target_entry;  // the file in the way
    Str source_path, target_path;

    void init() override;
    // Takes the clash to show and decodes both pictures, so painting only draws.
    void set_clash(const Ref<C_Image>& source, const Str& source_file, const Str& target_file);
    void on_click() override;
    void on_paint() override;
};

// Where a picture of `w` × `h` pixels goes in a half of `half_w` × `box_h`: fitted when too
// large (never enlarged), centred, shrunk by 2 on every side. Empty for an unknown size.
rect comparison_place(double left, double half_w, double box_h, int64_t w, int64_t h);

// The lines under one side: whether it is the picture being moved or the one already there,
// the file's name, its folder, its size in bytes and its modification date.
DynAStr clash_lines(const C_Image& entry, const Str& path, bool moving);

}  // namespace quovex
