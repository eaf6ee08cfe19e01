/*
 * Keeps a tree of nodes in one array and shows it as a list of rows, one for each node that is
 * neither hidden nor inside a collapsed parent. Slot 0 is no node: it holds the row count of the
 * whole tree, and index 0 stands for "none". A change to the structure must first drop the cached
 * counts with forget_counts_up and then call changed(), which recounts the lines and outdates the
 * remembered row lookups. Mouse, keys and drawing all go through node_at_row, row_of_node and
 * next_row_node to get from rows to nodes and back.
 */
#include "framework/paint_tree.h"

#include <algorithm>
#include <cmath>

#include "framework/colors.h"
#include "framework/form.h"
#include "framework/system_colors.h"

namespace quovex {

// --- structure ---------------------------------------------------------------------------------

bool C_Paint_tree::live(int64_t index) const {
    // Index 0, negative indexes and freed slots all fail here, so callers can pass on a "none"
    // result without testing it first.
    return index > 0 && index < nodes.count() && !nodes.get(index).deleted;
}

bool C_Paint_tree::has_parent(int64_t index) const {
    return live(nodes.get(index).parent);
}

// Top-level nodes have no live parent and are listed in roots.
const DynAInt& C_Paint_tree::siblings(int64_t index) const {
    return has_parent(index) ? nodes.get(nodes.get(index).parent).children : roots;
}

int64_t C_Paint_tree::count() const {
    int64_t n = 0;
    for (int64_t i = 1; i < nodes.count(); ++i)
        if (!nodes.get(i).deleted) ++n;
    return n;
}

int64_t C_Paint_tree::next_sibling(int64_t index) const {
    if (!live(index)) return 0;
    const DynAInt& list = siblings(index);
    int64_t at = list.index_of(index);
    return at < 0 ? 0 : list.get(at + 1);
}

int64_t C_Paint_tree::prev_sibling(int64_t index) const {
    if (!live(index)) return 0;
    const DynAInt& list = siblings(index);
    int64_t at = list.index_of(index);
    // Zero or less covers both a first sibling and a node missing from the list.
    return at <= 0 ? 0 : list.get(at - 1);
}

int64_t C_Paint_tree::depth(int64_t index) const {
    int64_t levels = 0;
    // Parents always exist before their children, so the chain ends; the bound is a guard.
    for (int64_t i = index; has_parent(i) && levels < nodes.count(); i = nodes.get(i).parent)
        ++levels;
    return levels;
}

// A node's count includes the rows of its expanded children, so a change below makes the counts of
// all its ancestors stale, up to the total in slot 0. Passing 0 resets that total alone.
void C_Paint_tree::forget_counts_up(int64_t index) {
    int64_t steps = 0;
    for (int64_t i = index; live(i) && steps < nodes.count(); i = nodes.get(i).parent, ++steps)
        nodes.items()[i].row_count = -1;
    nodes.items()[0].row_count = -1;
}

// Call this after the stale counts are dropped, since the recount here would otherwise return
// them. The new generation outdates both row memos, and drawn_row_ = -1 makes the next draw_row
// look its node up afresh.
void C_Paint_tree::changed() {
    ++generation_;
    drawn_row_ = -1;
    int64_t lines = row_count(true, true, 0);
    if (lines != line_count) set_line_count(lines);
    invalidate();
}

void C_Paint_tree::clear() {
    nodes.clear();
    // Slot 0 must be back before changed() runs, because the total is cached there and real nodes
    // start at 1.
    nodes.add(St_tree_node{});
    roots.clear();
    free.clear();
    selected = 0;
    changed();
}

// A negative position appends; others insert at that place among the siblings. The returned index
// names the node until it is deleted, after which a later node may get the same index.
int64_t C_Paint_tree::add_node(const Str& caption, int64_t position, int64_t parent) {
    // Judged before a freed index is reused: that index may be the parent asked for.
    bool under_parent = live(parent);
    int64_t index = nodes.count();
    if (free.empty()) {
        nodes.add(St_tree_node{});
    } else {
        index = free.get(free.count() - 1);
        free.remove(free.count() - 1, 1);
        nodes.set(index, St_tree_node{});
    }
    // Taken only after the array has grown, since growing may move the nodes.
    St_tree_node& n = nodes.items()[static_cast<size_t>(index)];
    n.text = caption;
    // A positive parent that is not live becomes 0, while zero or a negative value is kept as
    // given. In either case the node goes into roots.
    n.parent = under_parent ? parent : std::min<int64_t>(parent, 0);
    DynAInt& list = under_parent ? nodes.items()[static_cast<size_t>(parent)].children : roots;
    if (position < 0) {
        list.add(index);
    } else {
        list.insert(position, index);
    }
    forget_counts_up(under_parent ? parent : 0);
    changed();
    return index;
}

// Removes the node with its whole subtree. The node leaves its sibling list first, then each slot
// in the subtree is emptied and put up for reuse.
void C_Paint_tree::delete_node(int64_t index) {
    if (!live(index)) return;
    int64_t parent = parent_of(index);
    DynAInt& list = parent > 0 ? nodes.items()[static_cast<size_t>(parent)].children : roots;
    list.remove(list.index_of(index), 1);
    forget_counts_up(parent);
    // Children first, so the deleted node's own index is the first to be reused.
    auto drop = [this](auto& self, int64_t i) -> void {
        DynAInt below = nodes.get(i).children;
        for (int64_t child : below) self(self, child);
        St_tree_node& n = nodes.items()[static_cast<size_t>(i)];
        n.deleted = true;
        n.expanded = false;
        n.children.clear();
        n.row_count = -1;
        // Slots are reused from the end of this list. Deleting node 1 with children 2 and 3 frees
        // 2, 3, 1, so the next nodes get 1, then 3, then 2.
        free.add(i);
        // The selection is cleared directly, so the form gets no on_selection_change for it.
        if (selected == i) selected = 0;
    };
    drop(drop, index);
    changed();
}

void C_Paint_tree::set_node_text(int64_t index, const Str& caption) {
    if (!live(index)) return;
    nodes.items()[static_cast<size_t>(index)].text = caption;
    // A caption changes no row numbers, so the counts and memos stay valid and a repaint is
    // enough.
    invalidate();
}

void C_Paint_tree::hide_node(int64_t index, bool flag) {
    if (!live(index) || nodes.get(index).hidden == flag) return;
    nodes.items()[static_cast<size_t>(index)].hidden = flag;
    // Starts at the parent because a node's own count covers only the rows below it, which its
    // hidden flag does not alter.
    forget_counts_up(parent_of(index));
    changed();
}

// --- selection and expansion ---------------------------------------------------------------

void C_Paint_tree::select(int64_t index) {
    if (index == selected) return;
    // Set before the form is told, so its handler already reads the new selection. Choosing the
    // selected node again returns above and raises no event.
    selected = index;
    // Not through the event queue: whoever selects expects the form to have seen it.
    Ref<C_Form> owner = form.lock();
    owner->sender = Ref<C_Control>(this);
    owner->on_selection_change();
    invalidate();
}

void C_Paint_tree::expand(int64_t index) {
    if (!live(index) || nodes.get(index).expanded) return;
    nodes.items()[static_cast<size_t>(index)].expanded = true;
    // Opens collapsed ancestors too, so that the node comes into view; the climb ends at the first
    // ancestor already expanded.
    if (has_parent(index)) expand(nodes.get(index).parent);
    forget_counts_up(index);
    changed();
}

void C_Paint_tree::collapse(int64_t index) {
    if (!live(index) || !nodes.get(index).expanded) return;
    // Nodes below keep their own expanded flags, so opening this one again shows the subtree as it
    // was.
    nodes.items()[static_cast<size_t>(index)].expanded = false;
    forget_counts_up(index);
    changed();
}

void C_Paint_tree::toggle(int64_t index) {
    if (is_expanded(index)) {
        collapse(index);
    } else {
        expand(index);
    }
}

void C_Paint_tree::expand_all() {
    for (size_t i = 0; i < nodes.items().size(); ++i) {
        St_tree_node& n = nodes.items()[i];
        if (i > 0 && !n.deleted) n.expanded = true;
        // Every cache is dropped in this one pass, slot 0 included, so a single changed() at the
        // end serves the whole tree.
        n.row_count = -1;
    }
    changed();
}

// --- rows ------------------------------------------------------------------------------------

int64_t C_Paint_tree::row_count(bool skip_hidden, bool visible_only, int64_t index) {
    int64_t at = std::max<int64_t>(index, 0);
    if (at > 0 && !live(at)) return 0;
    const St_tree_node& cached = nodes.get(at);
    if (cached.row_count >= 0 && cached.counted_skip_hidden == skip_hidden &&
        cached.counted_visible_only == visible_only)
        return cached.row_count;
    // Counting only writes the caches, so references into `nodes` stay valid throughout.
    const DynAInt& list = at == 0 ? roots : cached.children;
    int64_t total = 0;
    for (int64_t child : list) {
        const St_tree_node& c = nodes.get(child);
        // A hidden child takes its subtree with it. Below a node with one expanded child holding
        // two leaves and one hidden leaf, the count is 1 + 2 = 3, or 4 when hidden nodes are not
        // skipped.
        if (skip_hidden && c.hidden) continue;
        ++total;
        if (c.expanded || !visible_only) total += row_count(skip_hidden, visible_only, child);
    }
    St_tree_node& n = nodes.items()[static_cast<size_t>(at)];
    n.counted_skip_hidden = skip_hidden;
    n.counted_visible_only = visible_only;
    n.row_count = total;
    return total;
}

// Returns 0 for a negative row or one past the end. Take A, expanded with leaves B and C, followed
// by D. For row 2, passing A leaves 1, which is less than its 2 rows below, so the search enters
// A; passing B leaves 0, and C is the answer. For row 3, all of A's rows are subtracted and D is
// found.
int64_t C_Paint_tree::node_at_row(int64_t row) {
    if (node_memo_.generation == generation_ && node_memo_.question == row)
        return node_memo_.answer;
    int64_t answer = 0;
    const DynAInt* list = &roots;
    int64_t left = row;
    // Each pass either finds the row in `list` or steps down into the subtree holding it.
    for (bool descend = row >= 0; descend;) {
        descend = false;
        for (int64_t child : *list) {
            const St_tree_node& c = nodes.get(child);
            if (c.hidden) continue;
            if (left == 0) {
                answer = child;
                break;
            }
            --left;
            if (!c.expanded) continue;
            int64_t below = row_count(true, true, child);
            if (left < below) {
                list = &c.children;
                descend = true;
                break;
            }
            left -= below;
        }
    }
    node_memo_ = {generation_, row, answer};
    return answer;
}

// The reverse of node_at_row, with -1 for a node that is deleted, hidden or inside a collapsed or
// hidden ancestor. If A holds B and C, then C gets 1 for B and 1 for A's own row, giving row 2.
int64_t C_Paint_tree::row_of_node(int64_t index) {
    if (row_memo_.generation == generation_ && row_memo_.question == index) return row_memo_.answer;
    int64_t answer = -1;
    if (live(index)) {
        int64_t row = 0;
        bool shown = true;
        // From the node up: the rows of the siblings before it, then its parent's own row.
        for (int64_t at = index, steps = 0; shown && steps < nodes.count(); ++steps) {
            if (nodes.get(at).hidden) {
                shown = false;
                break;
            }
            for (int64_t sibling : siblings(at)) {
                if (sibling == at) break;
                const St_tree_node& s = nodes.get(sibling);
                if (s.hidden) continue;
                row += 1 + (s.expanded ? row_count(true, true, sibling) : 0);
            }
            if (!has_parent(at)) break;
            at = nodes.get(at).parent;
            // A collapsed ancestor ends the climb, as none of its descendants has a row.
            shown = nodes.get(at).expanded;
            ++row;
        }
        if (shown) answer = row;
    }
    row_memo_ = {generation_, index, answer};
    return answer;
}

// Finds the node on the following row without counting: the first child not hidden if the node is
// expanded, else the next such sibling of the node or of its nearest ancestor that has one. It
// gives 0 after the last row.
int64_t C_Paint_tree::next_row_node(int64_t index) const {
    if (!live(index)) return 0;
    if (nodes.get(index).expanded)
        for (int64_t child : nodes.get(index).children)
            if (!nodes.get(child).hidden) return child;
    for (int64_t at = index, steps = 0; live(at) && steps < nodes.count(); ++steps) {
        const DynAInt& list = siblings(at);
        for (int64_t i = list.index_of(at) + 1; i < list.count(); ++i)
            if (!nodes.get(list.get(i)).hidden) return list.get(i);
        if (!has_parent(at)) return 0;
        at = nodes.get(at).parent;
    }
    return 0;
}

void C_Paint_tree::bring_into_view(int64_t row) {
    if (row < 0) return;
    int64_t top = top_line(), shown = visible_lines();
    if (row < top) {
        set_top_line(row);
    } else if (row >= top + shown) {
        set_top_line(row - shown + 1);
    }
}

// --- input -----------------------------------------------------------------------------------

void C_Paint_tree::press_at(point at) {
    int64_t index = node_at_row(row_at(at.y));
    if (!live(index)) return;
    // Adding the horizontal scroll offset gives a content position, in which the marker's centre
    // depends on depth alone.
    double x = at.x + visible_area().x;
    double centre = kMarkerCentre + kIndent * static_cast<double>(depth(index));
    // A press near the marker toggles the node and also selects it; elsewhere in the row it only
    // selects.
    if (has_children(index) && std::fabs(x - centre) <= kMarkerReach) toggle(index);
    select(index);
}

void C_Paint_tree::double_click_at(point at) {
    int64_t index = node_at_row(row_at(at.y));
    if (live(index) && has_children(index)) toggle(index);
}

void C_Paint_tree::on_control_mouse(event kind) {
    if (kind != event::MOUSE_DOWN && kind != event::MOUSE_DOUBLE_CLICK) return;
    point at = mouse_position();
    if (kind == event::MOUSE_DOWN) {
        press_at(at);
    } else {
        double_click_at(at);
    }
}

bool C_Paint_tree::on_control_key(event kind) {
    return kind == event::KEY_DOWN && key_down(form.lock()->key_info().key);
}

// Returns true for every key it knows, even when nothing moves, and false for other keys or an
// empty tree.
bool C_Paint_tree::key_down(int64_t key) {
    if (count() == 0) return false;
    // The selection as the key found it; choose() replaces `selected` while the cases still work
    // from the old node.
    const int64_t s = selected;
    bool reveal = false;
    auto choose = [&](int64_t index) {
        if (index <= 0) return;
        select(index);
        reveal = true;
    };
    switch (key) {
        case vk::RETURN:
        case vk::SPACE:
            if (has_children(s)) toggle(s);
            reveal = true;
            break;
        case vk::BACK:
        case vk::LEFT:
            // An open node is closed first and keeps the selection; the next press moves to its
            // parent.
            if (has_children(s) && is_expanded(s)) {
                collapse(s);
            } else {
                choose(parent_of(s));
            }
            break;
        case vk::RIGHT:
            if (!has_children(s)) break;
            if (is_expanded(s)) {
                choose(nodes.get(s).children.get(0));
            } else {
                expand(s);
            }
            break;
        case vk::UP:
            if (s == root(0)) break;
            // From a first child the selection goes up to the parent.
            choose(prev_sibling(s) > 0 ? prev_sibling(s) : parent_of(s));
            break;
        case vk::DOWN: {
            int64_t next =
                is_expanded(s) && has_children(s) ? nodes.get(s).children.get(0) : next_sibling(s);
            choose(next > 0 ? next : next_sibling(parent_of(s)));
            break;
        }
        case vk::HOME: choose(root(0)); break;
        case vk::END: {
            int64_t last = roots.get(roots.count() - 1);
            // Follows last children down through expanded nodes only, so the walk stops at a
            // collapsed one.
            while (is_expanded(last) && has_children(last)) {
                const DynAInt& below = nodes.get(last).children;
                last = below.get(below.count() - 1);
            }
            choose(last);
            break;
        }
        case vk::PRIOR:
        case vk::NEXT: {
            int64_t top = top_line(), shown = visible_lines();
            int64_t row = key == vk::PRIOR ? std::max<int64_t>(0, top - shown) : top + shown;
            int64_t index = node_at_row(row);
            if (index > 0) {
                set_top_line(row);
                choose(index);
            }
            break;
        }
        default: return false;
    }
    // Reads `selected` again, since the form's handler may have changed it. A node without a row
    // gives -1, which bring_into_view ignores.
    if (reveal) bring_into_view(row_of_node(selected));
    return true;
}

// --- drawing ---------------------------------------------------------------------------------

void C_Paint_tree::draw_row(C_Canvas& c, int64_t row, const rect& area) {
    // Rows are drawn top to bottom, so the next one is usually one step from the last.
    int64_t index =
        drawn_row_ >= 0 && row == drawn_row_ + 1 ? next_row_node(drawn_node_) : node_at_row(row);
    drawn_row_ = row;
    drawn_node_ = index;
    if (!live(index)) return;
    const St_tree_node& n = nodes.get(index);
    bool chosen = index == selected;
    // area.x already includes the horizontal scroll, so the indent moves with the content.
    double left = area.x + kIndent * static_cast<double>(depth(index));
    double middle = area.y + area.height / 2;
    if (chosen) {
        c.pen_style = pen_style::CLEAR_PEN;
        c.brush_style = brush_style::SOLID_BRUSH;
        c.brush_color = system_color_value(system_color::HIGHLIGHT);
        c.rectangle(area);
    }
    int64_t ink = chosen ? system_color_value(system_color::HIGHLIGHT_TEXT) : text_color();
    c.pen_style = pen_style::SOLID_PEN;
    c.pen_width = 1;
    c.pen_color = ink;
    if (!n.children.empty()) {
        // A small boxed minus, with the vertical stroke of a plus while collapsed.
        constexpr double half = 4;
        double cx = left + kMarkerCentre;
        c.brush_style = brush_style::CLEAR_BRUSH;
        // With half = 4 the box is 9 by 9, and the strokes run from 2 before the centre to 2 after
        // it, clear of the border.
        c.rectangle({cx - half, middle - half, 2 * half + 1, 2 * half + 1});
        c.line({cx - half + 2, middle}, {cx + half - 2, middle});
        if (!n.expanded) c.line({cx, middle - half + 2}, {cx, middle + half - 2});
    }
    rect extent = c.text_size(n.text);
    // Centres the caption in the row: a text 12 high in a row of 16 starts 2 below the row's top.
    c.text_out({left + kMarkerCentre + 10, middle - extent.height / 2}, n.text);
}

Ref<C_Paint_tree> new_tree(const Ref<C_Form>& form, const Str& name, const Str& options) {
    Ref<C_Paint_tree> tree = C_Paint_tree::create();
    attach_paint_panel(tree, form, name, options);
    return tree;
}

}  // namespace quovex
