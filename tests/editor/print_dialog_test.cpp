// The print dialog driven as a user drives it: its controls and their defaults, the steppers,
// the alignment box and the fit slider, the live preview, the printer list and its remembered
// choice, printing into a PDF file, and a printer that is gone.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "editor/editor_driver.h"
#include "editor/pdf_pages.h"
#include "editor/print_dialog.h"
#include "native/printers.h"
#include "runtime/config.h"
#include "runtime/localize_str.h"

namespace quovex {
namespace {

using test_support::Editor_driver;

class Print_dialog_test : public Editor_driver {
protected:
    // The editor's own dialog, not one made for the test: the last test checks that asking the
    // editor again gives this same object.
    Ref<C_Print_dialog> dialog;

    void SetUp() override {
        Editor_driver::SetUp();
        add(png("a.png", 300, 200, 0xFFE02020));
        add(png("b.png", 200, 200, 0xFF2040E0));
        // Has to come before the dialog is used, since the preview tests look for the colours of
        // these pictures.
        settle();  // the cards' pictures, as the editor shows them
        dialog = editor->print_dialog_for_use();
        dialog->show();
        // A fixed client size, laid out at once, gives the controls their final sizes before a
        // test reads them to work out where to press.
        dialog->set_client_size(sizing::SIZE_AS_IS, 760, 520);
        dialog->layout_form();
    }

