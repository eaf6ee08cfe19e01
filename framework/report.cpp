/*
 * Builds a paged document as a flat list of drawing commands and replays those of one page at a
 * time onto a canvas. Building moves current_page and position forward, while pages records each
 * page's size, orientation and margins. Rendering copies a page's record back into the
 * current-page fields, so the same fields serve both phases and hold the last rendered page
 * afterwards. Each command refers to its page by number, and its text lies at the same index in a
 * parallel list.
 */
#include "framework/report.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace quovex {

point page_size_points(page_size kind) {
    switch (kind) {
        case page_size::A3: return {842.4, 1188.0};
        case page_size::A5: return {417.6, 597.6};
        default: return {597.6, 842.4};
    }
}

// Title, fonts, canvas and the rendering switches survive a reset; only the pages, the commands
// and the layout state start again.
void C_Report::reset() {
    pages.clear();
    commands.clear();
    command_texts = DynAStr();
    current_page = 0;
    margins = {kDefaultMargin, kDefaultMargin, kDefaultMargin, kDefaultMargin};
    point a4 = page_size_points(page_size::A4);
    page_width = a4.x;
    page_height = a4.y;
    landscape = false;
    position = {margins.left, margins.top};
    pages.push_back({page_width, page_height, landscape, margins});
}

void C_Report::set_page(page_size kind, point size, bool check_position, bool turned) {
    point s = kind == page_size::CUSTOM_SIZE ? size : page_size_points(kind);
    // The clamp below needs at least one page, or its upper bound would be -1, under its lower
    // one.
    if (pages.empty()) pages.push_back({});
    // A size that isn't positive on both axes leaves the former size in force; the orientation
    // still changes.
    if (s.x > 0 && s.y > 0) {
        page_width = s.x;
        page_height = s.y;
    }
    landscape = turned;
    // The check uses the new size and orientation, so both must be set before it. Turning to
    // landscape A4 with position.y at 600 starts a new page: the printed height is 597.6, less a
    // bottom margin of 28.34 gives 569.26.
    if (check_position && (position.x > printed_width() - margins.right ||
                           position.y > printed_height() - margins.bottom))
        next_page();
    // Written after the possible next_page, so that the new attributes go to the page just begun
    // and the one before it keeps its own.
    page_attr& p =
        pages[static_cast<size_t>(std::clamp<int64_t>(current_page, 0, page_count() - 1))];
    p = {page_width, page_height, landscape, margins};
}

// The new page inherits the record of the last page in the list, and the position returns to the
// top left margin corner.
void C_Report::next_page() {
    ++current_page;
    position = {margins.left, margins.top};
    pages.push_back(pages.empty() ? page_attr{page_width, page_height, landscape, margins}
                                  : pages.back());
}

bool C_Report::is_landscape(int64_t page) const {
    return page >= 0 && page < page_count() && pages[static_cast<size_t>(page)].landscape;
}

// An index outside the list, such as the default -1, falls back to the current-page fields instead
// of a stored record.
double C_Report::printed_width(int64_t page) const {
    if (page < 0 || page >= page_count()) return landscape ? page_height : page_width;
    const page_attr& p = pages[static_cast<size_t>(page)];
    return p.landscape ? p.height : p.width;
}

double C_Report::printed_height(int64_t page) const {
    if (page < 0 || page >= page_count()) return landscape ? page_width : page_height;
    const page_attr& p = pages[static_cast<size_t>(page)];
    return p.landscape ? p.width : p.height;
}

// Both lists must grow together, as run_command finds a command's text by the command's own index.
// Commands without text therefore add an entry too.
void C_Report::add_command(const command& c, const Str& text) {
    commands.push_back(c);
    command_texts.add(text);
}

// The reset comes first, so preparing a report twice doesn't double its pages and commands.
void C_Report::prepare_report() {
    reset();
    prepare();
}

