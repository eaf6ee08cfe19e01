#include "editor/poster_print.h"

#include <algorithm>
#include <cmath>

#include "browse/image_loading.h"
#include "editor/report_print_pages.h"
#include "framework/colors.h"
#include "framework/printer.h"
#include "runtime/file_path.h"

namespace quovex {

namespace {

// Rows resampled at once: a band of a 1200 dpi A3 sheet stays below 20 MB.
constexpr int64_t kBandRows = 256;

// The entry's picture as the editor holds it: the running frame of an animation, the whole
// decoded image, else its reduced copy.
Ref<C_Bitmap> held_picture(C_Image& e) {
    if (!e.gif.is_none()) return e.gif->frame_bitmap();
    if (!e.bitmap.is_none() && !e.bitmap->empty()) return e.bitmap;
    return e.thumb;
}

bool is_whole(const C_Image& e, const Ref<C_Bitmap>& picture) {
    if (picture.is_none() || picture->empty()) return false;
    if (e.width <= 0 || e.height <= 0) return true;  // nothing better is known
    return picture->width() >= e.width || picture->height() >= e.height;
}

Pixel_buffer crop(const C_Bitmap& source, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    Pixel_buffer out = Pixel_buffer::uninitialised(x1 - x0, y1 - y0);
    if (out.empty()) return out;
    for (int64_t y = y0; y < y1; ++y)
        std::copy_n(source.row(y) + x0 * 4, (x1 - x0) * 4, out.row(y - y0));
    return out;
}

struct Span {
    int64_t device_from = 0, device_to = 0;  // device pixels seen
    double source_from = 0, source_to = 0;   // the matching source pixels, real
    int64_t crop_from = 0, crop_to = 0;      // whole source pixels that cover them
};

// Device pixels [from, to) of a card placed at `place_from` with `place_size` device pixels,
// showing `source_size` picture pixels.
Span span_of(int64_t from, int64_t to, double place_from, double place_size, int64_t source_size) {
    Span s{from, to};
    double per = static_cast<double>(source_size) / place_size;
    s.source_from = std::clamp((static_cast<double>(from) - place_from) * per, 0.0,
                               static_cast<double>(source_size));
    s.source_to = std::clamp((static_cast<double>(to) - place_from) * per, 0.0,
                             static_cast<double>(source_size));
    s.crop_from = static_cast<int64_t>(std::floor(s.source_from));
    s.crop_to = std::max(s.crop_from + 1,
                         std::min(source_size, static_cast<int64_t>(std::ceil(s.source_to))));
    return s;
}

// Where the cropped pixels go on the device: position and size, so that the crop's extra
// fractions fall outside the span (and are clipped).
void crop_on_device(const Span& s, double* at, double* size) {
    double per = static_cast<double>(s.device_to - s.device_from) /
                 std::max(1e-9, s.source_to - s.source_from);
    *at = static_cast<double>(s.device_from) -
          (s.source_from - static_cast<double>(s.crop_from)) * per;
    *size = static_cast<double>(s.crop_to - s.crop_from) * per;
}

void draw_part(const Ref<C_Canvas>& canvas, Pixel_buffer&& part, grey_mode grey, double x, double y,
               double w, double h, const rect& clip) {
    if (part.empty()) return;
    for (int64_t r = 0; r < part.height; ++r) grey_pixels(grey, part.row(r), part.width);
    int64_t dw = std::max<int64_t>(1, St_pixel_density::whole(w));
    int64_t dh = std::max<int64_t>(1, St_pixel_density::whole(h));
    // Shrinking is done here by area averaging, so the printer gets exactly its own pixels;
    // enlarging is left to the painter, which keeps the file small.
    if (dw < part.width || dh < part.height)
        part = scaled_pixels(part, std::min(dw, part.width), std::min(dh, part.height));
    Ref<C_Bitmap> bitmap = C_Bitmap::adopt(std::move(part));
    if (bitmap.is_none()) return;
    canvas->clip = clip;
    canvas->draw_bitmap({static_cast<double>(St_pixel_density::whole(x)),
                         static_cast<double>(St_pixel_density::whole(y)), static_cast<double>(dw),
                         static_cast<double>(dh)},
                        bitmap, bitmap->size());
}

void draw_card(const Ref<C_Canvas>& canvas, const St_sheet_layout& layout, const St_sheet& sheet,
               const St_card& card, const Ref<C_Bitmap>& picture, grey_mode grey) {
    const St_pixel_density& d = canvas->density;
    rect placed = layout.place(sheet, card.bounds);
    rect seen = intersection(placed, sheet.content);
    if (seen.empty() || placed.width <= 0 || placed.height <= 0) return;
    int64_t x0 = d.pixels(seen.x), x1 = d.pixels(seen.right());
    int64_t y0 = d.pixels(seen.y), y1 = d.pixels(seen.bottom());
    if (x1 <= x0 || y1 <= y0) return;
    Span across =
        span_of(x0, x1, d.exact_pixels(placed.x), d.exact_pixels(placed.width), picture->width());
    double at_x = 0, width = 0;
    crop_on_device(across, &at_x, &width);
    canvas->units = units::PIXELS;
    Span whole_rows =
        span_of(y0, y1, d.exact_pixels(placed.y), d.exact_pixels(placed.height), picture->height());
    bool enlarging = whole_rows.crop_to - whole_rows.crop_from <= y1 - y0;
    // An enlarged picture needs no more than its own pixels: one part. A shrunk one is
    // resampled a band of device rows at a time.
    int64_t band = enlarging ? y1 - y0 : kBandRows;
    for (int64_t top = y0; top < y1; top += band) {
        int64_t bottom = std::min(y1, top + band);
        Span rows = span_of(top, bottom, d.exact_pixels(placed.y), d.exact_pixels(placed.height),
                            picture->height());
        double at_y = 0, height = 0;
        crop_on_device(rows, &at_y, &height);
        draw_part(canvas,
                  crop(*picture, across.crop_from, rows.crop_from, across.crop_to, rows.crop_to),
                  grey, at_x, at_y, width, height,
                  {static_cast<double>(x0), static_cast<double>(top), static_cast<double>(x1 - x0),
                   static_cast<double>(bottom - top)});
    }
    canvas->clip = {};
    canvas->units = units::POINTS;
}

}  // namespace

Ref<C_Bitmap> Poster_pictures::full(const St_card& card) {
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
        if (it->card != card.id) continue;
        kept_.splice(kept_.begin(), kept_, it);
        return it->picture;
    }
    C_Image& e = *card.entry;
    Ref<C_Bitmap> source = held_picture(e);
    if (!is_whole(e, source) && !e.file_name.empty() && !e.in_memory) {
        // A decode of our own: the editor's entry keeps the copy it shows. It is printed in
        // the file's colours, as the monitor's would be wrong on paper.
        Ref<C_Image> fresh = C_Image::create();
        fresh->file_name = e.file_name;
        load_image_as_file(*fresh);
        ++decodes_;
        Ref<C_Bitmap> decoded = held_picture(*fresh);
        if (!decoded.is_none() && !decoded->empty()) source = decoded;
    } else if (!source.is_none() && source->display_colours) {
        source = file_colours_picture(e, source);
        ++decodes_;
    }
    if (source.is_none() || source->empty()) return {};
    if (card.rotation != 0 || card.flip_x || card.flip_y)
        source = source->rotated(card.flip_x, card.flip_y, card.rotation * 90);
    if (source.is_none()) return {};
    int64_t used = source->width() * source->height();
    for (const Kept& k : kept_) used += k.picture->width() * k.picture->height();
    while (!kept_.empty() && used > kPixelBudget) {
        used -= kept_.back().picture->width() * kept_.back().picture->height();
        kept_.pop_back();
    }
    kept_.push_front({card.id, source});
    return source;
}

