// Columns and controls of a real form, and the window position kept in the settings store.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "native/system.h"
#include "probe_form.h"
#include "runtime/config.h"
#include "support/temp_dir.h"

namespace quovex {
namespace {

using test_support::Built_form;
using test_support::make_form;

// Points after the trip to whole pixels and back. A control that has been laid out holds such a
// value, so it can be compared exactly.
double px_rounded(double points) {
    return native::pixels_to_points(static_cast<double>(native::points_to_pixels(points)));
}

// One pixel, in points: what converting a geometry to pixels and back may lose.
double one_pixel() {
    // The added 1e-9 lets a difference of exactly one pixel pass despite floating-point error.
    return native::pixels_to_points(1.0) + 1e-9;
}

// ---- Columns -------------------------------------------------------------------------------

TEST(FormColumns, ColumnsAreKeptInLayoutOrder) {
    // The columns are created as center, bottom, top but listed as top, center, bottom, so the
    // layout decides their place. The current column is still the last one created, here the first
    // in the list.
    auto form = make_form([](Built_form& f) {
        f.create_column("COL_1", layout::CENTER, St_sizes_col{});
        f.create_column("C2", layout::BOTTOM, St_sizes_col{});
        f.create_column("T", layout::TOP, St_sizes_col{});
    });
    std::vector<std::string> names;
    for (const auto& c : form->columns) names.push_back(c.name.text());
    EXPECT_EQ(names, (std::vector<std::string>{"T", "COL_1", "C2"}));
    EXPECT_EQ(form->current_column, "T");
}

struct Column_size_case {
    layout kind;
    // In points; 0 asks for the default, which comes out as 200 in the rows below.
    double size;
    double width, height;  // points
};

class FormColumnSizes : public testing::TestWithParam<Column_size_case> {};

// Top and bottom columns use the size as their width and are always 28 high in these cases. Center
// and left ones use it for both sides.
TEST_P(FormColumnSizes, NewColumnStartsAtItsSize) {
    const auto& c = GetParam();
    St_sizes_col sizes;
    sizes.size = c.size;
    auto form = make_form([&](Built_form& f) { f.create_column("X", c.kind, sizes); });
    const auto* column = form->find_column("X");
    // find_column returns a pointer that may be null, so the test stops here before using it.
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(native::column_width_px(column->native_id), native::points_to_pixels(c.width));
    EXPECT_EQ(native::column_height_px(column->native_id), native::points_to_pixels(c.height));
}

INSTANTIATE_TEST_SUITE_P(FormLayouts, FormColumnSizes,
                         testing::Values(Column_size_case{layout::TOP, 100, 100, 28},
                                         Column_size_case{layout::BOTTOM, 0, 200, 28},
                                         Column_size_case{layout::CENTER, 100, 100, 100},
                                         Column_size_case{layout::LEFT, 0, 200, 200}));

// A new control joins the current column. Creating C2 makes it current, so C1 is selected again
// before the button is made. Selecting an unknown name changes nothing, and the edit lands in C1
// too.
TEST(FormColumns, ControlsLandInTheCurrentColumn) {
    Ref<C_Control> first, second, third;
    auto form = make_form([&](Built_form& f) {
        Ref<C_Form> self(&f);
        f.create_column("C1", layout::CENTER, St_sizes_col{});
        first = new_label(self, "A", "a");
        f.create_column("C2", layout::BOTTOM, St_sizes_col{});
        f.select_column("C1");
        second = new_button(self, "B", "b");
        f.select_column("nowhere");
        third = new_edit(self, "C", "", false);
    });
    EXPECT_EQ(form->current_column, "C1");
    EXPECT_EQ(first->column, "C1");
    EXPECT_EQ(second->column, "C1");
    EXPECT_EQ(third->column, "C1");
    EXPECT_EQ(form->controls.count(), 3);
    EXPECT_EQ(form->control_by_name("B"), second);
}

// set_controls_layout acts on the current column: A and C right after their creation, B after it
// is selected again. Asking for an unknown column gives CONTROLS_LEFT, the same as for a new one.
TEST(FormColumns, ControlsLayoutIsKeptPerColumn) {
    auto form = make_form([](Built_form& f) {
        f.create_column("A", layout::CENTER, St_sizes_col{});
        f.set_controls_layout(controls_layout::CONTROLS_CENTER);
        f.create_column("B", layout::BOTTOM, St_sizes_col{});
        f.create_column("C", layout::TOP, St_sizes_col{});
        f.set_controls_layout(controls_layout::CONTROLS_TOP_TO_BOTTOM);
        f.select_column("B");
        f.set_controls_layout(controls_layout::CONTROLS_JUSTIFY);
    });
    EXPECT_EQ(form->get_controls_layout("A"), controls_layout::CONTROLS_CENTER);
    EXPECT_EQ(form->get_controls_layout("B"), controls_layout::CONTROLS_JUSTIFY);
    EXPECT_EQ(form->get_controls_layout("C"), controls_layout::CONTROLS_TOP_TO_BOTTOM);
    EXPECT_EQ(form->get_controls_layout("unknown"), controls_layout::CONTROLS_LEFT);
}

// The column's own place, RIGHT here, has no influence on how its controls start out.
TEST(FormColumns, NewColumnArrangesItsControlsFromTheLeft) {
    auto form =
        make_form([](Built_form& f) { f.create_column("A", layout::RIGHT, St_sizes_col{}); });
    EXPECT_EQ(form->get_controls_layout("A"), controls_layout::CONTROLS_LEFT);
}

// ---- Controls --------------------------------------------------------------------------------

struct Button_case {
    const char* caption;
    double width;  // points
};

class ControlButtonWidth : public testing::TestWithParam<Button_case> {};

// Characters are counted, not bytes: "Größe" has five characters but seven bytes in UTF-8, and
// must come to 5 × 6 = 30 points, not 42.
TEST_P(ControlButtonWidth, ButtonIsSixPointsPerCharacter) {
    Ref<C_Button> button;
    auto form = make_form([&](Built_form& f) {
        f.create_column("C1", layout::CENTER, St_sizes_col{});
        button = new_button(Ref<C_Form>(&f), "B", GetParam().caption);
    });
    // The wanted width is known in pixels before any layout. layout_form then fills bounds in
    // points from whole pixels, hence px_rounded below.
    EXPECT_EQ(button->layout_width_px(), native::points_to_pixels(GetParam().width));
    form->layout_form();
    EXPECT_DOUBLE_EQ(button->bounds.width, px_rounded(GetParam().width));
}

INSTANTIATE_TEST_SUITE_P(ControlCaptions, ControlButtonWidth,
                         testing::Values(Button_case{"0123456789", 60}, Button_case{"Yes", 18},
                                         Button_case{"Größe", 30}));

struct Fill_case {
    bool can_fill, flag, expected;
};

class ControlFill : public testing::TestWithParam<Fill_case> {};

// set_fill stores the flag only if can_fill is true; otherwise it stores false.
TEST_P(ControlFill, FillOnlyWhereTheKindAllowsIt) {
    Ref<C_Memo> memo;
    auto form = make_form([&](Built_form& f) {
        f.create_column("C1", layout::CENTER, St_sizes_col{});
        memo = new_memo(Ref<C_Form>(&f), "M", 0, "text");
    });
    memo->can_fill = GetParam().can_fill;
    // Starts as the opposite of the expected value, so a set_fill that did nothing would fail.
    // With can_fill false and the flag true, fill starts true and has to be cleared.
    memo->fill = !GetParam().expected;
    memo->set_fill(GetParam().flag);
    EXPECT_EQ(memo->fill, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(ControlFillCases, ControlFill,
                         testing::Values(Fill_case{false, true, false}, Fill_case{true, true, true},
                                         Fill_case{true, false, false},
                                         Fill_case{false, false, false}));

// ---- Position persistence
// ------------------------------------------------------------------------

class FormPosition : public testing::Test {
protected:
    // Declared before config_home, which uses its path. Members are built in this order and
    // destroyed in reverse, so the directory outlives the variable that points to it.
    test_support::Temp_dir dir;
    test_support::Scoped_env config_home{"XDG_CONFIG_HOME", dir.path()};
    // Places are given relative to this area, because it need not begin at 0, 0.
    native::Screen_rect work = native::work_area(0);

    // Opens the same group that the tests pass to save_position and restore_position, so stored
    // values can be written by hand.
    Ref<C_Config> store() { return C_Config::open_for_write("FormTest", area::USER, "Place"); }
    static bool linux_system() { return native::system_name().lower().index_of("linux") >= 0; }

    // A fatal failure in SetUp keeps the test body from running.
    void SetUp() override { ASSERT_GT(work.width, 400) << "no usable screen"; }
};

// The form has been neither shown nor marked as positioned, so it is the "A" flag that makes it
// write.
TEST_F(FormPosition, SaveWithAWritesSizeAndPlace) {
    auto form = make_form([](Built_form&) {});
    form->set_bounds({work.x + 30, work.y + 45, 240, 150});
    form->save_position("FormTest", "Place", "A");
    auto saved = C_Config::open_for_read("FormTest", area::USER, "Place");
    for (const char* key : {"Width", "Height", "Left", "Top"})
        EXPECT_TRUE(saved->exists(key)) << key;
    // The stored numbers must equal the form's own values exactly. Only the comparison with the
    // place asked for allows a pixel.
    EXPECT_DOUBLE_EQ(saved->read_real("Width"), form->width());
    EXPECT_DOUBLE_EQ(saved->read_real("Height"), form->height());
    EXPECT_DOUBLE_EQ(saved->read_real("Left"), form->left());
    EXPECT_DOUBLE_EQ(saved->read_real("Top"), form->top());
    EXPECT_NEAR(form->left(), work.x + 30, one_pixel());
    // GTEST_SKIP returns from the test, so the checks common to all systems have to come first.
    if (!linux_system()) GTEST_SKIP() << "client sizes are kept on Linux only";
    EXPECT_DOUBLE_EQ(saved->read_real("CWidth"), form->client_width());
    EXPECT_DOUBLE_EQ(saved->read_real("CHeight"), form->client_height());
}

struct Save_case {
    const char* flags;
    bool positioned;
    bool shown;
    bool writes;
};

class FormPositionSave : public FormPosition, public testing::WithParamInterface<Save_case> {};

// With empty flags the form writes only if it is both positioned and shown. "A" writes without
// either. "WH" leaves out the place even when both hold; the test looks at Left alone, so that row
// says nothing about the sizes.
TEST_P(FormPositionSave, WritesOnlyWhenAskedOrPlacedAndVisible) {
    const auto& c = GetParam();
    auto form = make_form([](Built_form&) {});
    form->positioned = c.positioned;
    if (c.shown) form->show();
    form->save_position("FormTest", "Place", c.flags);
    EXPECT_EQ(C_Config::open_for_read("FormTest", area::USER, "Place")->exists("Left"), c.writes);
    form->hide();
}

INSTANTIATE_TEST_SUITE_P(FormPositionSaveCases, FormPositionSave,
                         testing::Values(Save_case{"A", false, false, true},
                                         Save_case{"", false, false, false},
                                         Save_case{"", true, false, false},
                                         Save_case{"", true, true, true},
                                         Save_case{"WH", true, true, false}));

// Empty flags ask for everything. The size is checked on the client area, for which its own pair
// of values is stored.
TEST_F(FormPosition, RestoreWithEmptyFlagsRestoresSizeAndPlace) {
    auto config = store();
    config->write_real("Width", 250);
    config->write_real("Height", 170);
    config->write_real("CWidth", 250);
    config->write_real("CHeight", 170);
    config->write_real("Left", work.x + 40);
    config->write_real("Top", work.y + 30);
    auto form = make_form([](Built_form&) {});
    form->restore_position("FormTest", "Place", "");
    // This mark is one of the two conditions for a later save with empty flags.
    EXPECT_TRUE(form->positioned);
    EXPECT_NEAR(form->client_width(), 250, one_pixel());
    EXPECT_NEAR(form->client_height(), 170, one_pixel());
    EXPECT_NEAR(form->left(), work.x + 40, one_pixel());
    EXPECT_NEAR(form->top(), work.y + 30, one_pixel());
}

TEST_F(FormPosition, APlacementLargerThanTheScreenIsFittedIntoTheWorkArea) {
    // As a size stored at scale 1 reads at scale 2: twice the work area, placed inside it.
    auto config = store();
    // Left and Top lie inside the work area, so shrinking alone is not enough: at full width, a
    // form 40 points in would still stick out by 40. It has to move back to the corner as well.
    config->write_real("Width", work.width * 2);
    config->write_real("Height", work.height * 2);
    config->write_real("CWidth", work.width * 2);
    config->write_real("CHeight", work.height * 2);
    config->write_real("Left", work.x + 40);
    config->write_real("Top", work.y + 30);
    auto form = make_form([](Built_form&) {});
    form->restore_position("FormTest", "Place", "");
    EXPECT_LE(form->width(), work.width + one_pixel());
    EXPECT_LE(form->height(), work.height + one_pixel());
    EXPECT_GE(form->left(), work.x - one_pixel());
    EXPECT_GE(form->top(), work.y - one_pixel());
    EXPECT_LE(form->left() + form->width(), work.x + work.width + one_pixel());
    EXPECT_LE(form->top() + form->height(), work.y + work.height + one_pixel());
    // It is as large as the work area lets it be.
    EXPECT_NEAR(form->width(), work.width, one_pixel());
    EXPECT_NEAR(form->height(), work.height, one_pixel());
}

struct Restore_case {
    const char* flags;
    bool left, top, width, height;  // which of them take the stored value
};

class FormPositionRestore : public FormPosition,
                            public testing::WithParamInterface<Restore_case> {};

// The four values before the restore, 10, 20, 200 and 150, all differ from the stored 50, 60, 280
// and 190. A part taken without being asked for, or left out, therefore shows.
TEST_P(FormPositionRestore, RestoresOnlyTheAskedParts) {
    const auto& c = GetParam();
    const rect stored{work.x + 50, work.y + 60, 280, 190};
    auto config = store();
    // No client sizes are stored here, so the restore has only the outer ones to work with.
    config->write_real("Left", stored.x);
    config->write_real("Top", stored.y);
    config->write_real("Width", stored.width);
    config->write_real("Height", stored.height);
    auto form = make_form([](Built_form&) {});
    form->set_bounds({work.x + 10, work.y + 20, 200, 150});
    // Read back from the form, so the parts that stay are compared with its real bounds after
    // rounding.
    const rect before = form->bounds();
    form->restore_position("FormTest", "Place", c.flags);
    EXPECT_NEAR(form->left(), c.left ? stored.x : before.x, one_pixel()) << c.flags;
    EXPECT_NEAR(form->top(), c.top ? stored.y : before.y, one_pixel()) << c.flags;
    EXPECT_NEAR(form->width(), c.width ? stored.width : before.width, one_pixel()) << c.flags;
    EXPECT_NEAR(form->height(), c.height ? stored.height : before.height, one_pixel()) << c.flags;
}

// Each letter picks one part, letters can be combined, and "*" picks all four.
INSTANTIATE_TEST_SUITE_P(FormRestoreFlags, FormPositionRestore,
                         testing::Values(Restore_case{"L", true, false, false, false},
                                         Restore_case{"T", false, true, false, false},
                                         Restore_case{"W", false, false, true, false},
                                         Restore_case{"H", false, false, false, true},
                                         Restore_case{"LT", true, true, false, false},
                                         Restore_case{"*", true, true, true, true}));

}  // namespace
}  // namespace quovex

namespace quovex {
namespace {

// The choice goes by the shared part, not by the left edge. From 1340 the form has 100 points on
// the left monitor and 200 on the right, giving index 1; from 1240 it is the other way round,
// giving 0. With no monitors the result is -1.
TEST(FormPlacement, TheMonitorHoldingMostOfTheFormDecides) {
    std::vector<rect> monitors{{0, 0, 1440, 900}, {1440, 0, 1920, 1080}};
    // 300 wide, straddling the edge: 100 on the left monitor, 200 on the right one.
    EXPECT_EQ(monitor_holding({1340, 100, 300, 200}, monitors), 1);
    EXPECT_EQ(monitor_holding({1240, 100, 300, 200}, monitors), 0);
    EXPECT_EQ(monitor_holding({0, 0, 10, 10}, {}), -1);
    rect area{1440, 0, 1920, 1040};
    // Centred within the area, not the monitor: x is 1440 + (1920 - 300) / 2 = 2250 and y is (1040
    // - 200) / 2 = 420.
    point centred = place_in_area(positioning::CENTER_ON_SCREEN, {1340, 100, 300, 200}, area);
    EXPECT_EQ(centred, (point{1440 + 810, 420}));
}

// A form already inside stays put. One at 900, 600 ends at 1200, 800, so it moves back by 200 and
// 100 to 700, 500. One larger than the area cannot fit and is put at its top left corner, so its
// overhang is on the right and below.
TEST(FormPlacement, KeepOnScreenMovesOnlyAsFarAsNeeded) {
    rect area{0, 0, 1000, 700};
    struct Case {
        rect form;
        point want;
    } cases[] = {{{100, 100, 300, 200}, {100, 100}},
                 {{-50, -20, 300, 200}, {0, 0}},
                 {{900, 600, 300, 200}, {700, 500}},
                 {{10, 10, 1200, 900}, {0, 0}}};
    for (const auto& c : cases)
        EXPECT_EQ(place_in_area(positioning::KEEP_ON_SCREEN, c.form, area), c.want) << c.form.x;
}

}  // namespace
}  // namespace quovex
