// The collage editor's page outlives the main window: closing the window on cards nobody saved
// keeps them, and the next run's F7 brings them back.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor/page_file.h"
#include "native/system.h"
#include "viewer/window_driver.h"

namespace quovex {
namespace {

class Kept_page : public test_support::Window_driver {
protected:
    void TearDown() override {
        if (!window->editor.is_none()) window->editor->destroy();
        Window_driver::TearDown();
    }
    std::string kept() const { return dir.path("state/quovex/unsaved-page.json"); }
    int64_t cards_in(const std::string& path) const {
        std::vector<St_page_card> cards;
        Str error;
        return load_page_file(Str(path), cards, error) ? static_cast<int64_t>(cards.size()) : -1;
    }
};

TEST_F(Kept_page, ClosingTheMainWindowKeepsTwoThousandUnsavedCardsForTheNextF7) {
    const std::string photo = png("p/photo.png", 40, 30);
    // A page file of 1,999 cards, and one more added by F7: 2,000 cards, unsaved.
    std::vector<St_page_card> cards;
    for (int64_t i = 0; i < 1999; ++i)
        cards.push_back(
            {Str(photo),
             {static_cast<double>(i % 50) * 41, static_cast<double>(i / 50) * 31, 40, 30}});
    const std::string page = dir.write("pages/big.json", page_to_json(cards));

    open_with({photo});
    key(vk::F1 + 6);
    ASSERT_FALSE(window->editor.is_none());
    ASSERT_TRUE(window->editor->open_page(Str(page)));
    key(vk::F1 + 6);
    ASSERT_EQ(window->editor->page.count(), 2000);
    EXPECT_FALSE(std::filesystem::exists(kept()));

    window->close();
    EXPECT_FALSE(window->editor->visible());
    ASSERT_EQ(cards_in(kept()), 2000);

    // The next run: F7 brings the page back and adds the picture to it.
    window->editor->destroy();
    window->destroy();
    open_with({photo});
    key(vk::F1 + 6);
    ASSERT_FALSE(window->editor.is_none());
    EXPECT_EQ(window->editor->page.count(), 2001);
    EXPECT_EQ(window->editor->caption, "Edit / Collage / Print [2001]");
    EXPECT_FALSE(std::filesystem::exists(kept()));
}

TEST_F(Kept_page, ARunThatNeverOpensTheEditorLeavesTheKeptPageAlone) {
    const std::string photo = png("p/photo.png", 40, 30);
    const std::string text = page_to_json({{Str(photo), {0, 0, 40, 30}}});
    dir.write("state/quovex/unsaved-page.json", text);
    open_with({photo});
    window->close();
    EXPECT_EQ(dir.read("state/quovex/unsaved-page.json"), text);
}

}  // namespace
}  // namespace quovex
