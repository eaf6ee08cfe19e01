/*
 * Drives a tree control through its node methods, mouse presses and keys, and checks the resulting
 * nodes, rows, scroll position, selection and pixels. Nodes live in one array and are known by
 * index; index 0 is a placeholder that also stands for the top level or for no node. Rows are
 * derived from the order, expansion and hidden flags of the nodes, and the answers are cached
 * until a tree method changes something. Many tests use literal indexes, which hold because each
 * starts with an empty tree and adds its nodes in a fixed order.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/form.h"
#include "framework/paint_tree.h"
#include "framework/probe_form.h"
#include "framework/system_colors.h"
#include "native/system.h"

namespace quovex {
namespace {

using test_support::Built_form;

// A form whose only control is a tree "TREE" filling it (no scroll bars, so scrolling is
// exact); the form logs its hooks.
class PaintTree : public ::testing::Test {
protected:
    Ref<Built_form> form;
    Ref<C_Paint_tree> tree;

    void SetUp() override {
        form = test_support::make_form([this](Built_form& f) {
            f.create_column("COL", layout::CENTER, St_sizes_col{});
            tree = new_tree(Ref<C_Form>(&f), "TREE", "");
            tree->set_fill(true);
        });
        form->resize_to(sizing::SIZE_AS_IS, 300, 200);
        form->show();
        form->layout_form();
    }
    void TearDown() override { form->destroy(); }

    // Lists the node indexes from the top row down, leaving out hidden nodes and those below a
    // collapsed one.
    std::vector<int64_t> rows() {
        std::vector<int64_t> shown;
        for (int64_t r = 0; r < tree->line_count; ++r) shown.push_back(tree->node_at_row(r));
        return shown;
    }
};

// A 1
//   A1 2, A2 3 (hidden), A3 4
//     A3a 5
// B 6
void build_hidden_shape(C_Paint_tree& t) {
    // Needs a tree without nodes or freed indexes, since the parents are given as literal numbers:
    // A must get index 1 and A3 index 4. Position -1 appends to the siblings.
    t.add_node("A", -1, 0);
    t.add_node("A1", -1, 1);
    t.add_node("A2", -1, 1);
    t.add_node("A3", -1, 1);
    t.add_node("A3a", -1, 4);
    t.add_node("B", -1, 0);
    t.hide_node(3, true);
}

TEST_F(PaintTree, NewNodesReuseTheMostRecentlyFreedIndex) {
    EXPECT_EQ(tree->add_node("a", -1, 0), 1);
    EXPECT_EQ(tree->add_node("b", -1, 0), 2);
    EXPECT_EQ(tree->add_node("a1", -1, 1), 3);
    EXPECT_EQ(tree->add_node("a2", -1, 1), 4);
    tree->delete_node(1);  // takes its children along, the node's own index freed last
    // The free list works as a stack: the children 3 and 4 go in first and 1 last, so the next
    // three nodes get 1, 4 and 3.
    EXPECT_EQ(tree->free.items(), (std::vector<int64_t>{3, 4, 1}));
    EXPECT_EQ(tree->count(), 1);
    EXPECT_EQ(tree->roots.items(), (std::vector<int64_t>{2}));
    EXPECT_EQ(tree->add_node("c", -1, 0), 1);
    EXPECT_EQ(tree->add_node("d", -1, 0), 4);
    // The parent is judged before index 3 is reused: 3 is deleted, so "e" goes to the top.
    EXPECT_EQ(tree->add_node("e", -1, 3), 3);
    EXPECT_EQ(tree->node(3).parent, 0);
    // With the free list used up, the array grows again.
    EXPECT_EQ(tree->add_node("f", -1, 0), 5);
    EXPECT_TRUE(tree->free.empty());
    EXPECT_EQ(tree->node(1).text, "c");
    // Reusing an index must clear the deleted mark of its former node.
    EXPECT_FALSE(tree->node(1).deleted);
    EXPECT_EQ(tree->count(), 5);
}

TEST_F(PaintTree, ParentsOutsideTheTreeMakeTopLevelNodes) {
    int64_t a = tree->add_node("a", -1, 0);
    EXPECT_EQ(tree->node(tree->add_node("b", -1, 99)).parent, 0);
    // Unlike 99, which is replaced by 0, a parent of -1 is stored as given. Both nodes land among
    // the roots, so a top-level node may carry either value.
    EXPECT_EQ(tree->node(tree->add_node("c", -1, -1)).parent, -1);
    EXPECT_EQ(tree->node(tree->add_node("d", -1, a)).parent, a);
    EXPECT_EQ(tree->roots.count(), 3);
    EXPECT_EQ(tree->node(a).children.count(), 1);
}

TEST_F(PaintTree, PositionsOrderRootsAndSiblings) {
    int64_t a = tree->add_node("a", -1, 0);
    int64_t b = tree->add_node("b", 0, 0);
    int64_t c = tree->add_node("c", 1, 0);
    // The roots go from a to b, a and then to b, c, a, because each position counts within the
    // list as it stands at that call.
    EXPECT_EQ(tree->root(0), b);
    EXPECT_EQ(tree->root(1), c);
    EXPECT_EQ(tree->root(2), a);
    // Past either end the answer is 0, the same value as for no node.
    EXPECT_EQ(tree->root(3), 0);
    EXPECT_EQ(tree->next_sibling(b), c);
    EXPECT_EQ(tree->next_sibling(a), 0);
    EXPECT_EQ(tree->prev_sibling(b), 0);
    EXPECT_EQ(tree->prev_sibling(a), c);
    int64_t x = tree->add_node("x", -1, c);
    int64_t y = tree->add_node("y", 0, c);
    EXPECT_EQ(tree->next_sibling(y), x);
    EXPECT_EQ(tree->prev_sibling(x), y);
    EXPECT_EQ(tree->next_sibling(0), 0);
    EXPECT_EQ(tree->depth(x), 1);
}

TEST_F(PaintTree, NodeIsACopy) {
    int64_t a = tree->add_node("a", -1, 0);
    St_tree_node copy = tree->node(a);
    copy.text = "changed";
    // The list of children is copied too, so adding to it leaves the tree alone. Lasting changes
    // go through the tree's methods.
    copy.children.add(7);
    EXPECT_EQ(tree->node(a).text, "a");
    EXPECT_TRUE(tree->node(a).children.empty());
}

TEST_F(PaintTree, ClearLeavesThePlaceholderOnly) {
    build_hidden_shape(*tree);
    tree->select(2);
    // Together with the selection above, the freed index 6 gives clear some state to reset; a
    // leftover free list would hand out 6 below instead of 1.
    tree->delete_node(6);
    tree->clear();
    EXPECT_EQ(tree->nodes.count(), 1);
    EXPECT_TRUE(tree->roots.empty());
    EXPECT_TRUE(tree->free.empty());
    EXPECT_EQ(tree->selected, 0);
    EXPECT_EQ(tree->count(), 0);
    EXPECT_EQ(tree->line_count, 0);
    EXPECT_EQ(tree->add_node("again", -1, 0), 1);
}

TEST_F(PaintTree, ExpandingAndCollapsingCountRowsWithoutHiddenChildren) {
    build_hidden_shape(*tree);
    // Nodes start collapsed, so just A and B have rows.
    EXPECT_EQ(tree->line_count, 2);
    // Expanding A3 expands A on the way.
    tree->expand(4);
    EXPECT_TRUE(tree->is_expanded(1));
    EXPECT_EQ(rows(), (std::vector<int64_t>{1, 2, 4, 5, 6}));
    // The arguments are whether to skip hidden nodes, whether to count only rows under expanded
    // nodes, and the node to count below, with 0 for the whole tree. The node itself is left out:
    // below A there are A1, A3 and A3a, which makes 3.
    EXPECT_EQ(tree->row_count(false, true, 0), 6);
    EXPECT_EQ(tree->row_count(true, true, 1), 3);
    tree->collapse(4);
    EXPECT_EQ(tree->line_count, 4);
    EXPECT_EQ(tree->row_count(true, false, 0), 5);  // A3a counts though A3 is collapsed
    EXPECT_EQ(tree->row_count(false, false, 0), 6);
    tree->collapse(1);
    EXPECT_EQ(tree->line_count, 2);
    EXPECT_TRUE(tree->is_expanded(1) == false);
    tree->expand_all();
    // Expanding everything doesn't reveal A2; hidden and collapsed are separate states.
    EXPECT_EQ(tree->line_count, 5);
    tree->hide_node(3, false);
    EXPECT_EQ(tree->line_count, 6);
}

TEST_F(PaintTree, RowCountsAreCachedWithTheirFlags) {
    build_hidden_shape(*tree);
    tree->expand_all();
    EXPECT_EQ(tree->row_count(true, true, 1), 3);
    St_tree_node a = tree->node(1);
    EXPECT_EQ(a.row_count, 3);
    EXPECT_TRUE(a.counted_skip_hidden);
    EXPECT_TRUE(a.counted_visible_only);
    // Changed behind the tree's back: the cached answer stands while the flags match.
    tree->nodes.items()[2].hidden = true;
    EXPECT_EQ(tree->row_count(true, true, 1), 3);
    // Other flags force a new count, now A1, A2, A3 and A3a, and this replaces the cached answer
    // along with its flags.
    EXPECT_EQ(tree->row_count(false, true, 1), 4);
    EXPECT_FALSE(tree->node(1).counted_skip_hidden);
    // Adding below A forgets A's count and the top level's.
    tree->add_node("A4", -1, 1);
    // Equal to the earlier 3 but made of other nodes: A1 is now hidden and A4 has joined A3 and
    // A3a.
    EXPECT_EQ(tree->row_count(true, true, 1), 3);
    EXPECT_EQ(tree->line_count, 5);
}

TEST_F(PaintTree, RowsAndNodesConvertBothWays) {
    build_hidden_shape(*tree);
    int64_t b1 = tree->add_node("B1", -1, 6);
    tree->expand(4);
    ASSERT_EQ(tree->line_count, 5);
    for (int64_t r = 0; r < tree->line_count; ++r)
        EXPECT_EQ(tree->row_of_node(tree->node_at_row(r)), r);
    // A missing node is 0 and a missing row is -1, since 0 is itself a valid row.
    EXPECT_EQ(tree->node_at_row(5), 0);
    EXPECT_EQ(tree->node_at_row(-1), 0);
    EXPECT_EQ(tree->row_of_node(3), -1);   // hidden
    EXPECT_EQ(tree->row_of_node(b1), -1);  // under a collapsed node
    EXPECT_EQ(tree->row_of_node(99), -1);
    // One answer is kept while the tree is unchanged, and dropped when it changes.
    EXPECT_EQ(tree->node_at_row(1), 2);
    // Writing to the array directly bypasses the tree's bookkeeping, so the next lookup still
    // gives the old answer.
    tree->nodes.items()[2].hidden = true;
    EXPECT_EQ(tree->node_at_row(1), 2);
    EXPECT_EQ(tree->add_node("A0", 0, 1), 8);
    EXPECT_EQ(tree->node_at_row(1), 8);
    // The rows are now A, A0, A3, A3a and B: A1 and A2 are both hidden, and B is at row 4.
    EXPECT_EQ(tree->row_of_node(6), 4);
}

TEST_F(PaintTree, SelectRunsTheFormHookAtOnce) {
    build_hidden_shape(*tree);
    std::string seen;
    // Inside a running handler a queued event would wait; the selection must not.
    form->actions["click:"] = [&] {
        // The log is read straight after select, while the click handler is still running, so a
        // hook that was merely queued would be missed.
        tree->select(6);
        seen = form->log.back();
        EXPECT_EQ(form->sender.get(), static_cast<C_Control*>(tree.get()));
    };
    form->deliver(event::CLICK, Ref<C_Control>());
    EXPECT_EQ(seen, "selection_change:TREE");
    EXPECT_EQ(tree->selected, 6);
    size_t logged = form->log.size();
    // Selecting the node that is already selected runs no hook, so the log doesn't grow.
    tree->select(6);
    EXPECT_EQ(form->log.size(), logged);
}

TEST_F(PaintTree, PressNearTheMarkerToggles) {
    build_hidden_shape(*tree);
    double h = tree->line_height;
    double marker = C_Paint_tree::kMarkerCentre;
    // The reach of 15 points includes its end. Half a line height aims at the middle of row 0.
    tree->press_at({marker + 15, h / 2});  // A, at the edge of the reach
    EXPECT_TRUE(tree->is_expanded(1));
    EXPECT_EQ(tree->selected, 1);
    tree->press_at({marker + 16, h / 2});  // beyond it: selects only
    // Had this press been within reach, it would have collapsed A again.
    EXPECT_TRUE(tree->is_expanded(1));
    // A3 on row 2, one level down: its marker is 20 points further right.
    tree->press_at({marker, 2.5 * h});
    EXPECT_FALSE(tree->is_expanded(4));
    EXPECT_EQ(tree->selected, 4);
    tree->press_at({marker + 20 - 10, 2.5 * h});
    EXPECT_TRUE(tree->is_expanded(4));
    // A1 has no children: a press on its marker place only selects.
    tree->press_at({marker + 20, 1.5 * h});
    EXPECT_EQ(tree->selected, 2);
    // A double click toggles anywhere in the row, without selecting.
    tree->double_click_at({250, 0.5 * h});
    EXPECT_FALSE(tree->is_expanded(1));
    // Node 2 stays selected although its parent has just been collapsed and it no longer has a
    // row.
    EXPECT_EQ(tree->selected, 2);
    tree->press_at({100, 30 * h});  // below the last row
    EXPECT_EQ(tree->selected, 2);
}

TEST_F(PaintTree, PagingMovesByAPageAndKeepsTheSelectionInView) {
    for (int i = 0; i < 60; ++i) tree->add_node(Str("n" + std::to_string(i)), -1, 0);
    int64_t page = tree->visible_lines();
    ASSERT_GT(page, 2);
    // Two pages must fit in the 60 rows, or the first page down would be clamped and the top line
    // would fall short of a full page.
    ASSERT_LT(2 * page, 60);
    tree->select(tree->root(0));
    EXPECT_TRUE(tree->key_down(vk::NEXT));
    EXPECT_EQ(tree->top_line(), page);
    // The selection moves by the same page as the top line and so stays on the first visible row.
    EXPECT_EQ(tree->selected, tree->root(page));
    EXPECT_TRUE(tree->key_down(vk::PRIOR));
    EXPECT_EQ(tree->top_line(), 0);
    EXPECT_EQ(tree->selected, tree->root(0));
    EXPECT_TRUE(tree->key_down(vk::END));
    EXPECT_EQ(tree->selected, tree->root(59));
    EXPECT_EQ(tree->top_line(), 60 - page);
    EXPECT_TRUE(tree->key_down(vk::UP));
    // Node 58 is already in view, so moving up to it must not scroll.
    EXPECT_EQ(tree->top_line(), 60 - page);
    EXPECT_TRUE(tree->key_down(vk::HOME));
    EXPECT_EQ(tree->top_line(), 0);
}

TEST_F(PaintTree, SelectedRowIsPaintedHighlighted) {
    build_hidden_shape(*tree);
    tree->select(6);
    tree->paint_now();
    ASSERT_FALSE(tree->buffer.is_none());
    // All nodes are collapsed, which puts B on row 1; 1.5 line heights is its middle.
    int64_t y = native::points_to_pixels(1.5 * tree->line_height);
    // Near the right edge the sample is far from the short captions and shows that the highlight
    // spans the row.
    int64_t x = tree->buffer->width() - 3;
    EXPECT_EQ(tree->buffer->pixel(x, y), system_color_value(system_color::HIGHLIGHT));
    EXPECT_NE(tree->buffer->pixel(x, native::points_to_pixels(0.5 * tree->line_height)),
              system_color_value(system_color::HIGHLIGHT));
}

// --- keys --------------------------------------------------------------------------------------

// A 1 (expanded)
//   A1 2, A2 3 (collapsed)
//     A2a 4
// B 5 (collapsed)
//   B1 6
// C 7 (expanded)
//   C1 8
struct Key_case {
    const char* label;
    int64_t selected;
    int64_t key;
    int64_t expect_selected;
    int64_t watched = 0;  // a node whose expansion is checked; 0 for none
    bool expect_expanded = false;
};

// GoogleTest wants one fixture class per suite, so the parameterized test gets its own class on
// top of the shared setup.
class PaintTreeKeys : public PaintTree, public ::testing::WithParamInterface<Key_case> {};

TEST_P(PaintTreeKeys, MoveTheSelectionAndExpansion) {
    const Key_case& c = GetParam();
    // Parents are indexes of earlier entries: the nodes get 1 to 8 in this order, so reordering
    // the list would break the table below.
    for (auto [text, parent] : std::vector<std::pair<const char*, int64_t>>{
             {"A", 0}, {"A1", 1}, {"A2", 1}, {"A2a", 3}, {"B", 0}, {"B1", 5}, {"C", 0}, {"C1", 7}})
        tree->add_node(text, -1, parent);
    tree->expand(1);
    tree->expand(7);
    tree->select(c.selected);
    // Each key in the table counts as taken, even where the selection can't move, as with Up on
    // the first node.
    EXPECT_TRUE(tree->key_down(c.key));
    EXPECT_EQ(tree->selected, c.expect_selected);
    if (c.watched != 0) {
        EXPECT_EQ(tree->is_expanded(c.watched), c.expect_expanded);
    }
}

// Up from B goes to its previous sibling A, although A is expanded and A2 is the row just above.
// Down from A2, the last child, climbs to A and takes its next sibling, 5; from the collapsed B it
// skips B1 and lands on 7. End starts at the last root, 7, and goes on into its expanded children
// to reach 8.
INSTANTIATE_TEST_SUITE_P(
    PaintTreeKeyTable, PaintTreeKeys,
    ::testing::Values(
        Key_case{"EnterExpands", 3, vk::RETURN, 3, 3, true},
        Key_case{"SpaceCollapses", 1, vk::SPACE, 1, 1, false},
        Key_case{"EnterOnALeaf", 2, vk::RETURN, 2},
        Key_case{"LeftCollapses", 1, vk::LEFT, 1, 1, false},
        Key_case{"BackspaceGoesToTheParent", 2, vk::BACK, 1, 1, true},
        Key_case{"LeftOnCollapsedTopLevel", 5, vk::LEFT, 5, 5, false},
        Key_case{"RightEntersExpanded", 1, vk::RIGHT, 2},
        Key_case{"RightExpands", 5, vk::RIGHT, 5, 5, true},
        Key_case{"RightOnALeaf", 2, vk::RIGHT, 2}, Key_case{"UpOnTheFirstNode", 1, vk::UP, 1},
        Key_case{"UpToPreviousSibling", 5, vk::UP, 1}, Key_case{"UpToParent", 2, vk::UP, 1},
        Key_case{"UpBetweenChildren", 3, vk::UP, 2}, Key_case{"DownIntoChildren", 1, vk::DOWN, 2},
        Key_case{"DownToNextSibling", 2, vk::DOWN, 3},
        Key_case{"DownToParentsSibling", 3, vk::DOWN, 5},
        Key_case{"DownPastCollapsed", 5, vk::DOWN, 7}, Key_case{"DownAtTheEnd", 8, vk::DOWN, 8},
        Key_case{"Home", 8, vk::HOME, 1}, Key_case{"EndDescendsExpanded", 2, vk::END, 8}),
    [](const ::testing::TestParamInfo<Key_case>& param_info) {
        // GoogleTest accepts letters and digits in these names but no spaces, hence the joined
        // words of the labels.
        return std::string(param_info.param.label);
    });

TEST_F(PaintTree, KeysOutsideTheListOrOnAnEmptyTreeAreNotTaken) {
    // Without nodes even a navigation key is refused, and the caller can tell from the false that
    // the key is still unhandled.
    EXPECT_FALSE(tree->key_down(vk::DOWN));
    tree->add_node("a", -1, 0);
    EXPECT_FALSE(tree->key_down('X'));
    EXPECT_TRUE(tree->key_down(vk::HOME));
    EXPECT_EQ(tree->selected, 1);
}

}  // namespace
}  // namespace quovex