    // A press and release at (x, y) points of a control, as the native window delivers them
    // (a simulated position counts for the control too).
    void press(const Ref<C_Control>& control, double x, double y, bool click = false) {
        native::Simulated_input in;
        in.mouse = {x, y};
        in.pressed = button::LMB;
        native::simulate_event(dialog->native_id, event::MOUSE_DOWN, control->native_id, in);
        // The click goes between press and release. The steppers are tested with it; the alignment
        // box is sent the press and release alone, so it has to act on the press.
        if (click) native::simulate_event(dialog->native_id, event::CLICK, control->native_id, in);
        native::simulate_event(dialog->native_id, event::MOUSE_UP, control->native_id, in);
    }
    // All three events go to the same control, even when to_x lies outside it. The fit test uses
    // that to pull the slider past both of its ends.
    void drag(const Ref<C_Control>& control, double from_x, double to_x, double y) {
        native::Simulated_input in;
        in.pressed = button::LMB;
        in.mouse = {from_x, y};
        native::simulate_event(dialog->native_id, event::MOUSE_DOWN, control->native_id, in);
        in.mouse = {to_x, y};
        native::simulate_event(dialog->native_id, event::MOUSE_MOVE, control->native_id, in);
        native::simulate_event(dialog->native_id, event::MOUSE_UP, control->native_id, in);
    }
    // The preview painted now; the white runs (sheets) along its middle row.
    int sheets_across() {
        // Marks the preview as out of date first, so that the buffer read below shows the current
        // settings and not an earlier painting.
        dialog->preview->invalidate();
        dialog->preview->paint_now();
        const Ref<C_Bitmap>& b = dialog->preview->buffer;
        int runs = 0;
        bool in_white = false;
        for (int64_t x = 0; x < b->width(); ++x) {
            // The mask drops the top byte, and only pure white counts. A run starts where white
            // follows another colour, so sheets need a gap between them to count separately, and a
            // card drawn across the middle row with white on both sides would split its sheet into
            // two runs.
            bool white = (b->pixel(x, b->height() / 2) & 0xFFFFFF) == 0xFFFFFF;
            if (white && !in_white) ++runs;
            in_white = white;
        }
        return runs;
    }
    // The colour is given as 0xBBGGRR, the order pixel() uses, and has to match exactly: pixels
    // blended at an edge are not counted.
    int64_t count_colour(uint32_t bgr) {
        dialog->preview->invalidate();
        dialog->preview->paint_now();
        const Ref<C_Bitmap>& b = dialog->preview->buffer;
        int64_t n = 0;
        for (int64_t y = 0; y < b->height(); ++y)
            for (int64_t x = 0; x < b->width(); ++x) n += (b->pixel(x, y) & 0xFFFFFF) == bgr;
        return n;
    }
    // Finds the control by its name, so a test using it also checks that the control still has
    // that name.
    Str text_of(const char* control) { return dialog->control_by_name(control)->current_text(); }
};

TEST_F(Print_dialog_test, StartsWithItsDefaultsAndResetSetsTheMarginsToTen) {
    EXPECT_EQ(dialog->caption, tr(Txt::Print_dialog_PrintCollage));
    struct Field {
        const char* name;
        const char* value;
    } defaults[] = {{"ROWS", "1"},          {"COLUMNS", "1"},
                    {"FIT", "100"},         {"OVERLAPS", "10"},
                    {"MARGIN_TOP", "20"},   {"MARGIN_LEFT", "20"},
                    {"MARGIN_RIGHT", "20"}, {"MARGIN_BOTTOM", "20"},
                    {"COPIES", "1"},        {"PAPER", "A4  21 x 29.7"}};
    // Compared as text, just as the fields show it, so the paper's entry has to match down to its
    // two spaces.
    for (const Field& f : defaults) EXPECT_EQ(text_of(f.name), f.value) << f.name;
    EXPECT_EQ(dialog->layout_kind->selected(), 0);
    EXPECT_EQ(dialog->drawing_mode->selected(), 0);
    EXPECT_EQ(dialog->drawing_mode->items.count(), 5);
    EXPECT_EQ(dialog->paper->items.count(), 20);
    EXPECT_TRUE(dialog->cut_lines->checked());
    EXPECT_FALSE(dialog->as_images->checked());

    // Each of these is moved off its default first, or the checks after the reset would pass
    // without the button doing anything. The margins need no change: they start at 20 and Reset
    // writes 10, which is not their starting value.
    dialog->rows->set_text("3");
    dialog->fit->set_text("40");
    dialog->drawing_mode->select(2);
    dialog->copies->set_text("4");
    dialog->cut_lines->set_checked(false);
    native::click_control(dialog->b_reset->native_id);
    for (const char* m : {"MARGIN_TOP", "MARGIN_LEFT", "MARGIN_RIGHT", "MARGIN_BOTTOM"})
        EXPECT_EQ(text_of(m), "10") << m;
    EXPECT_EQ(text_of("ROWS"), "1");
    EXPECT_EQ(text_of("FIT"), "100");
    EXPECT_TRUE(dialog->cut_lines->checked());
    EXPECT_EQ(dialog->drawing_mode->selected(), 2);  // kept
    EXPECT_EQ(text_of("COPIES"), "4");               // kept
}

TEST_F(Print_dialog_test, SteppersAlignmentAndFitFollowTheMouse) {
    double w = dialog->incdec_rows->size('H'), h = dialog->incdec_rows->size('V');
    // ROWS is already at 1, so this press checks the lower limit: one fewer must stay at 1 and not
    // become 0.
    press(dialog->incdec_rows, w / 4, h / 2, true);  // the left part: fewer rows
    EXPECT_EQ(text_of("ROWS"), "1");
    dialog->rows->set_text("7");
    press(dialog->incdec_rows, 3 * w / 4, h / 2, true);
    EXPECT_EQ(text_of("ROWS"), "8");
    press(dialog->incdec_cols, 3 * w / 4, h / 2, true);
    EXPECT_EQ(text_of("COLUMNS"), "2");

    // The box is a grid of three by three, with 0, 1, 2 running from left to right in align_h and
    // from top to bottom in align_v. A press at 0.9 of the width and half the height gives 2 and
    // 1; one at the bottom left corner gives 0 and 2.
    double aw = dialog->align_box->size('H'), ah = dialog->align_box->size('V');
    struct Click {
        double x, y;
        int64_t h, v;
    } clicks[] = {{aw * 0.9, ah / 2, 2, 1}, {aw / 2, ah * 0.1, 1, 0}, {1, ah - 1, 0, 2}};
    for (const Click& c : clicks) {
        press(dialog->align_box, c.x, c.y);
        EXPECT_EQ(dialog->align_h, c.h);
        EXPECT_EQ(dialog->align_v, c.v);
    }

    double fw = dialog->fit_box->size('H'), fh = dialog->fit_box->size('V');
    // Pulled 50 points past the left end the value stops at 1, not 0; past the right end it stops
    // at 100.
    drag(dialog->fit_box, fw / 2, -50, fh / 2);
    EXPECT_EQ(text_of("FIT"), "1");
    drag(dialog->fit_box, fw / 2, fw + 50, fh / 2);
    EXPECT_EQ(text_of("FIT"), "100");
    // The target is the middle of the box, written as half a height in from the left plus half of
    // the remaining travel: for a box of 200 by 20 that is 10 + 90 = 100. FIT stood at 100 before,
    // so the 50 has to come from this drag.
    drag(dialog->fit_box, fw / 2, fh / 2 + (fw - fh) / 2, fh / 2);
    EXPECT_EQ(text_of("FIT"), "50");
    EXPECT_FALSE(dialog->fit_dragging);
}

// Each stepper is two buttons in one: its left half shows a mark pointing left (fewer), its
// right half one pointing right (more). A mark's tip is its shortest column of ink.
TEST_F(Print_dialog_test, EachStepperShowsAFewerMarkAndAMoreMarkInItsTwoHalves) {
    for (const Ref<C_Paint_turtle>& stepper : {dialog->incdec_rows, dialog->incdec_cols}) {
        SCOPED_TRACE(stepper->name.text());
        // Painted right here, because the checks below read the stepper's buffer and not the
        // screen.
        stepper->invalidate();
        stepper->paint_now();
        const Ref<C_Bitmap>& b = stepper->buffer;
        ASSERT_FALSE(b.is_none());
        // The corner pixel stands for the background, so a mark or frame reaching the corner would
        // turn the counts around. Every pixel that differs from it counts as ink, blended edges
        // too.
        const int64_t back = b->pixel(0, 0);
        auto ink_in_column = [&](int64_t x) {
            int64_t n = 0;
            for (int64_t y = 0; y < b->height(); ++y) n += b->pixel(x, y) != back;
            return n;
        };
        struct Half {
            const char* what;
            int64_t from, to;  // columns [from, to)
            bool points_left;
        } halves[] = {{"fewer", 0, b->width() / 2, true},
                      {"more", b->width() / 2, b->width(), false}};
        for (const Half& h : halves) {
            SCOPED_TRACE(h.what);
            int64_t first = -1, last = -1;
            for (int64_t x = h.from; x < h.to; ++x) {
                // Empty columns are skipped, so first and last end up on the outer columns of the
                // mark itself, wherever it sits in its half. Both stay -1 when the half is blank.
                if (ink_in_column(x) == 0) continue;
                if (first < 0) first = x;
                last = x;
            }
            ASSERT_GE(first, 0) << "no mark";
            // A mark one column wide would be compared with itself below and could not show a
            // direction.
            ASSERT_GT(last, first);
            if (h.points_left) {
                // A mark pointing left has its tip in the first column and its broad side in the
                // last, for example 1 pixel of ink against 9.
                EXPECT_LT(ink_in_column(first), ink_in_column(last));
            } else {
                EXPECT_GT(ink_in_column(first), ink_in_column(last));
            }
        }
    }
}

TEST_F(Print_dialog_test, PreviewShowsEverySheetAndRepaintsWhenASettingChanges) {
    EXPECT_EQ(sheets_across(), 1);
    dialog->columns->set_text("3");
    EXPECT_EQ(sheets_across(), 3);
    // The cards as light grey boxes; as pictures once asked, in grey for a grey mode.
    int64_t boxes = count_colour(0xC0C0C0);
    EXPECT_GT(boxes, 0);
    // SetUp gives this picture as 0xFFE02020, alpha and red first; read back with blue first it is
    // 0x2020E0.
    EXPECT_EQ(count_colour(0x2020E0), 0);  // 0xBBGGRR of the red picture
    dialog->as_images->set_checked(true);
    EXPECT_GT(count_colour(0x2020E0), 100);
    dialog->drawing_mode->select(1);
    EXPECT_EQ(count_colour(0x2020E0), 0);
    // By the weighted formula 0.299 * 224 + 0.587 * 32 + 0.114 * 32 is 89.4, cut to 89, so the red
    // card has to appear as 0x595959. With three equal bytes the channel order no longer matters.
    int64_t y = grey_value(grey_mode::WEIGHTED, 0xE0, 0x20, 0x20);
    EXPECT_GT(count_colour(static_cast<uint32_t>(y << 16 | y << 8 | y)), 100);

    // A change paints the preview again by itself.
    dialog->preview->paint_now();
    // Read after a paint_now(), so that a repaint still waiting from the steps above is not taken
    // for the one the new row count causes. From here on nothing calls invalidate(): the change
    // has to ask for the repaint itself.
    int64_t paints = dialog->preview_paints;
    dialog->rows->set_text("2");
    dialog->process_messages();
    dialog->preview->paint_now();
    EXPECT_GT(dialog->preview_paints, paints);
}

TEST_F(Print_dialog_test, PrinterListOffersThePdfFileAndRemembersTheChoice) {
    dialog->on_shown();
    // A reference, so after refill_printers() below it shows the refilled list. The order is
    // fixed: the default printer first, then the system's queues, and the PDF file last, which is
    // why the count is the queues plus 2 and other tests select count() - 1.
    const DynAStr& items = dialog->printer_list->items;
    ASSERT_GE(items.count(), 2);
    EXPECT_EQ(items.get(0), tr(Txt::Print_dialog_default_printer));
    EXPECT_EQ(items.get(items.count() - 1), tr(Txt::Print_dialog_Pdf_file));
    EXPECT_EQ(items.count(), static_cast<int64_t>(native::printer_queues().size()) + 2);
    EXPECT_EQ(dialog->printer_list->selected(), 0);

    // The choice is stored by its translated name and not by its position, so refilling has to
    // look the name up among the entries.
    C_Config::open_for_write("Quovex6", area::USER, "Print")
        ->write_string("Printer_name", tr(Txt::Print_dialog_Pdf_file));
    dialog->refill_printers();
    EXPECT_EQ(dialog->printer_list->selected(), items.count() - 1);
}

TEST_F(Print_dialog_test, PrintsIntoAPdfFileOnePagePerSheetWithTheJobTitle) {
    if (!test_support::have_tool("pdfinfo")) GTEST_SKIP() << "poppler-utils is not installed";
    dialog->on_shown();
    // Two columns and one row make two sheets, hence the two pages and the "2 x 1", columns first,
    // in the title below.
    dialog->columns->set_text("2");
    dialog->printer_list->select(dialog->printer_list->items.count() - 1);
    std::string pdf = dir.path("out/poster.pdf");
    std::filesystem::create_directories(dir.path("out"));
    dialog->dialog_pdf->preset_answer = Str(pdf);
    // A copy of the whole page, compared after each print to show that printing changes nothing in
    // the editor.
    St_page before = editor->page;
    native::click_control(dialog->b_print->native_id);
    EXPECT_EQ(dialog->last_result, print_result::PRINTED) << dialog->last_message.text();
    test_support::Pdf_info info = test_support::pdf_info(pdf);
    EXPECT_EQ(info.pages, 2) << info.text;
    // A4 in points: 21 / 2.54 * 72 = 595.28 and 29.7 / 2.54 * 72 = 841.89. The tolerance of 1
    // leaves room for pages kept to whole points.
    EXPECT_NEAR(info.width, 595.28, 1) << info.text;
    EXPECT_NEAR(info.height, 841.89, 1) << info.text;
    EXPECT_NE(info.text.find("Title:           Collage 2 x 1 (2)\n"), std::string::npos)
        << info.text;
    EXPECT_EQ(C_Config::open_for_read("Quovex6", area::USER, "Print")->read_string("Printer_name"),
              tr(Txt::Print_dialog_Pdf_file));
    EXPECT_TRUE(editor->page == before);

    // A file that cannot be written says so and leaves the page alone.
    dialog->dialog_pdf->preset_answer = Str(dir.path("no/such/dir/poster.pdf"));
    native::click_control(dialog->b_print->native_id);
    EXPECT_NE(dialog->last_result, print_result::PRINTED);
    // Only the start of the message is compared, so details may follow the translated sentence.
    EXPECT_EQ(
        dialog->last_message.view().substr(0, tr(Txt::Print_dialog_Pdf_not_written).view().size()),
        tr(Txt::Print_dialog_Pdf_not_written).view());
    EXPECT_TRUE(editor->page == before);
}

TEST_F(Print_dialog_test, APdfFileNeverReplacesAFileUnaskedAndABareNameGetsItsExtension) {
    dialog->on_shown();
    dialog->printer_list->select(dialog->printer_list->items.count() - 1);
    const std::string photo_bytes = "\xFF\xD8\xFF\xE0 a photo of the garden";
    const std::string photo = dir.write("Garden.jpg", photo_bytes);
    // "No" for the photo; the dialog comes back and takes a bare name.
    C_Screen::current()->silent_answer = false;
    // The counter runs on across tests, so the checks compare with its value at this point and not
    // with zero.
    const int64_t questions = C_Screen::current()->silenced;
    // The answers are used in order: the photo's name meets the "No", then the bare name is taken
    // and becomes poster.pdf. That makes two file dialogs but only one question, as nothing called
    // poster.pdf exists yet.
    dialog->dialog_pdf->preset_answers = DynAStr{Str(photo), Str(dir.path("poster"))};
    native::click_control(dialog->b_print->native_id);
    EXPECT_EQ(dialog->last_result, print_result::PRINTED) << dialog->last_message.text();
    EXPECT_TRUE(dir.read("Garden.jpg") == photo_bytes) << "the photo was replaced";
    EXPECT_EQ(C_Screen::current()->silenced, questions + 1);
    EXPECT_EQ(dialog->dialog_pdf->times_asked, 2);
    EXPECT_FALSE(std::filesystem::exists(dir.path("poster")));
    EXPECT_TRUE(dir.read("poster.pdf").starts_with("%PDF-"));

    // Cancelled after the "No": nothing is printed and the photo stays.
    dialog->dialog_pdf->preset_answer = Str(photo);
    native::click_control(dialog->b_print->native_id);
    EXPECT_TRUE(dir.read("Garden.jpg") == photo_bytes) << "the photo was replaced";
    // One question for each of the two clicks, both about the photo.
    EXPECT_EQ(C_Screen::current()->silenced, questions + 2);
}

TEST_F(Print_dialog_test, APdfFileIsPutInPlaceWholeWhenThePrintHasEnded) {
    dialog->on_shown();
    dialog->printer_list->select(dialog->printer_list->items.count() - 1);
    std::filesystem::create_directories(dir.path("out"));
    const std::string pdf = dir.write("out/poster.pdf", "the old poster");
    // Another name of the old file: a PDF written into it in place would show there too.
    ASSERT_EQ(::link(pdf.c_str(), dir.path("out/copy.pdf").c_str()), 0);
    C_Screen::current()->silent_answer = true;  // yes, replace it
    dialog->dialog_pdf->preset_answer = Str(pdf);
    native::click_control(dialog->b_print->native_id);
    // The answer belongs to the screen and not to this dialog, so it is set back here: a "yes"
    // left behind would agree to replacing files in later tests.
    C_Screen::current()->silent_answer = false;
    EXPECT_EQ(dialog->last_result, print_result::PRINTED) << dialog->last_message.text();
    EXPECT_TRUE(dir.read("out/poster.pdf").starts_with("%PDF-"));
    EXPECT_TRUE(dir.read("out/copy.pdf") == "the old poster") << "the old file was written into";
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path("out")))
        names.insert(e.path().filename().string());
    // The exact set of names also shows that no temporary file stays behind in the folder.
    EXPECT_EQ(names, (std::set<std::string>{"poster.pdf", "copy.pdf"}));
}

