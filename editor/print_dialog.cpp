/*
 * Builds the dialog that sets up a poster print, shows it live and sends it to a printer queue or
 * a PDF file. The controls themselves hold most of the settings: sheet_options(), drawing() and
 * poster() read them afresh for each preview paint and each print, so both work from the same
 * values. Alignment is the exception and lives in align_h and align_v. Events arrive at common
 * handlers that tell controls apart by name, change a setting and invalidate the boxes that depend
 * on it. Painting then happens in on_paint(), while print() hands the poster to a report that the
 * printer runs.
 */
#include "editor/print_dialog.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "editor/edit_collage_print.h"
#include "editor/report_print_pages.h"
#include "framework/colors.h"
#include "framework/system_colors.h"
#include "native/system.h"
#include "runtime/config.h"
#include "runtime/localize_str.h"
#include "runtime/numbers.h"

namespace quovex {

namespace {

constexpr double kPreviewGap = 10;  // pixels around and between the preview's sheets
constexpr int64_t kPreviewBack = 0xFFC0C0C0, kShadow = 0xFF404040;
constexpr int64_t kAlignChosen = 0xFFFF0000;  // blue
// The spin buttons' glyph: drawn from the top-left corner heading down and right, it fills a
// triangle pointing left in the first (decrease) cell and one pointing right in the second.
constexpr const char* kGlyph = "20R30DFL40BR80BR40UN BR150 BRDF40BR80BR40";
constexpr point kGlyphStart{0, 0};
constexpr double kGlyphHeading = 45;

// Where the printer choice is remembered.
Ref<C_Config> print_config(bool write) {
    // Reading and writing name the same section, so the choice stored by print() is the one
    // refill_printers() finds.
    return write ? C_Config::open_for_write("Quovex6", area::USER, "Print")
                 : C_Config::open_for_read("Quovex6", area::USER, "Print");
}

DynAStr list_of(std::initializer_list<Str> items) {
    DynAStr out;
    for (const Str& s : items) out.add(s);
    return out;
}

// Splits at line feeds, dropping a carriage return before each and trimming the rest. Blank lines
// inside the text stay as empty entries, so positions still match the source, while a final line
// feed adds nothing: "A\r\n\nB\n" gives "A", "" and "B". print() relies on these positions when it
// selects a queue.
DynAStr lines_of(const Str& text) {
    DynAStr out;
    std::string_view v = text.view();
    while (!v.empty()) {
        size_t end = v.find('\n');
        std::string_view line = v.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out.add(Str(std::string(line)).trimmed());
        if (end == std::string_view::npos) break;
        v.remove_prefix(end + 1);
    }
    return out;
}

// Picks the picture cheapest to preview: the current frame of an animation, then a non-empty
// thumbnail, then the bitmap. The result can be none or empty, which preview_picture() checks for.
Ref<C_Bitmap> held_picture(C_Image& e) {
    if (!e.gif.is_none()) return e.gif->frame_bitmap();
    if (!e.thumb.is_none() && !e.thumb->empty()) return e.thumb;
    return e.bitmap;
}

}  // namespace

// Each size is width first and upright, because sheet_options() takes the first number as the
// width and swaps the two for landscape. The numbers are data and not just a caption, so a new
// entry has to keep the "name  width x height" form. Entry 0 is the one chosen at the start and by
// a reset.
const char* const C_Print_dialog::kPapers[] = {
    "A4  21 x 29.7",
    "A5  14.8 x 21",
    "A6  10.5 x 14.8",
    "A3  29.7 x 42",
    "A2  42 x 59.4",
    "A1  59.4 x 84.1",
    "A0  84.1 x 118.9",
    "B4  25.7 x 36.4",
    "B5  18.2 x 25.7",
    "C  43.17 x 55.87",
    "Letter  21.59 x 27.94",
    "Legal  21.59 x 35.56",
    "Postcard  9.99 x 14.79",
    "Double postcard  14.79 x 19.99",
    "Envelope #10  10.48 x 24.13",
    "Envelope B5  17.6 x 25",
    "Envelope C5  16.2 x 22.9",
    "Envelope DL  11 x 22",
    "Envelope Monarch  9.84 x 19.05",
    "Executive  18.41 x 26.67",
};

// Creates the controls in three columns: settings on the left, printer and buttons at the bottom,
// preview in the centre. The control names given here are the strings the event handlers compare
// with sender_name(), so a name changed here must be changed there too. The printer list stays
// empty until on_shown() fills it.
void C_Print_dialog::init() {
    C_Dialog_common::init();
    Ref<C_Form> self(this);
    // Widths that put one setting on each row of the column: a label with its field fills
    // enough of a row that the next label starts a new one.
    constexpr double kColumn = 210, kLabel = 80, kNumber = 50, kCombo = 120;
    auto label = [&](const char* control, Txt text) {
        new_label(self, control, tr(text))->set_wanted_size(kLabel, 0);
    };
    auto number = [&](const char* control, const char* value) {
        Ref<C_Edit> e = new_edit(self, control, value, true);
        e->set_wanted_size(kNumber, 0);
        return e;
    };

    create_column("COL_OPTIONS", layout::LEFT, St_sizes_col{.size = kColumn, .second_size = 90});
    label("LABEL_1", Txt::Print_dialog_Paper);
    paper = new_combo(self, "PAPER");
    paper->set_wanted_size(kCombo, 0);
    DynAStr papers;
    for (const char* p : kPapers) papers.add(Str(p));
    paper->set_items(papers);
    label("LABEL_11", Txt::Print_dialog_Layout);
    layout_kind = new_combo(self, "LAYOUT");
    layout_kind->set_wanted_size(kCombo, 0);
    // The order matters: sheet_options() treats index 1 as landscape.
    layout_kind->set_items(
        list_of({tr(Txt::Print_dialog_Portrait), tr(Txt::Print_dialog_Landscape)}));
    label("LABEL_2", Txt::Print_dialog_Rows);
    // `parts` names the glyph's two cells, decrease first. The name of the cell under the mouse
    // comes back as hot_part, which on_click() compares with these same strings.
    auto spin = [&](const char* control, const char* parts) {
        Ref<C_Paint_turtle> t = new_turtle(self, control, kGlyph, parts);
        t->glyph_start = kGlyphStart;
        t->glyph_heading = kGlyphHeading;
        t->set_wanted_size(30, 18);
        return t;
    };
    rows = number("ROWS", "1");
    incdec_rows = spin("B_INCDEC_ROWS", "DECR_ROWS,INCR_ROWS");
    label("LABEL_3", Txt::Print_dialog_Columns);
    columns = number("COLUMNS", "1");
    incdec_cols = spin("B_INCDEC_COLS", "DECR_COLS,INCR_COLS");
    label("LABEL_4", Txt::Print_dialog_Fit);
    fit = number("FIT", "100");
    fit_box = new_paintbox(self, "FIT_BOX", "");
    fit_box->set_wanted_size(kColumn - 10, 20);
    label("LABEL_5", Txt::Print_dialog_Align_label);
    align_box = new_paintbox(self, "ALIGN_BOX", "");
    align_box->set_wanted_size(60, 60);
    label("LABEL_10", Txt::Print_dialog_Overlaps);
    overlaps = number("OVERLAPS", "10");
    cut_lines = new_checkbox(self, "CUT_LINES", tr(Txt::Print_dialog_Cut_lines));
    cut_lines->set_checked(true);
    label("LABEL_8", Txt::Print_dialog_Margin_top);
    margin_top = number("MARGIN_TOP", "20");
    label("LABEL_6", Txt::Print_dialog_Margin_left);
    margin_left = number("MARGIN_LEFT", "20");
    label("LABEL_7", Txt::Print_dialog_Margin_right);
    margin_right = number("MARGIN_RIGHT", "20");
    label("LABEL_9", Txt::Print_dialog_Margin_bottom);
    margin_bottom = number("MARGIN_BOTTOM", "20");
    label("LABEL_14", Txt::Print_dialog_Drawing);
    drawing_mode = new_combo(self, "DRAWING_MODE");
    drawing_mode->set_wanted_size(kCombo, 0);
    // The entries must stay in the order of the grey_mode values, as drawing() casts the selected
    // index straight to that type, with index 0 for colours.
    drawing_mode->set_items(
        list_of({tr(Txt::Print_dialog_Colors), tr(Txt::Print_dialog_Grey_weighted),
                 tr(Txt::Print_dialog_Grey_average), tr(Txt::Print_dialog_Grey_luminosity),
                 tr(Txt::Print_dialog_Grey_gamma)}));
    as_images = new_checkbox(self, "AS_IMAGES", tr(Txt::Print_dialog_As_images));
    b_reset = new_button(self, "B_RESET", tr(Txt::Print_dialog_Reset_options));

    create_column("COL_2", layout::BOTTOM, St_sizes_col{.size = 36});
    new_label(self, "LABEL_12", tr(Txt::Print_dialog_Copies));
    copies = number("COPIES", "1");
    new_label(self, "LABEL_13", tr(Txt::Print_dialog_Printer));
    printer_list = new_combo(self, "PRINTER");
    printer_list->set_wanted_size(190, 0);
    b_print = new_button(self, "B_PRINT", tr(Txt::Print_dialog_Print_button));
    b_cancel = new_button(self, "CANCEL", tr(Txt::Print_dialog_Close));
    set_cancel_button(b_cancel);
    // Print is the button for which is_disabled() gives a real answer: it is disabled while no
    // printer entry is selected.
    disable_polled.add(b_print);
    dialog_pdf = new_save_dialog(self, "DIALOG_PDF");
    dialog_pdf->filter = tr(Txt::Print_dialog_Pdf_files) + "|*.pdf";
    dialog_pdf->default_extension = ".pdf";

    create_column("COL_1", layout::CENTER, St_sizes_col{});
    preview = new_paintbox(self, "PREVIEW", "");
    preview->set_fill(true);

    resize_to(sizing::FIT_TO_DISPLAY, 600, 430);
    set_caption(tr(Txt::Print_dialog_PrintCollage));
    paper->select(0);
    layout_kind->select(0);
    drawing_mode->select(0);
    end_init();
}

// Keeps a printer that was set before the dialog was shown and creates one otherwise. The queues
// are read again each time, so the list follows what the service offers now.
void C_Print_dialog::on_shown() {
    C_Dialog_common::on_shown();
    if (printer.is_none()) printer = C_Printer::create();
    refill_printers();
    preview->invalidate();
}

void C_Print_dialog::tell(const Str& text) {
    // Stored before the message is shown, so last_message already holds the text while the message
    // is up.
    last_message = text;
    show_message(text);
}

// --- settings ------------------------------------------------------------------------------------

St_sheet_options C_Print_dialog::sheet_options() const {
    St_sheet_options o;
    point size = paper_size_from_text(paper->current_text().view());
    // Landscape swaps the sides: A4 is read as 21 by 29.7 and becomes 29.7 wide and 21 high.
    bool landscape = layout_kind->selected() == 1;
    o.paper_width = landscape ? size.y : size.x;
    o.paper_height = landscape ? size.x : size.y;
    auto real = [](const Ref<C_Edit>& e) { return parse_real(e->current_text().view()); };
    // The typed counts are passed on as they are; the range from 1 to kMaxSheetsPerSide is applied
    // by step_edit(), not here.
    o.columns = parse_int(columns->current_text().view());
    o.rows = parse_int(rows->current_text().view());
    o.margin_left = real(margin_left);
    o.margin_right = real(margin_right);
    o.margin_top = real(margin_top);
    o.margin_bottom = real(margin_bottom);
    o.overlap = real(overlaps);
    o.fit = real(fit);
    o.align_h = align_h;
    o.align_v = align_v;
    return o;
}

// Index 0, no selection (a negative index) and an index past the known modes all give colours, so
// the cast sees only valid grey modes.
grey_mode C_Print_dialog::drawing() const {
    int64_t m = drawing_mode->selected();
    return m > 0 && m < kGreyModes ? static_cast<grey_mode>(m) : grey_mode::COLORS;
}

// Gathers the current settings and cards into one value, used by both the preview and print(). The
// editor is held weakly; once it is gone the poster simply has no cards.
St_poster C_Print_dialog::poster() const {
    St_poster p;
    p.options = sheet_options();
    p.cut_lines = cut_lines->checked();
    p.grey = drawing();
    Ref<C_Edit_collage_print> e = editor.lock();
    if (!e.is_none()) p.cards = e->page.cards;
    return p;
}

// Columns come before rows, and both are the raw field texts. The result also serves as the
// suggested PDF file name, so it appears there as well as in the report's title.
Str C_Print_dialog::job_title() const {
    Ref<C_Edit_collage_print> e = editor.lock();
    int64_t cards = e.is_none() ? 0 : e->page.count();
    return tr(Txt::Print_dialog_Collage_title) + " " + columns->current_text() + " x " +
           rows->current_text() + " (" + Str(std::to_string(cards)) + ")";
}

void C_Print_dialog::reset_options() {
    paper->select(0);
    layout_kind->select(0);
    rows->set_text("1");
    columns->set_text("1");
    // While `updating` is set, a change of the fit text repaints the fit box but not the preview.
    // The preview is invalidated at the end instead, once all settings are in place.
    updating = true;
    fit->set_text("100");
    updating = false;
    align_h = align_v = 0;
    overlaps->set_text("10");
    cut_lines->set_checked(true);
    for (const auto& m : {margin_top, margin_left, margin_right, margin_bottom}) m->set_text("10");
    align_box->invalidate();
    fit_box->invalidate();
    preview->invalidate();
}

// Steps the count and keeps it between 1 and kMaxSheetsPerSide. A text that is no number counts as
// 0, so stepping up from it gives 1, and stepping down from "1" stays at 1.
void C_Print_dialog::step_edit(const Ref<C_Edit>& edit, int64_t by) {
    int64_t value = parse_int(edit->current_text().view()) + by;
    edit->set_text(Str(std::to_string(std::clamp<int64_t>(value, 1, kMaxSheetsPerSide))));
    preview->invalidate();
}

// --- printers ------------------------------------------------------------------------------------

void C_Print_dialog::refill_printers() {
    if (printer.is_none()) printer = C_Printer::create();
    // Read before set_items() replaces the entries, since the selection refers to the old list.
    Str chosen = printer_list->current_text();
    DynAStr items;
    // print() depends on this order: the default printer is entry 0, the queues follow, and the
    // PDF file is last.
    items.add(tr(Txt::Print_dialog_default_printer));
    DynAStr names = lines_of(printer->printer_names());
    for (int64_t i = 0; i < names.count(); ++i) items.add(names.get(i));
    items.add(tr(Txt::Print_dialog_Pdf_file));
    printer_list->set_items(items);
    Ref<C_Config> config = print_config(false);
    // A stored name takes precedence over the entry that was selected in the dialog.
    if (config->exists("Printer_name")) chosen = config->read_string("Printer_name");
    // A name that is no longer listed, or no name at all, falls back to entry 0, so an entry is
    // selected after each refill.
    int64_t at = chosen.empty() ? -1 : printer_list->index_of(chosen);
    printer_list->select(at >= 0 ? at : 0);
}

// Runs in stages, each of which can end the print: choose the target, build the report, check that
// it has pages, then print. The chosen entry is remembered first, so it is kept even when the save
// dialog is cancelled or printing fails.
void C_Print_dialog::print() {
    Str queue_name = printer_list->current_text();
    print_config(true)->write_string("Printer_name", queue_name);
    if (printer.is_none()) printer = C_Printer::create();
    int64_t chosen = printer_list->selected();
    // With two queues the list has four entries: 0 is the default printer, 1 and 2 are the queues,
    // and 3, the count less one, is the PDF file.
    bool to_pdf = chosen == printer_list->items.count() - 1;
    if (to_pdf) {
        dialog_pdf->file_name = job_title() + ".pdf";
        // Cancelling ends the print silently and leaves last_result as it was.
        if (!dialog_pdf->execute_save()) return;
        printer->select_pdf_file(dialog_pdf->file_name);
    } else if (chosen > 0) {
        // The queues are asked for again and searched by name, because they may have changed since
        // the list was filled and a position could then mean another printer. `at` counts from 0
        // among the queues alone, so it is one less than the combo's index while the two lists
        // agree.
        DynAStr names = lines_of(printer->printer_names());
        int64_t at = names.index_of(queue_name.trimmed());
        if (at < 0) {
            tell(tr(Txt::Print_dialog_please_reselect));
            refill_printers();
            return;
        }
        printer->select_printer(at);
    } else if (!printer->select_printer(0)) {
        // The default printer is the service's default queue, listed first.
        tell(tr(Txt::Print_dialog_No_printer));
        return;
    }
    Ref<C_Report_print_pages> report = C_Report_print_pages::create();
    // The report needs its poster and title before prepare_report(), and page_count() is asked
    // only after that.
    report->poster = poster();
    report->title = job_title();
    report->prepare_report();
    if (report->page_count() == 0) {
        last_result = print_result::NOT_BEGUN;
        tell(tr(Txt::Print_dialog_Nothing_to_print));
        return;
    }
    // An empty, zero or negative number of copies prints one.
    int64_t n = std::max<int64_t>(1, parse_int(copies->current_text().view()));
    last_result = printer->print_report(report, n);
    switch (last_result) {
        case print_result::PRINTED: break;
        // The queue vanished between being selected and being printed on, so the list is refreshed
        // for a new choice.
        case print_result::PRINTER_GONE:
            tell(tr(Txt::Print_dialog_please_reselect));
            refill_printers();
            break;
        case print_result::PRINTER_PAUSED: tell(tr(Txt::Print_dialog_Printer_paused)); break;
        default:
            tell(to_pdf ? tr(Txt::Print_dialog_Pdf_not_written) + ":\n" + dialog_pdf->file_name
                        : tr(Txt::Print_dialog_Not_printed));
            break;
    }
}

// --- events --------------------------------------------------------------------------------------

bool C_Print_dialog::is_disabled() {
    if (sender_name() == "B_PRINT") return printer_list->selected() < 0;
    return false;
}

void C_Print_dialog::on_click() {
    // Each spin control is one control with two cells, so its name only tells rows from columns;
    // the cell under the mouse gives the direction. A click outside both cells has no matching
    // part and changes nothing.
    Str clicked = sender_name();
    if (clicked == "B_RESET") return reset_options();
    if (clicked == "B_PRINT") return print();
    if (clicked == "B_INCDEC_ROWS" || clicked == "B_INCDEC_COLS") {
        Str part = clicked == "B_INCDEC_ROWS" ? incdec_rows->hot_part : incdec_cols->hot_part;
        if (part == "DECR_ROWS") step_edit(rows, -1);
        if (part == "INCR_ROWS") step_edit(rows, 1);
        if (part == "DECR_COLS") step_edit(columns, -1);
        if (part == "INCR_COLS") step_edit(columns, 1);
        return;
    }
    if (clicked == "CANCEL") close_with("CANCEL");
}

void C_Print_dialog::on_value_change() {
    Str s = sender_name();
    // The number of copies affects neither the layout nor the preview.
    if (s == "COPIES") return;
    if (s == "FIT") fit_box->invalidate();
    // Code that sets `updating` invalidates the preview itself, so the change event need not do it
    // again. The "as images" box repaints regardless of that flag.
    if (s == "AS_IMAGES" || !updating) preview->invalidate();
}

void C_Print_dialog::on_selection_change() {
    Str s = sender_name();
    // The cached pictures are in the old mode. preview_picture() would notice that by itself, but
    // clearing releases them at once, including those of cards no longer on the page.
    if (s == "DRAWING_MODE") shown_.clear();
    if (s == "DRAWING_MODE" || s == "LAYOUT" || s == "PAPER") preview->invalidate();
}

void C_Print_dialog::on_mouse_down() {
    Str s = sender_name();
    if (s == "ALIGN_BOX") {
        point m = align_box->mouse_position();
        double w = align_box->size('H'), h = align_box->size('V');
        if (w <= 0 || h <= 0) return;
        // Turns a position from 0 to 1 into a column or row of the grid. In a box 60 wide, x = 45
        // gives 3 * 0.75 = 2.25 and so 2; the far edge gives 3 and is held at 2, and anything left
        // of the box is held at 0.
        auto third = [](double v) {
            auto t = static_cast<int64_t>(std::trunc(3 * v));
            return t <= 0 ? 0 : t == 1 ? 1 : 2;
        };
        align_h = third(m.x / w);
        align_v = third(m.y / h);
        align_box->invalidate();
        preview->invalidate();
    } else if (s == "FIT_BOX") {
        // The press itself already sets the fit, so a plain click works without a drag.
        fit_dragging = true;
        fit_from_mouse(fit_box->mouse_position().x);
    }
}

void C_Print_dialog::on_mouse_move() {
    // The position is taken from the fit box whichever control reports the move, so a drag that
    // slips off the box still counts and is held at the ends.
    if (fit_dragging) fit_from_mouse(fit_box->mouse_position().x);
}

void C_Print_dialog::on_mouse_up() {
    fit_dragging = false;
}

// Inverse of the marker position in paint_fit_box(): the track is inset by half the box's height
// at both ends. In a box of 200 by 20 the span is 180, so x = 100 gives 100 * 90 / 180 = 50.
// Positions at or before x = 10 give 1, never 0, and those from 190 on give 100.
void C_Print_dialog::fit_from_mouse(double x) {
    double w = fit_box->size('H'), h = fit_box->size('V');
    double span = w - h;
    // A box no wider than it is high has no track, and the division below would fail or turn the
    // direction round.
    if (span <= 0) return;
    auto value =
        static_cast<int64_t>(std::trunc(std::max(1.0, std::min(100.0, 100 * (x - h / 2) / span))));
    Str text(std::to_string(value));
    // Many mouse moves fall on the same whole percentage; stopping here spares a repaint of the
    // whole preview for each.
    if (text == fit->current_text()) return;
    // The old value is put back rather than false, so a caller that has already set the flag keeps
    // it.
    bool was = updating;
    updating = true;
    fit->set_text(text);
    updating = was;
    fit_box->invalidate();
    preview->invalidate();
}

// --- painting ------------------------------------------------------------------------------------

void C_Print_dialog::on_paint() {
    Str s = sender_name();
    if (s == "PREVIEW") paint_preview();
    if (s == "FIT_BOX") paint_fit_box();
    if (s == "ALIGN_BOX") paint_align_box();
}

// Returns the card's picture from the cache, rebuilding it when its source or anything that shapes
// it has changed. Without the cache each preview paint would turn and convert every picture again.
// An empty result makes paint_preview() draw a plain box.
Ref<C_Bitmap> C_Print_dialog::preview_picture(const St_card& card) {
    Ref<C_Bitmap> source = held_picture(*card.entry);
    if (source.is_none() || source->empty()) return {};
    grey_mode mode = drawing();
    // A new card id creates a blank entry here, whose missing picture forces the first build
    // below.
    Shown& s = shown_[card.id];
    // The generation catches a bitmap whose pixels changed in place, which the pointer alone would
    // not show.
    if (s.source != source.get() || s.generation != source->generation() ||
        s.rotation != card.rotation || s.flip_x != card.flip_x || s.flip_y != card.flip_y ||
        s.mode != mode || s.picture.is_none()) {
        // An upright, unmirrored picture skips the turning step. The rotation counts quarter
        // turns, so 3 becomes 270 degrees.
        Ref<C_Bitmap> turned = card.rotation == 0 && !card.flip_x && !card.flip_y
                                   ? source
                                   : source->rotated(card.flip_x, card.flip_y, card.rotation * 90);
        s = {source.get(), source->generation(),      card.rotation, card.flip_x, card.flip_y,
             mode,         grey_picture(turned, mode)};
    }
    return s.picture;
}

void C_Print_dialog::paint_preview() {
    Ref<C_Canvas> canvas = preview->canvas;
    ++preview_paints;
    // Control sizes are in points, while the preview is laid out and drawn in pixels.
    double w = static_cast<double>(native::points_to_pixels(preview->size('H')));
    double h = static_cast<double>(native::points_to_pixels(preview->size('V')));
    canvas->units = units::PIXELS;
    canvas->clip = {};
    canvas->pen_style = pen_style::SOLID_PEN;
    canvas->brush_style = brush_style::SOLID_BRUSH;
    canvas->pen_color = kPreviewBack;
    canvas->brush_color = kPreviewBack;
    canvas->rectangle({0, 0, w, h});
    St_poster p = poster();
    std::vector<rect> bounds;
    for (const St_card& c : p.cards) bounds.push_back(c.bounds);
    // Both calls need the same gap: the scale is worked out for the spacing with which the sheets
    // are then placed.
    double unit = preview_unit(p.options, w, h, kPreviewGap);
    St_sheet_layout layout = layout_sheets(p.options, bounds, unit, kPreviewGap);
    bool pictures = as_images->checked();
    for (const St_sheet& sheet : layout.sheets) {
        // The clip still covers the previous sheet's content here and would cut off this sheet's
        // shadow and paper.
        canvas->clip = {};
        canvas->pen_color = kShadow;
        canvas->brush_color = kShadow;
        // The shadow lies half a gap, 5 pixels, to the right and down. Drawn before the paper, it
        // stays visible only along two edges.
        canvas->rectangle(offset_rect(sheet.paper, kPreviewGap / 2, kPreviewGap / 2));
        canvas->pen_color = C_Colors::BLACK;
        canvas->brush_color = C_Colors::WHITE;
        canvas->rectangle(sheet.paper);
        // Nothing can be shown on a sheet without a content area, so it stays white.
        if (sheet.content.empty()) continue;
        canvas->clip = sheet.content;
        canvas->brush_color = kPreviewBack;
        for (const St_card& card : p.cards) {
            // A card crossing several sheets is drawn on each one it touches, and the clip trims
            // it to that sheet's share.
            if (!layout.shows(sheet, card.bounds)) continue;
            rect placed = layout.place(sheet, card.bounds);
            // No picture, either because images are switched off or because the card has none to
            // show, leads to a grey box with the black outline still set from the paper.
            Ref<C_Bitmap> picture = pictures ? preview_picture(card) : Ref<C_Bitmap>();
            if (picture.is_none())
                canvas->rectangle(placed);
            else
                canvas->draw_bitmap(placed, picture, picture->size());
        }
    }
    canvas->clip = {};
    canvas->units = units::POINTS;
}

// The canvas of a small control box, cleared to the button face, in points.
Ref<C_Canvas> C_Print_dialog::box_canvas(const Ref<C_Paintbox>& box) {
    Ref<C_Canvas> c = box->canvas;
    c->units = units::POINTS;
    c->pen_style = pen_style::SOLID_PEN;
    c->brush_style = brush_style::SOLID_BRUSH;
    c->brush_color = C_Colors::system_color(system_color::BUTTON);
    c->clear();
    return c;
}

void C_Print_dialog::paint_fit_box() {
    Ref<C_Canvas> c = box_canvas(fit_box);
    double w = fit_box->size('H'), h = fit_box->size('V');
    c->pen_color = C_Colors::BLACK;
    c->line({h / 2, h / 2}, {w - h / 2, h / 2});
    // The text is limited to 0 to 100 only for drawing; sheet_options() passes on what was typed.
    // In a box of 200 by 20 a fit of 50 puts the marker at 10 + 180 * 0.5 = 100, the same point
    // that fit_from_mouse() reads as 50.
    double x =
        h / 2 + (w - h) * std::clamp(parse_real(fit->current_text().view()), 0.0, 100.0) / 100;
    DynA<point> triangle;
    // The tip marks the value and the base is half the box's height wide: at a height of 20 and x
    // = 100 it runs from 95 to 105.
    triangle.add({x, 1});
    triangle.add({x - h / 4, h - 2});
    triangle.add({x + h / 4, h - 2});
    c->brush_color = C_Colors::WHITE;
    c->polygon(triangle, true);
}

void C_Print_dialog::paint_align_box() {
    Ref<C_Canvas> c = box_canvas(align_box);
    double w = align_box->size('H'), h = align_box->size('V');
    // The cells are the same thirds that on_mouse_down() uses for clicks, drawn slightly smaller
    // so that neighbours stay apart.
    auto cell = [&](int64_t u, int64_t v) {
        return inflate(
            rect{w * static_cast<double>(u) / 3, h * static_cast<double>(v) / 3, w / 3, h / 3}, -2,
            -2);
    };
    c->pen_color = kPreviewBack;
    c->brush_color = C_Colors::WHITE;
    for (int64_t v = 0; v < 3; ++v)
        for (int64_t u = 0; u < 3; ++u) c->rectangle(cell(u, v));
    c->pen_color = C_Colors::BLACK;
    c->brush_color = kAlignChosen;
    // Drawn last, so the chosen cell covers the white one at its place.
    c->rectangle(cell(align_h, align_v));
}

}  // namespace quovex
