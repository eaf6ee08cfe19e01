/*
 * Checks the functions that place, restack, select, align, turn and delete cards, working on plain
 * card and page values with no window or painting. The page tests start from the same five cards,
 * run a command and compare the outcome as short strings, one for the card order by id and one for
 * the selection by position. The two belong together: a selection holds positions in page.cards,
 * not ids, so a command that reorders cards must also move the selected positions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/card.h"

namespace quovex {
namespace {

// The entry gets a file name but no bitmap here, so these tests cover geometry and order without
// any picture being read.
St_card card_at(int64_t id, rect bounds) {
    St_card c;
    c.id = id;
    c.entry = C_Image::create();
    c.entry->file_name = Str("/p/" + std::to_string(id) + ".png");
    c.bounds = bounds;
    return c;
}

// A place beside a card must end within view_width / scale. At scale 2 a view of 300 shows 150
// units, so a card ending at 200 does not fit beside, yet it still goes to the right because 200
// is within the unscaled 300. With cards up to 200 and a width of 700 the row would reach 900,
// past 800, so the card goes below. The case with the lower card listed first shows that list
// order does not decide.
TEST(Card_placement, BesideTheNearestCardThatLeavesRoomElseRightOrBelowEverything) {
    struct Case {
        const char* what;
        std::vector<rect> cards;
        double w, h, view_width, scale;
        point expected;
    } cases[] = {
        {"first card at the origin", {}, 400, 300, 800, 1, {0, 0}},
        {"second beside the first", {{0, 0, 400, 300}}, 400, 300, 800, 1, {400, 0}},
        {"no room in the view: below",
         {{0, 0, 400, 300}, {400, 0, 400, 300}},
         400,
         300,
         800,
         1,
         {0, 300}},
        {"at zoom 2 nothing fits beside: right of everything",
         {{0, 0, 400, 300}},
         400,
         300,
         800,
         2,
         {400, 0}},
        {"touching a card is allowed",
         {{0, 0, 100, 100}, {200, 0, 100, 100}},
         100,
         100,
         800,
         1,
         {100, 0}},
        {"overlapping by a unit is not",
         {{0, 0, 100, 100}, {199, 0, 100, 100}},
         100,
         100,
         800,
         1,
         {299, 0}},
        {"nearest to the origin wins",
         {{0, 300, 100, 100}, {0, 0, 100, 300}},
         50,
         50,
         800,
         1,
         {100, 0}},
        {"no place beside and the row too wide: below everything",
         {{0, 0, 100, 100}, {100, 0, 100, 100}},
         700,
         50,
         800,
         1,
         {0, 100}},
        {"no place beside at this zoom, the row fits: right of everything",
         {{0, 0, 100, 100}},
         100,
         100,
         300,
         2,
         {100, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<St_card> cards;
        for (size_t i = 0; i < c.cards.size(); ++i)
            cards.push_back(card_at(static_cast<int64_t>(i + 1), c.cards[i]));
        EXPECT_EQ(place_new_card(cards, c.w, c.h, c.view_width, c.scale), c.expected);
    }
}

// Cards A to E (ids 1 to 5) side by side, B and D selected.
St_page five_cards() {
    St_page page;
    // Ids start at 1 while positions start at 0, so B has id 2 and position 1.
    for (int64_t i = 0; i < 5; ++i) page.cards.push_back(card_at(i + 1, {i * 100.0, 0, 100, 80}));
    page.selection = {1, 3};
    return page;
}

std::string letters(const St_page& page) {
    std::string out;
    for (const auto& c : page.cards) out += static_cast<char>('A' + c.id - 1);
    return out;
}

// Keeps the order of the vector and puts no separator between numbers, so the text is unambiguous
// only for positions below 10.
std::string indexes(const std::vector<int64_t>& v) {
    std::string out;
    for (int64_t i : v) out += std::to_string(i);
    return out;
}

// Top and bottom exchange cards instead of shifting the rest. For Z_TOP, D changes places with E
// (ABCED), then B with D (ADCEB), so B ends above D. The selection becomes 1 and 4, the new
// positions of D and B, in ascending order.
TEST(Card_stacking, ExchangesFollowTheCardsAndKeepOrderOnlyForSingleSteps) {
    struct Case {
        const char* command;
        const char* order;
        const char* selection;
    } cases[] = {
        {"Z_UP", "ACBED", "24"},
        {"Z_TOP", "ADCEB", "14"},
        {"Z_DOWN", "BADCE", "02"},
        {"Z_BOTTOM", "DACBE", "03"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        St_page page = five_cards();
        restack(page, Str(c.command));
        EXPECT_EQ(letters(page), c.order);
        EXPECT_EQ(indexes(page.selection), c.selection);
    }
    St_page none = five_cards();
    none.selection.clear();
    restack(none, "Z_TOP");
    EXPECT_EQ(letters(none), "ABCDE");
}

// A step leaves from the outer end of the selection: next from {1, 3} gives 4, previous from {3,
// 1} gives 0, whatever order they are listed in. With nothing selected a command steps as if from
// card 0, giving 1 or 4, while a key selects card 0 itself.
TEST(Card_selection, StepsWrapAndAnEmptySelectionStartsWhereTheCommandSays) {
    struct Case {
        std::vector<int64_t> before;
        const char* command;
        bool by_key;
        const char* after;
    } cases[] = {
        {{1, 3}, "SEL_ALL", false, "01234"}, {{1, 3}, "SEL_INV", false, "024"},
        {{1, 3}, "SEL_RESET", false, ""},    {{1, 3}, "GO_NEXT", false, "4"},
        {{4}, "GO_NEXT", false, "0"},        {{0}, "GO_PREV", false, "4"},
        {{3, 1}, "GO_PREV", false, "0"},     {{}, "GO_NEXT", false, "1"},
        {{}, "GO_PREV", false, "4"},         {{}, "GO_NEXT", true, "0"},
        {{}, "GO_PREV", true, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " from " + indexes(c.before) +
                     (c.by_key ? " by key" : ""));
        St_page page = five_cards();
        page.selection = c.before;
        select_command(page, Str(c.command), c.by_key);
        EXPECT_EQ(indexes(page.selection), c.after);
    }
    // A page without cards has nothing to wrap around, so the step must leave the selection empty.
    St_page empty;
    select_command(empty, "GO_NEXT");
    EXPECT_TRUE(empty.selection.empty());
}

// Only sides strictly beyond the moving edge count. D's left edge is at 300, where C also ends, so
// D moves on to C's left edge at 200. To the right, B's edge at 200 goes to C's right edge at 300,
// which puts B at x 200.
TEST(Card_alignment, EdgesJumpToTheNearestSideOfAnUnselectedCard) {
    struct Case {
        const char* command;
        rect b, d;  // the selected cards afterwards
    } cases[] = {
        // B's left edge (100) is already the leftmost side left of it: the smallest side, 0.
        {"ALIGN_LEFT", {0, 0, 100, 80}, {200, 0, 100, 80}},
        {"ALIGN_RIGHT", {200, 0, 100, 80}, {400, 0, 100, 80}},
        {"ALIGN_TOP", {100, 0, 100, 80}, {300, 0, 100, 80}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        St_page page = five_cards();
        align(page, Str(c.command));
        EXPECT_EQ(page.cards[1].bounds, c.b);
        EXPECT_EQ(page.cards[3].bounds, c.d);
        EXPECT_EQ(page.cards[0].bounds, (rect{0, 0, 100, 80}));
    }
    // Below the others: bottom to the nearest bottom or top below it.
    St_page page = five_cards();
    // B now ends at -120; the nearest side below is the others' top at 0, so its y becomes 0 - 80
    // = -80.
    page.cards[1].bounds = {100, -200, 100, 80};
    align(page, "ALIGN_BOTTOM");
    EXPECT_EQ(page.cards[1].bounds, (rect{100, -80, 100, 80}));
    // With every card selected there is nothing to align to.
    St_page all = five_cards();
    all.selection = {0, 1, 2, 3, 4};
    align(all, "ALIGN_LEFT");
    EXPECT_EQ(letters(all), "ABCDE");
    EXPECT_EQ(all.cards[4].bounds, (rect{400, 0, 100, 80}));
}

// A turn keeps the top left corner and swaps width and height; quarter turns count modulo 4, so -1
// from 0 gives 3.
TEST(Card_turning, TurnsExchangeTheSidesAndMirrorsActOnWhatIsSeen) {
    St_card c = card_at(1, {10, 20, 400, 300});
    turn_card(c, -1);
    EXPECT_EQ(c.bounds, (rect{10, 20, 300, 400}));
    EXPECT_EQ(c.rotation, 3);
    // A mirror of a picture turned a quarter is the mirror first, then the opposite turn.
    mirror_card(c, true);
    // The opposite of 3 quarter turns is 4 - 3 = 1, which leaves the sides as they were.
    EXPECT_EQ(c.rotation, 1);
    EXPECT_TRUE(c.flip_x);
    EXPECT_EQ(c.bounds, (rect{10, 20, 300, 400}));
    turn_card(c, 1);
    turn_card(c, 1);
    turn_card(c, 1);
    EXPECT_EQ(c.rotation, 0);
    mirror_card(c, true);
    EXPECT_FALSE(c.flip_x);
}

TEST(Card_deleting, TheSelectedCardsGoAndTheRestKeepTheirOrder) {
    St_page page = five_cards();
    // Unsorted and with a duplicate on purpose: each position must be removed once, counted before
    // any removal shifts the cards.
    page.selection = {3, 1, 3};
    delete_selected(page);
    EXPECT_EQ(letters(page), "ACE");
    EXPECT_TRUE(page.selection.empty());
}

}  // namespace
}  // namespace quovex
