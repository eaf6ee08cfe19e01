// The page file as the editor writes it: never over a file without asking, with its own
// extension when none is typed, whole or not at all, and kept for the next run when the
// window closes on cards nobody saved.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "editor/editor_driver.h"
#include "editor/page_file.h"

namespace quovex {
namespace {

using test_support::Editor_driver;

class Page_file : public Editor_driver {
protected:
    void TearDown() override {
        C_Screen::current()->silent_answer = false;
        Editor_driver::TearDown();
    }
    std::string kept() const { return dir.path("state/quovex/unsaved-page.json"); }
    // The cards of a page file; -1 when it does not read as a page.
    int64_t cards_in(const std::string& path) const {
        std::vector<St_page_card> cards;
        Str error;
        return load_page_file(Str(path), cards, error) ? static_cast<int64_t>(cards.size()) : -1;
    }
    std::set<std::string> names_in(const std::string& folder) const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            names.insert(e.path().filename().string());
        return names;
    }
};

TEST_F(Page_file, SavingAsksBeforeReplacingAnyFileAndABareNameGetsThePageExtension) {
    const std::string photo_bytes = "\xFF\xD8\xFF\xE0 a photo of the dunes";
    const std::string photo = dir.write("Dune.jpg", photo_bytes);
    add(png("a.png", 100, 80));

    // Ctrl+S on a photo's name, "No", and then a bare name in the dialog that comes back.
    C_Screen::current()->silent_answer = false;
    const int64_t questions = C_Screen::current()->silenced;
    editor->dialog_save_page->preset_answers = DynAStr{Str(photo), Str(dir.path("page"))};
    key('S', false, /*ctrl=*/true);
    EXPECT_TRUE(dir.read("Dune.jpg") == photo_bytes) << "the photo was replaced";
    EXPECT_EQ(C_Screen::current()->silenced, questions + 1);  // asked once, about the photo
    EXPECT_EQ(editor->dialog_save_page->times_asked, 2);
    EXPECT_FALSE(std::filesystem::exists(dir.path("page")));
    EXPECT_EQ(cards_in(dir.path("page.json")), 1);

    // A page saved over an earlier one, agreed to.
    add(png("b.png", 60, 40));
    C_Screen::current()->silent_answer = true;
    editor->dialog_save_page->preset_answer = Str(dir.path("page"));
    key('S', false, /*ctrl=*/true);
    EXPECT_EQ(C_Screen::current()->silenced, questions + 2);
    EXPECT_EQ(cards_in(dir.path("page.json")), 2);
}

TEST_F(Page_file, APageIsWrittenWholeUnderItsNameAndNoFileBesideItIsTouched) {
    add(png("a.png", 100, 80));
    std::filesystem::create_directories(dir.path("pages"));
    std::string page = dir.write("pages/page.json", "the old page");
    // Another name of the old file shows whether it was written in place.
    ASSERT_EQ(::link(page.c_str(), dir.path("pages/copy.json").c_str()), 0);
    // A file of the user's that a fixed temporary name would take.
    dir.write("pages/page.json.part", "someone's notes");
    ASSERT_TRUE(editor->save_page(Str(page)));
    EXPECT_EQ(cards_in(page), 1);
    EXPECT_EQ(dir.read("pages/copy.json"), "the old page");
    EXPECT_EQ(dir.read("pages/page.json.part"), "someone's notes");
    EXPECT_EQ(names_in(dir.path("pages")),
              (std::set<std::string>{"page.json", "copy.json", "page.json.part"}));
}

TEST_F(Page_file, ClosingKeepsUnsavedCardsAndTheNextEditorBringsThemBackOnce) {
    add(png("a.png", 100, 80));
    add(png("b b.png", 60, 40));
    editor->run_command("ROT_LEFT");
    const std::string before = layout(false);
    editor->close();
    EXPECT_FALSE(editor->visible());
    ASSERT_EQ(cards_in(kept()), 2);

    fresh_editor();  // the next run's editor
    ASSERT_TRUE(editor->bring_back_kept_page());
    EXPECT_EQ(layout(false), before);
    EXPECT_EQ(editor->page.cards[1].file(), Str(dir.path("b b.png")));
    EXPECT_EQ(editor->caption, "Edit / Collage / Print [2]");
    EXPECT_FALSE(std::filesystem::exists(kept()));
    EXPECT_FALSE(editor->can_undo());  // nobody's step: undo cannot lose it again
    // Back once: a page that is there already is not added to.
    EXPECT_FALSE(editor->bring_back_kept_page());
    // Still not saved: closing keeps it again.
    editor->close();
    EXPECT_EQ(cards_in(kept()), 2);
}

TEST_F(Page_file, APageSavedOrEmptiedLeavesNothingKept) {
    add(png("a.png", 100, 80));
    editor->close();
    ASSERT_TRUE(std::filesystem::exists(kept()));
    ASSERT_TRUE(editor->save_page(Str(dir.path("page.json"))));
    editor->close();
    EXPECT_FALSE(std::filesystem::exists(kept()));

    key(vk::RIGHT);  // moved after the save: unsaved again
    editor->close();
    ASSERT_TRUE(std::filesystem::exists(kept()));
    editor->run_command("SEL_ALL");
    editor->run_command("DEL");
    editor->close();
    EXPECT_FALSE(std::filesystem::exists(kept()));

    // A page opened from a file is saved as it is.
    ASSERT_TRUE(editor->open_page(Str(dir.path("page.json"))));
    editor->close();
    EXPECT_FALSE(std::filesystem::exists(kept()));
}

TEST_F(Page_file, ADamagedKeptPageIsIgnoredAndLeftAlone) {
    const std::vector<std::string> damaged = {
        "", "{\"format\": \"quovex-collage-page\", \"version\": 1, \"cards\": [{\"file\"",
        std::string(100, '['), std::string("\0\xFF\xFE", 3)};
    for (const std::string& text : damaged) {
        dir.write("state/quovex/unsaved-page.json", text);
        fresh_editor();
        EXPECT_FALSE(editor->bring_back_kept_page());
        EXPECT_TRUE(editor->page.cards.empty());
        // Not this run's to remove: closing an empty page leaves it as it was.
        editor->close();
        EXPECT_EQ(dir.read("state/quovex/unsaved-page.json"), text);
    }
    // A kept folder that is a file: nothing is kept, nothing breaks.
    std::filesystem::remove_all(dir.path("state"));
    dir.write("state/quovex", "not a folder");
    add(png("a.png", 100, 80));
    editor->close();
    EXPECT_EQ(dir.read("state/quovex"), "not a folder");
}

}  // namespace
}  // namespace quovex
