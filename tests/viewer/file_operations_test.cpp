/*
 * Drives the viewer's main window and checks what saving, pasting, copying, cutting, deleting and
 * auto save leave on disk, on the clipboard and in the window. Each test opens pictures in a test
 * directory, presets the answers of dialogs and questions, then sends a key, a menu command or a
 * direct call and reads the outcome from the files, `cur_file`, `images`, `clip_image` and
 * `last_message`. Answers have to be set before the action that asks for them. The clipboard is
 * state outside the window, so tests that need it probe it first and skip, or leave out that part,
 * where it does not work.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "formats/bmp.h"
#include "formats/image_fixtures.h"
#include "formats/png.h"
#include "formats/profile_fixture.h"
#include "formats/tiff.h"
#include "framework/colors.h"
#include "framework/screen.h"
#include "native/clipboard.h"
#include "native/file_manager.h"
#include "native/system.h"
#include "runtime/localize_str.h"
#include "support/seed_files.h"
#include "support/temp_dir.h"
#include "viewer/captions.h"
#include "viewer/vistrel.h"
#include "viewer/window_driver.h"

namespace quovex {
namespace {

using test_support::Scoped_env;

// A main window with its own settings and trash; messages are recorded, not shown.
class FileOps : public test_support::Window_driver {
protected:
    // The window in single mode on paths[current] of a folder of pictures, listed.
    void open_list(const std::vector<std::string>& paths, int64_t current) {
        // Only this one path is handed over; its neighbours are found by listing the folder, which
        // takes ticks, so the wait below has to end before a test may count on them.
        open_with({paths[static_cast<size_t>(current)]});
        ASSERT_TRUE(tick_until(
            [&] { return window->images.count() == static_cast<int64_t>(paths.size()); }));
        // A failed ASSERT in here returns from this helper only; the calling test records the
        // failure and runs on.
        ASSERT_TRUE(window->single);
    }

    // Writes a text and reads it back. This replaces whatever the clipboard held, so call it
    // before a test puts its own picture there.
    static bool clipboard_works() {
        native::clipboard_set_text("probe");
        return native::clipboard_text() == "probe";
    }
};

TEST_F(FileOps, AutoSaveNamesCountOnFromTheCurrentName) {
    png("shots/photo8.png", 1, 1);
    // The number at the end of the name, before the extension, is raised until the name is free:
    // photo7 gives 8, which exists, so 9. It is read as a number, so the zeros of 009 are not
    // kept, and a name without one gets 1. An empty result means that no name could be made.
    struct Case {
        std::string current, expected;
    } cases[] = {
        {dir.path("shots/photo7.png"), dir.path("shots/photo9.png")},  // photo8 is taken
        {dir.path("shots/img009.png"), dir.path("shots/img10.png")},
        {dir.path("shots/plain.webp"), dir.path("shots/plain1.webp")},
        {dir.path("v1.2/shot"), dir.path("v1.2/shot1")},  // the dot of a directory is no extension
        {dir.path("big2147483646.png"), ""},              // no number left
    };
    for (const auto& c : cases)
        EXPECT_EQ(C_Additional_collage::next_auto_name(Str(c.current)), Str(c.expected))
            << c.current;

    // Without a name the count starts in the working directory.
    auto previous = std::filesystem::current_path();
    // The working directory belongs to the whole process, so it is put back below. The check in
    // between is an EXPECT, which lets the test run on to that line even when it fails.
    std::filesystem::current_path(dir.path());
    EXPECT_EQ(C_Additional_collage::next_auto_name(""), "1.jpg");
    std::filesystem::current_path(previous);
}

TEST_F(FileOps, SaveFilterOffersTheWritableFormats) {
    open_with({});
    Str first;
    // Label and pattern alternate, with a bar between them, one pair for each extension; .jpg and
    // .jpeg are two entries of the same format. The extension of the first pair comes back through
    // the pointer.
    EXPECT_EQ(ac->save_filter(&first),
              "Images *.jpg|*.jpg|Images *.jpeg|*.jpeg|Images *.png|*.png|Images "
              "*.bmp|*.bmp|Images *.webp|*.webp");
    EXPECT_EQ(first, ".jpg");
}

TEST_F(FileOps, SaveAsWritesEachFormatAndReportsRefusals) {
    std::string photo = png("in/photo.png", 12, 8);
    open_with({photo});
    ac->prepare_save_dialog();
    // `answer` is the name the dialog returns and `written` the file that must then exist, or must
    // not when `ok` is false. They differ just for "out/plain", which has no extension and gets
    // the .png of the open photo.png.
    struct Case {
        std::string answer, written;
        bool ok;
    } cases[] = {
        {"out/a.png", "out/a.png", true},     {"out/a.bmp", "out/a.bmp", true},
        {"out/a.webp", "out/a.webp", true},   {"out/a.jpg", "out/a.jpg", true},
        {"out/plain", "out/plain.png", true},  // the type proposed: the current file's
        {"out/a.jpeg", "out/a.jpeg", true},    // a JPEG under its other name
        {"out/a.gif", "out/a.gif", false},
    };
    std::filesystem::create_directories(dir.path("out"));
    const Str refused = tr(Txt::Additional_collage_Save_op_failed) + "\n" +
                        tr(Txt::Additional_collage_Save_types) + " .jpg, .jpeg, .png, .bmp, .webp";
    // The refusal comes last: until then no message may have been shown.
    for (const auto& c : cases) {
        // The answer is set anew for each round, and save_as() then runs the whole way from the
        // dialog to the file.
        ac->save_dialog->preset_answer = Str(dir.path(c.answer));
        EXPECT_EQ(ac->save_as(), c.ok) << c.answer;
        EXPECT_EQ(std::filesystem::exists(dir.path(c.written)), c.ok) << c.answer;
        EXPECT_EQ(ac->last_message, c.ok ? Str() : refused) << c.answer;
    }
    std::ifstream jpeg(dir.path("out/a.jpeg"), std::ios::binary);
    EXPECT_EQ(jpeg.get(), 0xFF);  // the JPEG start-of-image marker
    EXPECT_EQ(jpeg.get(), 0xD8);
    // The dialog starts beside the current file and offers the writable formats.
    EXPECT_EQ(ac->save_dialog->initial_dir, Str(dir.path("in/")));
    // The default extension is .jpg, yet "out/plain" became a PNG above: for a bare name the
    // selected entry of the type list decides, not this field.
    EXPECT_EQ(ac->save_dialog->default_extension, ".jpg");
    EXPECT_TRUE(ac->save_dialog->filter.starts_with("Images *.jpg|*.jpg|"));
    // A file from disk stays the current file.
    EXPECT_EQ(window->cur_file, Str(photo));
}

TEST_F(FileOps, SaveAsProposesTheWholeNameAndReplacesOnlyWhenTheUserAgrees) {
    std::string photo = png("in/photo.png", 12, 8);
    open_with({photo});
    // The type index of the dialog counts along this list, so the tests look the positions up
    // instead of writing numbers that would change with the list.
    const DynAStr offered = C_Additional_collage::save_extensions();
    const int64_t png_type = offered.index_of(".png"), bmp_type = offered.index_of(".bmp");
    ASSERT_GE(png_type, 0);
    ASSERT_GE(bmp_type, 0);
    ac->prepare_save_dialog();
    EXPECT_EQ(ac->save_dialog->file_name, "photo.png");
    EXPECT_EQ(ac->save_dialog->filter_index, png_type);

    auto bytes = test_support::file_bytes;
    const std::string before = bytes(photo);
    // The photo as shown differs from the file: inverted, and drawn once so the pixels are.
    window->toggle_invert();
    window->pb->paint_now();
    // The rows build on each other: the one that agrees comes last because it changes the photo,
    // and the rows before it compare the photo with `before`. In the second row "in/photo" and the
    // PNG type make in/photo.png, so the question about replacing has to be asked for the
    // completed name, not for the one typed.
    struct Case {
        const char* what;
        std::string answer;
        int64_t type;
        bool agree;
        bool ok;
        std::string written;
    } cases[] = {
        {"a bare name takes the chosen type", dir.path("in/plain"), bmp_type, false, true,
         dir.path("in/plain.bmp")},
        {"an existing file stays when the user says no", dir.path("in/photo"), png_type, false,
         false, photo},
        {"and is replaced when the user agrees", photo, -1, true, true, photo},
    };
    for (const auto& c : cases) {
        // This is the reply to yes-or-no questions while messages are silenced. It is kept on the
        // screen object, not on the window, hence the reset to false after the loop.
        C_Screen::current()->silent_answer = c.agree;
        ac->save_dialog->preset_answer = Str(c.answer);
        ac->save_dialog->preset_filter = c.type;
        EXPECT_EQ(ac->save_as(), c.ok) << c.what;
        // The photo may differ from `before` just when it was itself written. Row one writes
        // plain.bmp and row two nothing, so the bytes must be equal; in row three they must
        // differ, which they do because the picture is shown inverted.
        EXPECT_EQ(bytes(photo) == before, !(c.ok && c.written == photo)) << c.what;
        EXPECT_TRUE(std::filesystem::exists(c.written)) << c.what;
    }
    C_Screen::current()->silent_answer = false;
    EXPECT_EQ(bytes(dir.path("in/plain.bmp")).substr(0, 2), "BM");
    // The caption tells the size of the file as it is now.
    auto size = static_cast<double>(std::filesystem::file_size(photo));
    // Replacing the file changed its size, so a caption still built from the size at opening would
    // not match.
    EXPECT_EQ(ac->caption, image_caption(window->base_caption, Str(photo), 12, 8, size));
}

TEST_F(FileOps, SaveAsAnsweredNoGoesBackToTheDialogForAnotherName) {
    std::string photo = png("in/photo.png", 12, 8);
    open_with({photo});
    auto bytes = test_support::file_bytes;
    const std::string before = bytes(photo);
    // Shown inverted, so that writing it over the file would change the file.
    window->toggle_invert();
    window->pb->paint_now();
    C_Screen::current()->silent_answer = false;
    // `silenced` goes up with each question answered without being shown. Taking its value first
    // makes the check below independent of earlier questions.
    const int64_t questions = C_Screen::current()->silenced;
    ac->prepare_save_dialog();
    // Two answers, used in turn: the first names the existing photo and is turned down by "No",
    // the second has to be asked for in the same save_as() call. "other" has no extension and gets
    // .png from the open file.
    ac->save_dialog->preset_answers = DynAStr{Str(photo), Str(dir.path("in/other"))};
    EXPECT_TRUE(ac->save_as());
    EXPECT_EQ(ac->save_dialog->times_asked, 2);
    EXPECT_EQ(C_Screen::current()->silenced, questions + 1);
    EXPECT_EQ(bytes(photo), before);
    // The first byte of a PNG file is not a letter, so the three letters are looked for from index
    // 1.
    EXPECT_EQ(bytes(dir.path("in/other.png")).substr(1, 3), "PNG");

    // "No" and then Cancel in the dialog that came back: nothing is written, nothing is said.
    ac->save_dialog->preset_answer = Str(photo);
    EXPECT_FALSE(ac->save_as());
    // `times_asked` runs on from the 2 above: one showing for the preset name and one more after
    // "No", which finds no answer left and counts as Cancel.
    EXPECT_EQ(ac->save_dialog->times_asked, 4);
    EXPECT_EQ(bytes(photo), before);
    EXPECT_EQ(ac->last_message, Str());
}

TEST_F(FileOps, AnUnwritableTypeIsRefusedNamingTheTypesThatCanBeWritten) {
    open_with({png("in/photo.png", 12, 8)});
    std::filesystem::create_directories(dir.path("out"));
    const Str refused = tr(Txt::Additional_collage_Save_op_failed) + "\n" +
                        tr(Txt::Additional_collage_Save_types) + " " +
                        C_Additional_collage::save_types_text();
    EXPECT_EQ(C_Additional_collage::save_types_text(), ".jpg, .jpeg, .png, .bmp, .webp");
    // "out/a." is in the list because a name that ends in a dot counts as having a type, an empty
    // one that cannot be written. It is not completed the way the bare "out/plain" is.
    for (const char* answer : {"out/a.gif", "out/a.tga", "out/a.txt", "out/a."}) {
        ac->prepare_save_dialog();
        ac->save_dialog->preset_answer = Str(dir.path(answer));
        EXPECT_FALSE(ac->save_as()) << answer;
        EXPECT_EQ(ac->last_message, refused) << answer;
        EXPECT_FALSE(std::filesystem::exists(dir.path(answer))) << answer;
    }
    // Any spelling of a type that is written is taken.
    ac->last_message = Str();
    ac->save_dialog->preset_answer = Str(dir.path("out/b.JPG"));
    EXPECT_TRUE(ac->save_as());
    EXPECT_EQ(ac->last_message, Str());
    // TIFF, which the dialog does not offer, is written where the build has libtiff.
    ac->save_dialog->preset_answer = Str(dir.path("out/c.tiff"));
    // The result and the file are both compared with what the build can do, so the test holds with
    // libtiff and without it: either TIFF is written and reported as written, or neither.
    EXPECT_EQ(ac->save_as(), C_Tiff::available());
    EXPECT_EQ(std::filesystem::exists(dir.path("out/c.tiff")), C_Tiff::available());
}

TEST_F(FileOps, NothingToSaveWithoutAnImage) {
    open_with({});
    // No dialog answer is preset: with no picture open, save_as() has to give up with its message
    // and not depend on one.
    EXPECT_FALSE(ac->save_as());
    EXPECT_EQ(ac->last_message, tr(Txt::Additional_collage_Nothing_save));
}

// A pasted picture has no file, so the window carries a pseudo name, no directory and an empty
// list. Saving it ends that state: clip_image is let go and the target becomes the current file.
// Saving a picture that came from disk leaves the current file as it was.
TEST_F(FileOps, PasteShowsTheClipboardImageAloneAndSavingGivesItAFile) {
    if (!clipboard_works()) GTEST_SKIP() << "no clipboard on this platform";
    std::string photo = png("in/photo.png", 12, 8);
    open_with({photo});
    C_Bmp::put_to_clipboard(C_Bitmap::new_bitmap(32, 7, 5));
    choose("PASTE");
    EXPECT_EQ(window->cur_file, "<clipboard>");
    EXPECT_TRUE(window->single);
    EXPECT_TRUE(window->dir.empty());
    EXPECT_TRUE(window->images.empty());
    ASSERT_FALSE(ac->clip_image.is_none());
    EXPECT_EQ(ac->clip_image->width, 7);
    EXPECT_EQ(ac->clip_image->height, 5);
    // With `images` empty there is no entry to show, so the current image has to come from
    // clip_image.
    EXPECT_EQ(window->get_current_image(), ac->clip_image);

    std::string target = dir.path("saved/pasted.png");
    std::filesystem::create_directories(dir.path("saved"));
    ac->prepare_save_dialog();
    ac->save_dialog->preset_answer = Str(target);
    EXPECT_TRUE(ac->save_as());
    EXPECT_TRUE(std::filesystem::exists(target));
    EXPECT_TRUE(ac->clip_image.is_none());
    EXPECT_EQ(window->cur_file, Str(target));
    EXPECT_EQ(window->dir, Str(dir.path("saved")));
    // Both directory fields must move to the target's folder together, or the window would name
    // one folder and list another.
    EXPECT_EQ(window->scan_dir, window->dir);
}

TEST_F(FileOps, LeavingAPastedPictureShowsTheFolderShownBeforeThePaste) {
    if (!clipboard_works()) GTEST_SKIP() << "no clipboard on this platform";
    std::vector<std::string> paths = {png("in/a.png", 12, 8), png("in/b.png", 12, 8)};
    // Each way out is a function, so the loop can paste first and then leave. After every way the
    // window is back in the folder, which is where the next round's paste starts.
    struct Way {
        const char* what;
        std::function<void()> leave;
    } ways[] = {
        {"Enter", [&] { key(vk::RETURN); }},
        {"a click",
         [&] {
             mouse(event::MOUSE_DOWN, 100, 100, button::LMB);
             mouse(event::MOUSE_UP, 100, 100, button::LMB);
         }},
        {"F5", [&] { key(vk::F1 + 4); }},
    };
    open_list(paths, 0);
    for (const auto& way : ways) {
        C_Bmp::put_to_clipboard(C_Bitmap::new_bitmap(32, 7, 5));
        key('V', false, true);
        // `in_memory` tells a picture without a file from one read from disk, so this proves that
        // the paste took effect before the leaving is tested.
        ASSERT_TRUE(window->get_current_image()->in_memory) << way.what;
        ASSERT_TRUE(window->single) << way.what;
        way.leave();
        EXPECT_EQ(window->dir, Str(dir.path("in"))) << way.what;
        EXPECT_FALSE(window->single) << way.what;
        EXPECT_TRUE(ac->clip_image.is_none()) << way.what;
        // The folder's list went with the paste and is read again in the background, so the count
        // of 2 is waited for, not expected at once.
        EXPECT_TRUE(tick_until([&] { return window->images.count() == 2; })) << way.what;
    }
}

// Pictures without a file are called "<clipboard>" or "<cut>". Recognising them by a "<" in the
// name would take a<1>.png for one of them, and it could then be neither decoded from disk, filed
// nor deleted.
TEST_F(FileOps, ANameWithALessThanSignIsAFileLikeAnyOther) {
    std::vector<std::string> paths = {png("p/a<1>.png", 40, 30), png("p/b.png", 3, 3)};
    open_list(paths, 0);
    // Lets the loading finish first; decoded(), the width and the "40x30" in the caption all
    // depend on it.
    settle();
    Ref<C_Image> shown = window->get_current_image();
    EXPECT_FALSE(shown->in_memory);
    EXPECT_TRUE(shown->decoded());
    EXPECT_EQ(shown->width, 40);
    EXPECT_NE(ac->caption.view().find("a<1>.png 40x30"), std::string_view::npos)
        << ac->caption.text();
    EXPECT_FALSE(window->current_entry().is_none());  // what F6 files
    key(vk::DELETE_KEY);
    EXPECT_FALSE(std::filesystem::exists(paths[0]));
    EXPECT_TRUE(std::filesystem::exists(dir.path("data/Trash/files/a<1>.png")));
    EXPECT_EQ(window->cur_file, Str(paths[1]));
}

TEST_F(FileOps, PasteWithoutAPictureFails) {
    if (!clipboard_works()) GTEST_SKIP() << "no clipboard on this platform";
    open_with({});
    native::clipboard_set_text("just text");
    // The clipboard holds text but no picture. The paste must say so and leave the window as it
    // was, without a clip image or a pseudo name.
    ac->paste_image();
    EXPECT_EQ(ac->last_message, tr(Txt::Additional_collage_Paste_failed));
    EXPECT_TRUE(ac->clip_image.is_none());
    EXPECT_TRUE(window->cur_file.empty());
}

TEST_F(FileOps, CopyPutsTheCurrentImageOnTheClipboard) {
    if (!clipboard_works()) GTEST_SKIP() << "no clipboard on this platform";
    open_with({png("in/photo.png", 12, 8)});
    ac->copy_image();
    // The copy is read back from the clipboard as a bitmap; 12 × 8 is the size of the photo, not
    // that of the window it is shown in.
    Ref<C_Bitmap> copied = C_Bmp::get_from_clipboard();
    ASSERT_FALSE(copied.is_none());
    EXPECT_EQ(copied->width(), 12);
    EXPECT_EQ(copied->height(), 8);
    EXPECT_TRUE(ac->last_message.empty());
}

#ifdef QUOVEX_HAVE_LCMS2
// A picture from a file, and one pasted (which has no file to decode again), on a monitor whose
// red and blue are exchanged: shown in the monitor's values, saved and copied in their own.
TEST_F(FileOps, UnderAMonitorProfileThePictureIsShownInItsColoursAndSavedAndCopiedInTheFiles) {
    using namespace test_support::profiles;
    auto red = C_Bitmap::new_bitmap(32, 40, 30);
    // The lowest byte of these bits is red and the third one blue, while test_support::argb() puts
    // red third. The same red is therefore 0xFF0000FF here and 0xFFFF0000 in the checks below.
    red->fill(C_Colors::from_bits(0xFF0000FF));
    std::string path = dir.path("in/red.png");
    std::filesystem::create_directories(dir.path("in"));
    ASSERT_TRUE(C_Png::save(red, Str(path)));
    // The monitor profile has to be in place before a picture is opened or pasted, and the object
    // must outlive both rounds.
    Display_profile_for_test display(kSwapped);
    ASSERT_TRUE(display.taken());
    // The expected screen values are computed from the two profiles. The comparison below allows a
    // difference of 2 because colour conversion rounds.
    const std::array<int, 3> shown = in_space(kSrgb, kSwapped, {255, 0, 0});
    for (bool pasted : {false, true}) {
        // Only the pasted round needs the clipboard. `continue` in place of GTEST_SKIP keeps the
        // round from the file, which comes first, in the test.
        if (pasted && !clipboard_works()) continue;
        if (pasted) {
            C_Bmp::put_to_clipboard(red);
            ac->paste_image();
            ASSERT_EQ(window->cur_file, "<clipboard>");
        } else {
            open_with({path});
        }
        const char* what = pasted ? "pasted" : "from a file";
        Ref<C_Image> e = window->get_current_image();
        ASSERT_FALSE(e->bitmap.is_none()) << what;
        EXPECT_TRUE(e->bitmap->display_colours) << what;
        // Red is in bits 16 to 23 and blue in bits 0 to 7, to be compared with the first and the
        // third value of `shown`.
        uint32_t pixel = test_support::argb(e->bitmap, 5, 5);
        EXPECT_NEAR(static_cast<int>((pixel >> 16) & 0xFF), shown[0], 2) << what;
        EXPECT_NEAR(static_cast<int>(pixel & 0xFF), shown[2], 2) << what;

        std::string out = dir.path(pasted ? "pasted.png" : "out.png");
        // A dialog made anew for each round, so that no answer or type from the round before is
        // left in it.
        ac->save_dialog = new_save_dialog(window, "DLGSAV");
        ac->save_dialog->preset_answer = Str(out);
        ASSERT_TRUE(ac->save_as()) << what;
        std::string saved = test_support::file_bytes(out);
        Ref<C_Bitmap> written =
            C_Png::decode(test_support::bytes_of(saved), test_support::size_of(saved));
        ASSERT_FALSE(written.is_none()) << what;
        // Compared exactly, unlike the pixel on the screen: the file must hold the picture's own
        // red, not the monitor's value and not one converted there and back.
        EXPECT_EQ(test_support::argb(written, 5, 5), 0xFFFF0000u) << what;
        // The probe puts text on the clipboard, which removes the red picture pasted earlier. A
        // bitmap found after copy_image() can then only be the new copy.
        if (clipboard_works()) {
            ac->copy_image();
            Ref<C_Bitmap> copied = C_Bmp::get_from_clipboard();
            ASSERT_FALSE(copied.is_none()) << what;
            EXPECT_EQ(test_support::argb(copied, 5, 5), 0xFFFF0000u) << what;
        }
    }
}
#endif

TEST_F(FileOps, CopyFileOffersTheFileToFileManagers) {
    if (!clipboard_works()) GTEST_SKIP() << "no clipboard on this platform";
    std::string photo = png("in/photo.png", 2, 2);
    open_with({photo});
    ac->copy_file();
    DynAStr offered = native::clipboard_files();
    ASSERT_EQ(offered.count(), 1);
    EXPECT_EQ(offered.get(0), Str(photo));
    // A pseudo name is no file.
    C_Bmp::put_to_clipboard(C_Bitmap::new_bitmap(32, 2, 2));
    choose("PASTE");
    ASSERT_EQ(window->cur_file, "<clipboard>");
    // This text is the marker: if copy_file() offered "<clipboard>" as a path, or just emptied the
    // clipboard, it would be gone.
    native::clipboard_set_text("kept");
    ac->copy_file();
    EXPECT_EQ(native::clipboard_text(), "kept");
}

TEST_F(FileOps, CutTakesTheClippedPartOfTheShownImage) {
    if (!clipboard_works()) GTEST_SKIP() << "no clipboard on this platform";
    // 40 × 30 pixels drawn at twice their size from (10, 10); one marked pixel at (25, 20).
    auto picture = C_Bitmap::new_bitmap(32, 40, 30);
    picture->set_pixel(25, 20, 0xFF0000FF);
    // The pixel is read back from the bitmap, so that the later comparison uses the same form of
    // the value as pixel() returns for the cut.
    const int64_t red = picture->pixel(25, 20);
    std::string photo = dir.path("in/photo.png");
    std::filesystem::create_directories(dir.path("in"));
    ASSERT_TRUE(C_Png::save(picture, Str(photo)));
    // In a 100 × 60 view a zoomed 40 × 30 picture is fitted at twice its size, from (10, 0),
    // with the mouse near the border.
    open_with({photo}, 100, 60);
    // The drag is clipped to the picture, which covers x 10 to 90 and y 0 to 60 at two screen
    // pixels for each of its own. Row one ends at (0, -10) and keeps x 10 to 50, y 0 to 30, so 20
    // × 15. Row two ends at (200, 190) and keeps 30 × 20, so 15 × 10. Its corner (60, 40) is image
    // pixel ((60 - 10) / 2, 40 / 2) = (25, 20), the marked one.
    struct Case {
        const char* what;
        rect drag;  // pixels: the press point, then the size dragged
        int64_t w, h;
        bool marked;  // the marked pixel is the cut's top-left one
    } cases[] = {
        {"dragged up and left past the image", {50, 30, -50, -40}, 20, 15, false},
        {"beyond the bottom right", {60, 40, 140, 150}, 15, 10, true},
        {"inside", {60, 40, 10, 6}, 5, 3, true},
    };
    for (const auto& c : cases) {
        choose("SCALE_I");
        move_to(2, 2);
        window->pb->paint_now();
        // The scale is the smaller of 100 / 40 and 60 / 30, so 2; the width of 80 leaves 20, half
        // of it on the left. The sizes expected from the cuts hold for this rectangle only, so it
        // is checked before each one.
        ASSERT_EQ(window->single_view.image_rect(), (rect{10, 0, 80, 60}));
        // Ctrl and a drag of the left button mark the part; the release cuts it.
        const double end_x = c.drag.x + c.drag.width, end_y = c.drag.y + c.drag.height;
        mouse(event::MOUSE_DOWN, c.drag.x, c.drag.y, button::LMB, 0, /*ctrl=*/true);
        move_to(end_x, end_y, /*ctrl=*/true);
        ASSERT_TRUE(ac->cutting) << c.what;
        // While dragging, the label tells the size in image pixels that the cut will take.
        EXPECT_EQ(ac->cut_label().text(), std::to_string(c.w) + " x " + std::to_string(c.h))
            << c.what;
        // The release ends the cut, shows the part as "<cut>" and puts it on the clipboard as
        // well.
        mouse(event::MOUSE_UP, end_x, end_y, button::LMB, 0, /*ctrl=*/true);
        EXPECT_FALSE(ac->cutting);
        EXPECT_EQ(window->cur_file, "<cut>") << c.what;
        ASSERT_FALSE(ac->clip_image.is_none());
        EXPECT_EQ(ac->clip_image->width, c.w) << c.what;
        EXPECT_EQ(ac->clip_image->height, c.h) << c.what;
        EXPECT_EQ(ac->clip_image->bitmap->pixel(0, 0) == red, c.marked) << c.what;
        Ref<C_Bitmap> clip = C_Bmp::get_from_clipboard();
        ASSERT_FALSE(clip.is_none());
        EXPECT_EQ(clip->width(), c.w);
        // The pseudo name hides which file the part came from, so `cut_source` keeps it.
        EXPECT_EQ(ac->cut_source, Str(photo));
        // The directory and its list stay.
        EXPECT_EQ(window->dir, Str(dir.path("in")));
        EXPECT_EQ(window->images.count(), 1);
        open(photo);  // the cut picture makes way for the file again
        ASSERT_TRUE(ac->clip_image.is_none()) << c.what;
    }
    // Outside the image nothing is cut; without a cut running the release is not consumed.
    mouse(event::MOUSE_DOWN, 0, 0, button::LMB, 0, /*ctrl=*/true);
    move_to(8, 8, /*ctrl=*/true);
    ASSERT_TRUE(ac->cutting);
    mouse(event::MOUSE_UP, 8, 8, button::LMB, 0, /*ctrl=*/true);
    EXPECT_FALSE(ac->cutting);
    EXPECT_TRUE(ac->clip_image.is_none());
    EXPECT_EQ(window->cur_file, Str(photo));
    EXPECT_FALSE(ac->cut_finish());
}