TEST_F(Print_dialog_test, APrinterThatIsGoneAsksToReselectAndPrintsNothing) {
    dialog->on_shown();
    // A copy this time, because set_items() below changes the dialog's list and the original count
    // is needed again at the end.
    DynAStr items = dialog->printer_list->items;
    // The list as it was shown before the queue was removed.
    DynAStr stale;
    stale.add(items.get(0));
    stale.add(Str("Queue-removed-meanwhile"));
    stale.add(items.get(items.count() - 1));
    dialog->printer_list->set_items(stale);
    // Entry 1 is the removed queue, between the default printer and the PDF file.
    dialog->printer_list->select(1);
    St_page before = editor->page;
    native::click_control(dialog->b_print->native_id);
    EXPECT_EQ(dialog->last_message, tr(Txt::Print_dialog_please_reselect));
    // Failing to find the queue also refills the list: the stale name is gone and the count is
    // back to what it was.
    EXPECT_EQ(dialog->printer_list->index_of(Str("Queue-removed-meanwhile")), -1);
    EXPECT_EQ(dialog->printer_list->items.count(), items.count());
    EXPECT_TRUE(editor->page == before);

    // Depends on the machine running the test: where a queue exists this part is left out, so
    // nothing is sent to a real printer.
    if (native::printer_queues().empty()) {
        // No queue at all: the default printer cannot print, and says so.
        dialog->printer_list->select(0);
        native::click_control(dialog->b_print->native_id);
        EXPECT_EQ(dialog->last_message, tr(Txt::Print_dialog_No_printer));
    }
}

TEST_F(Print_dialog_test, TheEditorsPrintButtonOpensTheDialogOnce) {
    // SetUp has already asked for the dialog once, so a second request must return the same object
    // and not build another.
    EXPECT_EQ(editor->print_dialog_for_use().get(), dialog.get());
    editor->refresh_state();
    // The page holds the two cards from SetUp, so there is something to print and the button has
    // to be enabled once the state is refreshed.
    EXPECT_FALSE(editor->b_print->disabled);
}

}  // namespace
}  // namespace quovex