void C_Report::render_page(int64_t page) {
    current_page = page;
    if (page >= 0 && page < page_count()) {
        const page_attr& p = pages[static_cast<size_t>(page)];
        // A page of no size keeps the current one.
        if (p.width > 0 && p.height > 0) {
            page_width = p.width;
            page_height = p.height;
        }
        landscape = p.landscape;
        margins = p.margins;
    }
    // Without a canvas the call still makes the page current, so its size and margins can be read.
    if (canvas.is_none()) return;
    canvas->units = units::POINTS;
    // The printer turns a landscape page itself, so the canvas is already as wide as the page.
    if (!keep_transform) canvas->reset_transform();
    if (render_scale != 1) canvas->scale(render_scale, render_scale);
    if (!no_background) {
        canvas->clip = {};
        canvas->pen_style = pen_style::SOLID_PEN;
        canvas->brush_style = brush_style::SOLID_BRUSH;
        canvas->pen_color = C_Colors::WHITE;
        canvas->brush_color = C_Colors::WHITE;
        canvas->rectangle({0, 0, printed_width(), printed_height()});
        canvas->pen_color = C_Colors::BLACK;
    }
    // Text commands replace the canvas font, so the one found here is put back after the last
    // command.
    Ref<C_Font> font = canvas->font;
    // Commands run in the order they were added, so later ones paint over earlier ones where they
    // overlap.
    for (size_t i = 0; i < commands.size(); ++i)
        if (commands[i].page == page) run_command(commands[i], static_cast<int64_t>(i));
    canvas->clip = {};
    if (!font.is_none()) canvas->set_font(font);
}

void C_Report::run_command(const command& c, int64_t index) {
    // The corners may come in either order: from (100, 50) to (20, 80) gives a box at (20, 50), 80
    // wide and 30 high.
    rect box{std::min(c.from.x, c.to.x), std::min(c.from.y, c.to.y), std::abs(c.to.x - c.from.x),
             std::abs(c.to.y - c.from.y)};
    switch (c.kind) {
        case kind_command::RECT:
            // Colours -1 and 0 count as no fill, and since rectangles are drawn without an
            // outline, nothing is left to paint.
            if (c.no_fill || c.color == -1 || c.color == 0) return;
            canvas->pen_style = pen_style::CLEAR_PEN;
            canvas->brush_style = brush_style::SOLID_BRUSH;
            canvas->brush_color = c.color;
            canvas->rectangle(box);
            canvas->pen_style = pen_style::SOLID_PEN;
            return;
        case kind_command::LINE: {
            // Straight lines as thin filled rectangles: exact at any printer resolution.
            double w = c.line_width;
            canvas->pen_style = pen_style::CLEAR_PEN;
            canvas->brush_style = brush_style::SOLID_BRUSH;
            canvas->brush_color = c.color;
            // The thickness is centred on the line: a vertical line at x 100 of width 2 fills from
            // 99 to 101. Only slanting lines need the pen, whose width goes back to 1 afterwards.
            if (c.from.x == c.to.x) {
                canvas->rectangle({c.from.x - w / 2, box.y, w, box.height});
            } else if (c.from.y == c.to.y) {
                canvas->rectangle({box.x, c.from.y - w / 2, box.width, w});
            } else {
                canvas->pen_style = pen_style::SOLID_PEN;
                canvas->pen_color = c.color;
                canvas->pen_width = w;
                canvas->line(c.from, c.to);
                canvas->pen_width = 1;
            }
            canvas->pen_style = pen_style::SOLID_PEN;
            return;
        }
        default: {
            Ref<C_Font> f = C_Font::new_font(
                font_names.get(c.font_index).empty() ? Str("Arial") : font_names.get(c.font_index),
                c.font_size <= 1 ? 10 : c.font_size);
            // The style bits combine: 5 is bold (1) plus underline (4).
            f->set_attr(font_attr::BOLD, c.font_style & 1);
            f->set_attr(font_attr::ITALIC, c.font_style & 2);
            f->set_attr(font_attr::UNDERLINE, c.font_style & 4);
            f->set_attr(font_attr::STRIKE, c.font_style & 8);
            canvas->set_font(f);
            canvas->pen_color = c.color;
            // Text is clipped only when the command spans a real area; with from equal to to, it
            // runs on freely from its starting point.
            canvas->clip = box.width > 0 && box.height > 0 ? box : rect{};
            // The page total is read while rendering, so it also counts pages added after this
            // command.
            Str text =
                c.page_count_text ? Str(std::to_string(page_count())) : command_texts.get(index);
            canvas->brush_style = brush_style::CLEAR_BRUSH;
            canvas->text_out(c.from, text);
            canvas->brush_style = brush_style::SOLID_BRUSH;
            canvas->clip = {};
            return;
        }
    }
}

}  // namespace quovex