// The list shrinks in place and the picture that moves up to the freed position is shown. Deleting
// b of a, b, c shows c; with c gone there is none after it, so a is shown; with a gone the window
// is empty.
TEST_F(FileOps, DeleteMovesTheFileToTheTrashAndShowsTheNextOne) {
    std::vector<std::string> paths = {png("p/a.png", 3, 3), png("p/b.png", 3, 3),
                                      png("p/c.png", 3, 3)};
    open_list(paths, 1);
    choose("DELETE");
    EXPECT_FALSE(std::filesystem::exists(paths[1]));
    EXPECT_TRUE(std::filesystem::exists(dir.path("data/Trash/files/b.png")));
    // The desktop trash keeps two files for each item, the thing itself under files and a note
    // about it under info. Without the note a file manager could not put it back.
    EXPECT_TRUE(std::filesystem::exists(dir.path("data/Trash/info/b.png.trashinfo")));
    ASSERT_EQ(window->images.count(), 2);
    EXPECT_EQ(window->cur_file, Str(paths[2]));
    // The last one gone, the one before it follows.
    ac->delete_current();
    EXPECT_EQ(window->cur_file, Str(paths[0]));
    ac->delete_current();
    EXPECT_TRUE(window->images.empty());
    EXPECT_TRUE(window->cur_file.empty());
    EXPECT_TRUE(ac->last_message.empty());
}

