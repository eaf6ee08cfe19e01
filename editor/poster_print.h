#pragma once
// The collage printed as a poster: one page per sheet of the sheet layout, each showing its part
// of the collage, drawn from the cards' own pictures at the printer's resolution.

#include <vector>

#include "editor/card.h"
#include "editor/sheet_layout.h"
#include "runtime/str.h"

namespace quovex {

// Points (1/72 inch) per centimetre of paper.
inline constexpr double kPointsPerCm = 72 / 2.54;

// Prints `cards` over the sheets of `options` into a PDF file at `path`, one page of the
// paper's size per sheet, pages row by row. With `cut_lines`, a sheet that shows a card gets
// red lines along the outer edges of its overlap bands. False when nothing could be laid out or
// the file could not be written.
bool print_poster_to_pdf(const St_sheet_options& options, bool cut_lines,
                         const std::vector<St_card>& cards, const Str& path, const Str& title);

}  // namespace quovex
