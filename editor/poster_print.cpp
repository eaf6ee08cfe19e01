#include "editor/poster_print.h"

#include "framework/canvas.h"
#include "framework/colors.h"
#include "native/printers.h"

namespace quovex {

namespace {

// Fine enough for photos on paper, and what office printers print at.
constexpr double kPdfResolution = 300;

// The card's picture as the page shows it: the running frame of an animation, turned and
// mirrored as the card is.
Ref<C_Bitmap> card_picture(const St_card& card) {
    C_Image& e = *card.entry;
    Ref<C_Bitmap> source = e.gif.is_none() ? e.bitmap : e.gif->frame_bitmap();
    if (source.is_none() || source->empty()) return {};
    if (card.rotation == 0 && !card.flip_x && !card.flip_y) return source;
    return source->rotated(card.flip_x, card.flip_y, card.rotation * 90);
}

void print_sheet(const Ref<C_Canvas>& canvas, const St_sheet_layout& layout, const St_sheet& sheet,
                 bool with_cut_lines, const std::vector<St_card>& cards,
                 const std::vector<Ref<C_Bitmap>>& pictures) {
    canvas->clip = {};
    canvas->brush_color = C_Colors::WHITE;
    canvas->clear();
    bool drawn = false;
    if (!sheet.content.empty()) {
        canvas->clip = sheet.content;
        for (size_t i = 0; i < cards.size(); ++i) {
            const Ref<C_Bitmap>& picture = pictures[i];
            if (picture.is_none() || !layout.shows(sheet, cards[i].bounds)) continue;
            rect whole{0, 0, static_cast<double>(picture->width()),
                       static_cast<double>(picture->height())};
            canvas->draw_bitmap(layout.place(sheet, cards[i].bounds), picture, whole);
            drawn = true;
        }
        canvas->clip = {};
    }
    if (!with_cut_lines || !drawn) return;
    canvas->pen_color = C_Colors::RED;
    canvas->pen_width = kPdfResolution / 100;  // about 0.7 points
    for (const St_line& line : cut_lines(layout, sheet)) canvas->line(line.from, line.to);
    canvas->pen_color = C_Colors::BLACK;
    canvas->pen_width = 1;
}

}  // namespace

bool print_poster_to_pdf(const St_sheet_options& options, bool cut_lines,
                         const std::vector<St_card>& cards, const Str& path, const Str& title) {
    std::vector<rect> bounds;
    std::vector<Ref<C_Bitmap>> pictures;
    for (const St_card& card : cards) {
        bounds.push_back(card.bounds);
        pictures.push_back(card_picture(card));
    }
    St_sheet_layout layout = layout_sheets(options, bounds, kPointsPerCm, 0);
    if (!layout.valid || layout.sheets.empty()) return false;
    const rect& paper = layout.sheets.front().paper;
    int64_t document =
        native::begin_pdf_document(path, title, paper.width, paper.height, kPdfResolution);
    if (document == 0) return false;
    Ref<C_Canvas> canvas = C_Canvas::create();
    canvas->native_id = native::document_painter(document);
    canvas->ppi = kPdfResolution;
    canvas->units = units::POINTS;
    for (size_t i = 0; i < layout.sheets.size(); ++i) {
        if (i > 0 && !native::new_document_page(document)) break;
        print_sheet(canvas, layout, on_own_page(layout.sheets[i]), cut_lines, cards, pictures);
    }
    canvas->native_id = 0;  // the painter goes with the document
    return native::end_document(document);
}

}  // namespace quovex