TEST_F(FileOps, AfterADeleteTheGifShownNextPlaysAndADeletedOneStops) {
    std::filesystem::path seed = test_support::seed_folder("gif") / "anim_disposals.gif";
    std::vector<std::string> paths = {png("p/a.png", 3, 3), dir.path("p/b.gif"),
                                      png("p/c.png", 3, 3)};
    // copy_file() makes no directories; "p" exists because png() ran for a.png in the line above.
    std::filesystem::copy_file(seed, paths[1]);
    open_list(paths, 0);
    EXPECT_FALSE(window->timer_gif->enabled());
    ac->delete_current();
    EXPECT_EQ(window->cur_file, Str(paths[1]));
    settle();  // the GIF is read on a worker; its timer starts when it is in
    EXPECT_TRUE(window->timer_gif->enabled());
    ac->delete_current();
    EXPECT_EQ(window->cur_file, Str(paths[2]));
    // Checked without settling: the timer has to stop with the deletion itself, not once the next
    // picture has been read.
    EXPECT_FALSE(window->timer_gif->enabled());
}

TEST_F(FileOps, DeleteTakesANameWithASemicolonWhole) {
    // Split at the semicolon, the name would give "a" and "b.png". Files with those names lie in
    // the same folder, so a deletion that took the name for a list would be noticed by their loss.
    std::string odd = png("p/a;b.png", 3, 3), a = dir.write("p/a", "x"), b = png("p/b.png", 3, 3);
    open_list({odd}, 0);
    ac->delete_current();
    EXPECT_FALSE(std::filesystem::exists(odd));
    EXPECT_TRUE(std::filesystem::exists(a));
    EXPECT_TRUE(std::filesystem::exists(b));
}

