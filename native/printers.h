#pragma once
// Documents printed page by page. A PDF file is the printer that is always there: it needs no
// printer service, so a poster can be printed (and tested) on any machine.

#include <cstdint>

#include "runtime/str.h"

namespace quovex::native {

// Begins a PDF document at `path` whose pages are `width` × `height` points, painted at
// `resolution` pixels per inch. 0 when the file cannot be written.
int64_t begin_pdf_document(const Str& path, const Str& title, double width, double height,
                           double resolution);
// The painter (painter.h) of the document's current page, in device pixels at its resolution;
// 0 for no document.
int64_t document_painter(int64_t document);
// Starts the next page; false when the document cannot take one.
bool new_document_page(int64_t document);
// Ends and writes the document and frees the handle; false when it could not be written.
bool end_document(int64_t document);

}  // namespace quovex::native
