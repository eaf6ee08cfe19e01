/*
 * Exercises turtle graphics at two levels. The first tests call interpret_glyph directly, with no
 * window, and compare the line segments and fill triangles it returns with coordinates worked out
 * by hand. The later ones put a C_Paint_turtle in a shown form, set its glyph or parts, call
 * paint_now and sample pixels of its buffer. The buffer is read after paint_now, since that call
 * is what brings it up to date.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "framework/colors.h"
#include "framework/form.h"
#include "framework/paint_turtle.h"
#include "framework/probe_form.h"
#include "framework/system_colors.h"

namespace quovex {
namespace {

using test_support::Built_form;

std::vector<St_glyph_line> lines_of(const char* glyph) {
    return interpret_glyph(glyph).lines.items();
}

// Compares within a small tolerance because diagonal moves involve the square root of 2, which a
// double cannot hold exactly.
void expect_near(point p, double x, double y) {
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
}

// --- the interpreter -----------------------------------------------------------------------

struct Line_case {
    const char* label;
    const char* glyph;
    std::vector<St_glyph_line> lines;
};

// Each Line_case runs as a test of its own, so one wrong glyph does not hide the results of the
// others.
class PaintTurtleLines : public ::testing::TestWithParam<Line_case> {};

TEST_P(PaintTurtleLines, DrawWhereThePenWasDown) {
    const Line_case& c = GetParam();
    std::vector<St_glyph_line> got = lines_of(c.glyph);
    // Must be an ASSERT: the loop below indexes the expected lines by the size of the actual ones.
    ASSERT_EQ(got.size(), c.lines.size());
    for (size_t i = 0; i < got.size(); ++i) {
        expect_near(got[i].from, c.lines[i].from.x, c.lines[i].from.y);
        expect_near(got[i].to, c.lines[i].to.x, c.lines[i].to.y);
    }
}

// The turtle starts at (50, 50) facing right with the pen up.
INSTANTIATE_TEST_SUITE_P(
    PaintTurtleGlyphs, PaintTurtleLines,
    ::testing::Values(
        Line_case{"PenStartsUp", "10", {}}, Line_case{"Move", "D10", {{{50, 50}, {60, 50}}}},
        Line_case{"PenUpAgain", "10D10U10", {{{60, 50}, {70, 50}}}},
        Line_case{"Fraction", "D2.5", {{{50, 50}, {52.5, 50}}}},
        Line_case{"Negative", "D-10", {{{50, 50}, {40, 50}}}},
        Line_case{"RightIsDiagonalOnBothAxes", "DR10", {{{50, 50}, {60, 60}}}},
        Line_case{"LeftTurnsUpwards", "DL10", {{{50, 50}, {60, 40}}}},
        Line_case{"TurnRound", "DB10", {{{50, 50}, {40, 50}}}},
        Line_case{"ClockwiseIsDown", "D90C10", {{{50, 50}, {50, 60}}}},
        Line_case{"BlanksBeforeTheLetter", "D90  A10", {{{50, 50}, {50, 40}}}},
        Line_case{"ExactDiagonal",
                  "D45C10",
                  {{{50, 50}, {50 + 5 * std::numbers::sqrt2, 50 + 5 * std::numbers::sqrt2}}}},
        Line_case{"LetterInACommentMakesMovesExact",
                  "DR[A]10",
                  {{{50, 50}, {50 + 5 * std::numbers::sqrt2, 50 + 5 * std::numbers::sqrt2}}}},
        Line_case{"CommentSkipped", "D[no 99 moves]10", {{{50, 50}, {60, 50}}}},
        Line_case{"OtherCharactersIgnored", "D x 10 !", {{{50, 50}, {60, 50}}}},
        Line_case{"SaveAndGoBack", "S10RR10GD10", {{{50, 50}, {60, 50}}}},
        Line_case{"RepeatedSquare",
                  "D(10RR)4",
                  {{{50, 50}, {60, 50}},
                   {{60, 50}, {60, 60}},
                   {{60, 60}, {50, 60}},
                   {{50, 60}, {50, 50}}}},
        Line_case{"GroupWithoutCountRunsOnce", "D(5)", {{{50, 50}, {55, 50}}}},
        Line_case{"CountZero", "D(5)0", {}},
        Line_case{
            "CountOnlyRightAfterTheGroup", "D(5) 1", {{{50, 50}, {55, 50}}, {{55, 50}, {56, 50}}}},
        Line_case{"NestedGroups",
                  "D((1)2)3",
                  {{{50, 50}, {51, 50}},
                   {{51, 50}, {52, 50}},
                   {{52, 50}, {53, 50}},
                   {{53, 50}, {54, 50}},
                   {{54, 50}, {55, 50}},
                   {{55, 50}, {56, 50}}}}),
    [](const ::testing::TestParamInfo<Line_case>& param_info) {
        // GoogleTest needs these names to be unique and made of letters, digits or underscores, so
        // a label cannot contain blanks or punctuation.
        return std::string(param_info.param.label);
    });

TEST(PaintTurtle, FillsFanFromTheCentreWhateverThePen) {
    // F10 goes from (50, 50) to (60, 50), RR turns a quarter clockwise, and 10 goes on to (60,
    // 60). N ends filling, so the last move adds no triangle and the count stays at two.
    St_glyph_drawing d = interpret_glyph("F10RR10N10");
    ASSERT_EQ(d.fills.count(), 2);
    EXPECT_TRUE(d.lines.empty());
    // The corners are the fixed point (50, 50), then the start and the end of the move. The first
    // move starts at that point, so its triangle is flat but still recorded.
    EXPECT_EQ(d.fills.get(0), (St_glyph_triangle{{50, 50}, {50, 50}, {60, 50}}));
    EXPECT_EQ(d.fills.get(1), (St_glyph_triangle{{50, 50}, {60, 50}, {60, 60}}));
    // With the pen down the filled shape is outlined as well.
    St_glyph_drawing outlined = interpret_glyph("DF10RR10");
    EXPECT_EQ(outlined.fills.count(), 2);
    EXPECT_EQ(outlined.lines.count(), 2);
}

TEST(PaintTurtle, RunawayRepeatsStop) {
    // Run in full, the four nested counts would make 99 * 99 * 99 * 99 = 96,059,601 moves. The
    // interpreter has to give up early yet keep some of the lines drawn so far.
    St_glyph_drawing d = interpret_glyph("D((((1)99)99)99)99");
    EXPECT_GT(d.lines.count(), 0);
    EXPECT_LE(d.lines.count(), 100000);
}

// --- the control ---------------------------------------------------------------------------

class PaintTurtleControl : public ::testing::Test {
protected:
    Ref<Built_form> form;
    Ref<C_Paint_turtle> turtle;

    void SetUp() override {
        // The build step runs while the form is being created, before make_form returns. The
        // member form is not assigned yet at that point, so the control is attached through f.
        form = test_support::make_form([this](Built_form& f) {
            f.create_column("COL", layout::CENTER, St_sizes_col{});
            turtle = new_turtle(Ref<C_Form>(&f), "GLYPH", "", "");
            turtle->set_fill(true);
        });
        form->resize_to(sizing::SIZE_AS_IS, 200, 200);
        form->show();
        form->layout_form();
        // The painting tests look for this colour to tell drawn pixels from the background.
        turtle->foreground = C_Colors::RED;
    }
    void TearDown() override { form->destroy(); }

    // The buffer pixel at a fraction of the control's width and height.
    int64_t pixel_at(double fx, double fy) {
        // Needs a buffer, so call paint_now first. Fractions must stay below 1: the products are
        // truncated, and 1.0 would give the index just past the last column or row.
        const auto& b = turtle->buffer;
        return b->pixel(static_cast<int64_t>(fx * static_cast<double>(b->width())),
                        static_cast<int64_t>(fy * static_cast<double>(b->height())));
    }
};

TEST_F(PaintTurtleControl, LinesArePaintedWhereTheyGo) {
    // With the pen up, B50 goes left to (0, 50). The second B turns back to the right and D100
    // draws to (100, 50).
    turtle->set_glyph("B50BD100");  // across the middle, edge to edge
    turtle->paint_now();
    ASSERT_FALSE(turtle->buffer.is_none());
    const auto& b = turtle->buffer;
    // Glyph coordinates 0 to 100 span the height less one point at each edge. For a height of 200,
    // y = 50 lies at 1 + 50 * 198 / 100 = 100 points. The next line scales that to buffer rows.
    double middle_points = 1 + 50 * (turtle->size('V') - 2) / 100;
    int64_t y = std::lround(middle_points / turtle->size('V') * static_cast<double>(b->height()));
    int hits = 0;
    // Rounding may put the line one row higher or lower, so one red pixel among three neighbouring
    // rows is enough.
    for (int64_t dy = -1; dy <= 1; ++dy) hits += b->pixel(b->width() / 2, y + dy) == C_Colors::RED;
    EXPECT_GE(hits, 1);
    EXPECT_EQ(pixel_at(0.5, 0.25), turtle->background_color());
}

TEST_F(PaintTurtleControl, FillsArePainted) {
    // The unfilled moves lead to (0, 0), facing right. F100 then gives the triangle (50, 50), (0,
    // 0), (100, 0), and RR100 gives (50, 50), (100, 0), (100, 100).
    turtle->set_glyph("B50RR50RRF100RR100");  // the upper right half of the square
    turtle->paint_now();
    ASSERT_FALSE(turtle->buffer.is_none());
    EXPECT_EQ(pixel_at(0.9, 0.1), C_Colors::RED);
    EXPECT_EQ(pixel_at(0.1, 0.9), turtle->background_color());
}

TEST_F(PaintTurtleControl, PressPicksThePartUnderTheMouse) {
    turtle->set_parts("left, middle ,right");
    EXPECT_EQ(turtle->parts.items(), (std::vector<Str>{"left", "middle", "right"}));
    double w = turtle->size('H');
    // Three parts share the width equally: half of it is 1.5 parts along, so index 1, and 0.99 of
    // it is 2.97 parts along, so index 2.
    turtle->press_at(w * 0.5);
    EXPECT_EQ(turtle->hot_part, "middle");
    EXPECT_TRUE(turtle->pressed);
    turtle->press_at(w * 0.99);
    EXPECT_EQ(turtle->hot_part, "right");
    turtle->press_at(w);  // index 3: outside the list
    EXPECT_EQ(turtle->hot_part, "");
    turtle->press_at(0);
    EXPECT_EQ(turtle->hot_part, "left");
    turtle->release();
    EXPECT_EQ(turtle->hot_part, "");
    EXPECT_FALSE(turtle->pressed);
    // One part: pressed, but no part is named.
    turtle->set_parts("");
    EXPECT_TRUE(turtle->parts.empty());
    turtle->press_at(w * 0.5);
    EXPECT_TRUE(turtle->pressed);
    EXPECT_EQ(turtle->hot_part, "");
}

TEST_F(PaintTurtleControl, PressedPartIsHighlighted) {
    turtle->set_parts("a,b");
    turtle->paint_now();
    // With two parts, 0.75 of the width lies in "b" and 0.25 in "a". This colour, read before any
    // press, is the reference for both.
    int64_t plain = pixel_at(0.75, 0.5);
    turtle->press_at(turtle->size('H') * 0.75);
    // The highlight reaches the buffer only by painting again. The test calls no invalidate, so
    // press_at and release must themselves cause the redraw.
    turtle->paint_now();
    EXPECT_NE(pixel_at(0.75, 0.5), plain);
    EXPECT_EQ(pixel_at(0.25, 0.5), plain);
    turtle->release();
    turtle->paint_now();
    EXPECT_EQ(pixel_at(0.75, 0.5), plain);
}

}  // namespace
}  // namespace quovex
