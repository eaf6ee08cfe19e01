#pragma once
// Documents printed page by page, on a printer queue of the platform's printer service (CUPS)
// or into a PDF file. A PDF file is the printer that is always there: it needs no printer
// service, so a poster can be printed (and tested) on any machine.

#include <cstdint>
#include <vector>

#include "runtime/str.h"

namespace quovex::native {

// A paper a queue offers: its name and portrait size in points.
struct Printer_paper {
    Str name;
    double width = 0, height = 0;
};

struct Printer_queue {
    Str name;
    bool is_default = false;
    std::vector<Printer_paper> papers;
};

// The queues of the printer service, the default one first, then in the service's order.
std::vector<Printer_queue> printer_queues();

// Why a queue cannot take a job now: gone, paused, or refusing new jobs.
enum class Queue_state { READY, MISSING, STOPPED, REFUSING };
Queue_state queue_state(const Str& name);

// What a document's pages look like and where they go: a queue by name, or (with an empty
// queue) the PDF file at `pdf_path`, painted at `resolution` pixels per inch. A printer paints
// at its own resolution.
struct Document_setup {
    Str queue;
    Str pdf_path;
    Str title;
    int64_t copies = 1;
    double width = 0, height = 0;  // points, as the page is seen (landscape wider than high)
    double resolution = 300;       // PDF files only
};

// Begins the document; 0 when it cannot begin (no file to write, no such queue, bad size).
int64_t begin_document(const Document_setup& setup);
int64_t begin_pdf_document(const Str& path, const Str& title, double width, double height,
                           double resolution);
// Pixels per inch of the document's painter; 0 for no document.
double document_resolution(int64_t document);
// The painter (painter.h) of the document's current page, in device pixels at its resolution;
// 0 for no document.
int64_t document_painter(int64_t document);
// Starts the next page; false when the document cannot take one.
bool new_document_page(int64_t document);
// Ends and sends (or writes) the document and frees the handle; false when it failed.
bool end_document(int64_t document);

}  // namespace quovex::native
