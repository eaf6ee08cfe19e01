#pragma once
// The collage printed as a poster: one page per sheet of the sheet layout, each showing its part
// of the collage, drawn from the cards' own full pictures at the printer's resolution.

#include <cstdint>
#include <list>
#include <vector>

#include "editor/card.h"
#include "editor/grey_conversion.h"
#include "editor/sheet_layout.h"
#include "framework/canvas.h"
#include "runtime/pixel_density.h"
#include "runtime/str.h"

namespace quovex {

// Points per centimetre of paper.
inline constexpr double kPointsPerCm = St_pixel_density::kPointsPerInch / 2.54;

// Everything a print of the collage needs.
struct St_poster {
    St_sheet_options options;
    bool cut_lines = true;
    grey_mode grey = grey_mode::COLORS;
    std::vector<St_card> cards;
};

// The sheet layout in points, each sheet a page of its own.
St_sheet_layout poster_layout(const St_poster& poster);

// The cards' pictures at full size, turned and mirrored as the cards show them, decoded from
// their files when the editor holds only a reduced copy. Pictures are kept while they fit a
// pixel budget, so a picture spread over several sheets is decoded once, and memory stays
// bounded whatever the collage holds.
class Poster_pictures {
public:
    static constexpr int64_t kPixelBudget = int64_t{64} << 20;  // 256 MB of pixels
    Ref<C_Bitmap> full(const St_card& card);
    int64_t decodes() const { return decodes_; }

private:
    struct Kept {
        int64_t card = 0;
        Ref<C_Bitmap> picture;
    };
    std::list<Kept> kept_;  // most recently used first
    int64_t decodes_ = 0;
};

// Paints one sheet (moved onto its own page) on `canvas`, whose units are points at its own
// `density`: white paper, the cards clipped to the content, resampled to the canvas's pixels a
// band of rows at a time, then the red cut lines when asked and a card was drawn. True when a
// card was drawn.
bool paint_poster_sheet(const Ref<C_Canvas>& canvas, const St_sheet_layout& layout,
                        const St_sheet& sheet, const St_poster& poster, Poster_pictures& pictures);

// Prints `cards` over the sheets of `options` into a PDF file at `path`, one page of the
// paper's size per sheet, pages row by row. False when nothing could be laid out or the file
// could not be written.
bool print_poster_to_pdf(const St_sheet_options& options, bool cut_lines,
                         const std::vector<St_card>& cards, const Str& path, const Str& title,
                         grey_mode grey = grey_mode::COLORS);

}  // namespace quovex
