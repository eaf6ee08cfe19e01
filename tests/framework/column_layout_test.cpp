/*
 * Checks two layout steps: placing columns in a client area, and placing controls inside one
 * column. Column order comes first, because arrange_columns expects its boxes in the order that
 * column_insert_position builds. The form and control tests are tables of cases: a check overload
 * runs each case, turns the resulting rectangles into text and compares them with the expected
 * list, one entry per input. Small builder functions make the input boxes, and the last tests run
 * each control mode over awkward input.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/column_layout.h"

namespace quovex {
namespace {

using L = layout;
using M = controls_layout;

// Rectangles and places compared as text, so a failure shows every value at once.
std::string describe(const i_rect& r) {
    // The text reads "x,y widthxheight", with the position taken from the same origin as the area.
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

// A hidden place is reduced to one word, so its rectangle is not compared. Otherwise "w+" or "h+"
// means the layout sets that dimension, and "w-" or "h-" that it does not: a left column beside a
// center keeps its own width but gets its height from the client.
std::string describe(const Column_place& p) {
    if (!p.visible) return "hidden";
    return describe(p.rect) + (p.apply_width ? " w+" : " w-") + (p.apply_height ? " h+" : " h-");
}

// Both describe overloads must be declared above this template. They live in an unnamed namespace,
// which argument-dependent lookup does not search, so a later overload would not be found.
template <class T>
std::vector<std::string> describe_all(const std::vector<T>& items) {
    std::vector<std::string> out;
    for (const auto& item : items) out.push_back(describe(item));
    return out;
}

// ---- Column order -------------------------------------------------------------------------

struct Named_column {
    // The kind alone decides the position; the name tells columns with the same layout apart.
    std::string name;
    layout kind;
};

// Creates the columns one after the other as a form does and gives their names in list order.
std::vector<std::string> created_order(const std::vector<Named_column>& creation) {
    std::vector<layout> kinds;
    std::vector<std::string> names;
    for (const auto& column : creation) {
        // The position is worked out from the list before the new column is in it. Both lists
        // insert at the same index, so kinds and names stay parallel.
        const auto at = column_insert_position(kinds, column.kind);
        kinds.insert(kinds.begin() + at, column.kind);
        names.insert(names.begin() + at, column.name);
    }
    return names;
}

// Priority is not the enumeration value: CENTER is 0 in the enumeration but comes third here, so
// sorting by the raw value would put centers first.
TEST(ColumnLayoutOrder, PrioritiesRunTopLeftCenterRightBottom) {
    EXPECT_EQ(layout_priority(L::TOP), 0);
    EXPECT_EQ(layout_priority(L::LEFT), 1);
    EXPECT_EQ(layout_priority(L::CENTER), 2);
    EXPECT_EQ(layout_priority(L::RIGHT), 3);
    EXPECT_EQ(layout_priority(L::BOTTOM), 4);
}

TEST(ColumnLayoutOrder, CenterBottomTopGivesTopCenterBottom) {
    // CENTER goes to index 0, BOTTOM behind it to index 1, and TOP then to index 0, which moves
    // the other two back.
    EXPECT_EQ(created_order({{"COL_1", L::CENTER}, {"C2", L::BOTTOM}, {"T", L::TOP}}),
              (std::vector<std::string>{"T", "COL_1", "C2"}));
}

// A new column goes behind those of equal priority. In the first case T2 arrives when the list is
// T1, L1, L2, C, R and lands at index 1, after T1 but before the left columns.
TEST(ColumnLayoutOrder, SameLayoutsKeepCreationOrder) {
    struct Case {
        std::vector<Named_column> creation;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {{{"L1", L::LEFT},
          {"L2", L::LEFT},
          {"T1", L::TOP},
          {"R", L::RIGHT},
          {"C", L::CENTER},
          {"T2", L::TOP}},
         {"T1", "T2", "L1", "L2", "C", "R"}},
        {{{"B1", L::BOTTOM}, {"B2", L::BOTTOM}, {"R1", L::RIGHT}, {"L", L::LEFT}, {"R2", L::RIGHT}},
         {"L", "R1", "R2", "B1", "B2"}},
        {{{"C1", L::CENTER}, {"C2", L::CENTER}, {"L", L::LEFT}}, {"L", "C1", "C2"}},
        {{}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(created_order(c.creation), c.expected);
    EXPECT_EQ(column_insert_position({}, L::BOTTOM), 0);
    EXPECT_EQ(column_insert_position({L::TOP, L::TOP}, L::TOP), 2);
}

// Pins the numbers and the spelled names of the values, so reordering or renaming an enumerator
// that is checked here fails.
TEST(ColumnLayoutOrder, EnumerationsKeepTheirNamesAndOrder) {
    EXPECT_EQ(enum_count<layout>(), 5);
    EXPECT_EQ(static_cast<int>(L::CENTER), 0);
    EXPECT_EQ(enum_name(L::BOTTOM), "BOTTOM");
    EXPECT_EQ(enum_count<controls_layout>(), 9);
    EXPECT_EQ(static_cast<int>(M::CONTROLS_LEFT), 0);
    EXPECT_EQ(enum_name(M::CONTROLS_LEFT_LABELS_ABOVE), "CONTROLS_LEFT_LABELS_ABOVE");
    EXPECT_EQ(enum_from_name<controls_layout>("CONTROLS_MANUAL"), M::CONTROLS_MANUAL);
}

// ---- Columns in the client area -----------------------------------------------------------

struct Column_case {
    const char* what;
    int64_t client_width, client_height;
    std::vector<Column_box> columns;  // in column order
    std::vector<std::string> expected;
};

void check(const std::vector<Column_case>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(describe_all(arrange_columns(c.columns, c.client_width, c.client_height)),
                  c.expected);
    }
}

// A size left at zero is one the layout is expected to replace, such as the height of a side
// column or the width of a top one.
Column_box col(layout kind, int64_t width = 0, int64_t height = 0) {
    return {kind, width, height};
}

// The top column's own width of 200 gives way to the client's 500. That leaves 400 - 37 = 363
// pixels of height for the others, and 500 - 100 = 400 of width for the center.
TEST(ColumnLayoutForm, TopLeftAndCenterInFiveHundredByFourHundred) {
    // The TOP column is 28 points high: 37 pixels at 96 dots per inch.
    check({{"top, left, center",
            500,
            400,
            {col(L::TOP, 200, 37), col(L::LEFT, 100, 200), col(L::CENTER, 200, 200)},
            {"0,0 500x37 w+ h-", "0,37 100x363 w- h+", "100,37 400x363 w+ h+"}}});
}

// With at least one left and one right column and no shown center, the side columns ignore their
// own widths and share the client equally, so both flags are set. With left columns only, or with
// a center, they keep their widths.
TEST(ColumnLayoutForm, LeftAndRightWithoutCenterSplitTheWidth) {
    // For 301 pixels and three columns each share is 301 / 3 = 100. Left columns start at 0 and
    // 100, while the right one is measured from the right edge, 301 - 100 = 201. The spare pixel
    // therefore stays empty between them.
    check({
        {"two halves",
         500,
         400,
         {col(L::LEFT, 100), col(L::RIGHT, 50)},
         {"0,0 250x400 w+ h+", "250,0 250x400 w+ h+"}},
        {"three shares of an odd width",
         301,
         100,
         {col(L::LEFT, 10), col(L::LEFT, 10), col(L::RIGHT, 10)},
         {"0,0 100x100 w+ h+", "100,0 100x100 w+ h+", "201,0 100x100 w+ h+"}},
        {"below a top column",
         200,
         100,
         {col(L::TOP, 0, 20), col(L::LEFT, 30), col(L::RIGHT, 40)},
         {"0,0 200x20 w+ h-", "0,20 100x80 w+ h+", "100,20 100x80 w+ h+"}},
        {"a hidden center takes no part",
         200,
         100,
         {col(L::LEFT, 30), {L::CENTER, 0, 0, true}, col(L::RIGHT, 40)},
         {"0,0 100x100 w+ h+", "hidden", "100,0 100x100 w+ h+"}},
        {"a left column alone keeps its width", 200, 100, {col(L::LEFT, 30)}, {"0,0 30x100 w- h+"}},
    });
}

// Just one center can take the remaining area. Later ones are reported as hidden, but a center
// that is already hidden does not use up the place.
TEST(ColumnLayoutForm, SecondCenterIsHidden) {
    check({{"two centers",
            500,
            400,
            {col(L::CENTER), col(L::CENTER)},
            {"0,0 500x400 w+ h+", "hidden"}},
           {"the first shown center is the first",
            500,
            400,
            {{L::CENTER, 0, 0, true}, col(L::CENTER), col(L::CENTER)},
            {"hidden", "0,0 500x400 w+ h+", "hidden"}}});
}

// Bands are taken off the edges in list order, so the first bottom column lies lowest and the next
// one above it, at 100 - 20 - 10 = 70. The center gets what is left, but at least one pixel each
// way, even in an empty client.
TEST(ColumnLayoutForm, EdgeBandsAndSqueezedCenter) {
    // When the sides need 250 of 200 pixels, the right column still starts at 200 - 100 = 100 and
    // overlaps the left. A bottom 90 high would start at 100 - 90 = 10, but is held at 30, below
    // the top column, and runs past the client. A side column under an oversized top gets height
    // 0, not a negative one.
    check({
        {"top and bottom",
         200,
         100,
         {col(L::TOP, 0, 30), col(L::CENTER), col(L::BOTTOM, 0, 20)},
         {"0,0 200x30 w+ h-", "0,30 200x50 w+ h+", "0,80 200x20 w+ h-"}},
        {"two bottoms stack upwards",
         200,
         100,
         {col(L::BOTTOM, 0, 20), col(L::BOTTOM, 0, 10)},
         {"0,80 200x20 w+ h-", "0,70 200x10 w+ h-"}},
        {"left, center, right",
         200,
         100,
         {col(L::LEFT, 40), col(L::CENTER), col(L::RIGHT, 60)},
         {"0,0 40x100 w- h+", "40,0 100x100 w+ h+", "140,0 60x100 w- h+"}},
        {"sides wider than the client leave the center one pixel",
         200,
         100,
         {col(L::LEFT, 150), col(L::CENTER), col(L::RIGHT, 100)},
         {"0,0 150x100 w- h+", "150,0 1x100 w+ h+", "100,0 100x100 w- h+"}},
        {"a bottom taller than what is left",
         200,
         100,
         {col(L::TOP, 0, 30), col(L::CENTER), col(L::BOTTOM, 0, 90)},
         {"0,0 200x30 w+ h-", "0,30 200x1 w+ h+", "0,30 200x90 w+ h-"}},
        {"tops taller than the client",
         200,
         100,
         {col(L::TOP, 0, 150), col(L::LEFT, 20)},
         {"0,0 200x150 w+ h-", "0,150 20x0 w- h+"}},
        {"empty client", 0, 0, {col(L::CENTER)}, {"0,0 1x1 w+ h+"}},
    });
}

// A nested column takes no space here and returns an empty rectangle with both flags off, which
// differs from being hidden. If it is hidden as well, hidden wins. The center therefore gets the
// full 200x100.
TEST(ColumnLayoutForm, HiddenAndNestedColumnsAreLeftOut) {
    Column_box nested = col(L::LEFT, 50);
    nested.has_parent = true;
    Column_box hidden_top = col(L::TOP, 0, 30);
    hidden_top.hidden = true;
    Column_box hidden_nested = nested;
    hidden_nested.hidden = true;
    check({{"hidden top, nested left",
            200,
            100,
            {hidden_top, nested, col(L::CENTER), hidden_nested},
            {"hidden", "0,0 0x0 w- h-", "0,0 200x100 w+ h+", "hidden"}}});
}

// ---- Controls in a column -----------------------------------------------------------------

Control_box box(int64_t width, int64_t height) {
    return {width, height};
}

Control_box label(int64_t width, int64_t height) {
    Control_box c{width, height};
    c.is_label = true;
    return c;
}

// The fill flag makes the control take free space. Its own size is normally left at zero, and
// cases that pass one show that the result does not keep it.
Control_box filling(int64_t width = 0, int64_t height = 0) {
    Control_box c{width, height};
    c.fill = true;
    return c;
}

Control_box hidden(int64_t width, int64_t height) {
    Control_box c{width, height};
    c.hidden = true;
    return c;
}

Control_box at(int64_t x, int64_t y, int64_t width, int64_t height) {
    Control_box c{width, height};
    c.x = x;
    c.y = y;
    return c;
}

// The area need not start at 0,0; expected positions include its corner, except for hidden
// controls, which expect an all-zero rectangle.
struct Controls_case {
    const char* what;
    controls_layout mode;
    i_rect area;
    int64_t gap;
    std::vector<Control_box> controls;
    std::vector<std::string> expected;
};

void check(const std::vector<Controls_case>& cases) {
    for (const auto& c : cases) {
        // The mode is part of the trace because several cases share one label, such as "two" for
        // left, right and center.
        SCOPED_TRACE(std::string(c.what) + " in " + std::string(enum_name(c.mode)));
        EXPECT_EQ(describe_all(arrange_controls(c.mode, c.area, c.controls, c.gap)), c.expected);
    }
}

// Written out by hand, so a new mode has to be added here too, or the tests that loop over this
// list will not reach it.
const std::vector<controls_layout> kAllModes = {M::CONTROLS_LEFT,
                                                M::CONTROLS_RIGHT,
                                                M::CONTROLS_CENTER,
                                                M::CONTROLS_JUSTIFY,
                                                M::CONTROLS_LEFT_LAST_RIGHT,
                                                M::CONTROLS_TOP_TO_BOTTOM,
                                                M::CONTROLS_VERTICAL_2,
                                                M::CONTROLS_LEFT_LABELS_ABOVE,
                                                M::CONTROLS_MANUAL};

// The row is 50 + 5 + 60 = 115 wide, leaving 185 of 300. Right alignment starts at 10 + 185 = 195,
// centring at 10 + 92 = 102 with the half pixel cut off. Vertically a 20-high control starts at 20
// + (40 - 20) / 2 = 30. One taller than the bar starts at the bar's top instead of above it.
TEST(ControlsLayout, OneRowAlignedLeftRightOrCentre) {
    // A lone row spans the area's height, so its controls are centred in the bar.
    const i_rect bar{10, 20, 300, 40};
    const std::vector<Control_box> two = {box(50, 20), box(60, 30)};
    check({
        {"two", M::CONTROLS_LEFT, bar, 5, two, {"10,30 50x20", "65,25 60x30"}},
        {"two", M::CONTROLS_RIGHT, bar, 5, two, {"195,30 50x20", "250,25 60x30"}},
        {"two", M::CONTROLS_CENTER, bar, 5, two, {"102,30 50x20", "157,25 60x30"}},
        {"too tall for the bar", M::CONTROLS_LEFT, bar, 5, {box(50, 50)}, {"10,20 50x50"}},
    });
}

// Two controls need 50 + 5 + 50 = 105 of 120 pixels and a third would need 160, so it opens a row
// at 20 + 5 = 25. Each row is aligned by itself: the first starts at 120 - 105 = 15, the second at
// 70. A control wider than the area gets its own row and starts at the left edge, not at a
// negative position.
TEST(ControlsLayout, RowsWrapWhenTheWidthRunsOut) {
    const i_rect area{0, 0, 120, 100};
    const std::vector<Control_box> three = {box(50, 20), box(50, 20), box(50, 20)};
    check({
        {"three", M::CONTROLS_LEFT, area, 5, three, {"0,0 50x20", "55,0 50x20", "0,25 50x20"}},
        {"three", M::CONTROLS_RIGHT, area, 5, three, {"15,0 50x20", "70,0 50x20", "70,25 50x20"}},
        {"wider than the area",
         M::CONTROLS_RIGHT,
         area,
         5,
         {box(200, 20), box(30, 20)},
         {"0,0 200x20", "90,25 30x20"}},
    });
}

// The controls take 151 of 300 pixels, so 149 are shared by two gaps: 75 for the first, which gets
// the odd pixel, and 74 for the second. The last control then ends exactly at the right edge, 310.
TEST(ControlsLayout, JustifySharesTheFreeWidthAsGaps) {
    const i_rect bar{10, 0, 300, 20};
    check({
        {"remainder to the first gap",
         M::CONTROLS_JUSTIFY,
         bar,
         5,
         {box(50, 20), box(50, 20), box(51, 20)},
         {"10,0 50x20", "135,0 50x20", "259,0 51x20"}},
        {"a single control stays left", M::CONTROLS_JUSTIFY, bar, 5, {box(50, 20)}, {"10,0 50x20"}},
    });
}

// The last control ends at the area's right edge, 310 - 50 = 260, and "last" means the last one
// shown. If it does not fit in the row, it wraps to the next and is still pushed right: 50 + 5 +
// 50 is more than 100, so it lands at 50,25.
TEST(ControlsLayout, LeftLastRightPushesTheLastControlToTheEdge) {
    const i_rect bar{10, 0, 300, 20};
    check({
        {"three",
         M::CONTROLS_LEFT_LAST_RIGHT,
         bar,
         5,
         {box(50, 20), box(50, 20), box(50, 20)},
         {"10,0 50x20", "65,0 50x20", "260,0 50x20"}},
        {"a hidden last one does not count",
         M::CONTROLS_LEFT_LAST_RIGHT,
         bar,
         5,
         {box(50, 20), box(50, 20), hidden(50, 20)},
         {"10,0 50x20", "260,0 50x20", "0,0 0x0"}},
        {"no room to push",
         M::CONTROLS_LEFT_LAST_RIGHT,
         {0, 0, 100, 20},
         5,
         {box(50, 20), box(50, 20)},
         {"0,0 50x20", "50,25 50x20"}},
    });
}

// A width of 0 means the full width of the panel, while other widths are kept. One fill gets the
// height left after the fixed controls and the gaps: 300 - 20 - 30 - 2 × 4 = 242. Several fills
// split it evenly, here 300 / 3 = 100.
TEST(ControlsLayout, TopToBottomListsControlsAtTheirHeights) {
    const i_rect panel{0, 0, 200, 300};
    check({
        {"list",
         M::CONTROLS_TOP_TO_BOTTOM,
         panel,
         4,
         {box(80, 20), box(0, 25), box(100, 30)},
         {"0,0 80x20", "0,24 200x25", "0,53 100x30"}},
        {"fill takes the rest",
         M::CONTROLS_TOP_TO_BOTTOM,
         panel,
         4,
         {box(0, 20), filling(10, 10), box(0, 30)},
         {"0,0 200x20", "0,24 200x242", "0,270 200x30"}},
        {"two fills share",
         M::CONTROLS_TOP_TO_BOTTOM,
         panel,
         0,
         {filling(), filling(), filling()},
         {"0,0 200x100", "0,100 200x100", "0,200 200x100"}},
    });
}

// The left side is as wide as its widest control, including the unpaired last one: 90, so the
// right side starts at 90 + 5 = 95. An edit of width 0 takes the remaining 205. Each control is
// centred in its row's height, so a 15-high label beside a 21-high edit moves down by 3.
TEST(ControlsLayout, VerticalTwoPairsControlsLeftAndRight) {
    check({{"labels and edits",
            M::CONTROLS_VERTICAL_2,
            {0, 0, 300, 200},
            5,
            {label(40, 15), box(100, 21), label(70, 15), box(0, 21), box(90, 20)},
            {"0,3 40x15", "95,0 100x21", "0,29 70x15", "95,26 205x21", "0,52 90x20"}}});
}

// A label and the control after it form one block as wide as the wider of the two, so the next
// block starts at 100 + 4 = 104. The control sits at 15 + 4 = 19. Blocks stay at the top of the
// area instead of being centred. A label followed by another label forms a block alone, and a fill
// under a label gets 100 - 19 = 81 of height.
TEST(ControlsLayout, LeftLabelsAboveStacksEachLabelOverItsControl) {
    check({
        {"two labelled, one not",
         M::CONTROLS_LEFT_LABELS_ABOVE,
         {0, 0, 400, 60},
         4,
         {label(40, 15), box(100, 21), box(60, 25), label(80, 15), box(50, 21)},
         {"0,0 40x15", "0,19 100x21", "104,0 60x25", "168,0 80x15", "168,19 50x21"}},
        {"two labels in a row: the first stands alone",
         M::CONTROLS_LEFT_LABELS_ABOVE,
         {0, 0, 400, 60},
         4,
         {label(40, 15), label(30, 15), box(50, 21)},
         {"0,0 40x15", "44,0 30x15", "44,19 50x21"}},
        {"a filling control under its label",
         M::CONTROLS_LEFT_LABELS_ABOVE,
         {0, 0, 200, 100},
         4,
         {label(40, 15), filling()},
         {"0,0 40x15", "0,19 200x81"}},
    });
}

// Control positions are offsets from the area's corner: 10 + 5 = 15 and 20 + 7 = 27. The gap plays
// no part, and a fill covers the whole area, even over other controls.
TEST(ControlsLayout, ManualKeepsPositionsFromTheAreaCorner) {
    check({{"two",
            M::CONTROLS_MANUAL,
            {10, 20, 300, 200},
            5,
            {at(5, 7, 30, 40), at(0, 0, 10, 10), filling()},
            {"15,27 30x40", "10,20 10x10", "10,20 300x200"}}});
}

// In a row the fill gets the width left after controls and gaps, 300 - 50 - 60 - 2 × 5 = 180, and
// the full row height, while its neighbours stay centred. No free width remains, so right
// alignment and justifying change nothing. Two fills in 101 pixels get (101 - 1) / 2 = 50 each.
TEST(ControlsLayout, FillTakesWhatTheOthersLeave) {
    // In the case with two rows, the first control uses the full width, so the fill wraps and
    // takes 100 - 20 - 5 = 75 of height. In the paired case the fill makes the row 100 high, which
    // centres the label at (100 - 15) / 2 = 42.
    check({
        {"between two buttons",
         M::CONTROLS_LEFT,
         {0, 0, 300, 40},
         5,
         {box(50, 20), filling(), box(60, 20)},
         {"0,10 50x20", "55,0 180x40", "240,10 60x20"}},
        {"alignment has nothing left to do",
         M::CONTROLS_RIGHT,
         {0, 0, 300, 40},
         5,
         {filling(), box(60, 20)},
         {"0,0 235x40", "240,10 60x20"}},
        {"justified row keeps plain gaps",
         M::CONTROLS_JUSTIFY,
         {0, 0, 300, 40},
         5,
         {box(50, 20), filling(), box(60, 20)},
         {"0,10 50x20", "55,0 180x40", "240,10 60x20"}},
        {"two fills share the row",
         M::CONTROLS_LEFT,
         {0, 0, 101, 40},
         1,
         {filling(), filling()},
         {"0,0 50x40", "51,0 50x40"}},
        {"a filling row takes the height other rows leave",
         M::CONTROLS_LEFT,
         {0, 0, 100, 100},
         5,
         {box(100, 20), filling()},
         {"0,0 100x20", "0,25 100x75"}},
        {"right of a pair",
         M::CONTROLS_VERTICAL_2,
         {0, 0, 300, 100},
         5,
         {label(40, 15), filling()},
         {"0,42 40x15", "45,0 255x100"}},
    });
}

// A fill that is the only shown control gets exactly the area, whatever its own size or the gap.
// The hidden control beside it must not change that.
TEST(ControlsLayout, SinglePaintBoxFillsTheWholeAreaInEveryMode) {
    const i_rect area{3, 4, 640, 480};
    for (auto mode : kAllModes) {
        SCOPED_TRACE(enum_name(mode));
        const auto rects = arrange_controls(mode, area, {hidden(10, 10), filling(200, 200)}, 6);
        // The assertion ends the test on a wrong count, before the indexing below could read past
        // the end.
        ASSERT_EQ(rects.size(), 2u);
        EXPECT_EQ(rects[0], i_rect{});
        EXPECT_EQ(rects[1], area);
    }
}

// Hidden controls are skipped before rows and pairs are formed, but keep an empty rectangle in the
// result so that indexes still match. In the paired case the label therefore joins the third
// control, at 40 + 5 = 45.
TEST(ControlsLayout, HiddenControlsTakeNoSpace) {
    check({
        {"row",
         M::CONTROLS_LEFT,
         {0, 0, 300, 20},
         5,
         {box(50, 20), hidden(80, 20), box(60, 20)},
         {"0,0 50x20", "0,0 0x0", "55,0 60x20"}},
        {"list",
         M::CONTROLS_TOP_TO_BOTTOM,
         {0, 0, 300, 200},
         5,
         {hidden(50, 20), box(50, 20), hidden(50, 20), box(50, 20)},
         {"0,0 0x0", "0,0 50x20", "0,0 0x0", "0,25 50x20"}},
        {"pairs close up",
         M::CONTROLS_VERTICAL_2,
         {0, 0, 300, 200},
         5,
         {label(40, 20), hidden(50, 20), box(50, 20)},
         {"0,0 40x20", "0,0 0x0", "45,0 50x20"}},
        {"label loses its control",
         M::CONTROLS_LEFT_LABELS_ABOVE,
         {0, 0, 300, 20},
         5,
         {label(40, 20), hidden(50, 20)},
         {"0,0 40x20", "0,0 0x0"}},
        {"manual", M::CONTROLS_MANUAL, {0, 0, 300, 200}, 5, {hidden(50, 20)}, {"0,0 0x0"}},
        {"all hidden", M::CONTROLS_CENTER, {0, 0, 300, 200}, 5, {hidden(50, 20)}, {"0,0 0x0"}},
        {"nothing at all", M::CONTROLS_JUSTIFY, {0, 0, 300, 200}, 5, {}, {}},
    });
}

// Combines negative and zero sizes, two fills and a negative gap with areas that are negative,
// tiny or empty. Widths and heights alone are checked, since positions may well lie outside such
// areas.
TEST(ControlsLayout, SizesNeverGoNegative) {
    const std::vector<Control_box> odd = {label(-5, 10),      box(30, -20), filling(),
                                          at(-4, -4, -1, -1), box(40, 20),  filling(5, 5)};
    for (const i_rect& area : {i_rect{0, 0, -10, -10}, i_rect{0, 0, 20, 5}, i_rect{}}) {
        for (auto mode : kAllModes) {
            for (int64_t gap : {int64_t{-3}, int64_t{0}, int64_t{8}}) {
                SCOPED_TRACE(std::string(enum_name(mode)) + " " + describe(area));
                for (const i_rect& r : arrange_controls(mode, area, odd, gap)) {
                    EXPECT_GE(r.width, 0);
                    EXPECT_GE(r.height, 0);
                }
            }
        }
    }
}

}  // namespace
}  // namespace quovex