TEST_F(FileOps, DeleteThatFailsLeavesTheListAndSaysSo) {
    std::string photo = png("p/a.png", 3, 3);
    open_list({photo}, 0);
    // A directory named like the trash's file makes the move impossible.
    std::filesystem::create_directories(dir.path("data"));
    // The trash needs data/Trash to be a directory, and this plain file takes its name. The entry
    // may leave the list only after its file has been moved, so the photo and the count of 1 must
    // both stay.
    dir.write("data/Trash", "not a directory");
    ac->delete_current();
    EXPECT_TRUE(std::filesystem::exists(photo));
    EXPECT_EQ(window->images.count(), 1);
    EXPECT_EQ(ac->last_message, tr(Txt::Additional_collage_Delete_failed));
}

TEST_F(FileOps, AutoSaveTakesEachNewClipboardImage) {
    if (!clipboard_works()) GTEST_SKIP() << "no clipboard on this platform";
    open_with({png("shots/shot3.png", 2, 2)});
    // Auto save starts with a save of the shown picture, kept under its own name.
    ac->prepare_save_dialog();
    ac->save_dialog->preset_answer = Str(dir.path("shots/shot3.png"));
    // The chosen name is the file being shown, which exists, so the starting save asks whether to
    // replace it. With "No" auto save would not get its first file.
    C_Screen::current()->silent_answer = true;  // yes, replace it
    choose("SAVAUTO");
    C_Screen::current()->silent_answer = false;
    ASSERT_TRUE(ac->auto_save);
    C_Bmp::put_to_clipboard(C_Bitmap::new_bitmap(32, 6, 4));
    // One round of auto save, called directly instead of through the timer: it takes the picture
    // from the clipboard, counts on from shot3 to shot4, writes the file and shows it.
    EXPECT_TRUE(ac->auto_step());
    EXPECT_TRUE(std::filesystem::exists(dir.path("shots/shot4.png")));
    EXPECT_EQ(window->cur_file, Str(dir.path("shots/shot4.png")));
    EXPECT_TRUE(C_Bmp::get_from_clipboard().is_none());  // cleared: saved once only
    EXPECT_FALSE(ac->auto_step());
    EXPECT_FALSE(ac->full_screen_pending);

    // A name no writer takes is reported, and auto save stays on.
    open(dir.write("shots/clip1.gif", "GIF89a"));
    ASSERT_EQ(window->cur_file, Str(dir.path("shots/clip1.gif")));
    ASSERT_TRUE(ac->auto_save);
    C_Bmp::put_to_clipboard(C_Bitmap::new_bitmap(32, 6, 4));
    EXPECT_FALSE(ac->auto_step());
    EXPECT_EQ(ac->last_message,
              tr(Txt::Additional_collage_Save_fail) + ": " + dir.path("shots/clip2.gif"));
    EXPECT_TRUE(ac->auto_save);
}