St_sheet_layout poster_layout(const St_poster& poster) {
    std::vector<rect> bounds;
    for (const St_card& card : poster.cards) bounds.push_back(card.bounds);
    return layout_sheets(poster.options, bounds, kPointsPerCm, 0);
}

bool paint_poster_sheet(const Ref<C_Canvas>& canvas, const St_sheet_layout& layout,
                        const St_sheet& sheet, const St_poster& poster, Poster_pictures& pictures) {
    canvas->units = units::POINTS;
    canvas->clip = {};
    canvas->pen_style = pen_style::CLEAR_PEN;
    canvas->brush_style = brush_style::SOLID_BRUSH;
    canvas->brush_color = C_Colors::WHITE;
    canvas->rectangle(sheet.paper);
    canvas->pen_style = pen_style::SOLID_PEN;
    bool drawn = false;
    if (!sheet.content.empty()) {
        for (const St_card& card : poster.cards) {
            if (!layout.shows(sheet, card.bounds)) continue;
            Ref<C_Bitmap> picture = pictures.full(card);
            if (picture.is_none()) continue;
            draw_card(canvas, layout, sheet, card, picture, poster.grey);
            drawn = true;
        }
    }
    if (poster.cut_lines && drawn) {
        // Thin filled bars, about 0.7 points wide, exact at any resolution.
        canvas->pen_style = pen_style::CLEAR_PEN;
        canvas->brush_color = C_Colors::RED;
        constexpr double w = 0.72;
        for (const St_line& line : cut_lines(layout, sheet)) {
            rect bar = line.from.x == line.to.x
                           ? rect{line.from.x - w / 2, line.from.y, w, line.to.y - line.from.y}
                           : rect{line.from.x, line.from.y - w / 2, line.to.x - line.from.x, w};
            canvas->rectangle(bar);
        }
        canvas->pen_style = pen_style::SOLID_PEN;
        canvas->brush_color = C_Colors::WHITE;
    }
    return drawn;
}

bool print_poster_to_pdf(const St_sheet_options& options, bool cut_lines,
                         const std::vector<St_card>& cards, const Str& path, const Str& title,
                         grey_mode grey) {
    Ref<C_Report_print_pages> report = C_Report_print_pages::create();
    report->poster = {options, cut_lines, grey, cards};
    report->title = title;
    report->prepare_report();
    if (report->page_count() == 0) return false;
    Ref<C_Printer> printer = C_Printer::create();
    printer->select_pdf_file(path);
    return printer->print_report(report, 1) == print_result::PRINTED;
}

}  // namespace quovex
