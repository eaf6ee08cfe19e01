/*
 * Checks menu descriptions in both directions: parse_menu turns lines of text into a tree of
 * entries plus a list of names, and the C_Menu helpers compose such text. The table cases go
 * through outline, which flattens a parsed tree into one string, so a single comparison covers
 * names, captions, flags, tags and nesting. Tags number the entries depth first and double as
 * indexes into the name list. The last test feeds composed text back to the parser, so a format
 * change has to be made on both sides.
 */
#include "framework/menu.h"

#include <gtest/gtest.h>

#include <string>

namespace quovex {
namespace {

using native::Menu_entry;

// One readable line per menu: "NAME=Caption [d] [c] #tag [(children)]", entries joined by "; ".
std::string outline(const std::vector<Menu_entry>& entries) {
    std::string out;
    for (const auto& e : entries) {
        // Each recursion level builds its own string, so children start without a leading
        // separator.
        if (!out.empty()) out += "; ";
        out += e.name.text() + "=" + e.caption.text();
        if (e.disabled) out += " d";
        if (e.checked) out += " c";
        out += " #" + std::to_string(e.tag);
        // The parentheses depend on opens_submenu and not on the children, which lets an empty
        // submenu show up as "()".
        if (e.opens_submenu) out += " (" + outline(e.children) + ")";
    }
    return out;
}

struct Menu_case {
    // Printed when a case fails, to tell the table rows apart.
    const char* what;
    const char* text;
    const char* expected;
};

class MenuParse : public testing::TestWithParam<Menu_case> {};

TEST_P(MenuParse, GivesExpectedItems) {
    EXPECT_EQ(outline(parse_menu(GetParam().text).entries), GetParam().expected) << GetParam().what;
}

// Without a colon the whole line is the caption, and its part before the first comma still gives
// the name and flags: "x,d" becomes name x, caption "x,d", disabled. An opening parenthesis starts
// a submenu just after an item of the same level; at the start or after a close it is an item
// itself and uses up a tag, as the "(" with #2 shows.
const Menu_case kCases[] = {
    {"empty text", "", ""},
    {"blank text", " \r\n\t\r\n", ""},
    {"second item disabled", "OPEN:Open\r\nSAVE,d:Save\r\n", "OPEN=Open #0; SAVE=Save d #1"},
    {"checked item", "GRID,c:Grid", "GRID=Grid c #0"},
    {"flags in any order and case", "A,C,D:a\r\nB,d,C:b\r\nC,D:c",
     "A=a d c #0; B=b d c #1; C=c d #2"},
    {"name cut at its first comma and trimmed", " N ame ,x,d :cap", "N ame=cap d #0"},
    {"caption trimmed at its start only", "A:  Open  ", "A=Open   #0"},
    {"only the first colon splits", "TIME:At 10:30: now", "TIME=At 10:30: now #0"},
    {"shortcut label kept after the tab", "OPEN:Open\tCtrl+O", "OPEN=Open\tCtrl+O #0"},
    {"line without colon", "-\r\n  Plain text \r\n", "-=- #0; Plain text=Plain text #1"},
    {"line without colon still has flags", "x,d", "x=x,d d #0"},
    {"submenu", "A:a\r\n(\r\nB:b\r\nC:c\r\n)\r\nD:d", "A=a #0 (B=b #1; C=c #2); D=d #3"},
    {"empty submenu disables its parent", "SUB:More\r\n(\r\n)\r\nX:x", "SUB=More d #0 (); X=x #1"},
    {"nested submenus", "A:a\r\n(\r\nB:b\r\n(\r\nC:c\r\n)\r\nD:d\r\n)\r\nE:e",
     "A=a #0 (B=b #1 (C=c #2); D=d #3); E=e #4"},
    {"submenu parent keeps its flags", "S,c:s\r\n(\r\nA:a\r\n)", "S=s c #0 (A=a #1)"},
    {"blank lines anywhere", " \r\n\tA:a\r\n  \r\n(\r\n\r\nB:b\r\n \t \r\n)\r\n\r\nC:c\r\n\r\n",
     "A=a #0 (B=b #1); C=c #2"},
    {"markers with blanks around them", "A:a\r\n ( \r\nB:b\r\n\t)\r\nC:c",
     "A=a #0 (B=b #1); C=c #2"},
    {"unbalanced close ends the menu", "A:a\r\n)\r\nB:b", "A=a #0"},
    {"close after a closed submenu ends the menu", "A:a\r\n(\r\nB:b\r\n)\r\n)\r\nC:c",
     "A=a #0 (B=b #1)"},
    {"missing closes implied at the end", "A:a\r\n(\r\nB:b\r\n(\r\nC:c",
     "A=a #0 (B=b #1 (C=c #2))"},
    {"open at the start is an ordinary item", "(\r\nA:a", "(=( #0; A=a #1"},
    {"open after a close is an ordinary item", "A:a\r\n(\r\nB:b\r\n)\r\n(\r\nC:c",
     "A=a #0 (B=b #1); (=( #2; C=c #3"},
    {"bare line feeds end lines too", "A:a\nB:b\r\n(\nC:c\n)", "A=a #0; B=b #1 (C=c #2)"},
};

INSTANTIATE_TEST_SUITE_P(Menu, MenuParse, testing::ValuesIn(kCases));

TEST(MenuNames, InCreationOrderAndTagsIndexThem) {
    Parsed_menu menu = parse_menu("A:a\r\n(\r\nB:b\r\n-\r\n)\r\nA,d:again\r\nC:c");
    // The repeated "A" is kept at 0 and 3, so a name can't identify an entry; its tag can.
    EXPECT_EQ(menu.names.items(), (std::vector<Str>{"A", "B", "-", "A", "C"}));
    // Stops here on a wrong count, since the lines below index into the entries.
    ASSERT_EQ(menu.entries.size(), 3u);
    EXPECT_EQ(menu.entries[0].tag, 0);
    EXPECT_EQ(menu.entries[0].children[0].tag, 1);
    EXPECT_EQ(menu.entries[0].children[1].tag, 2);
    EXPECT_EQ(menu.entries[1].tag, 3);
    EXPECT_EQ(menu.entries[2].tag, 4);
    EXPECT_EQ(menu.names.get(menu.entries[1].tag), "A");
}

TEST(MenuNames, StopAtAnUnbalancedClose) {
    // Entries after the stray close leave no name behind, which keeps the name count equal to the
    // entry count.
    EXPECT_EQ(parse_menu("A:a\r\n)\r\nB:b").names.items(), std::vector<Str>{"A"});
}

TEST(MenuCompose, MenuItem) {
    EXPECT_EQ(C_Menu::menu_item("OPEN", "Open").text(), "OPEN:Open\r\n");
    // The name is cut at its first colon, because the parser splits there; a colon in the caption
    // survives. Commas in the name stay, so flags can be passed along with it, as in "SAVE,d".
    EXPECT_EQ(C_Menu::menu_item("A:B", "C: d").text(), "A:C: d\r\n");
    EXPECT_EQ(C_Menu::menu_item("SAVE,d", "").text(), "SAVE,d:\r\n");
}

TEST(MenuCompose, WithShortcut) {
    EXPECT_EQ(C_Menu::with_shortcut("OPEN:Open\r\n", "Ctrl+O").text(), "OPEN:Open\tCtrl+O\r\n");
    // Trailing blanks and the line end are removed before the shortcut is added, and an empty
    // shortcut adds no tab. The result ends in a fresh line end even if the input had none.
    EXPECT_EQ(C_Menu::with_shortcut("OPEN:Open \t\r\n", "").text(), "OPEN:Open\r\n");
    EXPECT_EQ(C_Menu::with_shortcut("OPEN:Open", "F3").text(), "OPEN:Open\tF3\r\n");
    EXPECT_EQ(C_Menu::with_shortcut("", "").text(), "\r\n");
    // Only the end is trimmed, and UTF-8 bytes are not blanks.
    EXPECT_EQ(C_Menu::with_shortcut(" A:Größe\xC2\xA0", "+").text(), " A:Größe\xC2\xA0\t+\r\n");
}

TEST(MenuCompose, Markers) {
    EXPECT_EQ(C_Menu::menu_separator().text(), "-\r\n");
    EXPECT_EQ(C_Menu::submenu_begin().text(), "(\r\n");
    EXPECT_EQ(C_Menu::submenu_end().text(), ")\r\n");
}

TEST(MenuCompose, ComposedTextParsesBack) {
    // The submenu's three entries take tags 1 to 3 before QUIT gets 4, and the separator counts as
    // one of them.
    Str text = C_Menu::with_shortcut(C_Menu::menu_item("SCALE_I", "Scale"), "Ctrl+I") +
               C_Menu::submenu_begin() + C_Menu::menu_item("FIT,c", "Fit") +
               C_Menu::menu_separator() + C_Menu::menu_item("FULL,d", "Full") +
               C_Menu::submenu_end() + C_Menu::menu_item("QUIT", "Quit");
    EXPECT_EQ(outline(parse_menu(text).entries),
              "SCALE_I=Scale\tCtrl+I #0 (FIT=Fit c #1; -=- #2; FULL=Full d #3); QUIT=Quit #4");
}

}  // namespace
}  // namespace quovex