TEST_F(FileOps, AutoSaveStaysOfferedWhileOnAndNumbersEveryPictureInTheChosenFolder) {
    if (!clipboard_works()) GTEST_SKIP() << "no clipboard on this platform";
    open_with({});
    C_Bmp::put_to_clipboard(C_Bitmap::new_bitmap(32, 6, 4));
    key('V', false, /*ctrl=*/true);
    ASSERT_EQ(window->cur_file, "<clipboard>");
    std::filesystem::create_directories(dir.path("shots"));
    ac->prepare_save_dialog();
    ac->save_dialog->preset_answer = Str(dir.path("shots/s5.png"));
    choose("SAVAUTO");
    ASSERT_TRUE(ac->auto_save);
    // The menu text marks a checked item with "c" after its command. Looking for "SAVAUTO,c"
    // therefore tests two things at once, that the item is there and that it is checked.
    auto offered_checked = [&] {
        return ac->single_menu().view().find("SAVAUTO,c") != std::string_view::npos;
    };
    struct Step {
        const char* what;
        bool pasted;  // CTRL+V in the viewer, else only copied elsewhere
        const char* saved;
    } steps[] = {{"copied elsewhere", false, "shots/s6.png"},
                 {"pasted in the viewer", true, "shots/s7.png"},
                 {"copied again", false, "shots/s8.png"}};
    EXPECT_TRUE(offered_checked()) << "the first save";
    for (const auto& s : steps) {
        C_Bmp::put_to_clipboard(C_Bitmap::new_bitmap(32, 6, 4));
        if (s.pasted) key('V', false, /*ctrl=*/true);
        // auto_step() is not called here; the tick of this timer has to do the saving, as it does
        // in the running viewer.
        tick(window->timer_1);
        EXPECT_TRUE(std::filesystem::exists(dir.path(s.saved))) << s.what;
        EXPECT_EQ(ac->last_message, Str()) << s.what;
        EXPECT_TRUE(offered_checked()) << s.what;
    }
    // CTRL+V after the tick took the picture: it was pasted (and saved) already, no failure.
    key('V', false, /*ctrl=*/true);
    EXPECT_EQ(ac->last_message, Str());
    EXPECT_EQ(window->cur_file, Str(dir.path("shots/s8.png")));
    // Chosen again, it switches off.
    choose("SAVAUTO");
    EXPECT_FALSE(ac->auto_save);
}

