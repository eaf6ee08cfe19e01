#pragma once
// C_Printer: prints a report (report.h) page by page on one of the printer service's queues or
// into a PDF file, through the native layer's printer functions.

#include <cstdint>
#include <vector>

#include "framework/canvas.h"
#include "framework/report.h"
#include "runtime/dyn_array.h"
#include "runtime/enum_names.h"
#include "runtime/object.h"
#include "runtime/str.h"

namespace quovex {

// How a print ended. Nothing is sent unless PRINTED. PRINTER_PAUSED: paused, or refusing jobs.
QUOVEX_ENUM(print_result, PRINTED, NO_PRINTER, PRINTER_GONE, PRINTER_PAUSED, NOT_BEGUN, NOT_SENT)

class C_Printer : public Zant_class<C_Printer> {
public:
    Ref<C_Canvas> canvas;  // the page's canvas while a document prints
    Ref<C_Report> report;
    DynAInt pages;                             // the report's pages to print
    int64_t range_first = 0, range_count = 0;  // a count of 0 prints every page
    Str queue;                                 // the selected queue; empty: the PDF file
    Str pdf_file;                              // where a print without a queue goes
    // Pixels per inch of a PDF file: fine enough for photos on paper, and what office
    // printers print at. A queue paints at its printer's own resolution.
    double pdf_resolution = 300;

    // The service's queues, the default first, joined with CR LF.
    Str printer_names() const;
    // The queue at `index` of printer_names; false (and nothing selected) outside the list.
    bool select_printer(int64_t index);
    void select_pdf_file(const Str& path);
    // The canvas of the page being printed; NONE outside print_report.
    Ref<C_Canvas> printer_canvas() const { return canvas; }
    // Prints every page (or the range) of `report`, prepared already, in `copies` copies.
    print_result print_report(const Ref<C_Report>& printed, int64_t copies);
};

}  // namespace quovex
