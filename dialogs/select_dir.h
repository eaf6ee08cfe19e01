#pragma once
// The program's own directory chooser: a tree of directories filled one level per expansion
// (always one level ahead, so a folder with sub-folders shows its marker), opened at the start
// directory. Its roots are "/", the home folder and the mounted removable and network file
// systems.

#include <cstdint>

#include "framework/control.h"
#include "framework/dialog.h"
#include "framework/paint_tree.h"
#include "runtime/dyn_array.h"
#include "runtime/str.h"

namespace quovex {

// The tree of the chooser: tells its dialog after each mouse press and key that may have
// expanded a node, and takes Enter as the dialog's OK.
class C_Dir_tree : public Zant_class<C_Dir_tree, C_Paint_tree> {
public:
    void on_control_mouse(event kind) override;
    bool on_control_key(event kind) override;
};

class C_Select_dir : public Zant_class<C_Select_dir, C_Dialog_common> {
public:
    Ref<C_Dir_tree> dirs;
    Ref<C_Button> ok, cancel;
    Str caption_text;  // instead of "Select directory" when set
    Str start_dir;
    Str chosen_dir;
    bool show_hidden = false;  // also names beginning with "."

    void init() override;
    // Builds the roots and opens the path to start_dir (selected) when it exists.
    void fill();
    // The full path of a node; "" for none.
    Str path_of(int64_t node) const;
    // Lists a node's sub-directories into the tree, once.
    void load_children(int64_t node);
    // Keeps one level below every expanded node known, so expandable nodes show as such.
    void load_below_expanded();
    // Expands the path to `dir` from the root that holds it and selects it; false when no root
    // holds it.
    bool open_path(const Str& dir);
    // Scrolls the selected node to the middle of the tree.
    void show_selected();

    void on_click() override;
    bool on_mouse_wheel() override;
    void on_mouse_up() override;
    bool is_disabled() override;
    // Centres the selected folder and gives the tree the keyboard.
    void take_keys();

    // Runs the chooser over `owner`: the chosen directory, or "" when cancelled.
    static Str choose(const Ref<C_Form>& owner, const Str& title, const Str& start);
};

// The chooser's roots: "/", the home folder, then every mount point of the table (the text of
// /proc/self/mounts) under /media, /run/media/<user> or /mnt, or of a network file system; each
// once, in that order.
DynAStr directory_roots(const Str& home, const Str& user, const Str& mount_table);

// Makes the chooser the one C_Dialog_dir runs.
void install_directory_chooser();

}  // namespace quovex