TEST_F(FileOps, AutoSaveStartsWithASaveAndClearsTheClipboard) {
    if (!clipboard_works()) GTEST_SKIP() << "no clipboard on this platform";
    open_with({});
    C_Bmp::put_to_clipboard(C_Bitmap::new_bitmap(32, 6, 4));
    ac->paste_image();
    ac->prepare_save_dialog();
    ac->save_dialog->preset_answer = Str(dir.path("first.png"));
    choose("SAVAUTO");
    EXPECT_TRUE(ac->auto_save);
    EXPECT_TRUE(std::filesystem::exists(dir.path("first.png")));
    // Had the starting save left its picture on the clipboard, the next round would take it for a
    // new one and save it a second time.
    EXPECT_TRUE(native::clipboard_text().empty());
    choose("SAVAUTO");
    EXPECT_FALSE(ac->auto_save);
}

TEST_F(FileOps, ExploreShowsTheFileOrElseTheDirectory) {
    struct Case {
        const char* current;
        const char* dir;
        const char* shown_dir;
        const char* shown_file;
    } cases[] = {
        {"/pics/2024/a.png", "/other", "/pics/2024", "/pics/2024/a.png"},
        {"/pics/a<1>.png", "/other", "/pics", "/pics/a<1>.png"},  // a file, whatever its name
        {"", "/pics", "/pics", ""},
        {"/a.png", "", "/", "/a.png"},
    };
    for (const auto& c : cases) {
        native::File_manager_target t = native::file_manager_target(c.current, c.dir);
        EXPECT_EQ(t.directory, c.shown_dir) << c.current;
        EXPECT_EQ(t.file, c.shown_file) << c.current;
    }
    // With neither a session bus nor xdg-open nothing starts, and nothing breaks.
    Scoped_env bus{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir.path("no-bus")};
    // PATH names a directory that is never created, so no program can be found through it. Both
    // variables are changed only for the lifetime of these objects.
    Scoped_env path{"PATH", dir.path("empty")};
    EXPECT_FALSE(native::show_in_file_manager(Str(dir.path()), Str(dir.path("a.png"))));
    EXPECT_FALSE(native::show_in_file_manager(Str(dir.path()), Str()));
}

