/*
 * Prints a report to a printer queue or, when no queue is selected, to a PDF file. The target is
 * checked first, then the page list is worked out, then a native document is opened and the report
 * renders each listed page on a canvas bound to that document's painter. The canvas exists only
 * while print_report runs. The order of closing matters: the canvas lets go of the painter, the
 * document ends, and only then is a PDF file put in place.
 */
#include "framework/printer.h"

#include <algorithm>

#include "native/printers.h"
#include "runtime/atomic_file.h"

namespace quovex {

Str C_Printer::printer_names() const {
    std::string names;
    for (const native::Printer_queue& q : native::printer_queues()) {
        if (!names.empty()) names += "\r\n";
        names += q.name.text();
    }
    return Str(names);
}

bool C_Printer::select_printer(int64_t index) {
    std::vector<native::Printer_queue> queues = native::printer_queues();
    if (index < 0 || index >= static_cast<int64_t>(queues.size())) return false;
    queue = queues[static_cast<size_t>(index)].name;
    return true;
}

// Clearing the queue is what makes print_report use the file, since a selected queue takes
// precedence over pdf_file.
void C_Printer::select_pdf_file(const Str& path) {
    queue = Str();
    pdf_file = path;
}

print_result C_Printer::print_report(const Ref<C_Report>& printed, int64_t copies) {
    pages = DynAInt();
    report = printed;
    if (queue.empty() && pdf_file.empty()) return print_result::NO_PRINTER;
    if (!queue.empty()) {
        switch (native::queue_state(queue)) {
            case native::Queue_state::MISSING: return print_result::PRINTER_GONE;
            case native::Queue_state::STOPPED:
            case native::Queue_state::REFUSING: return print_result::PRINTER_PAUSED;
            default: break;
        }
    }
    // Page numbers count from 0 and the range is cut to the report: with range_first 2 and
    // range_count 3 on a four-page report, end is min(5, 4), so pages 2 and 3 print.
    int64_t first = range_count != 0 ? std::max<int64_t>(0, range_first) : 0;
    int64_t end = range_count != 0 ? std::min(first + range_count, report->page_count())
                                   : report->page_count();
    for (int64_t p = first; p < end; ++p) pages.add(p);

    native::Document_setup setup;
    setup.queue = queue;
    // A PDF file is written beside its name and put in place when whole: a print that fails
    // half way leaves the file that was there before.
    Str temporary;
    if (queue.empty()) {
        temporary = Atomic_file::create_temporary(pdf_file);
        if (temporary.empty()) return print_result::NOT_BEGUN;
    }
    setup.pdf_path = temporary;
    setup.title = report->title;
    setup.copies = std::max<int64_t>(1, copies);
    setup.resolution = pdf_resolution;
    // The document gets one size, that of the first page to print, with width and height already
    // exchanged if that page is landscape.
    int64_t size_page = pages.count() > 0 ? pages.get(0) : 0;
    setup.width = report->printed_width(size_page);
    setup.height = report->printed_height(size_page);
    int64_t document = native::begin_document(setup);
    if (document == 0) {
        Atomic_file::discard(temporary);
        return print_result::NOT_BEGUN;
    }

    canvas = C_Canvas::create();
    canvas->native_id = native::document_painter(document);
    canvas->density = St_pixel_density::of(native::document_resolution(document));
    canvas->units = units::POINTS;
    canvas->brush_color = C_Colors::WHITE;
    canvas->pen_color = C_Colors::BLACK;
    report->set_canvas(canvas);
    bool pages_ok = true;
    // The service makes the copies: each page is sent once.
    for (int64_t i = 0; i < pages.count(); ++i) {
        // A new page is asked for only from the second one on; the first page is drawn straight
        // after begin_document.
        if (i > 0 && !native::new_document_page(document)) {
            pages_ok = false;
            break;
        }
        report->render_page(pages.get(i));
    }
    canvas->native_id = 0;  // the painter goes with the document
    report->set_canvas(Ref<C_Canvas>());
    canvas = Ref<C_Canvas>();
    // end_document stands first in the condition so that the document is closed even when a page
    // failed.
    bool sent = native::end_document(document) && pages_ok;
    if (!temporary.empty()) {
        if (sent) {
            // A file that can't be put in place turns the result into NOT_SENT, although the
            // document itself ended well.
            sent = Atomic_file::commit(temporary, pdf_file);
        } else {
            Atomic_file::discard(temporary);
        }
    }
    return sent ? print_result::PRINTED : print_result::NOT_SENT;
}

}  // namespace quovex
