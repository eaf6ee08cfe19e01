/*
 * Checks which starting points the directory chooser offers, how its tree is filled and what it
 * returns. The roots come from a mount table passed in as text, so that part needs no real mounts.
 * The tree tests build folders on disk, call fill to open the path to start_dir, and then look up
 * nodes by their text. Deeper levels appear only after a node is expanded and load_below_expanded
 * is called, in that order.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "dialogs/select_dir.h"
#include "framework/probe_form.h"
#include "support/temp_dir.h"

namespace quovex {
namespace {

namespace fs = std::filesystem;

TEST(Directory_roots, SlashHomeAndMountedRemovableAndNetworkFileSystemsOnce) {
    const char* table =
        "/dev/sda1 / ext4 rw 0 0\n"
        "proc /proc proc rw 0 0\n"
        "/dev/sdb1 /media/ann/USB\\040STICK vfat rw 0 0\n"
        "/dev/sdc1 /run/media/ann/CARD exfat rw 0 0\n"
        "/dev/sdd1 /run/media/bob/THEIRS exfat rw 0 0\n"
        "/dev/sde1 /mnt/backup ext4 rw 0 0\n"
        "/dev/sde1 /mnt/backup ext4 rw 0 0\n"
        "server:/photos /srv/photos nfs4 rw 0 0\n"
        "tmpfs /run/user/1000 tmpfs rw 0 0\n"
        "garbage\n";
    // The trailing slash of the home directory is dropped, and \040 in the table is the octal
    // escape for a space. The proc and tmpfs lines, the other user's medium, the repeated mount
    // and the malformed line add nothing.
    DynAStr roots = directory_roots("/home/ann/", "ann", table);
    DynAStr expected{Str("/"),
                     Str("/home/ann"),
                     Str("/media/ann/USB STICK"),
                     Str("/run/media/ann/CARD"),
                     Str("/mnt/backup"),
                     Str("/srv/photos")};
    EXPECT_EQ(roots.items(), expected.items());
    // With no home and no mounts the root directory is still offered.
    EXPECT_EQ(directory_roots("", "", "").items(), DynAStr{Str("/")}.items());
}

class Chooser : public ::testing::Test {
protected:
    test_support::Temp_dir dir;
    // Resolved so that the paths compare equal even where the temporary directory is reached
    // through a symbolic link.
    std::string base = fs::canonical(dir.path()).string();
    Ref<C_Select_dir> dialog = C_Select_dir::create();
    void SetUp() override {
        for (const char* d : {"a/b/c/d/e", "a/b/f", "a/.hidden/x", "g"})
            fs::create_directories(base + "/" + d);
        dir.write("a/b/file.txt", "not a directory");
    }
    void TearDown() override { dialog->destroy(); }
    // The child of `node` with this text, or 0.
    int64_t child(int64_t node, const char* text) {
        for (int64_t c : dialog->dirs->node(node).children)
            if (dialog->dirs->node(c).text == Str(text)) return c;
        // Works as "none" because the nodes looked for here have numbers above 0.
        return 0;
    }
};

TEST_F(Chooser, OpensAtTheStartDirectoryAndKnowsOneLevelAhead) {
    dialog->start_dir = Str(base + "/a/b");
    dialog->fill();
    int64_t b = dialog->dirs->selected;
    ASSERT_GT(b, 0);
    EXPECT_EQ(dialog->path_of(b), Str(base + "/a/b"));
    int64_t a = dialog->dirs->node(b).parent;
    EXPECT_TRUE(dialog->dirs->is_expanded(a));
    int64_t c = child(b, "c");
    EXPECT_GT(c, 0);
    EXPECT_GT(child(b, "f"), 0);
    EXPECT_EQ(dialog->dirs->node(b).children.count(), 2);  // the file is no directory
    EXPECT_EQ(child(a, ".hidden"), 0);
    // Lazy: nothing below c's children is known until c is opened.
    int64_t d = child(c, "d");
    EXPECT_EQ(d, 0);
    // Expanding b lets the load reach one level further, to the children of c. So d appears while
    // e, below d, stays unknown until c is expanded too.
    dialog->dirs->expand(b);
    dialog->load_below_expanded();
    d = child(c, "d");
    EXPECT_GT(d, 0);
    EXPECT_EQ(child(d, "e"), 0);
    dialog->dirs->expand(c);
    dialog->load_below_expanded();
    EXPECT_GT(child(d, "e"), 0);
    EXPECT_EQ(dialog->path_of(child(d, "e")), Str(base + "/a/b/c/d/e"));
}

TEST_F(Chooser, HiddenFoldersOnlyWhenAskedOrOnTheWay) {
    dialog->show_hidden = true;
    dialog->start_dir = Str(base + "/a");
    dialog->fill();
    EXPECT_GT(child(dialog->dirs->selected, ".hidden"), 0);
    Ref<C_Select_dir> other = C_Select_dir::create();
    // show_hidden is not set here: the hidden folder appears because the start path leads through
    // it.
    other->start_dir = Str(base + "/a/.hidden/x");
    other->fill();
    EXPECT_EQ(other->path_of(other->dirs->selected), Str(base + "/a/.hidden/x"));
    // TearDown destroys only the fixture's own dialog.
    other->destroy();
}

TEST_F(Chooser, OkGivesTheSelectedPathCancelGivesNothing) {
    auto owner = test_support::Probe_form::create();
    struct Case {
        const char* button;
        std::string expected;
    } cases[] = {{"OK", base + "/g"}, {"CANCEL", ""}};
    for (const auto& c : cases) {
        test_support::Modal_watchdog watchdog(owner);
        bool ok_enabled = false;
        // Filling the tree lets pending events run, so the click waits for the dialog itself.
        std::function<void()> click = [&] {
            Ref<C_Select_dir> shown = ref_cast<C_Select_dir>(owner->active_dialog);
            if (shown.is_none()) {
                native::call_later(10, click);
                return;
            }
            // Brings the buttons up to date first, so that the OK state read next fits the current
            // selection.
            shown->refresh_state();
            ok_enabled = !shown->ok->disabled;
            shown->native_event(event::CLICK, shown->control_by_name(c.button)->native_id);
        };
        // Has to be queued before choose, which returns only when the dialog has been closed.
        native::call_later(0, click);
        EXPECT_EQ(C_Select_dir::choose(owner, "Pick", Str(base + "/g")), Str(c.expected))
            << c.button;
        EXPECT_TRUE(ok_enabled);
    }
    // Nothing selected: OK is disabled.
    dialog->fill();
    // is_disabled answers for the control in sender, so OK is put there before asking. No
    // start_dir was set, so fill selected nothing.
    dialog->sender = Ref<C_Control>(dialog->ok);
    EXPECT_TRUE(dialog->is_disabled());
    owner->destroy();
}

}  // namespace
}  // namespace quovex
