#pragma once
// A tree drawn as a list of lines: its rows are the visible nodes in depth-first order (each
// top-level node, then, when it is expanded, the rows of its children, and so on). Nodes live
// in one list indexed from 1; deleted indices are reused by the next node added.

#include <cstdint>

#include "framework/paint_lines.h"
#include "runtime/dyn_array.h"
#include "runtime/str.h"

namespace quovex {

class C_Form;

struct St_tree_node {
    int64_t parent = 0;  // 0 or -1 for a top-level node
    Str text;
    bool hidden = false;  // left out of the rows when hidden nodes are skipped
    DynAInt children;     // in display order
    DynAStr values;       // the owner's own data; the tree never reads it
    bool expanded = false;
    bool deleted = false;
    // The row count below this node, with the two flags it was counted with; -1 = not known.
    bool counted_skip_hidden = false;
    bool counted_visible_only = false;
    int64_t row_count = -1;
};

class C_Paint_tree : public Zant_class<C_Paint_tree, C_Paint_lines> {
public:
    // Horizontal distances, in points: the indentation per level and the centre of a
    // top-level node's expand marker; a press this close to the marker toggles the node.
    static constexpr double kIndent = 20;
    static constexpr double kMarkerCentre = 8;
    static constexpr double kMarkerReach = 15;

    // Index 0 is a placeholder; its row cache is the top level's.
    DynAObj<St_tree_node> nodes{St_tree_node{}};
    DynAInt roots;
    DynAInt free;  // deleted indices, the most recent last
    int64_t selected = 0;

    void clear();
    // The new node's index. Under `parent` when that is a live node, else at the top level;
    // `position` -1 appends.
    int64_t add_node(const Str& caption, int64_t position, int64_t parent);
    // Deletes the node and everything below it; their indices go to `free`. A selection
    // inside goes away without notice, as the owner is the one deleting.
    void delete_node(int64_t index);
    void set_node_text(int64_t index, const Str& caption);
    void hide_node(int64_t index, bool flag);

    int64_t root(int64_t i) const { return roots.get(i); }
    St_tree_node node(int64_t index) const { return nodes.get(index); }
    int64_t count() const;
    int64_t next_sibling(int64_t index) const;
    int64_t prev_sibling(int64_t index) const;
    int64_t depth(int64_t index) const;  // 0 for a top-level node

    // Selects at once: the form's on_selection_change runs before this returns, with the
    // tree as sender.
    void select(int64_t index);

    bool is_expanded(int64_t index) const { return nodes.get(index).expanded; }
    void expand(int64_t index);
    void collapse(int64_t index);
    void toggle(int64_t index);
    void expand_all();

    // Rows below `index` (the top level when index <= 0); cached per node with its flags.
    int64_t row_count(bool skip_hidden, bool visible_only, int64_t index);
    // 0 when no node lies at `row`; -1 when the node is not shown.
    int64_t node_at_row(int64_t row);
    int64_t row_of_node(int64_t index);

    // Mouse input in box coordinates; the control's hook reads the position and calls these.
    void press_at(point at);
    void double_click_at(point at);
    // A key-down while the tree has the focus; true when the key is one the tree uses (and
    // the form's on_key_down then does not see it).
    bool key_down(int64_t key);
    bool on_control_key(event kind) override;

    void on_control_mouse(event kind) override;

protected:
    void draw_row(C_Canvas& canvas, int64_t row, const rect& area) override;

private:
    bool live(int64_t index) const;
    bool has_parent(int64_t index) const;
    int64_t parent_of(int64_t index) const {
        return has_parent(index) ? nodes.get(index).parent : 0;
    }
    const DynAInt& siblings(int64_t index) const;
    bool has_children(int64_t index) const { return !nodes.get(index).children.empty(); }
    // The node on the row after `index`'s, or 0.
    int64_t next_row_node(int64_t index) const;
    void forget_counts_up(int64_t index);
    // Recounts the lines, forgets the row answers and redraws.
    void changed();
    void bring_into_view(int64_t row);

    uint64_t generation_ = 0;  // counts changes, so the row answers know when they are stale
    struct Memo {
        uint64_t generation = ~uint64_t{0};
        int64_t question = 0, answer = 0;
    };
    Memo node_memo_, row_memo_;
    // The last row drawn, so a paint walks the rows instead of searching each one.
    int64_t drawn_row_ = -1, drawn_node_ = 0;
};

// Options, lower-cased: "v" a vertical scroll bar, "h" a horizontal one, "f" option F.
Ref<C_Paint_tree> new_tree(const Ref<C_Form>& form, const Str& name, const Str& options);

}  // namespace quovex