TEST_F(FileOps, AControlDragCutsTheRectangleOut) {
    native::clipboard_set_text("probe");
    if (native::clipboard_text() != "probe") GTEST_SKIP() << "no clipboard on this platform";
    std::string photo = png("p/a.png", 40, 30);
    open_with({photo});
    move_to(500, 350);
    window->pb->paint_now();
    rect shown = window->single_view.image_rect();
    // 40 screen pixels for a picture 40 wide means that it is shown at its own size. A drag of 10
    // × 6 on the screen is then a cut of 10 × 6 image pixels.
    ASSERT_EQ(shown.width, 40);
    // The press point is 12 to the right and 8 below the picture's corner, which makes (12, 8) the
    // first pixel of the cut.
    double x = shown.x + 12, y = shown.y + 8;
    mouse(event::MOUSE_DOWN, x, y, button::LMB, 0, /*ctrl=*/true);
    mouse(event::MOUSE_MOVE, x + 10, y + 6, button::LMB, 0, /*ctrl=*/true);
    EXPECT_TRUE(window->additional->cutting);
    mouse(event::MOUSE_UP, x + 10, y + 6, button::LMB, 0, /*ctrl=*/true);
    Ref<C_Image> cut = window->additional->clip_image;
    EXPECT_FALSE(window->additional->cutting);
    ASSERT_FALSE(cut.is_none());
    EXPECT_EQ(window->cur_file, "<cut>");
    EXPECT_EQ(cut->width, 10);
    EXPECT_EQ(cut->height, 6);
    // png() gives pixel (x, y) the blue value x + 10 y.
    EXPECT_EQ((cut->bitmap->pixel(0, 0) >> 16) & 0xFF, 12 + 10 * 8);
    EXPECT_EQ(window->additional->cut_source, Str(photo));
}

}  // namespace
}  // namespace quovex
