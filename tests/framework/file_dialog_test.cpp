// The file dialogs under automation: preset answers taken one per ask, and the save dialog's
// own rules (the extension of a bare name, the question before a file is replaced, and the way
// back to the dialog when the answer is No).

#include <gtest/gtest.h>

#include "framework/control.h"
#include "probe_form.h"
#include "support/temp_dir.h"

namespace quovex {
namespace {

using test_support::Probe_form;
using test_support::Screen_switches;
using test_support::Temp_dir;

class FileDialog : public testing::Test {
protected:
    Screen_switches screen;
    Temp_dir dir;
    Ref<Probe_form> form = Probe_form::create();
    Ref<C_Dialog_file> dialog = new_save_dialog(form, "DIALOG");

    void SetUp() override {
        screen->silent = true;
        dialog->filter = "Pages|*.json|Pictures|*.jpg;*.png|Any|*";
        dialog->default_extension = ".page";
    }
    void TearDown() override { form->destroy(); }
};

TEST_F(FileDialog, PresetAnswersAreGivenOneAskAtATimeAndThenTheDialogIsCancelled) {
    dialog->preset_answer = "/a";
    dialog->preset_answers = DynAStr{Str("/b"), Str("/c")};
    std::string answers;
    while (dialog->execute()) answers += dialog->file_name.text() + " ";
    EXPECT_EQ(answers, "/a /b /c ");
    // The fourth ask found no answer left and, the screen being silent, showed nothing.
    EXPECT_EQ(dialog->times_asked, 4);
    EXPECT_FALSE(dialog->execute());
}

TEST_F(FileDialog, TheExtensionOfAFilterIsItsOnePlainPattern) {
    EXPECT_EQ(dialog->filter_extension(0), ".json");
    EXPECT_EQ(dialog->filter_extension(1), "");  // two patterns: no one extension
    EXPECT_EQ(dialog->filter_extension(2), "");  // any file
    EXPECT_EQ(dialog->filter_extension(3), "");
    EXPECT_EQ(dialog->filter_extension(-1), "");
}

TEST_F(FileDialog, ABareNameGetsTheExtensionOfTheChosenFilter) {
    struct Case {
        const char* typed;
        int64_t filter;
        const char* saved;
    } cases[] = {
        {"page", 0, "page.json"},
        {"page", 1, "page.page"},            // no one extension there: the default one
        {"page.txt", 0, "page.txt"},         // an extension typed stays
        {"v1.2/page", 0, "v1.2/page.json"},  // a dot in a folder's name is no extension
    };
    for (const auto& c : cases) {
        dialog->preset_answer = Str(dir.path(c.typed));
        dialog->preset_filter = c.filter;
        ASSERT_TRUE(dialog->execute_save()) << c.typed;
        EXPECT_EQ(dialog->file_name, Str(dir.path(c.saved))) << c.typed;
    }
}

TEST_F(FileDialog, AnExistingFileIsChosenOnlyWhenTheUserAgreesAndNoGoesBackToTheDialog) {
    const std::string photo = dir.write("Dune.jpg", "a photo");
    const int64_t questions = screen->silenced;

    screen->silent_answer = true;
    dialog->preset_answer = Str(photo);
    ASSERT_TRUE(dialog->execute_save());
    EXPECT_EQ(dialog->file_name, Str(photo));
    EXPECT_EQ(dialog->times_asked, 1);
    EXPECT_EQ(screen->silenced, questions + 1);

    // No: the dialog comes back and takes another name, which exists neither.
    screen->silent_answer = false;
    dialog->preset_answers = DynAStr{Str(photo), Str(dir.path("other"))};
    ASSERT_TRUE(dialog->execute_save());
    EXPECT_EQ(dialog->file_name, Str(dir.path("other.json")));
    EXPECT_EQ(dialog->times_asked, 3);
    EXPECT_EQ(screen->silenced, questions + 2);

    // No, and then the dialog is cancelled: nothing is chosen.
    dialog->preset_answer = Str(photo);
    EXPECT_FALSE(dialog->execute_save());
    EXPECT_EQ(dialog->times_asked, 5);
    EXPECT_EQ(screen->silenced, questions + 3);
}

}  // namespace
}  // namespace quovex
