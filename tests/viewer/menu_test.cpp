/*
 * Checks the viewer's context menu: each test brings the window into a state, reads the menu back
 * as text or chooses items by name, and compares the result. The helpers flatten that text into
 * one string of item names or reduce a single item to its check and disable flags, so expectations
 * are plain strings. Chosen commands show their effect in the window, in its companion `ac`, which
 * holds the mode, order and switches, and in the stored settings. Every helper that reads the menu
 * goes through `window`, so a test has to open one first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/bmp.h"
#include "formats/png.h"
#include "framework/menu.h"
#include "framework/screen.h"
#include "native/clipboard.h"
#include "native/events.h"
#include "native/system.h"
#include "runtime/config.h"
#include "runtime/localize_str.h"
#include "viewer/vistrel.h"
#include "viewer/window_driver.h"

namespace quovex {
namespace {

class Menu : public test_support::Window_driver {
protected:
    // A directory view of listed entries, none of them current, in a column of tiles taller
    // than the view.
    void open_directory_view(const std::vector<std::string>& names,
                             const std::string& folder = "") {
        open_with({});
        // The entries are made by hand and need no file on disk; a test that wants a real file
        // writes it itself.
        Entry_list entries;
        for (const auto& n : names) {
            auto e = C_Image::create();
            e->file_name = Str(dir.path(n));
            e->file_size = static_cast<double>(n.size());
            // count() is read before the entry is added, so the tiles start at 0, 1000, 2000 and
            // so on. Two entries already make a column 2000 high.
            e->place = {0, 1000 * static_cast<double>(entries.count()), 1000, 1000};
            entries.add(e);
        }
        show_entries(entries, dir.path(folder));
        ASSERT_FALSE(window->single);
    }

    // Each name is followed by a blank, the last one too, which is why the expected strings end in
    // a blank. Submenu items stand in line after their parent and separators appear as "-".
    std::string names() const {
        std::string out;
        for (const auto& n : parse_menu(window->menu_text()).names) out += n.text() + " ";
        return out;
    }

    // Searches depth first, an entry before its children, and returns the first match. The pointer
    // leads into the list passed in, so it is valid only as long as that list lives.
    static const native::Menu_entry* find(const std::vector<native::Menu_entry>& list,
                                          const char* name) {
        for (const auto& e : list) {
            if (e.name == name) return &e;
            if (const auto* child = find(e.children, name)) return child;
        }
        return nullptr;
    }
    // "c" checked, "d" disabled, "-" neither, "absent".
    std::string state_of(const char* name) const {
        // The parsed menu has to stay in a local variable, because the entry found below points
        // into it.
        Parsed_menu menu = parse_menu(window->menu_text());
        const native::Menu_entry* e = find(menu.entries, name);
        if (!e) return "absent";
        // An item that is both checked and disabled gives "cd".
        std::string s = std::string(e->checked ? "c" : "") + (e->disabled ? "d" : "");
        return s.empty() ? "-" : s;
    }

    // The language items as the menu lists them: "LANG_EN " …
    static std::string language_names() {
        // The list is separated by semicolons and only the fields at odd positions, counted from
        // 0, are codes: "x;EN;y;TQ" gives "LANG_EN LANG_TQ ". The last field has no semicolon
        // after it, so its end is set to the list's size; `at` then becomes size + 1 and ends the
        // loop. An empty list gives an empty string.
        std::string out, list = Localize_str::program().list_languages().text();
        for (size_t at = 0, i = 0; at <= list.size(); ++i) {
            auto next = list.find(';', at);
            if (next == std::string::npos) next = list.size();
            if (i % 2 == 1) out += "LANG_" + list.substr(at, next - at) + " ";
            at = next + 1;
        }
        return out;
    }

    // Opens the settings anew at each call, so a check after a command does not read through an
    // object opened before it.
    Ref<C_Config> store() { return C_Config::open_for_write("Vistrel", area::USER, "Main"); }
};

TEST_F(Menu, SingleImageMenuForAFileFromDisk) {
    std::string photo = png("in/photo.png", 4, 3);
    open_with({photo});
    ASSERT_TRUE(window->single);
    // The whole string is compared, so a moved item or separator fails too. The language items
    // come from the program's own list because they depend on the language files present.
    EXPECT_EQ(
        names(),
        "SCALE SCALE_I SCALE_D SCALE_R INVERSE ROTATEL ROTATER FLIP_X FLIP_Y - ALPHA+ ALPHA- - "
        "COPY PASTE SAVAS - MOVETO DELETE - EDIT CUT EXPLOREDIR SINGLE_ALWAYS FULLSCREEN - LANG " +
            language_names() + "EXIT ");
    // These pieces fix the raw format: name, colon, text, a tab before the shortcut, and CRLF.
    // Lines of "(" and ")" enclose a submenu, so SCALE_R must be the last item of its own. "COPY "
    // carries a blank here that the parsed name no longer has.
    Str text = window->menu_text();
    for (const char* line :
         {"SCALE:Scale\r\n(\r\nSCALE_I:Increase\t+,Wheel down\r\n",
          "SCALE_R:Reset to 1:1\t1\r\n)\r\n", "COPY :Copy to clipboard\tCtrl+C\r\n",
          "SAVAS:Save as\tCtrl+S | F2\r\n", "FLIP_X:Flip horizontal\tShift+LEFT\r\n",
          "ALPHA+:Increase alpha\tAlt+DOWN\r\n", "CUT:Cut rectangle\tCtrl+LMdrag\r\n",
          "LANG:Language...\r\n(\r\n", "EXIT:Exit\tLeft + Right mouse click\r\n"})
        EXPECT_NE(text.view().find(line), std::string_view::npos) << line;
}

TEST_F(Menu, SingleImageMenuFollowsTheState) {
    // Text is written and read back first: without a working clipboard PASTE would have no picture
    // to take, so the test is skipped.
    native::clipboard_set_text("probe");
    if (native::clipboard_text() != "probe") GTEST_SKIP() << "no clipboard on this platform";
    open_with({});
    C_Bmp::put_to_clipboard(C_Bitmap::new_bitmap(32, 5, 5));
    choose("PASTE");
    ASSERT_EQ(window->cur_file, "<clipboard>");
    // A pasted image has no directory, and auto save is offered.
    EXPECT_EQ(
        names(),
        "SCALE SCALE_I SCALE_D SCALE_R INVERSE ROTATEL ROTATER FLIP_X FLIP_Y - ALPHA+ ALPHA- - "
        "COPY PASTE SAVAS SAVAUTO - MOVETO DELETE - EDIT CUT SINGLE_ALWAYS FULLSCREEN - LANG " +
            language_names() + "EXIT ");
    // A switch checks its item when chosen and clears it when chosen again; the others stay.
    const char* switches[] = {"SINGLE_ALWAYS", "FULLSCREEN"};
    // Each round chooses its switch twice and so ends with it off again. The next round can
    // therefore expect only its own switch to be checked.
    for (const char* chosen : switches) {
        choose(chosen);
        for (const char* item : switches)
            EXPECT_EQ(state_of(item), std::string(item) == chosen ? "c" : "-") << chosen;
        EXPECT_EQ(state_of("SAVAUTO"), "-") << chosen;
        choose(chosen);
        EXPECT_EQ(state_of(chosen), "-");
    }
    EXPECT_FALSE(ac->single_always);
    EXPECT_FALSE(ac->full_screen);
    // Without any image the file items go: the pasted picture dropped.
    choose("DELETE");
    // An empty cur_file with `single` still set means that dropping the picture does not lead to a
    // directory view.
    ASSERT_TRUE(window->cur_file.empty());
    ASSERT_TRUE(window->single);
    EXPECT_EQ(
        names(),
        "SCALE SCALE_I SCALE_D SCALE_R INVERSE ROTATEL ROTATER FLIP_X FLIP_Y - ALPHA+ ALPHA- - "
        "PASTE SINGLE_ALWAYS FULLSCREEN - LANG " +
            language_names() + "EXIT ");

    // Auto save starts with a save of the pasted picture, which becomes a file; the item stays
    // offered while auto save runs, so that it can be switched off, and goes with it.
    C_Bmp::put_to_clipboard(C_Bitmap::new_bitmap(32, 5, 5));
    choose("PASTE");
    // The dialog is prepared first because the preset answer is stored on it; the answer takes the
    // place of a user's choice when SAVAUTO saves.
    ac->prepare_save_dialog();
    ac->save_dialog->preset_answer = Str(dir.path("pasted.png"));
    choose("SAVAUTO");
    EXPECT_EQ(window->cur_file, Str(dir.path("pasted.png")));
    EXPECT_EQ(state_of("SAVAUTO"), "c");
    choose("SAVAUTO");
    EXPECT_FALSE(ac->auto_save);
    // The current picture is a file by now, so with auto save off nothing keeps the item in the
    // menu.
    EXPECT_EQ(state_of("SAVAUTO"), "absent");
}

TEST_F(Menu, DirectoryMenuItemsAndChecks) {
    open_directory_view({"a.png", "b.png"});
    EXPECT_EQ(
        names(),
        "REFRESH PASTE - EXPLOREDIR - VIEW VIEW_COLL VIEW_THUM VIEW_TEXT ORDER SORT_BY_DIM "
        "SORT_BY_NAME SORT_BY_SIZE SORT_BY_CREATE SORT_BY_MODIFY - SORT_DESCENDANT - RESIZETH "
        "FULLSCREEN LANG " +
            language_names() + "EXIT ");
    // With a current entry the file items come, and share their separator.
    select(Str(dir.path("a.png")));
    // Only the beginning is compared: the two new items stand before EXPLOREDIR, with no separator
    // between them.
    EXPECT_TRUE(names().starts_with("REFRESH PASTE - MOVETO DELETE EXPLOREDIR - VIEW "));
    EXPECT_NE(
        window->menu_text().view().find("RESIZETH,d:Resize thumbnails\tUse RMB mouse drag\r\n"),
        std::string_view::npos);

    // Each view and order is checked alone once chosen; the descending switch flips.
    struct Case {
        const char* mode;
        const char* order;
        // Whether this row chooses SORT_DESCENDANT. The switch carries over from row to row, so
        // `descendant` goes false, true, false and the rows cannot be reordered freely.
        bool flip_descendant;
        bool descendant;
        // Expected state of RESIZETH: enabled in the thumbnail view, disabled in the other two.
        const char* resize;
    } cases[] = {
        {"VIEW_COLL", "SORT_BY_DIM", false, false, "d"},
        {"VIEW_THUM", "SORT_BY_SIZE", true, true, "-"},
        {"VIEW_TEXT", "SORT_BY_MODIFY", true, false, "d"},
    };
    for (const auto& c : cases) {
        choose(c.mode);
        choose(c.order);
        if (c.flip_descendant) choose("SORT_DESCENDANT");
        for (const char* m : {"VIEW_COLL", "VIEW_THUM", "VIEW_TEXT"})
            EXPECT_EQ(state_of(m), std::string(m) == c.mode ? "c" : "-") << m;
        for (const char* o :
             {"SORT_BY_DIM", "SORT_BY_NAME", "SORT_BY_SIZE", "SORT_BY_CREATE", "SORT_BY_MODIFY"})
            EXPECT_EQ(state_of(o), std::string(o) == c.order ? "c" : "-") << o;
        EXPECT_EQ(ac->descendant, c.descendant) << c.mode;
        EXPECT_EQ(state_of("SORT_DESCENDANT"), c.descendant ? "c" : "-");
        EXPECT_EQ(state_of("RESIZETH"), c.resize);
    }
}

TEST_F(Menu, ChangingTheViewModeStartsAfreshAndIsSaved) {
    // Five thumbnails reach below the view.
    open_directory_view({"a.png", "b.png", "c.png", "d.png", "e.png"});
    choose("VIEW_COLL");
    scroll_to(120);
    // Proves that the view could scroll at all; otherwise the 0 expected after the change of mode
    // would show nothing.
    ASSERT_EQ(window->dir_view.scroll_y(), 120);
    choose("VIEW_THUM");
    EXPECT_EQ(ac->mode, mode_view::THUMB);
    EXPECT_EQ(window->dir_view.scroll_y(), 0);
    EXPECT_EQ(store()->read_int("Mode"), 1);

    // The mode already shown changes nothing, not even the stored settings.
    store()->write_int("Mode", 2);
    scroll_to(120);
    ASSERT_EQ(window->dir_view.scroll_y(), 120);
    choose("VIEW_THUM");
    EXPECT_EQ(window->dir_view.scroll_y(), 120);
    // The 2 planted above differs from the 1 that stands for THUMB, so a needless save would show
    // up here as 1.
    EXPECT_EQ(store()->read_int("Mode"), 2);
}

TEST_F(Menu, OrderCommandsSortTheListAndAreSaved) {
    open_directory_view({"b.png", "c.png", "a.png"});
    // Cuts the test folder and the slash after it from each path, leaving the bare names in list
    // order.
    auto listed = [&] {
        std::string out;
        for (const auto& e : window->images)
            out += e->file_name.text().substr(dir.path().size() + 1) + " ";
        return out;
    };
    choose("SORT_BY_NAME");
    EXPECT_EQ(ac->order, sort_by::BY_NAME);
    EXPECT_EQ(listed(), "a.png b.png c.png ");
    EXPECT_EQ(store()->read_int("Order"), 1);
    // The list is reversed at once, without choosing an order again.
    choose("SORT_DESCENDANT");
    EXPECT_TRUE(ac->descendant);
    EXPECT_EQ(listed(), "c.png b.png a.png ");
    EXPECT_TRUE(store()->read_bool("Descendant"));
    choose("SINGLE_ALWAYS");
    EXPECT_TRUE(ac->single_always);
    EXPECT_TRUE(store()->read_bool("Single_always"));
}

TEST_F(Menu, WindowCommandsScaleAndChooseTheLanguage) {
    open_with({png("in/photo.png", 4, 3)});
    struct Case {
        const char* item;
        // The scale after this row, each building on the one before: 1 × 1.1 = 1.1, × 1.1 = 1.21,
        // / 1.1 = 1.1, then reset to 1. The comparison allows for rounding.
        double scale;
    } cases[] = {{"SCALE_I", 1.1}, {"SCALE_I", 1.21}, {"SCALE_D", 1.1}, {"SCALE_R", 1.0}};
    for (const auto& c : cases) {
        choose(c.item);
        EXPECT_NEAR(window->single_view.scale(), c.scale, 1e-9) << c.item;
    }
    choose("LANG_EN");
    EXPECT_EQ(window->language, "EN");
    // The language is stored under "Quovex6" with an empty section, apart from the "Vistrel"
    // settings that store() opens.
    EXPECT_EQ(C_Config::open_for_read("Quovex6", area::USER, "")->read_string("Language"), "EN");
    EXPECT_EQ(tr(Txt::Additional_collage_Copy), "Copy to clipboard");
    EXPECT_FALSE(window->window_command("PASTE"));
}

TEST_F(Menu, ChoosingALanguageChangesTheShownTextsAtOnce) {
    const std::string folder = Localize_str::program().user_directory().text();
    std::filesystem::create_directories(folder);
    // The name is appended directly, so user_directory() must end in a separator. The file's text
    // holds no language code; the TQ of LANG_TQ comes from the file name.
    const std::string file = folder + "Testisch_TQ.lng";
    dir.write(
        "tq.lng",
        "\xEF\xBB\xBF[{Vistrel}]\r\nfiles=Dateien\r\n[{Additional_collage}]\r\nImages=Bilder\r\n");
    // Without overwrite_existing, a file left by a run that stopped before the removal below would
    // make the copy throw.
    std::filesystem::copy_file(dir.path("tq.lng"), file,
                               std::filesystem::copy_options::overwrite_existing);
    open_directory_view({"a.png", "b.png"});
    // The caption and the dialog's filter are built before the language changes, so the loop shows
    // that existing texts are replaced. The last row also returns the program to English.
    window->refresh_caption_directory();
    ac->prepare_save_dialog();
    struct Case {
        const char* item;
        const char* files;
        const char* images;
    } cases[] = {{"LANG_TQ", "[Dateien:2]", "Bilder *.jpg"},
                 {"LANG_EN", "[files:2]", "Images *.jpg"}};
    for (const auto& c : cases) {
        choose(c.item);
        EXPECT_NE(window->caption.view().find(c.files), std::string_view::npos)
            << window->caption.text();
        EXPECT_TRUE(ac->save_dialog->filter.starts_with(c.images))
            << ac->save_dialog->filter.text();
    }
    std::filesystem::remove(file);
}

TEST_F(Menu, KeysTheCompanionTakes) {
    open_with({});
    // Hides the fixture's key(): this one only builds the key record, which is handed straight to
    // the companion without passing through the window.
    auto key = [](int64_t code, const char* text, bool ctrl) {
        St_key_info k;
        k.key = code;
        k.text = text;
        k.ctrl = ctrl;
        return k;
    };
    struct Case {
        St_key_info k;
        bool consumed;
    } keys[] = {
        {key(vk::F1 + 5, "", false), true},       // F6
        {key(vk::F1 + 6, "", false), true},       // F7
        {key(vk::DELETE_KEY, "", false), false},  // the window sees it too
        {key(vk::LEFT, "", false), false},
    };
    // Backspace undoes a move only once there is a move window, which F6 below opens.
    EXPECT_FALSE(ac->on_char(key(vk::BACK, "\b", false)));
    for (const auto& c : keys) EXPECT_EQ(ac->on_key(c.k), c.consumed) << c.k.key;
    // The rows run in order, after the F6 above. Ctrl+S comes last so that last_message still
    // holds its message when it is checked.
    Case chars[] = {
        {key('1', "1", false), false}, {key(vk::BACK, "\b", false), true},
        {key('C', "C", false), false}, {key('X', "X", true), false},
        {key('C', "C", true), true},   {key('S', "s", true), true},
    };
    for (const auto& c : chars) EXPECT_EQ(ac->on_char(c.k), c.consumed) << c.k.text.text();
    // Ctrl+S with nothing shown says so.
    EXPECT_EQ(ac->last_message, tr(Txt::Additional_collage_Nothing_save));
}

TEST_F(Menu, RefreshListsTheDirectoryAfresh) {
    png("pics/a.png", 2, 2);
    // The list starts with an entry that has no file behind it, while a.png exists on disk but is
    // not listed.
    open_directory_view({"pics/gone.png"}, "pics");
    choose("REFRESH");
    EXPECT_EQ(window->dir, Str(dir.path("pics")));
    EXPECT_EQ(window->scan_dir, window->dir);
    // Checked without waiting for the new listing: the stale entry must be gone as soon as the
    // command returns.
    EXPECT_EQ(window->find_entry(Str(dir.path("pics/gone.png"))), -1);
}

}  // namespace
}  // namespace quovex
